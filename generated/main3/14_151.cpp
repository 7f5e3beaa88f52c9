// Launched, shrinking and row-spawning object routines.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_143.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t follower_scale = 0x80337994;
constexpr uint32_t shrink_start = 0x803379A4;
constexpr uint32_t shrink_step = 0x803379A8;
constexpr uint32_t drop_start = 0x803379AC;
constexpr uint32_t drop_step = 0x803379B0;
constexpr uint32_t row_table = 0x803302AC;
// Four halfwords and one word make up a row, 12 bytes in all. This has to match the row fields,
// since rows are found by multiplication.
constexpr uint32_t row_size = 12;
constexpr uint32_t action_table = 0x80330224;

using request = Field<int32_t, 0x88>;
using word_f0 = Field<int32_t, 0xF0>;
using shrink_scale = Field<float, 0xF4>;
using spin_step = Field<int32_t, 0xF4>;

using row_count = Field<int16_t, 0x00>;
using row_base = Field<int16_t, 0x02>;
using row_step = Field<int16_t, 0x04>;
using row_model = Field<int16_t, 0x06>;
using row_data = Field<uint32_t, 0x08>;

// The shrinking step of every frame: move, then scale down by the step at `step`.
void shrink(uint8_t* rdram, velkor_context* ctx, uint32_t step) {
    // The scale set is the one stored by the previous frame, and the reduction counts from the
    // next frame on. With a start of 1.0 and a step of 0.1 the object shows 1.0, then 0.9. The
    // start value must therefore be stored before the first call.
    GVDA_CALL(func_802A2644);
    word_f0::store(rdram, current(rdram), 4);
    set_scale(rdram, ctx, shrink_scale::load(rdram, current(rdram)));
    shrink_scale::store(rdram, current(rdram), shrink_scale::load(rdram, current(rdram)) - lwc1(rdram, step));
}

// Cuts a value to 16 bits and widens it with its sign, as the called routine's halfword arguments
// need: -150 becomes 0xFFFFFF6A, while 40000 turns into -25536.
uint32_t s16_arg(int32_t value) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value))); }

} // namespace

// Follows the parent; launched toward the player's facing on the parent's request.
GVDA_FUNC(func_802AC15C) {
    const uint32_t parent = object::parent::load(rdram, current(rdram));
    GVDA_CALL(func_802A05B4);
    // The other model and scale are applied on the first frame only, and only in level 4.
    if (object::state_timer::load(rdram, current(rdram)) == 0 && lh(rdram, global::level_number) == 4) {
        set_gpr(ctx, reg::a0, 118);
        GVDA_CALL(func_802A04C0);
        set_scale(rdram, ctx, lwc1(rdram, follower_scale));
    }
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, parent);
    GVDA_CALL(func_8029F120);
    // The parent is followed before its request is looked at, so the launch starts from wherever
    // the call above has put the object. The request is only read here, not cleared.
    if (request::load(rdram, parent) == 1) {
        const uint32_t obj = current(rdram);
        object::state::store(rdram, obj, 1);
        const uint32_t a = static_cast<uint16_t>(object::heading_s16::load(rdram, player_object(rdram)));
        // Splits a horizontal speed of 3 along the player's heading: heading 0 gives x 0 and z 3.
        object::vel_x::store(rdram, obj, 3.0f * sine(rdram, a));
        object::vel_z::store(rdram, obj, 3.0f * cosine(rdram, a));
        object::vel_y::store(rdram, obj, 35.0f);
    }
}

GVDA_FUNC(func_802AC294) {
    run_action_table(rdram, ctx, action_table);
}

// Spawns a child scattered by up to 15 units in x and z.
GVDA_FUNC(func_802AC2EC) {
    const uint32_t child = spawn_child(rdram, ctx, current(rdram), 149, 0x130009E0);
    // A unit of 0 gives -15 and 0.5 gives 0. x and z use separate draws, so the children scatter
    // over a square; their height is left alone.
    const float dx = random_unit(rdram, ctx) * 30.0f - 15.0f;
    object::pos_x::store(rdram, child, object::pos_x::load(rdram, child) + dx);
    const float dz = random_unit(rdram, ctx) * 30.0f - 15.0f;
    object::pos_z::store(rdram, child, object::pos_z::load(rdram, child) + dz);
}

// Shrinking follower placed in front of the player.
GVDA_FUNC(func_802AC5B4) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        // The heading is saved before the placing call and put back after it, so the object keeps
        // its own direction whatever that call does to it.
        const int32_t yaw = object::heading::load(rdram, current(rdram));
        shrink_scale::store(rdram, current(rdram), lwc1(rdram, shrink_start));
        set_gpr(ctx, reg::a0, player_object(rdram));
        // The three offsets are floats passed as raw bits in integer registers.
        set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(30.0f));
        set_gpr(ctx, reg::a3, f32_to_bits(110.0f));
        GVDA_CALL(func_8029F6E0);
        object::heading::store(rdram, current(rdram), yaw);
    }
    shrink(rdram, ctx, shrink_step);
}

