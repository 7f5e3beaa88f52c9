/*
 * Folds the code bytes and then the symbol bytes into one 64-bit FNV-1a hash; swapping the two
 * changes the result.
 */
#include "velkor/mod_code.h"

namespace velkor::mods {

uint64_t hash_mod_code(std::span<const uint8_t> binary, std::span<const uint8_t> syms) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (std::span<const uint8_t> part : {binary, syms}) {
        for (uint8_t byte : part) {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

} // namespace velkor::mods
