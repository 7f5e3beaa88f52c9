// Object script interpreter: one frame of the current object, the script call stack and the
// 16-bit random generator.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t handler_table = 0x8038B9B0;
constexpr uint32_t seed = global::data_8038eee0; // u16
constexpr int32_t frames_cap = 0x3FFFFFFF;

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

// A change of state restarts the sub-state and the frame count.
void settle_state(uint8_t* rdram) {
    const uint32_t o = current(rdram);
    if (object::previous_state::load(rdram, o) != object::state::load(rdram, o)) {
        object::state_timer::store(rdram, o, 0);
        object::sub_state::store(rdram, o, 0);
        object::previous_state::store(rdram, o, object::state::load(rdram, o));
    }
}

void call_with_object(uint8_t* rdram, velkor_context* ctx, fn::Id id) {
    set_gpr(ctx, reg::a0, current(rdram));
    callee_slots[id](rdram, ctx);
}

} // namespace

// Starts the script at the segmented address a0 with an empty call stack.
GVDA_FUNC(func_80383B70) {
    GVDA_CALL(func_80277F50);
    sw(rdram, global::current_object_script, gpr(ctx, reg::v0));
    object::script_stack_depth::store(rdram, current(rdram), 0);
}

// Pushes a0 on the current object's script call stack.
GVDA_FUNC(func_80383DBC) {
    const uint32_t o = current(rdram);
    const int32_t depth = object::script_stack_depth::load(rdram, o);
    sw(rdram, object::script_stack::at(o) + 4 * static_cast<uint32_t>(depth), gpr(ctx, reg::a0));
    object::script_stack_depth::store(rdram, o, depth + 1);
}

// Pops the current object's script call stack; v0 = the word.
GVDA_FUNC(func_80383DF8) {
    const uint32_t o = current(rdram);
    const int32_t depth = object::script_stack_depth::load(rdram, o) - 1;
    object::script_stack_depth::store(rdram, o, depth);
    set_gpr(ctx, reg::v0, lw(rdram, object::script_stack::at(o) + 4 * static_cast<uint32_t>(depth)));
}

// Copies the object's position (with its y offset) and second angle triple to its display copies.
GVDA_FUNC(func_80383D68) {
    const uint32_t o = gpr(ctx, reg::a0);
    object::node_pos_x::store(rdram, o, object::pos_x::load(rdram, o));
    object::node_pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vertical_offset::load(rdram, o));
    object::node_pos_z::store(rdram, o, object::pos_z::load(rdram, o));
    object::node_angle_x::store(rdram, o, static_cast<int16_t>(object::rotation_x::load(rdram, o)));
    object::node_angle_y::store(rdram, o, static_cast<int16_t>(object::rotation_y::load(rdram, o)));
    object::node_angle_z::store(rdram, o, static_cast<int16_t>(object::rotation_z::load(rdram, o)));
}

// The next 16-bit random value; v0 = the new seed.
GVDA_FUNC(func_80383BB0) {
    uint16_t s = lhu(rdram, seed);
    if (s == 0x560A) {
        s = 0;
    }
    uint16_t t = static_cast<uint16_t>(((s & 0xFF) << 8) ^ s);
    s = static_cast<uint16_t>((t << 8) | (t >> 8));
    t = static_cast<uint16_t>(((t & 0xFF) << 1) ^ s);
    const uint16_t u = static_cast<uint16_t>((t >> 1) ^ 0xFF80);
    if (t & 1) {
        s = static_cast<uint16_t>(u ^ 0x8180);
    } else {
        s = u == 0xAA55 ? 0 : static_cast<uint16_t>(u ^ 0x1FF4);
    }
    sh(rdram, seed, s);
    set_gpr(ctx, reg::v0, s);
}

// v0 = -1 when the next random value is below 0x7FFF, else +1.
GVDA_FUNC(func_80383D1C) {
    GVDA_CALL(func_80383BB0);
    set_gpr(ctx, reg::v0, gpr(ctx, reg::v0) < 0x7FFF ? 0xFFFFFFFFu : 1u);
}

// Empty routine.
GVDA_FUNC(func_80385BF0) {}

// Runs one frame of the current object: its script until a command ends the frame, then the
// per-frame services its flags ask for. A run that never ends (a jump to itself, a loop with no
// wait in its body) is bad data: `ScriptRun` ends the program naming it.
GVDA_FUNC(func_80385C00) {
    uint32_t f = object::flags::load(rdram, current(rdram)) & 0xFFFF;
    float d = 0.0f;
    if (f & 0x40) {
        set_gpr(ctx, reg::a1, lw(rdram, global::reference_object));
        call_with_object(rdram, ctx, fn::func_8029E2F8);
        object::reference_distance::store(rdram, current(rdram), get_f32(ctx, 0));
        d = object::reference_distance::load(rdram, current(rdram));
    }
    if (f & 0x2000) {
        set_gpr(ctx, reg::a1, lw(rdram, global::reference_object));
        call_with_object(rdram, ctx, fn::func_8029E694);
        object::reference_angle::store(rdram, current(rdram), static_cast<int32_t>(gpr(ctx, reg::v0)));
    }
    settle_state(rdram);
    const uint32_t start = object::script_position::load(rdram, current(rdram));
    sw(rdram, global::current_object_script, start);
    ScriptRun run("object script", start);
    for (;;) {
        const uint32_t at = lw(rdram, global::current_object_script);
        const uint32_t command = lw(rdram, at);
        run.dispatch(at, command >> 24);
        call_indirect(rdram, ctx, lw(rdram, handler_table + 4 * (command >> 24)));
        if (gpr(ctx, reg::v0) != 0) {
            break;
        }
    }
    uint32_t o = current(rdram);
    object::script_position::store(rdram, o, lw(rdram, global::current_object_script));
    if (object::state_timer::load(rdram, o) < frames_cap) {
        object::state_timer::store(rdram, o, object::state_timer::load(rdram, o) + 1);
    }
    settle_state(rdram);
    f = object::flags::load(rdram, current(rdram)) & 0xFFFF;
    if (f & 0x10) {
        call_with_object(rdram, ctx, fn::func_8029F8EC);
    }
    if (f & 0x08) {
        o = current(rdram);
        object::rotation_y::store(rdram, o, object::heading::load(rdram, o));
    }
    if (f & 0x02) {
        GVDA_CALL(func_802A120C);
    }
    if (f & 0x04) {
        GVDA_CALL(func_802A12A4);
    }
    if (f & 0x200) {
        call_with_object(rdram, ctx, fn::func_802A2A84);
    }
    if (f & 0x800) {
        call_with_object(rdram, ctx, fn::func_802A2A18);
    }
    if (f & 0x01) {
        call_with_object(rdram, ctx, fn::func_80383D68);
    }
    o = current(rdram);
    if (object::floor_room::load(rdram, o) == -1) {
        if ((f & 0x40) && object::collision_data::load(rdram, o) == 0 && (f & 0x80) == 0) {
            if (d > object::allocation_distance::load(rdram, o)) {
                object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) & ~1u));
                object::active_u16::store(rdram, o, static_cast<uint16_t>(object::active_u16::load(rdram, o) | 2));
            } else if (object::secondary_state::load(rdram, o) == 0) {
                object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) | 1));
                object::active_u16::store(rdram, o, static_cast<uint16_t>(object::active_u16::load(rdram, o) & ~2u));
            }
        }
    } else {
        GVDA_CALL(func_802A4210);
    }
}
