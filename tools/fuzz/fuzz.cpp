// pelm_fuzz: loads what libFuzzer makes as the viewer would. Started by scripts/fuzz.

#include <cstdio>
#include <cstdlib>

#include "foundation/allocate.h"
#include "fuzz_case.h"
#include "image/pixels.h"
#include "image/reader.h"

using namespace pelm;
using namespace pelm::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A compressed file may honestly hold a huge image; decoding those would only slow the search.
    Allocation_Limit = 16 << 20;

    const Fuzz_Case input = Fuzz_Case::Unpack({data, size});
    if (input.set.files.empty()) return -1;

    Header_Dump_Level = input.with_dump ? Level::Audit : Level::None;
    const Loaded loaded = input.from_memory ? Load_From_Memory(input.set) : Load(input.set);
    if (std::getenv("PELM_FUZZ_VERBOSE")) {
        std::fprintf(stderr, "%s%zu images\n", loaded.messages.c_str(), loaded.images.size());
    }

    // Readers with companion files explain only the first memory input that they refuse.
    if (!loaded.Is_Explained() && !input.from_memory) {
        std::fputs("refused without a reason\n", stderr);
        std::abort();
    }
    for (const Image_Header& image : loaded.images) {
        static_cast<void>(Image_Get_Pixel(image, image.x - 1, image.y - 1));
    }
    return 0;
}
