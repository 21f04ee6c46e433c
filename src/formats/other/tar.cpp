#include "formats/other/tar.h"

namespace pelm {
namespace {

constexpr int Block_Size = 512;
constexpr int Checksum_At = 148;
constexpr int Checksum_Size = 8;

void TAR_Checksum(Window_Handle context, const Bytes& block) {
    unsigned sum = 0;
    for (int at = 0; at < Block_Size; ++at) {
        const bool in_checksum = at >= Checksum_At && at < Checksum_At + Checksum_Size;
        sum += in_checksum ? ' ' : block.u8(at);
    }
    Error_Fct(context, Level::Trace_1, "chksum = %8.8s /vs/ %06o, %06o", block.text(Checksum_At, Checksum_Size).c_str(),
              sum, sum);
}

}  // namespace

bool TAR_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header& ima = list.front();
    ima.image_flags |= Image_Flag::SLICE_ORG_BOT;
    ima.z = ima.t = 1;
    ima.g2.pix_signed = false;
    ima.g2.pix_swap = Byte_Order::Big;

    auto input = Image_Open(context, ima);
    const auto block = input ? input->Read(Block_Size) : std::nullopt;
    if (block) TAR_Checksum(context, *block);
    return block.has_value();
}

namespace {

using enum Format_Code;
using namespace std::string_view_literals;

constexpr Format_Row TAR_Rows[] = {
    {TAR, TAR_Read_Header},
};

constexpr Signature TAR_Signatures[] = {
    {Head::Text, TAR, 257, "ustar  \0"sv},
};

}  // namespace

constexpr Format_Entry TAR_Format = {TAR_Rows, TAR_Signatures};

}  // namespace pelm
