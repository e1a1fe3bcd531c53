// Fuzzes one text asset reader (the build makes one target per format with TH_FUZZ_TYPE): the input is
// the file under test; a few fixed files (a declaration, an effect, a material, a skeleton, a skin) let
// the formats that name others get past their first lines. Loads run on the recording renderer, and what
// loads is used as the game would (a pass applied, a shadow volume built, a skin updated).
#include "FuzzLoaders.h"

#ifndef TH_FUZZ_TYPE
#error "TH_FUZZ_TYPE names the resource type under test"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    th::FuzzLoadResource(TH_FUZZ_TYPE, data, size);
    return 0;
}
