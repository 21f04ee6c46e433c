#include "support/formats/bruker_varian_files.h"

#include <numeric>

namespace pelm::test {
namespace {

File_Builder Counting_Words(Byte_Order order, int count) {
    std::vector<int> values(count);
    std::iota(values.begin(), values.end(), 1);
    return File_Builder(order).words(0, values);
}

std::string JCAMP(const std::string& parameters) {
    return "##TITLE=Parameter List\n##JCAMPDX=4.24\n##DATATYPE=Parameter Values\n$$ made for a test\n" + parameters +
           "##END=\n";
}

}  // namespace

File_Set Bruker_Scan::Files() const {
    const std::string layout =
        "##$RECO_size=( 2 )\n2 2\n##$RECO_fov=( 2 )\n0.1 0.3\n##$RECO_wordtype=_16BIT_SGN_INT\n"
        "##$RECO_byte_order=littleEndian\n";
    return {{
        {"study/1/pdata/1/d3proc", JCAMP(d3proc)},
        {"study/1/pdata/1/reco", JCAMP(layout + reco)},
        {"study/1/imnd", JCAMP(imnd)},
        {"study/1/acqp", JCAMP(acqp)},
        {"study/subject", JCAMP(subject)},
        {"study/1/pdata/1/2dseq", Counting_Words(Byte_Order::Little, 4 * stored_images)},
    }};
}

File_Builder FDF_File(const std::string& declarations, const File_Builder& pixels) {
    constexpr size_t End = File_Builder::End;
    return File_Builder()
        .text(End, "#!/usr/local/fdf/startup\nchar  *spatial_rank = \"2dfov\";\nchar  *type = \"absval\";\n")
        .text(End, declarations + "int    checksum = 0;\n\f\n \n")
        .text(End, std::string(400, '\n'))  // detection passes over small files
        .u8(End, 0)
        .raw(End, pixels.content());
}

File_Builder FDF_Slice(const std::string& more) {
    return FDF_File("float  rank = 2;\nchar  *storage = \"short\";\nfloat  matrix[] = {3, 2};\n" + more,
                    Counting_Words(Byte_Order::Big, 6));
}

std::string Procpar_Text(const std::string& name, const std::string& text) {
    return name + " 2 2 8 0 0 2 1 0 1 64\n1 \"" + text + "\"\n0\n";
}

namespace {

File_Set Bruker_Slices() {
    return Bruker_Scan{
        .d3proc = "##$DATTYPE=ip_short\n##$IM_SIZ=3\n##$NC_proc=1\n##$PR_STA=( 16 )\n1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
        .imnd =
            "##$IMND_echo_time=( 3 )\n1 2\n3\n##$IMND_slicepack_vector=( 1, 3 )\n0 0 1\n"
            "##$IMND_read_vector=( 1, 3 )\n1 0 0\n##$IMND_slice_orient=Coronal_Head_Foot\n",
        .acqp = "##$ACQ_slice_offset=( 3 )\n-2 0 2\n##$ACQ_abs_time=1000000000\n",
        .subject = "##$SUBJECT_id=( 64 )\n<M01>\n##$SUBJECT_dbirth=( 12 )\n<01/02/1990>\n",
    }
        .Files();
}

File_Set Varian_Slice() {
    return {{{"scan/slice.fdf", FDF_Slice("char *abscissa[] = {\"cm\", \"cm\"};\nfloat roi[] = {3, 2, 0.1};\n"
                                          "float orientation[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};\n")},
             {"scan/procpar", Procpar_Text("scantime", "2m:30s") + "weight 1 1\n2 20 30\n0\n"},
             {"studypar", Procpar_Text("name", "WHO^JOHN")}}};
}

File_Set Varian_Volume() {
    return {{{"slab.fdf", FDF_File("float rank = 3;\nchar *storage = \"float\";\nfloat bits = 32;\n"
                                   "float matrix[] = {3, 2, 2};\nint bigendian = 0;\nfloat span[] = {3, 2, 1};\n",
                                   File_Builder(Byte_Order::Little, 48).f32(0, 1.5).f32(44, -2))}}};
}

// Nothing tells a parameter file that was cut from one that says less.
const Seed Seeds[] = {
    {"bruker_slices", Bruker_Slices, Seed::Kind::Unchecked},
    {"bruker_volumes",
     [] {
         return Bruker_Scan{.reco = "##$RECO_size=( 3 )\n2 2 2\n", .d3proc = "##$DATTYPE=ip_byte\n##$IM_SIZ=6\n"}
             .Files();
     },
     Seed::Kind::Unchecked},
    {"varian_slice", Varian_Slice},
    {"varian_volume", Varian_Volume},
};

}  // namespace
}  // namespace pelm::test
