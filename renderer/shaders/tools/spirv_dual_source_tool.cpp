// qeld-spirv-dual-source: moves a fragment module's output at Location 1 to Location 0,
// Index 1 (the second source of dual-source blending), in place.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shaders/spirv_dual_source.h"

// Returns 2 for a wrong command line and 1 when reading, patching or writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: qeld-spirv-dual-source MODULE.spv\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unopened file, an empty one and one that ends inside a word are all refused here, so the
    // division below is exact.
    if (!in || bytes.empty() || bytes.size() % 4 != 0) {
        std::fprintf(stderr, "qeld-spirv-dual-source: %s cannot be read as SPIR-V words\n", argv[1]);
        return 1;
    }
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    std::string error;
    if (!QELD::patchDualSourceOutput(words, error)) {
        std::fprintf(stderr, "qeld-spirv-dual-source: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Opening truncates the module, so this must come after the patch has succeeded; a refused
    // patch leaves the file as it was.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(words.data()), std::streamsize(words.size() * 4));
    if (!out) {
        std::fprintf(stderr, "qeld-spirv-dual-source: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
