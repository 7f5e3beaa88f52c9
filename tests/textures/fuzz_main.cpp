// libFuzzer entry; VELKOR_FUZZ_ENTRY names the function that takes the input.
#include "textures_fuzz.h"
#include "zip_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return VELKOR_FUZZ_ENTRY(data, size); }