// Shrinking drop.
GVDA_FUNC(func_802AC78C) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        const uint32_t obj = current(rdram);
        // This must come before shrink() below, which uses the stored scale in the same frame.
        shrink_scale::store(rdram, obj, lwc1(rdram, drop_start));
        object::forward_speed::store(rdram, obj, 25.0f);
        object::pos_y::store(rdram, obj, object::pos_y::load(rdram, obj) - 20.0f);
        object::vel_y::store(rdram, obj, 14.0f);
    }
    shrink(rdram, ctx, drop_step);
}

// Carried platform: tips over and falls once the player has stood on it.
GVDA_FUNC(func_802AD378) {
    switch (object::state::load(rdram, current(rdram))) {
    case 0:
        // The player's record names the object stood on, so the platform only has to compare that
        // with itself.
        if (object::standing_on::load(rdram, player_object(rdram)) == current(rdram)) {
            object::state::store(rdram, current(rdram), 1);
            GVDA_CALL(func_80383D1C);
            // Fixes the sideways tipping speed once, at the moment of contact: a result of 1 gives
            // +128 a frame and -1 gives -128. The word shares its offset with shrink_scale, so one
            // object can use it in only one of the two ways.
            spin_step::store(rdram, current(rdram), gpr_s(ctx, reg::v0) * 128);
        }
        break;
    case 1:
        GVDA_CALL(func_802A0604);
        if (object::state_timer::load(rdram, current(rdram)) > 5) {
            object::state::store(rdram, current(rdram), 2);
            object_sound(rdram, ctx, 0x302D8081);
        }
        break;
    case 2: {
        const uint32_t obj = current(rdram);
        // From 0 the speed reaches 1024 after eight frames and then stays there.
        if (object::angular_speed_x::load(rdram, obj) < 1024) {
            object::angular_speed_x::store(rdram, obj, object::angular_speed_x::load(rdram, obj) + 128);
        }
        const int32_t roll_speed = object::angular_speed_z::load(rdram, obj);
        // The range is checked on both sides because the step may be negative. With -128 the speed
        // stops at -1024, the first value outside the range.
        if (roll_speed >= -1023 && roll_speed < 1024) {
            object::angular_speed_z::store(rdram, obj, roll_speed + spin_step::load(rdram, obj));
        }
        // Gravity is written before the two motion calls so that they can work with it in this
        // frame.
        object::gravity::store(rdram, obj, -3.0f);
        GVDA_CALL(func_802A2BC4);
        GVDA_CALL(func_802A2644);
        // State 3 has no case of its own, so from then on the platform stops moving and only waits
        // for its parent.
        if (object::pos_y::load(rdram, current(rdram)) < object::floor_height::load(rdram, current(rdram)) - 300.0f) {
            object::state::store(rdram, current(rdram), 3);
        }
        break;
    }
    default:
        break;
    }
    remove_when_parent_done(rdram, ctx);
}

// Spawns the row of objects of its table row, once.
GVDA_FUNC(func_802AD580) {
    StackFrame frame(ctx, 0x30);
    const int32_t k = object::parameter::load(rdram, current(rdram));
    // The parameter picks the row: 2 reads the one 24 bytes into the table.
    const uint32_t row = row_table + row_size * static_cast<uint32_t>(k);
    int32_t y_accumulated = 0;
    int32_t y_bump = 0;
    for (int32_t i = 0; i < row_count::load(rdram, row); ++i) {
        int32_t x = 0;
        int32_t z = 0;
        // The row is evenly spaced: base -300 and step 150 give -300, -150 and 0. Only table row 3
        // runs along x; the others run along z.
        const int32_t offset = row_base::load(rdram, row) + row_step::load(rdram, row) * i;
        if (k == 3) {
            x = offset;
        } else {
            z = offset;
        }
        set_gpr(ctx, reg::a0, 0x13000C64);
        GVDA_CALL(func_802A14FC);
        if (gpr(ctx, reg::v0) != 0) {
            // When the call above returns non-zero, the height drops by 150 at each third object.
            // Indexes 0 to 2 come out at 450 - 150 = 300, 3 to 5 at 150 and 6 to 8 at 0. With a
            // zero answer throughout, y stays 0.
            if (i % 3 == 0) {
                y_accumulated -= 150;
            }
            y_bump = 450;
        }
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, s16_arg(x));
        set_gpr(ctx, reg::a2, s16_arg(y_bump + y_accumulated));
        set_gpr(ctx, reg::a3, s16_arg(z));
        // The first four arguments travel in registers; the fifth to seventh go to the stack frame
        // and must be in place before the call.
        sw(rdram, frame.outgoing_arg(0), current(rdram));
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(static_cast<int32_t>(row_model::load(rdram, row))));
        sw(rdram, frame.outgoing_arg(2), 0x13000C04);
        GVDA_CALL(func_8029EF64);
        const uint32_t child = gpr(ctx, reg::v0);
        set_gpr(ctx, reg::a0, child);
        set_gpr(ctx, reg::a1, row_data::load(rdram, row));
        GVDA_CALL(func_802A44F4);
    }
    // Leaving this state is what keeps the row from being spawned again, and it happens even when
    // the row's count is 0.
    object::state::store(rdram, current(rdram), 2);
}

GVDA_FUNC(func_802AD8BC) {
    object_sound(rdram, ctx, 0x30404081);
    set_gpr(ctx, reg::a0, 1);
    GVDA_CALL(func_802A50FC);
}
