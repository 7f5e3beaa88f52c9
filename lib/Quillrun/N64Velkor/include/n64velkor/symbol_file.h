#pragma once
#include "n64velkor/symbol_context.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// The binary symbol file of a mod ("mod_syms.bin", version 1) and its reader.
namespace N64Velkor {

enum class SymbolFileStatus {
    ok = 0,
    bad_magic = 1,
    bad_version = 2,
    bad_contents = 3,
    code_outside_binary = 4,
};

/// Game code sections by rom address.
using SectionsByRom = std::unordered_map<std::uint32_t, std::uint16_t>;

/// Reads a symbol file and the mod binary into `context`; on any status but `ok` the
/// context is left empty. Rejections of the body print one line on standard output.
SymbolFileStatus read_symbol_file(const std::uint8_t* syms, std::size_t syms_size, const std::uint8_t* binary,
                                  std::size_t binary_size, const SectionsByRom& sections_by_rom,
                                  SymbolContext& context);

/// Parses the version-1 body into an empty context, leaving function words zero-filled.
bool read_symbol_file_v1(const std::uint8_t* syms, std::size_t syms_size, const SectionsByRom& sections_by_rom,
                         SymbolContext& context);

} // namespace N64Velkor
