// libFuzzer entry of a fuzz target; VELKOR_FUZZ_ENTRY names the function that takes the input.
#include <cstddef>
#include <cstdint>

int VELKOR_FUZZ_ENTRY(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return VELKOR_FUZZ_ENTRY(data, size); }
