#pragma once

#include "support/formats/file_set.h"

// Ultrasound volumes. Each is two slices of 3 x 2 voxels unless it says otherwise, and its voxels count up from 1.

namespace pelm::test {

struct Kretz_Record {
    uint32_t tag;
    File_Builder value = File_Builder();
    int32_t length = static_cast<int32_t>(value.size());
};
using Kretz_Records = std::vector<Kretz_Record>;

File_Builder Doubles(const std::vector<double>& values);
File_Builder Counting_Voxels(int count, int bytes_each = 1, int first = 1);

/// The signature, a patient and the size, then `records` and the end mark.
File_Builder Kretz_Stream(const Kretz_Records& records);

/// The geometry and voxels of a sector volume.
Kretz_Records Kretz_Sector(int bytes_per_voxel = 1);

/// A DICOM picture of 2 x 2 pixels with a Kretz stream in its private element.
File_Builder Kretz_In_DICOM(const File_Builder& stream);

File_Builder Medison_File();

/// Scan code 3 is Cartesian.
File_Builder MVL_Medison_File(int code, int x = 3, int y = 2, int z = 2);

struct MVL_Stream {
    std::string name;
    File_Builder content;
};
using MVL_Streams = std::vector<MVL_Stream>;

MVL_Stream MVL_Integer(const char* name, int value);

/// A large stream whose voxels count up from `first`.
MVL_Stream MVL_Voxels(std::string name, int first = 1);

/// The three dimensions, then `more`.
MVL_Streams MVL_Sized(const MVL_Streams& more);

/// A compound file: the directory, an allocation table, the large streams back to back, and the small ones.
File_Builder MVL_Samsung_File(const MVL_Streams& streams);

}  // namespace pelm::test
