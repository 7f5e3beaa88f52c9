#pragma once
#include "velkor/recomp.h"

#include <cstdint>
#include <span>
#include <variant>

namespace velkor::mods {

/// A function of a mod's code as its code handle hands it out, for every kind of mod code.
using CodeFunction = std::variant<velkor_func_t*>;

/// 64-bit FNV-1a over the mod binary and then the symbol file, as one running hash.
uint64_t hash_mod_code(std::span<const uint8_t> binary, std::span<const uint8_t> syms);

} // namespace velkor::mods
