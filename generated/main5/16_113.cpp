// Scene library name lookup, named timers and number scaling.
#include "../menu/11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t name_count = 0x801BA0BC;
constexpr uint32_t name_suffix = 0x801BA0B0;
constexpr uint32_t saved_suffix = 0x801BA0F8;
constexpr uint32_t name_format_on = global::naming_switch;
constexpr uint32_t lookup_format = 0x801B603C;
constexpr uint32_t value_format = 0x801B6150;
constexpr uint32_t value_text = 0x801BA090;
constexpr uint32_t name_entry_size = 20;
constexpr uint32_t named_timers = 0x801BA430;
constexpr uint32_t timer_size = 36;
constexpr uint32_t timer_slots = 32;
constexpr uint32_t timer_name = 0x18;
constexpr uint32_t no_such_timer = 0x801B838C;

} // namespace

// Saves the name suffix.
GVDA_FUNC(func_801844A8) { menu::call_with(rdram, ctx, fn::func_8018DDD8, {saved_suffix, name_suffix}); }

// Puts the saved name suffix back.
GVDA_FUNC(func_801844DC) { menu::call_with(rdram, ctx, fn::func_8018DDD8, {name_suffix, saved_suffix}); }

// v0 = the name table entry named a0 (or a0 formatted) with the suffix appended, or 0.
GVDA_FUNC(func_80184510) {
    const uint32_t name = gpr(ctx, reg::a0);
    if (lw(rdram, name_count) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    StackFrame frame(ctx, 0x120);
    const uint32_t buffer = frame.slot(0x18); // 256 bytes
    if (lw(rdram, name_format_on) != 0) {
        menu::call_with(rdram, ctx, fn::func_803224F0, {buffer, lookup_format, name});
    } else {
        menu::call_with(rdram, ctx, fn::func_8018DDD8, {buffer, name});
    }
    menu::call_with(rdram, ctx, fn::func_8018DF6C, {buffer, name_suffix});
    for (int32_t i = 0; i < lw_s(rdram, name_count); ++i) {
        const uint32_t entry = lw(rdram, global::name_table) + name_entry_size * static_cast<uint32_t>(i);
        if (menu::call_with(rdram, ctx, fn::func_8018DFF0, {buffer, entry}) == 0) {
            set_gpr(ctx, reg::v0, entry);
            return;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// v0 = a0 formatted as a name when it is not 0 and name formatting is on, else 0.
GVDA_FUNC(func_80184B84) {
    const uint32_t value = gpr(ctx, reg::a0);
    if (value != 0 && lw(rdram, name_format_on) != 0) {
        menu::call_with(rdram, ctx, fn::func_803224F0, {value_text, value_format, value});
        set_gpr(ctx, reg::v0, value_text);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}

// v0 = the first free named-timer slot, now named a0, or 0 when all 32 are in use.
GVDA_FUNC(func_8018CA88) {
    const uint32_t name = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < timer_slots; ++i) {
        const uint32_t slot = named_timers + timer_size * i;
        if (lw(rdram, slot + timer_name) == 0) {
            sw(rdram, slot + timer_name, name);
            set_gpr(ctx, reg::v0, slot);
            return;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// v0 = the named timer named a0; a name never made stops the game.
GVDA_FUNC(func_8018CBF4) {
    const uint32_t name = gpr(ctx, reg::a0);
    GVDA_CALL(func_8018CB34);
    if (gpr(ctx, reg::v0) == 0) {
        menu::call_with(rdram, ctx, fn::func_8018D298, {no_such_timer, name}); // does not return
    }
}

// v0 = a0 * 10^(a1 - 1) in 32 bits for a1 >= 2, else a0.
GVDA_FUNC(func_8018DAE4) {
    uint32_t value = gpr(ctx, reg::a0);
    const int32_t digits = gpr_s(ctx, reg::a1);
    // From 32 factors of 10 on the product is 0 modulo 2^32 and stays 0.
    const int32_t factors = digits < 2 ? 0 : std::min(digits - 1, 32);
    for (int32_t k = 0; k < factors; ++k) {
        value *= 10;
    }
    set_gpr(ctx, reg::v0, value);
}
