#include <algorithm>
#include <iterator>
#include <utility>

#include "dicom/attribute_listing.h"
#include "dicom/complement.h"
#include "dicom/module_tables.h"
#include "dicom/parse.h"
#include "dicom/value_cleanup.h"
#include "dicom_reader/data_set.h"
#include "dicom_reader/fields.h"
#include "dicom_reader/functional_groups.h"
#include "dicom_reader/nema.h"
#include "dicom_reader/pixel_data.h"
#include "dicom_reader/private_handlers.h"
#include "dicom_reader/start.h"
#include "dicom_reader/value.h"
#include "foundation/files.h"
#include "foundation/node_blocks.h"
#include "foundation/repeat_limit.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/reader.h"
#include "platform/memory.h"

namespace pelm {
namespace {

constexpr DICOM_Tag Papyrus_Creator_Tag = 0x00410010;
constexpr DICOM_Tag Papyrus_Images_Tag = 0x00411050;

/// A data set inside another format's file may have its pixels elsewhere, and anything after its last element.
enum class Origin { Embedded, Own_File };

/// Such a block says where the pixels are, whatever pixel element the data set may have.
bool Has_Directory_Block(const Image_Header& ima) {
    return ima.format == Format_Code::Toshiba_NM ||
           (ima.format == Format_Code::NEMA_1 && ima.data_set_offset == Directory_Block_Size);
}

/// The tree in nodes of the heap, so that the blocks that it was read into go back once the set is let go, and the
/// records do not keep them for the few nodes left after the items are dropped.
Attribute_List Out_Of_Blocks(Attribute_List&& tree) {
    const Heap_Nodes heap;
    Attribute_List moved;
    for (DICOM_Attribute& attribute : tree) {
        for (Attribute_List& item : attribute.items) item = Out_Of_Blocks(std::move(item));
        moved.push_back(std::move(attribute));
    }
    tree.clear();
    return moved;
}

/// Turns the tree of a data set into records.
class Record_Builder {
public:
    Record_Builder(Data_Set& set, const NEMA_Vendor_Parsers& parsers, Origin origin)
        : context_(set.input.Context()), set_(set), parsers_(parsers), origin_(origin) {}

    bool Build(Header_List& images) {
        if (!Map_Tree(images)) return false;
        Hand_Over_Tree(images);
        return true;
    }

private:
    bool Map_Tree(Header_List& images) {
        const Repeat_Limit limit(context_);
        // The transfer syntax states the byte order, the pixel representation (or the syntax's default) the sign: an
        // ACR-NEMA file states its sign alone.
        constexpr DICOM_Tag Pixel_Representation_Tag = 0x00280103;
        Image_Flag& flags = images.front().image_flags;
        if (set_.syntax) flags |= Image_Flag::Trusted_Pixels | Image_Flag::Stated_Pixels;
        if (DICOM_Attribute_Find(set_.tree, Pixel_Representation_Tag)) flags |= Image_Flag::Stated_Sign;

        DICOM_Sequence_Cursor cursor;
        if (const int failed = DICOM_Attribute_Cleanup_And_Complement(context_, cursor, set_.tree, &frames_)) {
            Error_Fct(context_, Level::Trace_1, "Failed %d tags in DICOM_Attribute_Complement()", failed);
            return false;
        }

        DICOM_Attribute* papyrus = Papyrus_Images();
        return papyrus ? Map_Papyrus(*papyrus, images) : Map_Image(set_.tree, images);
    }

    /// Whether a private element located the pixels; nothing if the parse failed.
    std::optional<bool> Run_Handlers(Attribute_List& list, Header_List& images) {
        Private_Handlers vendors(set_.input, list, parsers_);
        const DICOM_Parse_Scope registries;
        Register_Group_Handlers();
        vendors.Register();
        DICOM_Sequence_Cursor cursor;
        if (!DICOM_Attribute_Parse(context_, cursor, list, images)) return std::nullopt;
        return vendors.Located_Pixels();
    }

    bool Map_Image(Attribute_List& list, Header_List& images) {
        const auto located = Run_Handlers(list, images);
        Image_Header& ima = images.front();
        if (!located || !Describe_Pixels(context_, list, ima)) return false;
        Map_Shared_Groups(context_, list, ima);

        const DICOM_Attribute* pixels = Has_Directory_Block(ima) ? nullptr : Find_Pixel_Data(list);
        const Frame_Survey frames = pixels ? Survey_Frames(list, ima, &frames_) : Frame_Survey{};
        const DICOM_Attribute* differing_frames = frames.differing;
        if (!differing_frames) Map_Alike_Frames(context_, list, frames, ima);
        if (!pixels) return *located || origin_ == Origin::Embedded || Do_Without_Pixel_Data(images);

        if (!set_.damage.empty()) Report_Warning(context_, "%s", std::exchange(set_.damage, {}).c_str());
        if (!Locate_Pixels(set_, list, *pixels, ima)) return false;
        if (!differing_frames) Map_Frame_Increments(context_, list, ima);
        return !differing_frames || Divide_Into_Frames(context_, list, *differing_frames, images);
    }

