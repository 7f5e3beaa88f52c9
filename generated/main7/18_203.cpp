// Object that keeps five spawned children: states 0 to 2.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t child_behaviour = 0x13004668;
constexpr uint32_t first_model = 84;
constexpr uint32_t other_model = 85;
constexpr uint32_t give_up_distance = 0x80338A4C; // f32 of the game image
constexpr uint32_t straight_distance = 0x80338A50;

// Fields of this behaviour.
constexpr uint32_t children_mask = 0xF4;
// Also serves as the index of the next child to spawn, so the children still present are taken to
// be numbered from 0 without gaps.
constexpr uint32_t children = 0xF8;
constexpr uint32_t spawn_scale = 0xFC; // f32
constexpr uint32_t standing = 0x100;
constexpr uint32_t target_yaw = 0x104;
constexpr uint32_t hold = 0x108;
// Nonzero while a turn run by func_802FB0CC is in progress. Until it returns 0, no new target is
// chosen.
constexpr uint32_t turning = 0x10C;


// func_8029EF64 with the current object as parent and the children's behaviour; v0 = the child or 0.
uint32_t spawn(uint8_t* rdram, velkor_context* ctx, uint32_t parameter, int32_t y, uint32_t model) {
    // The first four arguments go in registers and the other three on the stack, so the frame must
    // exist before they are written and last until the call returns.
    StackFrame frame(ctx, 40);
    set_args(ctx, {parameter, 0, static_cast<uint32_t>(y), 0});
    sw(rdram, frame.outgoing_arg(0), cur(rdram));
    sw(rdram, frame.outgoing_arg(1), model);
    sw(rdram, frame.outgoing_arg(2), child_behaviour);
    return CALL_V0(func_8029EF64);
}

void scale(uint8_t* rdram, velkor_context* ctx, uint32_t child, float s) {
    CALL_ARGS(func_8029F404, child, f32_to_bits(s));
}

} // namespace

// State 0: with P within 2000, spawns the column of five children.
GVDA_FUNC(func_802FDEA8) {
    // Written as a negation, so a distance that is not a number also returns, as does exactly
    // 2000.
    if (!(object::reference_distance::load(rdram, cur(rdram)) < 2000.0f)) {
        return;
    }
    for (uint32_t i = 0; i < 5; ++i) {
        // The heights run 480, 360, 240, 120 and 0, so child 0, the one with the different model,
        // is at the top.
        const uint32_t child = spawn(rdram, ctx, i, 480 - 120 * static_cast<int32_t>(i), i == 0 ? first_model : other_model);
        if (child != 0) {
            scale(rdram, ctx, child, 3.0f);
        }
    }
    // 31 is bits 0 to 4, one for each child index.
    set_field(rdram, children_mask, 31);
    set_field(rdram, children, 5);
    swc1(rdram, cur(rdram) + spawn_scale, 1.0f);
    object::state::store(rdram, cur(rdram), 1);
}

