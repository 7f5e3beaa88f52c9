// Fuzz entry for the symbol-file reader: the input is "mod_syms.bin", read against a
// 64-byte mod binary. The read must end with a status; a failed one leaves the context
// empty and an accepted one holds only words from inside the binary.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "n64velkor/symbol_file.h"

int symbol_file_fuzz_one(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> binary(64, 0x5A);
    static const N64Velkor::SectionsByRom game_sections = {{0x1000, 1}};
    N64Velkor::SymbolContext context;
    const N64Velkor::SymbolFileStatus status =
        N64Velkor::read_symbol_file(data, size, binary.data(), binary.size(), game_sections, context);
    if (status != N64Velkor::SymbolFileStatus::ok) {
        if (!context.sections.empty() || !context.functions.empty() || !context.events.empty()) std::abort();
        return 0;
    }
    for (const N64Velkor::SymbolFunction& function : context.functions) {
        if (function.rom + 4 * std::uint64_t{function.words.size()} > binary.size()) std::abort();
    }
    for (const N64Velkor::SymbolSection& section : context.sections) {
        for (std::size_t i = 1; i < section.relocs.size(); i++) {
            if (section.relocs[i - 1].address > section.relocs[i].address) std::abort();
        }
    }
    return 0;
}

#ifdef SYMBOL_FILE_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return symbol_file_fuzz_one(data, size);
}
#endif
