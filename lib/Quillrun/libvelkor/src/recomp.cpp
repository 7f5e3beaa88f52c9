/*
 * Resets a register context, ends the program on a bad switch index or a break, and reads or
 * writes the status word. A status write also keeps `odd_fpr` in step with bit 26.
 */
#include "velkor/recomp.h"

#include "ostrakern/error_handling.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t status_fr_bit = 1u << 26;
constexpr size_t odd_fpr_base_offset = 260; // fpr[0] + 4

// With `fr` 0 the pointer lands at byte 260 of the context, with `fr` 1 at byte 264.
uint32_t* odd_fpr_for(velkor_context* ctx, uint32_t fr) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(ctx) + odd_fpr_base_offset + 4 * fr);
}

} // namespace

namespace velkor {

void init_context(velkor_context* ctx) {
    *ctx = velkor_context{};
    ctx->odd_fpr = odd_fpr_for(ctx, 0);
}

} // namespace velkor

extern "C" {

void switch_error(const char* func, uint32_t vram, uint32_t jtbl) {
    std::printf("Switch-case out of bounds in %s at 0x%08X for jump table at 0x%08X\n", func, vram, jtbl);
    ostrakern::fatal_exit(1);
}

void do_break(uint32_t vram) {
    std::printf("Encountered break at original vram 0x%08X\n", vram);
    ostrakern::fatal_exit(1);
}

// The cast sign-extends: 0x80000000 is returned as 0xFFFFFFFF80000000.
int64_t cop0_status_read(velkor_context* ctx) { return static_cast<int32_t>(ctx->status); }

void cop0_status_write(velkor_context* ctx, uint32_t value) {
    const uint32_t old_fr = (ctx->status & status_fr_bit) ? 1 : 0;
    const uint32_t new_fr = (value & status_fr_bit) ? 1 : 0;
    ctx->status = value;
    if (new_fr != old_fr) {
        ctx->odd_fpr = odd_fpr_for(ctx, new_fr);
        ctx->fr_bit = static_cast<uint8_t>(new_fr);
    }
}

} // extern "C"
