// Fuzz entry: the input is a module; the first word past the header also seeds the
// constants it is specialised with.
#include <cstring>
#include <vector>

#include "shaders/spirv_specializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint32_t> words(size / 4);
    if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
    QELD::SpirvSpecializer specializer;
    if (!specializer.load(words.data(), size)) return 0;
    const uint32_t seed = words.size() > 5 ? words[5] : 0;
    std::vector<QELD::SpecConstant> constants;
    for (uint32_t id = 0; id < 6; ++id) constants.push_back({id, {seed * (id + 1) ^ (id << 3)}});
    std::vector<uint8_t> output;
    QELD::specialize(specializer, constants, output, true);
    QELD::specialize(specializer, {}, output, false);
    return 0;
}
