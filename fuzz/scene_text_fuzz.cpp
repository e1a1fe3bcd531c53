// Fuzzes the model definition reader (TH_FUZZ_MODEL), the post-process list (TH_FUZZ_POSTPROCESS) or the
// particle reader: the input is the file under test, loaded at full quality, then driven as the scene would
// (clips, emitters, updates).
#include "FuzzLoaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if defined(TH_FUZZ_POSTPROCESS)
    th::FuzzLoadPostProcess(data, size);
#elif defined(TH_FUZZ_MODEL)
    th::FuzzLoadModel(data, size);
#else
    th::FuzzLoadParticles(data, size);
#endif
    return 0;
}