    bool Do_Without_Pixel_Data(Header_List& images) const {
        Image_Header& ima = images.front();
        if (!set_.damage.empty() && !Has_Directory_Block(ima)) return Report_Error(context_, "%s", set_.damage.c_str());

        if (images.size() > 1) {
            images[1].next_data_set = ima.next_data_set;
            images.erase(images.begin());
        } else if (Image_Pixel_Count(ima) == 0) {
            ima.format = Without_Pixels(ima.format);
        } else {
            Attach_Storage(ima, {});  // the post-processing may yet find them in a companion file
        }
        return true;
    }

    /// Papyrus keeps each image as a whole data set in an item of a private sequence.
    DICOM_Attribute* Papyrus_Images() {
        std::string creator;
        Store_From(context_, set_.tree, Papyrus_Creator_Tag, creator);
        DICOM_Attribute* sequence = DICOM_Attribute_Find(set_.tree, Papyrus_Images_Tag);
        const bool holds_images = creator.starts_with("PAPYRUS") && sequence && !sequence->items.empty();
        return holds_images && !Find_Pixel_Data(set_.tree) ? sequence : nullptr;
    }

    bool Map_Papyrus(DICOM_Attribute& sequence, Header_List& images) {
        if (!Run_Handlers(set_.tree, images).has_value()) return false;
        // Images beyond the room are only counted, for the warning, and make no records.
        Header_List all;
        Records_In_Room room(all);
        int64_t made = 0;
        for (Attribute_List& item : sequence.items) {
            if (!Find_Pixel_Data(item)) continue;
            Header_List records = {images.front()};
            if (!Map_Image(item, records)) return false;
            made += std::ssize(records);
            if (made > Longest_Header_List) return Report_Error(context_, "The file holds too many images");
            for (Image_Header& ima : records) room.Add(std::move(ima));
        }
        room.Warn(context_);
        if (all.empty()) return origin_ == Origin::Embedded || Do_Without_Pixel_Data(images);
        if (!set_.damage.empty()) Report_Warning(context_, "%s", set_.damage.c_str());
        images = std::move(all);
        return true;
    }

    /// Without the folder of tables, asking for one would warn about every file.
    void Complement_From_Module(Image_Header& ima) {
        if (DICOM_Module_Dir.empty() || !Directory_Exists(DICOM_Module_Dir)) return;
        const std::string IOD = DICOM_Module_IOD_From_Modality(To_Number(ima.modality), Image_Frame_Count(ima));
        ima.DICOM_module_tree = Brovanter_Module_Read(context_, IOD);
        DICOM_Sequence_Cursor cursor;
        if (ima.DICOM_module_tree)
            DICOM_Attribute_Complement_Module(context_, cursor, *ima.DICOM_module_tree, set_.tree);
    }

    void Hand_Over_Tree(Header_List& images) {
        Image_Header& first = images.front();
        Complement_From_Module(first);
        if (Message_Wanted(Header_Dump_Level)) {
            DICOM_Sequence_Cursor cursor;
            DICOM_Attribute_Stool(context_, cursor, set_.tree, Header_Dump_Level);
        }
        // A record of several frames is split, and the records of its frames keep what differs between them, but none
        // of the items: they are let go before the pixels are read. Only the trace of what is removed from them needs
        // them walked first.
        const bool drops_items = Image_Frame_Count(first) > 1;
        bool dropped = false;
        const auto drop_items = [&] {
            dropped |= std::erase_if(set_.tree, [](const DICOM_Attribute& attribute) {
                           return attribute.tag() == Per_Frame_Groups_Tag;
                       }) != 0;
        };
        if (drops_items && !Message_Wanted(Level::Trace_3)) drop_items();
        DICOM_Attribute_Remove(context_, set_.tree, Remove_Filter::Group_Lengths | Remove_Filter::Delimiters);
        if (drops_items) drop_items();
        if (dropped) Return_Free_Memory();
        first.DICOM_attributes = Out_Of_Blocks(std::move(set_.tree));
        for (Image_Header& other : std::span(images).subspan(1)) {
            other.DICOM_attributes = first.DICOM_attributes.For_Copy(context_);
        }
    }

    Window_Handle context_;
    Data_Set& set_;
    const NEMA_Vendor_Parsers& parsers_;
    Origin origin_;
    Frame_Prewalk frames_;
};

/// Reads the data set at the first record's offset and turns it into records.
bool Read_Data_Set_Records(Window_Handle context, Header_List& list, const NEMA_Vendor_Parsers& parsers,
                           Origin origin) {
    Error_Fct(context, Level::Trace_3, "in NEMA_Read_Header()");
    auto set = Read_Data_Set(context, list.front());
    if (!set) return false;
    if (set->tree.empty()) {
        return Report_Error(context, "%s", set->damage.empty() ? "The file holds no data set" : set->damage.c_str());
    }
    return Record_Builder(*set, parsers, origin).Build(list);
}

}  // namespace

bool NEMA_Read_Header(Window_Handle context, Header_List& list) {
    return Read_Data_Set_Records(context, list, {}, Origin::Embedded);
}

bool NEMA_Read_File_Header(Window_Handle context, Header_List& list, const NEMA_Vendor_Parsers& parsers) {
    return Read_Data_Set_Records(context, list, parsers, Origin::Own_File);
}

}  // namespace pelm
