// Object routines at 0x802B798C-0x802BAF10: held-object matrix callbacks, a finder, growing
// movers, a ring burst and a turning step.
#include "13_101.h"
#include "../main3/14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;
using gvda::main2::call;

namespace {

constexpr uint32_t variant_rows = 0x803305F8; // 12-byte rows
constexpr uint32_t mover_parameters = 0x80330688;
constexpr uint32_t action_table = 0x8033067C;

using size_f4 = Field<float, 0xF4>;
using found_f8 = Field<uint32_t, 0xF8>;
using ring_size = Field<float, 0xF8>;
using target = Field<uint32_t, 0x100>;
using target_busy = Field<uint32_t, 0x124>;

int32_t timer(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

// With mode 1 and a held object: the held object placed by a stack matrix.
void place_held(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t mode = gpr(ctx, reg::a0), passed = gpr(ctx, reg::a2);
    if (mode == 1) {
        const uint32_t r = lw(rdram, global::display_ancestor_24);
        if (lw(rdram, r + 0x6C) != 0) {
            StackFrame frame(ctx, 0x68);
            const uint32_t matrix = frame.slot(0x20);
            call(rdram, ctx, GVDA_SLOT(func_8029DE80), {matrix, passed, lw(rdram, lw(rdram, global::display_ancestor_276) + 0x34)});
            call(rdram, ctx, GVDA_SLOT(func_8029DCD4), {matrix, lw(rdram, r + 0x6C)});
            call(rdram, ctx, GVDA_SLOT(func_8029F188), {lw(rdram, r + 0x6C)});
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

void spawn_at_origin(uint8_t* rdram, velkor_context* ctx, uint32_t parameter, float size, uint32_t model) {
    StackFrame frame(ctx, 0x20);
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(size));
    sw(rdram, frame.outgoing_arg(1), current(rdram));
    sw(rdram, frame.outgoing_arg(2), model);
    sw(rdram, frame.outgoing_arg(3), 0x130019C8);
    call(rdram, ctx, GVDA_SLOT(func_8029EFFC), {parameter, 0, 0, 0});
}

// The mover's common steps: size, parameters, movement.
void move(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_802A2320);
    call(rdram, ctx, GVDA_SLOT(func_802A2348), {78});
}

} // namespace

// a0 mode 1: places the held object; v0 0.
GVDA_FUNC(func_802B798C) { place_held(rdram, ctx); }
GVDA_FUNC(func_802BA8C4) { place_held(rdram, ctx); }

// Looks for the object of script 0x13001850; action 1 once found.
GVDA_FUNC(func_802B7E68) {
    const uint32_t found = call(rdram, ctx, GVDA_SLOT(func_8029F95C), {0x13001850});
    found_f8::store(rdram, current(rdram), found);
    const uint32_t o = current(rdram);
    call(rdram, ctx, GVDA_SLOT(func_802A44F4),
         {o, lw(rdram, variant_rows + 12 * static_cast<uint32_t>(object::parameter::load(rdram, o)))});
    if (found_f8::load(rdram, current(rdram)) != 0) {
        object::state::store(rdram, current(rdram), 1);
    }
}

// Runs the action table 0x8033067C.
GVDA_FUNC(func_802B8384) { run_action_table(rdram, ctx, action_table); }

// Grows to 16 while moving; after 20 frames spawns its children and is removed.
GVDA_FUNC(func_802B8E7C) {
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), mover_parameters});
    uint32_t o = current(rdram);
    if (size_f4::load(rdram, o) < 16.0f) {
        size_f4::store(rdram, o, static_cast<float>(static_cast<double>(size_f4::load(rdram, o)) + 0.5));
    }
    set_scale(rdram, ctx, size_f4::load(rdram, current(rdram)));
    move(rdram, ctx);
    if (timer(rdram) > 20) {
        if (object::parameter::load(rdram, current(rdram)) != 0) {
            spawn_at_origin(rdram, ctx, 1, 8.0f, 145);
            spawn_at_origin(rdram, ctx, 2, 8.0f, 145);
        } else {
            for (int i = 0; i < 3; ++i) {
                spawn_at_origin(rdram, ctx, 0, 5.0f, 144);
            }
        }
        remove_object(rdram, ctx, current(rdram));
    }
}

// Moves towards the found object; removed when close to it or on the movement test.
GVDA_FUNC(func_802B90EC) {
    if (timer(rdram) == 0) {
        target::store(rdram, current(rdram), call(rdram, ctx, GVDA_SLOT(func_8029F95C), {0x13001850}));
    }
    uint32_t o = current(rdram);
    const uint32_t t = target::load(rdram, o);
    object::forward_speed::store(rdram, o, 15.0f);
    object::bounce::store(rdram, o, -1.0f);
    set_scale(rdram, ctx, size_f4::load(rdram, current(rdram)));
    call(rdram, ctx, GVDA_SLOT(func_802A34A4), {current(rdram), mover_parameters});
    move(rdram, ctx);
    if (call(rdram, ctx, GVDA_SLOT(func_802B8434), {300}) != 0) {
        remove_object(rdram, ctx, current(rdram));
    }
    if (t != 0 && target_busy::load(rdram, t) == 0) {
        call(rdram, ctx, GVDA_SLOT(func_8029E27C), {current(rdram), t});
        if (get_f32(ctx, 0) < 300.0f) {
            remove_object(rdram, ctx, current(rdram));
        }
    }
}

// Rings of three children on even frames, each ring 0.5 smaller; removed after frame 15.
GVDA_FUNC(func_802B921C) {
    if (timer(rdram) == 0) {
        const uint32_t angle = call(rdram, ctx, GVDA_SLOT(func_8029E694), {current(rdram), player_object(rdram)});
        object::heading::store(rdram, current(rdram), static_cast<int32_t>(angle));
        ring_size::store(rdram, current(rdram), 5.0f);
    }
    if (timer(rdram) > 15) {
        remove_object(rdram, ctx, current(rdram));
    } else if (timer(rdram) % 2 == 0) {
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t child = spawn_child(rdram, ctx, current(rdram), 145, 0x13001A30);
            object::heading::store(rdram, child, object::heading::load(rdram, child) + static_cast<int32_t>(i * 21845));
            sw(rdram, object::scale_x::at(child), found_f8::load(rdram, current(rdram)));
        }
        const uint32_t o = current(rdram);
        ring_size::store(rdram, o, static_cast<float>(static_cast<double>(ring_size::load(rdram, o)) - 0.5));
    }
}

// The turning step: its routine, then a turn by 1024 in sub-step 3.
GVDA_FUNC(func_802BAF10) {
    GVDA_CALL(func_802BA958);
    const uint32_t o = current(rdram);
    if (object::sub_state::load(rdram, o) == 3) {
        call(rdram, ctx, GVDA_SLOT(func_8029E5EC), {static_cast<uint32_t>(object::reference_angle::load(rdram, o)), 1024});
    }
}
