#pragma once

#include <string>

namespace pelm::test {

/// The folder of real sample files, with its final '/'. It lies outside the project and may be absent.
std::string Samples_Folder();

}  // namespace pelm::test
