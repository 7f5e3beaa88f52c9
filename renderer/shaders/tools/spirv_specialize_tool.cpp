// qeld-spirv-specialize: specialises a SPIR-V module with given constant values and
// writes the result.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "shaders/spirv_specializer.h"
#include "velkor/platform/safe_file.h"

namespace {

constexpr const char usage[] =
    "Usage: qeld-spirv-specialize [--no-optimize] INPUT.spv OUTPUT.spv [SPECID=VALUE[,VALUE...]]...\n"
    "Replaces the module's specialisation constants with the given values (decimal or 0x hexadecimal\n"
    "32-bit words), folds the module unless --no-optimize is given, and writes the result.\n";

// Base 0 lets the prefix choose the radix: 16 and 0x10 are the same value, and a leading zero
// means octal, so 010 is 8. out is written only on success.
bool parseWord(std::string_view text, uint32_t& out) {
    if (text.empty()) return false;
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(copy.c_str(), &end, 0);
    // strtoull accepts a minus sign and wraps the value, so the sign is refused explicitly. The
    // end test rejects trailing text such as 12x, and errno catches values beyond 64 bits.
    if (errno != 0 || end != copy.c_str() + copy.size() || copy[0] == '-' || value > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// For example, 3=1,0x10 gives specId 3 and values 1 and 16. An empty piece fails in parseWord, so
// 3= and 3=1, are both refused. On failure out may be partly filled.
bool parseConstant(std::string_view text, QELD::SpecConstant& out) {
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || !parseWord(text.substr(0, equals), out.specId)) return false;
    std::string_view values = text.substr(equals + 1);
    out.values.clear();
    while (true) {
        const size_t comma = values.find(',');
        uint32_t value = 0;
        if (!parseWord(values.substr(0, comma), value)) return false;
        out.values.push_back(value);
        if (comma == std::string_view::npos) return true;
        values = values.substr(comma + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    bool optimize = true;
    std::vector<std::string_view> paths;
    std::vector<QELD::SpecConstant> constants;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Options are matched before positions are counted, so they may stand anywhere. Of the
        // rest, the first two are paths and the others constants.
        if (argument == "--no-optimize") {
            optimize = false;
        } else if (argument == "--help" || argument == "-h") {
            std::fputs(usage, stdout);
            return 0;
        } else if (paths.size() < 2) {
            paths.push_back(argument);
        } else {
            QELD::SpecConstant constant;
            if (!parseConstant(argument, constant)) {
                std::fprintf(stderr, "Invalid constant '%s': expected SPECID=VALUE[,VALUE...].\n", argv[i]);
                return 2;
            }
            constants.push_back(std::move(constant));
        }
    }
    if (paths.size() != 2) {
        std::fputs(usage, stderr);
        return 2;
    }

    const std::string input(paths[0]);
    std::ifstream file(input, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "Cannot open '%s': %s.\n", input.c_str(), std::strerror(errno));
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        std::fprintf(stderr, "Cannot read '%s'.\n", input.c_str());
        return 1;
    }
    // load rounds the size down to whole words, so a truncated file has to be caught here.
    if (bytes.size() % 4 != 0) {
        std::fprintf(stderr, "'%s' is not a SPIR-V module: its size is not a whole number of words.\n", input.c_str());
        return 1;
    }
    // The specializer keeps a pointer to these words, so they must stay alive and unresized while
    // it is in use.
    std::vector<uint32_t> words(bytes.size() / 4);
    if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());

    QELD::SpirvSpecializer specializer;
    // The specializer has already printed the reason to stderr; the line below only adds the file
    // name. An empty file ends here too, having no header.
    if (!specializer.load(words.data(), bytes.size())) {
        std::fprintf(stderr, "Cannot load '%s'.\n", input.c_str());
        return 1;
    }
    std::vector<uint8_t> output;
    // The result is built in memory first, so the output path is not touched unless specialisation
    // succeeds.
    if (!QELD::specialize(specializer, constants, output, optimize)) {
        std::fprintf(stderr, "Cannot specialise '%s'; nothing was written.\n", input.c_str());
        return 1;
    }
    const std::string outputPath(paths[1]);
    if (!velkor::write_file_with_backup(
            outputPath, std::string_view(reinterpret_cast<const char*>(output.data()), output.size()))) {
        std::fprintf(stderr, "Cannot write '%s'.\n", outputPath.c_str());
        return 1;
    }
    return 0;
}
