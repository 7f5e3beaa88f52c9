// Patch-symbol calls and the aspect-ratio and border queries that patch code shares.
#include "10_101.h"

#include "velkor/overlays.h"

#include <cstdio>
#include <cstdlib>

namespace gvda::patch {

// Runs host functions, found by patch-symbol address, on the caller's own context. The queries
// below load an argument register, go through this call and read the result register. A failed
// lookup ends the process.
void call_symbol(uint8_t* rdram, velkor_context* ctx, uint32_t address) {
    velkor_func_t* const func = velkor::overlays::get_function_by_section_offset(0xFFFE, address);
    if (func == nullptr) {
        std::fflush(stdout);
        std::fprintf(stderr, "Failed to find function at 0x%08X\n", address);
        std::fflush(stderr);
        std::quick_exit(1);
    }
    func(rdram, ctx);
}

float target_aspect_ratio(uint8_t* rdram, velkor_context* ctx) {
    // The float argument travels in f12 and the result in f0, so both registers are overwritten
    // for the caller.
    set_f32(ctx, 12, four_thirds());
    call_symbol(rdram, ctx, symbol::target_aspect_ratio);
    return get_f32(ctx, 0);
}

float hud_aspect_ratio(uint8_t* rdram, velkor_context* ctx) {
    set_f32(ctx, 12, four_thirds());
    call_symbol(rdram, ctx, symbol::hud_aspect_ratio);
    return get_f32(ctx, 0);
}

uint32_t screen_border_size(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, 8);
    call_symbol(rdram, ctx, symbol::screen_border_size);
    return gpr(ctx, reg::v0);
}

} // namespace gvda::patch
