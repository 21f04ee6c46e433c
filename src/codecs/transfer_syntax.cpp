#include "codecs/transfer_syntax.h"

#include <utility>

namespace pelm {
namespace {

using enum NEMA_Compression_Code;
constexpr bool Lossy = true;

constexpr Transfer_Syntax Syntaxes[] = {
    {.uid = "1.2.840.10008.1.2", .name = "Implicit VR Little Endian", .explicit_VR = false},
    {.uid = "1.2.840.10008.1.2.1", .name = "Explicit VR Little Endian"},
    {.uid = "1.2.840.10008.1.2.1.99", .name = "Deflated Explicit VR Little Endian", .deflated = true},
    {.uid = "1.2.840.10008.1.2.2", .name = "Explicit VR Big Endian", .order = Byte_Order::Big},
    {.uid = "1.2.840.10008.1.20", .name = "Papyrus 3 Implicit VR Little Endian", .explicit_VR = false},
    {.uid = "1.2.840.113619.5.2", .name = "GE Implicit VR with Big Endian Pixels", .explicit_VR = false},
    {"1.2.840.10008.1.2.5", "RLE Lossless", RLE},
    {"1.2.840.10008.1.2.4.50", "JPEG Baseline (Process 1)", JPEG_1, Lossy},
    {"1.2.840.10008.1.2.4.51", "JPEG Extended (Process 2 & 4)", JPEG_2_4, Lossy},
    {"1.2.840.10008.1.2.4.52", "JPEG Extended (Process 3 & 5)", JPEG_3_5, Lossy},
    {"1.2.840.10008.1.2.4.53", "JPEG Spectral Selection (Process 6 & 8)", JPEG_6_8, Lossy},
    {"1.2.840.10008.1.2.4.54", "JPEG Spectral Selection (Process 7 & 9)", JPEG_7_9, Lossy},
    {"1.2.840.10008.1.2.4.55", "JPEG Full Progression (Process 10 & 12)", JPEG_10_12, Lossy},
    {"1.2.840.10008.1.2.4.56", "JPEG Full Progression (Process 11 & 13)", JPEG_11_13, Lossy},
    {"1.2.840.10008.1.2.4.57", "JPEG Lossless (Process 14)", JPEG_14},
    {"1.2.840.10008.1.2.4.58", "JPEG Lossless (Process 15)", JPEG_15},
    {"1.2.840.10008.1.2.4.59", "JPEG Extended, Hierarchical (Process 16 & 18)", JPEG_16_18, Lossy},
    {"1.2.840.10008.1.2.4.60", "JPEG Extended, Hierarchical (Process 17 & 19)", JPEG_17_19, Lossy},
    {"1.2.840.10008.1.2.4.61", "JPEG Spectral Selection, Hierarchical (Process 20 & 22)", JPEG_20_22, Lossy},
    {"1.2.840.10008.1.2.4.62", "JPEG Spectral Selection, Hierarchical (Process 21 & 23)", JPEG_21_23, Lossy},
    {"1.2.840.10008.1.2.4.63", "JPEG Full Progression, Hierarchical (Process 24 & 26)", JPEG_24_26, Lossy},
    {"1.2.840.10008.1.2.4.64", "JPEG Full Progression, Hierarchical (Process 25 & 27)", JPEG_25_27, Lossy},
    {"1.2.840.10008.1.2.4.65", "JPEG Lossless, Hierarchical (Process 28)", JPEG_28},
    {"1.2.840.10008.1.2.4.66", "JPEG Lossless, Hierarchical (Process 29)", JPEG_29},
    {"1.2.840.10008.1.2.4.70", "JPEG Lossless, First-Order Prediction (Process 14)", JPEG_14_First_Order},
    {"1.2.840.10008.1.2.4.80", "JPEG-LS Lossless", JPEG_LS_Lossless},
    {"1.2.840.10008.1.2.4.81", "JPEG-LS Near-Lossless", JPEG_LS_Near_Lossless, Lossy},
    {"1.2.840.10008.1.2.4.90", "JPEG 2000 Lossless", JPEG_2000},
    {"1.2.840.10008.1.2.4.91", "JPEG 2000", JPEG_2000, Lossy},
    {"1.2.840.10008.1.2.4.201", "High-Throughput JPEG 2000 (Lossless Only)", JPEG_2000},
    {"1.2.840.10008.1.2.4.202", "High-Throughput JPEG 2000 with RPCL Options (Lossless Only)", JPEG_2000},
    {"1.2.840.10008.1.2.4.203", "High-Throughput JPEG 2000", JPEG_2000, Lossy},
};

/// Video, references to data elsewhere and the like: a user should learn what the file holds, not that it is unknown.
constexpr std::pair<std::string_view, std::string_view> Unread_Syntaxes[] = {
    {"1.2.840.10008.1.2.1.98", "Encapsulated Uncompressed Explicit VR Little Endian"},
    {"1.2.840.10008.1.2.4.92", "JPEG 2000 Part 2 Multi-component (Lossless Only)"},
    {"1.2.840.10008.1.2.4.93", "JPEG 2000 Part 2 Multi-component"},
    {"1.2.840.10008.1.2.4.94", "JPIP Referenced"},
    {"1.2.840.10008.1.2.4.95", "JPIP Referenced Deflate"},
    {"1.2.840.10008.1.2.4.100", "MPEG2 video"},
    {"1.2.840.10008.1.2.4.100.1", "MPEG2 video"},
    {"1.2.840.10008.1.2.4.101", "MPEG2 video"},
    {"1.2.840.10008.1.2.4.101.1", "MPEG2 video"},
    {"1.2.840.10008.1.2.4.102", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.102.1", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.103", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.103.1", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.104", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.104.1", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.105", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.105.1", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.106", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.106.1", "MPEG-4 AVC/H.264 video"},
    {"1.2.840.10008.1.2.4.107", "HEVC/H.265 video"},
    {"1.2.840.10008.1.2.4.108", "HEVC/H.265 video"},
    {"1.2.840.10008.1.2.4.110", "JPEG XL Lossless"},
    {"1.2.840.10008.1.2.4.111", "JPEG XL JPEG Recompression"},
    {"1.2.840.10008.1.2.4.112", "JPEG XL"},
    {"1.2.840.10008.1.2.6.1", "RFC 2557 MIME encapsulation"},
    {"1.2.840.10008.1.2.6.2", "XML encoding"},
};

std::string_view Without_Padding(std::string_view uid) {
    while (uid.ends_with(' ') || uid.ends_with('\0')) uid.remove_suffix(1);
    return uid;
}

}  // namespace

const Transfer_Syntax* Transfer_Syntax_Find(std::string_view uid) {
    uid = Without_Padding(uid);
    for (const Transfer_Syntax& syntax : Syntaxes) {
        if (syntax.uid == uid) return &syntax;
    }
    return nullptr;
}

std::string_view Transfer_Syntax_Unread_Name(std::string_view uid) {
    uid = Without_Padding(uid);
    for (const auto& [known, name] : Unread_Syntaxes) {
        if (known == uid) return name;
    }
    return {};
}

}  // namespace pelm
