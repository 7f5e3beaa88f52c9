#pragma once
#include <cstdint>
#include <span>

// The table of every function of the recompiled game code, the OS replacements among
// them: one row per game address.
namespace gvda::manifest {

enum class Segment : uint8_t { Main, Engine, Menu, PatchA, PatchB };

enum class Kind : uint8_t {
    Game,             // a function of the game's own code
    PatchNew,         // a patch function that only patch code calls
    PatchReplacement, // a patch function that runs in place of the game function `replaces`
    Os,               // a host replacement of a console OS routine
};

struct Entry {
    uint32_t vram;
    const char* name;     // host function name
    Segment segment;
    const char* group;    // the numbered group of functions that describes it, e.g. "12.103"
    Kind kind;
    uint32_t size;        // bytes of MIPS code; the gap to the next function where not known
    bool size_is_mips;    // `size` is the function's own MIPS size
    uint32_t replaces;    // the replaced game address of a patch replacement, else 0
    const char* table;    // the manifest table it comes from, e.g. "12_main1"
};

/// Every row, table by table, each table in address order.
std::span<const Entry> entries();

} // namespace gvda::manifest
