// Fuzz entry for function analysis: the input is a mod binary with one section at 0x80400000
// holding one function over all of its whole words. Analysis must end, true or false, without
// reading outside the code bytes; accepted tables hold only addresses inside the function.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mips_asm.h"
#include "n64velkor/analysis.h"
#include "n64velkor/decoder_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool configured = (velkor::mods::configure_mips_decoder(), true);
    (void)configured;
    constexpr std::uint32_t base = 0x80400000;
    std::vector<std::uint32_t> code;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        code.push_back((std::uint32_t{data[i]} << 24) | (std::uint32_t{data[i + 1]} << 16) |
                       (std::uint32_t{data[i + 2]} << 8) | std::uint32_t{data[i + 3]});
    }
    mips_asm::Mod mod(base, code);
    // Keep a ragged tail: the code bytes may end inside a word.
    mod.context.code_bytes.assign(data, data + size);
    std::vector<N64Velkor::JumpTable> tables;
    if (N64Velkor::analyze_function(mod.context, mod.function(), mod.instructions, tables)) {
        const std::uint64_t end = base + 4 * std::uint64_t{code.size()};
        for (const N64Velkor::JumpTable& table : tables) {
            if (table.entries.empty()) std::abort();
            for (std::uint32_t entry : table.entries) {
                if (entry < base || entry >= end) std::abort();
            }
        }
    }
    return 0;
}
