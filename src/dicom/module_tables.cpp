#include "dicom/module_tables.h"

#include <algorithm>
#include <map>
#include <memory>

#include "dicom/attribute_listing.h"
#include "dicom/attribute_sort.h"
#include "dicom/dictionary.h"
#include "dicom/module_file.h"
#include "dicom/nesting.h"
#include "dicom/read_value.h"
#include "dicom/value_cleanup.h"
#include "foundation/files.h"
#include "foundation/program.h"
#include "foundation/strings.h"

namespace pelm {

std::string DICOM_Module_Dir;
std::string Module_Override_Path;
uint16_t Modality_Override = 0;

namespace {

constexpr size_t Modality_Slots = 100;
constexpr size_t Longest_Creator = 255;
constexpr char Other_IOD[] = "OT_Image";

/// Records kept beyond the file they came from hold the dictionary they point into, which a clean-up may drop first.
struct Cached_Table {
    std::shared_ptr<const void> dictionary = NEMA_db_Hold();  ///< taken before the table looks anything up
    Attribute_List list;
};

// Tables by name; an empty one stands for a name that could not be read.
std::map<std::string, std::shared_ptr<Cached_Table>, std::less<>> Modality_List;
std::map<std::string, Cached_Table, std::less<>> Private_List;

struct Modality_IOD {
    std::string_view modality;
    const char* single_frame;
    const char* multi_frame;
};

constexpr Modality_IOD Modality_IODs[] = {
    {"CR", "CR_Image", "CR_Image"},
    {"CT", "CT_Image", "Enhanced_CT_Image"},
    {"MR", "MR_Image", "Enhanced_MR_Image"},
    {"NM", "NM_Image", "NM_Image"},
    {"OP", "OP_Photography_Image", "OP_Photography_Image"},
    {"OT", "OT_Image", "OT_Image"},
    {"PT", "PET_Image", "PET_Image"},
    {"SC", "SC_Image", "SC_Multi-Frame_Image"},
    {"US", "US_Image", "US_Multi-Frame_Image"},
};

struct Class_IOD {
    std::string_view uid;
    const char* name;
};

constexpr Class_IOD Class_IODs[] = {
    {"1.2.840.10008.5.1.1.1", "SOP BASIC_FILM_SESSION"},
    {"1.2.840.10008.5.1.1.2", "SOP BASIC_FILM_BOX"},
    {"1.2.840.10008.5.1.1.4", "Basic_Grayscale_Image_Box"},
    {"1.2.840.10008.5.1.1.4.1", "Basic_Color_Image_Box"},
    {"1.2.840.10008.5.1.1.15", "Basic_Annotation_Box"},
    {"1.2.840.10008.5.1.1.22", "VOI_LUT_Box"},
    {"1.2.840.10008.5.1.1.23", "Presentation_LUT"},
    {"1.2.840.10008.5.1.4.1.1.1", "CR_Image"},
    {"1.2.840.10008.5.1.4.1.1.1.1", "XRAY_Image"},
    {"1.2.840.10008.5.1.4.1.1.1.2", "Mammography_XRAY_Image"},
    {"1.2.840.10008.5.1.4.1.1.1.3", "Intra_Oral_XRAY_Image"},
    {"1.2.840.10008.5.1.4.1.1.2", "CT_Image"},
    {"1.2.840.10008.5.1.4.1.1.2.1", "Enhanced_CT_Image"},
    {"1.2.840.10008.5.1.4.1.1.3.1", "US_Multi-Frame_Image"},
    {"1.2.840.10008.5.1.4.1.1.4", "MR_Image"},
    {"1.2.840.10008.5.1.4.1.1.4.1", "Enhanced_MR_Image"},
    {"1.2.840.10008.5.1.4.1.1.4.2", "MR_Spectroscopy_Image"},
    {"1.2.840.10008.5.1.4.1.1.6.1", "US_Image"},
    {"1.2.840.10008.5.1.4.1.1.7", "SC_Image"},
    {"1.2.840.10008.5.1.4.1.1.7.1", "Multiframe_Bit_SC_Image"},
    {"1.2.840.10008.5.1.4.1.1.7.2", "Multiframe_Byte_SC_Image"},
    {"1.2.840.10008.5.1.4.1.1.7.3", "Multiframe_Word_SC_Image"},
    {"1.2.840.10008.5.1.4.1.1.7.4", "Multiframe_Color_SC_Image"},
    {"1.2.840.10008.5.1.4.1.1.11.1", "Grayscale_Softcopy"},
    {"1.2.840.10008.5.1.4.1.1.12.1", "XRAY_Angiographic_Image"},
    {"1.2.840.10008.5.1.4.1.1.12.2", "XRAY_Radiofluroscopic_Image"},
    {"1.2.840.10008.5.1.4.1.1.20", "NM_Image"},
    {"1.2.840.10008.5.1.4.1.1.77.1.5.1", "Ophthalmic_Photography_8bit_Image"},
    {"1.2.840.10008.5.1.4.1.1.77.1.5.2", "Ophthalmic_Photography_16bit_Image"},
    {"1.2.840.10008.5.1.4.1.1.77.1.1", "VL_Endoscopic_Image"},
    {"1.2.840.10008.5.1.4.1.1.77.1.2", "VL_Microscopic_Image"},
    {"1.2.840.10008.5.1.4.1.1.77.1.3", "VL_Slidecoord_Micro_Image"},
    {"1.2.840.10008.5.1.4.1.1.77.1.4", "VL_Photographic_Image"},
    {"1.2.840.10008.5.1.4.1.1.128", "PET_Image"},
    {"1.2.840.10008.5.1.4.1.1.481.1", "RT_Image"},
};

// ---- The trace of an IOD's stages ----

constexpr int Stage_Trace = 4;
constexpr int Full_Trace = 5;
constexpr char Rule[] = "-------------------------------------------------------------------------------";

void Trace_Banner(Window_Handle context, const char* banner) {
    if (Trace_Level < Stage_Trace) return;
    for (const char* line : {"\n\n\n", Rule, banner, Rule}) Error_Fct(context, Level::Trace_1, "%s", line);
}

void Trace_Tree(Window_Handle context, const Attribute_List& list, int from_level) {
    DICOM_Sequence_Cursor cursor;
    if (Trace_Level >= from_level) DICOM_Attribute_Stool(context, cursor, list, Level::Trace_1);
}

// ---- IODs ----

void Warn_Missing_Table(Window_Handle context, const std::string& name) {
    Error_Fct(context, Warning_Level, TABLE_DETAIL "Unable to open attributes file:" MARK_BLUE "%s" MARK_BLACK,
              name.c_str());
}

void Read_Override(Window_Handle context, Attribute_List& list) {
    if (Module_Override_Path.empty()) return;
    if (auto file = Input::Try_Open(context, Module_Override_Path)) {
        DICOM_Module_Read_Attributes(context, *file, "Command line override", list);
    } else {
        Report_Warning(context, "reading command line override");
        Warn_Missing_Table(context, Module_Override_Path);
    }
}

std::string IOD_File_Name(std::string_view IOD_name) { return "DICOM_Module_" + std::string(IOD_name) + ".txt"; }

/// The flat list of all modules that an IOD file names.
Attribute_List Read_Module_List(Window_Handle context, Input& file, const std::string& file_name) {
    Attribute_List flat;
    for (int number = 1; const auto line = DICOM_Module_Read_Line(context, file, number, file_name); ++number) {
        Error_Fct(context, Level::Trace_4, "%s[%d] -> %s", file_name.c_str(), number, line->text.c_str());
        const std::string module = String_Trim(line->text);
        if (module.empty()) continue;

        const std::string table_name = "DICOM_Attributes_" + module + ".txt";
        if (auto table = DICOM_Module_Open(context, table_name)) {
            DICOM_Module_Read_Attributes(context, *table, table_name, flat);
        } else {
            Report_Warning(context, "reading IOD file:" MARK_BLUE "%s" MARK_BLACK " line:" MARK_BLUE "%d" MARK_BLACK,
                           file_name.c_str(), number);
            Warn_Missing_Table(context, table_name);
        }
    }
    return flat;
}

std::optional<Attribute_List> Read_IOD_Modules(Window_Handle context, std::string_view IOD_name) {
    if (DICOM_Module_Dir.empty()) {
        Report_Warning(context, "DICOM_Module_Dir " MARK_BLACK "is undefined!");
        return std::nullopt;
    }
    std::string file_name = IOD_File_Name(IOD_name);
    Error_Fct(context, Level::Trace_4, "module IOD file:%s in dir:" MARK_BLUE "%s", file_name.c_str(),
              DICOM_Module_Dir.c_str());
    auto file = DICOM_Module_Open(context, file_name);
    if (!file) {
        Report_Warning(context, "Unable to open module IOD file:" MARK_BLUE "%s" MARK_BLACK " in dir:" MARK_BLUE "%s",
                       file_name.c_str(), DICOM_Module_Dir.c_str());
        file_name = IOD_File_Name(Other_IOD);
        file = DICOM_Module_Open(context, file_name);
    }
    if (!file) return std::nullopt;
    return Read_Module_List(context, *file, file_name);
}

/// Nests, cleans and sorts the modules' records, and merges them into `target`.
bool Merge_Modules(Window_Handle context, Attribute_List flat, Attribute_List& target) {
    Trace_Banner(context, "-----                        From Module files                           ------");
    Trace_Tree(context, flat, Full_Trace);

    Trace_Banner(context, "-----                        Format of sequences                         ------");
    Attribute_List tree = DICOM_Attribute_Format(context, std::move(flat));
    if (tree.empty()) {
        Error_Fct(context, Level::Trace_1, "Failed in DICOM_Attribute_Format()");
        return false;
    }
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Cleanup(context, cursor, tree);
    Trace_Tree(context, tree, Full_Trace);

    Trace_Banner(context, "-----                         Deleting DICOM tags                        ------");
    DICOM_Attribute_Delete(context, cursor, tree, Delimiter_Group, Any_Element);
    Trace_Tree(context, tree, Stage_Trace);

    Trace_Banner(context, "-----                         Sorting DICOM tags                         ------");
    DICOM_Attribute_Sort(context, cursor, tree);
    Trace_Tree(context, tree, Stage_Trace);

    Trace_Banner(context, "-----                         copying DICOM tags                         ------");
    if (!DICOM_Attribute_Copy(context, cursor, target, tree)) {
        Error_Fct(context, Level::Trace_1, "Failed in DICOM_Attribute_Copy()");
        return false;
    }
    Trace_Tree(context, target, Full_Trace);
    Trace_Banner(context, Rule);
    return true;
}

// ---- Private dictionaries ----

/// A creator comes from the image file, so it must not be able to name another folder.
std::string Creator_File_Stem(std::string_view creator) {
    std::string stem = To_Upper(String_Trim(creator.substr(0, Longest_Creator)));
    std::ranges::replace_if(
        stem, [](char c) { return Contains("\"*/:<>?\\|", c); }, '_');
    return stem;
}

/// The dictionary whose name is the longest start of the creator's.
Attribute_List Read_Private_Dictionary(Window_Handle context, std::string_view creator) {
    // One listing spares a search without regard to case for each length.
    const auto present = File_List(DICOM_Module_Dir, "DICOM_Private_*.txt");
    Attribute_List list;
    for (std::string stem = Creator_File_Stem(creator); !stem.empty(); stem.pop_back()) {
        const std::string name = "DICOM_Private_" + stem + ".txt";
        Error_Fct(context, Level::Trace_4, "Private Attribute file:%s in dir:" MARK_BLUE "%s", name.c_str(),
                  DICOM_Module_Dir.c_str());
        if (std::ranges::none_of(present, [&](const auto& file) { return Equal_No_Case(file.Name, name); })) continue;
        if (auto file = DICOM_Module_Open(context, name)) {
            DICOM_Module_Read_Attributes(context, *file, name, list);
            return list;
        }
    }
    if (Prog_Name == "Brovanter") {
        Error_Fct(context, Report_Level,
                  "    Found no private attribute file for creator:" MARK_BLUE "%s" MARK_BLACK " in dir:" MARK_BLUE
                  "%s",
                  std::string(creator).c_str(), DICOM_Module_Dir.c_str());
    }
    return list;
}

}  // namespace

const std::string& DICOM_Module_Set_Dir(std::string_view path) { return DICOM_Module_Dir = path; }

std::shared_ptr<const Attribute_List> Brovanter_Module_Read(Window_Handle context, std::string_view IOD_name) {
    const auto shared = [](const std::shared_ptr<Cached_Table>& table) {
        return table->list.empty() ? nullptr : std::shared_ptr<const Attribute_List>(table, &table->list);
    };
    Trace_Entry(context, Level::Trace_4);
    if (IOD_name.empty()) {
        Report_Warning(context, "DICOM_Module_Read " MARK_BLACK "no modality name!");
        return nullptr;
    }
    if (const auto known = Modality_List.find(IOD_name); known != Modality_List.end()) {
        return shared(known->second);
    }
    if (Modality_List.size() + 1 >= Modality_Slots) {
        Error_Fct(context, Warning_Level,
                  "    " ERROR_HEADING " DICOM_Module_Read " MARK_BLACK "Exceeding %zu modalities!", Modality_Slots);
        return nullptr;
    }

    auto& table = Modality_List[std::string(IOD_name)] = std::make_shared<Cached_Table>();
    Read_Override(context, table->list);
    auto modules = Read_IOD_Modules(context, IOD_name);
    DICOM_Module_Include_Cleanup();
    return modules && Merge_Modules(context, std::move(*modules), table->list) ? shared(table) : nullptr;
}

std::string DICOM_Module_IOD_From_Modality(uint16_t modality, int64_t frames) {
    const std::string letters = Unpack_Letters(Modality_Override != 0 ? Modality_Override : modality, '\0').data();
    const auto* known = std::ranges::find(Modality_IODs, letters, &Modality_IOD::modality);
    if (known != std::end(Modality_IODs)) return frames > 1 ? known->multi_frame : known->single_frame;
    return letters.size() == 2 ? letters : Other_IOD;
}

std::string DICOM_Module_IOD_From_UID(Window_Handle context, const Attribute_List& list) {
    const DICOM_Attribute* SOP_class = DICOM_Attribute_Find(list, Make_Tag(0x0008, 0x0016));
    if (!SOP_class) return Other_IOD;
    const auto uids = NEMA_Read_Value_String(context, *SOP_class);
    if (uids.empty()) return Other_IOD;
    const auto* known = std::ranges::find(Class_IODs, uids.front(), &Class_IOD::uid);
    return known != std::end(Class_IODs) ? known->name : Other_IOD;
}

bool DICOM_Module_Read_Private(Window_Handle context, std::string_view creator, DICOM_Attribute& attribute) {
    if (Message_Wanted(Level::Trace_5)) {
        Error_Fct(context, Level::Trace_5, "in DICOM_Module_Read_Private(%s)", std::string(creator).c_str());
    }
    // Nothing is remembered without a folder: the files of the command line are read before it is known.
    if (creator.empty() || DICOM_Module_Dir.empty()) return false;
    auto known = Private_List.find(creator);
    if (known == Private_List.end()) {
        Cached_Table table;
        table.list = Read_Private_Dictionary(context, creator);
        known = Private_List.emplace(creator, std::move(table)).first;
    }

    // With only its low byte, an entry holds for whichever block the creator has reserved.
    const DICOM_Attribute* entry = DICOM_Attribute_Find(known->second.list, attribute.tag());
    if (!entry) entry = DICOM_Attribute_Find(known->second.list, Make_Tag(attribute.group, attribute.element & 0x00FF));
    if (!entry) return false;

    if (entry->vr != VR::None) attribute.vr = entry->vr;
    if (!entry->description.empty()) attribute.description = entry->description;
    if (entry->has(Attribute_Flag::Delete_Prefix)) attribute.flags |= Attribute_Flag::Deleted;
    return true;
}

void DICOM_Module_Cleanup() { Modality_List.clear(); }

void DICOM_Module_Private_Cleanup() {
    Private_List.clear();
    DICOM_Module_Include_Cleanup();
}

}  // namespace pelm
