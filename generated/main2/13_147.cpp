// Object routines at 0x802AA700-0x802AD890: a turn trigger, hit ranges, a bounded
// decrement, a height check, a group spawner and a state dispatcher.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

constexpr uint32_t full_range = 0x80337948;   // f32
constexpr uint32_t lowest_surface = 0x80337960; // f32
constexpr uint32_t rise_per_child = 0x80337988; // f64
constexpr uint32_t return_distance = 0x80337990; // f32
constexpr uint32_t pattern_offsets = 0x80330204; // (s16 x, s16 z) per child
constexpr uint32_t event_rows = 0x80330260;      // {key, argument}, ended by key -1
constexpr uint32_t height_parameters = 0x803301F4;
constexpr uint32_t action_table = 0x803302DC;

using child_mask = Field<uint32_t, 0xF4>;
using child_value = Field<uint32_t, 0xF8>;
using countdown = Field<int32_t, 0x118>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

} // namespace

// Turns a quarter on the first frame; plays a sound when the trigger test passes.
GVDA_FUNC(func_802AA700) {
    if (timer(rdram) == 0) {
        const uint32_t o = current(rdram);
        object::heading::store(rdram, o, object::heading::load(rdram, o) - 0x4000);
    }
    if (call(rdram, ctx, GVDA_SLOT(func_802AA280), {0}) != 0) {
        set_f32(ctx, 12, 80.0f);
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_802A4440);
        set_gpr(ctx, reg::a0, 0x300F0081);
        GVDA_CALL(func_802CA144);
    }
}

// On the first frame the two hit ranges from the parameter byte; the events cleared.
GVDA_FUNC(func_802AAA60) {
    const uint32_t o = current(rdram);
    if (timer(rdram) == 0) {
        const uint32_t v = object::parameter_word::load(rdram, o) >> 24;
        float range;
        if (v == 0) {
            range = 50.0f;
        } else if (v == 255) {
            range = lwc1(rdram, full_range);
        } else {
            range = static_cast<float>(static_cast<double>(v) * 10.0);
        }
        object::hit_radius::store(rdram, o, range);
        object::hit_height::store(rdram, o, 50.0f);
    }
    object::interaction::store(rdram, o, 0);
}

// Lowers +0x118 by 64 while it is above 1024.
GVDA_FUNC(func_802AB18C) {
    const uint32_t o = current(rdram);
    if (countdown::load(rdram, o) > 1024) {
        countdown::store(rdram, o, countdown::load(rdram, o) - 64);
    }
}

// Moves on the surface below; removed above the lowest surface height.
GVDA_FUNC(func_802AB650) {
    call(rdram, ctx, GVDA_SLOT(func_802A148C), {0x1300091C});
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), height_parameters});
    GVDA_CALL(func_802A4120);
    GVDA_CALL(func_802A0604);
    uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_y::load(rdram, o) - object::floor_height::load(rdram, o));
    GVDA_CALL(func_802A3634);
    if (get_f32(ctx, 0) > 500.0f) {
        call(rdram, ctx, GVDA_SLOT(func_802A04C0), {117});
    }
    o = current(rdram);
    if (lwc1(rdram, lowest_surface) > object::floor_height::load(rdram, o)) {
        remove_object(rdram, ctx, o);
    }
}

