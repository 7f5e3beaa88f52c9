/*
 * Ends the program with a message when game code hits something it cannot go on from, such as a
 * missing function, a bad memory address or malformed data. The reports flush stdout first, so
 * earlier output comes out before the error, then exit with status 1. A registered hook can take
 * over unwritten functions instead.
 */
#include "gvda/game.h"

#include "ostrakern/error_handling.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace gvda {

namespace detail {
uint64_t checked_rdram_size = 0;
} // namespace detail

void not_implemented(const char* name) {
    std::fflush(stdout);
    std::fprintf(stderr, "not implemented: %s\n", name);
    ostrakern::fatal_exit(1);
}

void misaligned_access(uint32_t vram, uint32_t width) {
    std::fflush(stdout);
    std::fprintf(stderr, "Game memory access of %u bytes at misaligned address 0x%08X\n", width, vram);
    ostrakern::fatal_exit(1);
}

// Takes a printf format without a trailing newline, which is added here; the two ScriptRun reports
// go through it.
void bad_game_data(const char* format, ...) {
    std::fflush(stdout);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    ostrakern::fatal_exit(1);
}

namespace {
unwritten_hook_t unwritten_hook = nullptr;
} // namespace

// Null brings back the default of ending the program.
void set_unwritten_hook(unwritten_hook_t hook) { unwritten_hook = hook; }

void unwritten_function(uint8_t* rdram, velkor_context* ctx, const char* name) {
    if (unwritten_hook == nullptr) {
        // Relies on not_implemented ending the program: if it returned, the null hook would be
        // called next.
        not_implemented(name);
    }
    unwritten_hook(rdram, ctx, name);
}

void ScriptRun::stood(uint32_t at, uint32_t opcode) const {
    bad_game_data("%s: the command at 0x%08X (opcode 0x%02X) of the run from 0x%08X has run %u times where it stands",
                  what_, at, opcode, start_, repeats);
}

void ScriptRun::overran(uint32_t at, uint32_t opcode) const {
    bad_game_data("%s: the run from 0x%08X has not ended after %u commands (opcode 0x%02X at 0x%08X)", what_, start_,
                  commands, opcode, at);
}

void set_checked_rdram_size(uint64_t limit) { detail::checked_rdram_size = limit; }

void outside_rdram(uint32_t vram) {
    std::fflush(stdout);
    std::fprintf(stderr, "Game memory access outside RDRAM at 0x%08X\n", vram);
    ostrakern::fatal_exit(1);
}

} // namespace gvda
