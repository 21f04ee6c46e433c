#include "support/samples.h"

namespace pelm::test {

std::string Samples_Folder() { return PELM_SAMPLES_FOLDER; }

}  // namespace pelm::test
