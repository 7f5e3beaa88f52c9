// Motion-step wrappers and proximity tests.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// 0 while func_802E5114 runs the motion step, 1 otherwise.
constexpr uint32_t motion_step_running = global::data_80332610;

constexpr uint16_t status_on_floor = 1;
constexpr uint16_t status_still = 8;
constexpr int16_t surface_kind_a = 1;
constexpr int16_t surface_kind_b = 10;

void spawn(uint8_t* rdram, velkor_context* ctx, uint32_t model, uint32_t behaviour) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, model);
    set_gpr(ctx, reg::a2, behaviour);
    GVDA_CALL(func_8029EDCC);
}

uint32_t facing_within(uint8_t* rdram, velkor_context* ctx, uint32_t angle, uint32_t target) {
    set_gpr(ctx, reg::a0, angle);
    set_gpr(ctx, reg::a1, target);
    set_gpr(ctx, reg::a2, 0x1000);
    GVDA_CALL(func_802E55D0);
    return gpr(ctx, reg::v0);
}

} // namespace

// Spawns the surface effects of the motion step for the height a0 (reference) and a1
// (the object's).
GVDA_FUNC(func_802E4D88) {
    const int32_t reference = gpr_s(ctx, reg::a0);
    const int32_t height = gpr_s(ctx, reg::a1);
    const float y = object::pos_y::load(rdram, current(rdram));
    if (y < static_cast<float>(reference + 30) && y > static_cast<float>(reference - 30)) {
        spawn(rdram, ctx, 166, 0x130034C4);
        if (object::vel_y::load(rdram, current(rdram)) < -20.0f) {
            set_gpr(ctx, reg::a0, 0x50324081);
            GVDA_CALL(func_802CA1E0);
        }
    }
    if (height + 50 < reference && (lw(rdram, global::frame_counter) & 0x1F) == 0) {
        spawn(rdram, ctx, 164, 0x13003484);
    }
}

// The motion step with its running flag; v0 its s16 status.
GVDA_FUNC(func_802E5114) {
    sb(rdram, motion_step_running, 0);
    GVDA_CALL(func_802E4E90);
    const int16_t status = static_cast<int16_t>(gpr(ctx, reg::v0));
    sb(rdram, motion_step_running, 1);
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(status)));
}

// Pushes the point (a1, a2, a3) out of walls with radius 10 and the fifth argument;
// v0 1 and the displacement at a0 when it moved.
GVDA_FUNC(func_802E569C) {
    const uint32_t out = gpr(ctx, reg::a0);
    const float x = bits_to_f32(gpr(ctx, reg::a1));
    const float y = bits_to_f32(gpr(ctx, reg::a2));
    const float z = bits_to_f32(gpr(ctx, reg::a3));
    const uint32_t fifth = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 0x38);
    const uint32_t record = frame.slot(0x18);
    swc1(rdram, record + 0x0, x);
    swc1(rdram, record + 0x4, y);
    swc1(rdram, record + 0x8, z);
    swc1(rdram, record + 0xC, 10.0f);
    sw(rdram, record + 0x10, fifth);
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_80380E8C);
    uint32_t pushed = 0;
    if (gpr(ctx, reg::v0) != 0) {
        swc1(rdram, out + 0x0, lwc1(rdram, record + 0x0) - x);
        swc1(rdram, out + 0x4, lwc1(rdram, record + 0x4) - y);
        swc1(rdram, out + 0x8, lwc1(rdram, record + 0x8) - z);
        pushed = 1;
    }
    set_gpr(ctx, reg::v0, pushed);
}

// Proximity-and-facing test that starts the scripted sequence a3 and then the dialog a1;
// a0 the flag word kept across calls; v0 the dialog's s16 result or 0.
GVDA_FUNC(func_802E5948) {
    const uint32_t flag = gpr(ctx, reg::a0);
    const uint32_t dialog = gpr(ctx, reg::a1);
    const uint32_t radius = gpr(ctx, reg::a2);
    const uint32_t sequence = gpr(ctx, reg::a3);
    uint32_t obj = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, obj));
    set_f32(ctx, 14, object::pos_y::load(rdram, obj));
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, obj)));
    set_gpr(ctx, reg::a3, radius);
    GVDA_CALL(func_802E5208);
    bool passed = false;
    if (gpr(ctx, reg::v0) == 1) {
        obj = current(rdram);
        const uint32_t facing =
            static_cast<uint32_t>(static_cast<int32_t>(object::node_angle_y::load(rdram, lw(rdram, global::reference_object)))) +
            0x8000;
        if (facing_within(rdram, ctx, static_cast<uint32_t>(object::rotation_y::load(rdram, obj)), facing) == 1) {
            obj = current(rdram);
            passed = facing_within(rdram, ctx, static_cast<uint32_t>(object::heading::load(rdram, obj)),
                                   static_cast<uint32_t>(object::reference_angle::load(rdram, obj))) == 1;
        }
    }
    if (!passed && lw_s(rdram, flag) != 1) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    sw(rdram, flag, 1);
    set_gpr(ctx, reg::a0, sequence);
    GVDA_CALL(func_80257640);
    if (gpr(ctx, reg::v0) != 2) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    set_gpr(ctx, reg::a0, 162);
    set_gpr(ctx, reg::a1, current(rdram));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(dialog))));
    GVDA_CALL(func_8028FF04);
    const int16_t r = static_cast<int16_t>(gpr(ctx, reg::v0));
    if (r != 0) {
        set_gpr(ctx, reg::a0, 0);
        GVDA_CALL(func_80257640);
        sw(rdram, flag, 0);
    }
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(r)));
}

// On a floor status (a0 bit 0) switches the current object's state by the surface kind
// at a1.
GVDA_FUNC(func_802E5A80) {
    const uint32_t status = gpr(ctx, reg::a0);
    const uint32_t surface = gpr(ctx, reg::a1);
    if (surface == 0 || (status & status_on_floor) == 0) {
        return;
    }
    const int16_t kind = lh(rdram, surface);
    if (kind == surface_kind_a) {
        object::state::store(rdram, current(rdram), 100);
    } else if (kind == surface_kind_b) {
        object::state::store(rdram, current(rdram), 101);
    }
}

// The motion step with its status at the s16 a0 and the surface state switch; v0 1 (with
// a landing sound) when it ended on a floor while moving.
GVDA_FUNC(func_802E5DE8) {
    const uint32_t out = gpr(ctx, reg::a0);
    GVDA_CALL(func_802E4E90);
    sh(rdram, out, static_cast<uint16_t>(gpr(ctx, reg::v0)));
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, out))));
    set_gpr(ctx, reg::a1, lw(rdram, global::last_floor_80361450));
    GVDA_CALL(func_802E5A80);
    const uint16_t status = lhu(rdram, out);
    if ((status & status_on_floor) != 0 && (status & status_still) == 0) {
        set_gpr(ctx, reg::a0, 0x30364081);
        GVDA_CALL(func_802CA1E0);
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}
