#include "support/formats/dental_files.h"

#include "support/streams.h"

namespace pelm::test {

File_Builder JMorita_Volume(std::string_view keys, int marker_at) {
    constexpr size_t End = File_Builder::End;
    File_Builder file = File_Builder().i32(0, 17).text(4, "JmVolumeVersion").text(25, keys);
    file.text(25 + static_cast<size_t>(marker_at), "CArray3D");
    for (const int bound : {-1, 0, 10, 11, -1, 1}) file.i32(End, bound);
    return file.words(End, {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6});
}

File_Set JMorita_Files() {
    const File_Builder volume = JMorita_Volume(
        R"(<XMin value="-1"/><tfXLen value="80"/><tfYLen value="70"/><tfZLen value="60"/><tfXGridSize value="0.5"/>)"
        R"(<tfYGridSize value="0.25"/><tfZGridSize value="0.125"/><tfSystemV2HuSlope value="900"/>)"
        R"(<tfSystemV2HuIntercept value="-20"/><tfmaTubeCurrent value="5"/><tfkvTubeVoltage value="70"/>)"
        R"(<strReconstructionFilterId value="G1"/>)");
    const File_Builder comment = File_Builder(Byte_Order::Little, 1024)
                                     .text(0, "kV:80@mA:8@FOD:500")
                                     .text(256, "FOD:1\r\nVOLUME_RADIUS:40\r\nEXPTIME:9.5");
    const std::string_view ver_ctrl =
        "Ver = \"1.2\"\r\nPatientID = \"M7\"\r\nPatientStdFamilyName = \"DOE\"\r\nPatientStdGivenName = \"JANE\"\r\n"
        "PhotoDate = \"2017031514302512\"\r\n@kV:90@FDD:700@RECON_FILTER:soft\r\n";
    return {{{"CT/CT_0.vol", volume}, {"comment.dat", comment}, {"VER_CTRL.TXT", ver_ctrl}}};
}

std::vector<uint8_t> Sirona_Member(const File_Builder& content) {
    Stream member = Encode_Deflate(content.content(), Deflate_Wrapper::Gzip);
    member.resize(std::max<size_t>(member.size(), 80));
    return member;
}

File_Set Sirona_Files(std::string_view elements) {
    // A stored block, so that the code bytes owe nothing to an encoder.
    const File_Builder slice = File_Builder()
                                   .raw(0, {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 1, 12, 0, 0xF3, 0xFF})
                                   .words(15, {1, 2, 3, -4, -5, 1000})
                                   .i32(27, 0x226FCE25)
                                   .i32(31, 12)
                                   .resize(80);
    const std::string_view acquisition =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><Panorama><VoxelSizeZ>0.2</VoxelSizeZ><VoxelSizeX>0.5</VoxelSizeX>"
        "<ScanID>S7</ScanID><TimeStamp>20190305102005</TimeStamp></Panorama>";
    const std::string description =
        R"(<Volume><Info>&lt;IMAGE takedate="2019-03-06" taketime="11:21:06" kv="8599" ma="700" xrayduration="14500")"
        "/&gt;</Info><Name>DOE^JANE</Name><VolSizeZ>400</VolSizeZ><CenterZ>10</CenterZ>" +
        std::string(elements) + "</Volume>";
    return {{{"Head_vol_0_57", slice},
             {"Head_proj_0", acquisition},
             {"Head_vol_0", Sirona_Member(File_Builder().text(0, description))}}};
}

namespace {

const Seed Seeds[] = {
    {"jmorita", JMorita_Files},
    {"sirona", [] { return Sirona_Files(); }},
};

}  // namespace
}  // namespace pelm::test