// State 1: wanders about home, replaces children, gives up when P is far, ends with no children.
GVDA_FUNC(func_802FDFC4) {
    if (field(rdram, children) == 0) {
        CALL_ARGS(func_802A0568, cur(rdram));
        return;
    }
    // Leaves before the movement calls, so the object does not move on the frame it gives up.
    if (lwc1(rdram, give_up_distance) < object::reference_distance::load(rdram, cur(rdram))) {
        object::state::store(rdram, cur(rdram), 2);
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
        return;
    }
    set_f32(ctx, 12, 1000.0f);
    GVDA_CALL(func_802FBAB4);
    GVDA_CALL(func_802A2320);
    if (field(rdram, standing) != 0) {
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
    } else {
        object::forward_speed::store(rdram, cur(rdram), 5.0f);
        // Holding the timer at 0 while all five are present makes the wait for a replacement start
        // when one is lost.
        if (field(rdram, children) >= 5) {
            object::state_timer::store(rdram, cur(rdram), 0);
        } else if (object::state_timer::load(rdram, cur(rdram)) > 100) {
            const uint32_t child = spawn(rdram, ctx, static_cast<uint32_t>(field(rdram, children)), 0, other_model);
            if (child != 0) {
                // Example with three children left: the new one gets parameter 3, bit 3 (value 8)
                // is set in the mask and the count becomes 4. The mask by 31 keeps the shift
                // within the word.
                const int32_t n = field(rdram, children);
                set_field(rdram, children_mask, field(rdram, children_mask) | static_cast<int32_t>(1u << (n & 31)));
                set_field(rdram, children, n + 1);
                swc1(rdram, cur(rdram) + spawn_scale, 0.0f);
                scale(rdram, ctx, child, 0.0f);
            }
            // Reset even when the spawn returned 0, so the next attempt waits through the full
            // delay again.
            object::state_timer::store(rdram, cur(rdram), 0);
        }
        if (field(rdram, turning) != 0) {
            set_field(rdram, turning, static_cast<int32_t>(CALL_ARGS(func_802FB0CC, static_cast<uint32_t>(field(rdram, target_yaw)), 512)));
        } else {
            if (lwc1(rdram, straight_distance) <= object::reference_distance::load(rdram, cur(rdram))) {
                set_field(rdram, target_yaw, object::reference_angle::load(rdram, cur(rdram)));
            }
            // Receives the address of target_yaw, not its value. A nonzero result starts a turn
            // that later frames continue through func_802FB0CC.
            const int32_t v = static_cast<int32_t>(CALL_ARGS(func_802FB01C, cur(rdram) + target_yaw));
            if (v != 0) {
                set_field(rdram, turning, v);
            } else {
                set_field(rdram, turning, 0);
                // While hold runs down, the target already chosen is kept.
                if (field(rdram, hold) != 0) {
                    set_field(rdram, hold, field(rdram, hold) - 1);
                } else if (object::reference_distance::load(rdram, cur(rdram)) > 2000.0f) {
                    set_field(rdram, target_yaw, static_cast<int32_t>(CALL_ARGS(func_802FAA64, 8192)));
                    set_field(rdram, hold, static_cast<int32_t>(CALL_ARGS(func_802FA964, 30, 50)));
                } else {
                    const float d = object::reference_distance::load(rdram, cur(rdram));
                    // Offset from the direction to P, growing as P gets nearer: 0 at about 1838
                    // and beyond, 8384 at 1000, and a full quarter turn (16384) at 200 or less.
                    // Far away the object heads straight for P, close up it circles.
                    int32_t t = trunc_w(16384.0f - (d - 200.0f) * 10.0f);
                    if (t < 0) {
                        t = 0;
                    } else if (t > 16384) {
                        t = 16384;
                    }
                    // The 16-bit cast wraps the difference into a signed half turn: 0x0100 minus
                    // 0xFF00 becomes 512, not a large negative number.
                    const int16_t side = static_cast<int16_t>(object::reference_angle::load(rdram, cur(rdram)) -
                                                              object::heading::load(rdram, cur(rdram)));
                    if (side > 0) {
                        // Picks the side that needs the smaller turn. With heading 0, P at 0x2000
                        // and t = 0x4000, the target is -0x2000 instead of 0x6000.
                        t = -t;
                    }
                    set_field(rdram, target_yaw, object::reference_angle::load(rdram, cur(rdram)) + t);
                }
            }
            CALL_ARGS(func_8029E5EC, static_cast<uint32_t>(field(rdram, target_yaw)), 512);
        }
    }
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(-78));
    GVDA_CALL(func_802A2348);
}

// State 2: back to state 0 at home.
GVDA_FUNC(func_802FE37C) {
    // The child count and mask are left as they are, since state 0 rewrites both when it spawns
    // the next column.
    object::state::store(rdram, cur(rdram), 0);
    GVDA_CALL(func_802A184C);
}