// Spawns child a0 at the offset of pattern a1 & 7 (bit 0x10 of a1 clears its value).
GVDA_FUNC(func_802ABC04) {
    const uint32_t i = gpr(ctx, reg::a0), pattern = gpr(ctx, reg::a1);
    int32_t x = 0, y = 0, z = 0;
    bool spawn = true;
    uint32_t value = 1;
    const uint16_t theta = static_cast<uint16_t>(i << 13);
    switch (pattern & 7) {
    case 0:
        z = static_cast<int32_t>(160 * i - 320);
        spawn = static_cast<int32_t>(i) <= 4;
        break;
    case 1:
        value = 0;
        y = trunc_w(ldc1(rdram, rise_per_child) * static_cast<double>(static_cast<int32_t>(160 * i)));
        spawn = static_cast<int32_t>(i) <= 4;
        break;
    case 2:
        x = trunc_w(sine(rdram, theta) * 300.0f);
        z = trunc_w(cosine(rdram, theta) * 300.0f);
        break;
    case 3:
        value = 0;
        x = trunc_w(cosine(rdram, theta) * 200.0f);
        y = trunc_w(sine(rdram, theta) * 200.0f + 200.0f);
        break;
    case 4:
        x = lh(rdram, pattern_offsets + 4 * i);
        z = lh(rdram, pattern_offsets + 2 + 4 * i);
        break;
    default:
        break;
    }
    if ((pattern & 0x10) != 0) {
        value = 0;
    }
    if (spawn) {
        StackFrame frame(ctx, 0x20);
        sw(rdram, frame.outgoing_arg(0), current(rdram));
        sw(rdram, frame.outgoing_arg(1), 116);
        sw(rdram, frame.outgoing_arg(2), 0x130008D0);
        const uint32_t child = call(rdram, ctx, GVDA_SLOT(func_8029EF64),
                                    {i, static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z)});
        child_value::store(rdram, child, value);
    }
}

// Spawns the group when near (state 0), waits until far again (1), then starts over (2).
GVDA_FUNC(func_802ABF0C) {
    uint32_t o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0:
        if (object::reference_distance::load(rdram, o) < 2000.0f) {
            for (uint32_t i = 0; i < 8; ++i) {
                if ((child_mask::load(rdram, current(rdram)) & (1u << i)) == 0) {
                    call(rdram, ctx, GVDA_SLOT(func_802ABC04),
                         {i, static_cast<uint32_t>(object::parameter::load(rdram, current(rdram)))});
                }
            }
            o = current(rdram);
            object::state::store(rdram, o, object::state::load(rdram, o) + 1);
        }
        break;
    case 1:
        if (lwc1(rdram, return_distance) < object::reference_distance::load(rdram, o)) {
            object::state::store(rdram, o, object::state::load(rdram, o) + 1);
        }
        break;
    case 2:
        object::state::store(rdram, o, 0);
        break;
    default:
        break;
    }
    o = current(rdram);
    call(rdram, ctx, GVDA_SLOT(func_8029CE58), {o, child_mask::load(rdram, o) & 0xFF});
}

// Answers the events of the row table, then runs the state's routines.
GVDA_FUNC(func_802ACAC8) {
    for (uint32_t row = event_rows; lw_s(rdram, row) != -1; row += 8) {
        if (call(rdram, ctx, GVDA_SLOT(func_802A0514), {lw(rdram, row)}) != 0) {
            GVDA_CALL(func_802AC958);
            call(rdram, ctx, GVDA_SLOT(func_8029FDB4), {lw(rdram, row + 4)});
        }
    }
    const uint32_t state = static_cast<uint32_t>(object::state::load(rdram, current(rdram)));
    switch (state < 5 ? state : 5) {
    case 0:
        call(rdram, ctx, GVDA_SLOT(func_8029F4B4), {0});
        break;
    case 1:
    case 2:
        call(rdram, ctx, GVDA_SLOT(func_802AC910), {state});
        GVDA_CALL(func_802AC9D0);
        break;
    case 3:
    case 4:
        call(rdram, ctx, GVDA_SLOT(func_802AC910), {state});
        GVDA_CALL(func_802ACA6C);
        break;
    default:
        break;
    }
    if (object::state::load(rdram, current(rdram)) == 0) {
        GVDA_CALL(func_803839CC);
    }
    GVDA_CALL(func_802ACE80);
}

// Runs the action table 0x803302DC.
GVDA_FUNC(func_802AD890) { run_action_table(rdram, ctx, action_table); }
