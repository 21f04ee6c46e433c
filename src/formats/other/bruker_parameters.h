#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/image_header.h"
#include "platform/window_handle.h"

// What the parameters of a ParaVision data set mean.

namespace pelm {

struct Bruker_Entry {
    std::string key;
    std::string value;  ///< for an array, its lines joined by blanks
    int64_t count = 1;  ///< as an array declares it, whatever follows
};

/// The state of one read.
struct Bruker_Data_Set {
    Window_Handle context;
    Header_List& list;
    int64_t pixel_file_size;  ///< bounds the number of records
    int64_t records_made = 0;
    int64_t records_given = 0;  ///< the count that the parameters last gave, where the list holds only those that fit
    float slice_angle = 0;      ///< degrees
    bool refused = false;       ///< a parameter cannot be true, and has been reported

    // Where the slices lie. Offsets wait in each record's `position_d` until the directions are settled.
    bool has_offsets = false;
    bool has_in_plane_offsets = false;   ///< along the read or phase direction, whose sign the vectors do not give
    int64_t normals = 0;                 ///< slice normals in the patient's frame, one for each package or slice
    int64_t read_directions = 0;         ///< the same for the row direction
    std::vector<float> gradient_frames;  ///< a 3 x 3 turn for each slice, in the scanner's frame

    /// The records that the parameters give, of which the list holds those that fit.
    int64_t Records_Given() const { return std::max<int64_t>(records_given, std::ssize(list)); }
};

// Each is named after the file that usually holds its parameters, but is shown those of all files. Keys are in lower
// case and without their "##$". The list may grow or shrink, but never empties.
void Bruker_Read_Subject_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry);
void Bruker_Read_Imnd_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry);
void Bruker_Read_Acqp_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry);
void Bruker_Read_Reco_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry);
void Bruker_Read_D3proc_Entry(Bruker_Data_Set& set, const Bruker_Entry& entry);

}  // namespace pelm
