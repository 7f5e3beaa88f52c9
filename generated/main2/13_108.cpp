// Pelbo's bumps, scripted steps and small routines.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// Both the action that func_80257640 starts and the one by which it recognises that the sequence
// is already running.
constexpr uint32_t action_sequence_with_object = 0x20001306;
constexpr uint32_t action_sequence_next = 0x20001305;
constexpr uint32_t action_after_collect_a = 0x380022C0;
constexpr uint32_t action_after_collect_b = 0x0C400201;
// Indexed by 0 to 6 in func_80257198, which tests for larger values before it reads.
constexpr uint32_t frame_table = 0x8032DB4C; // seven bytes of the game image

using wall_normal_x = Field<float, 0x1C>;
using wall_normal_z = Field<float, 0x24>;

uint32_t player_record(uint8_t* rdram) { return lw(rdram, global::player_state_pointer); }

} // namespace

// Fills the six-word motion record a0 from a speed (a3) along an angle (stack s16).
GVDA_FUNC(func_80255238) {
    const uint32_t out = gpr(ctx, reg::a0);
    // The speed arrives as the raw bits of a float in an integer register, so it is reinterpreted
    // and not converted.
    float speed = bits_to_f32(gpr(ctx, reg::a3));
    uint32_t angle = static_cast<uint16_t>(stack_arg(rdram, ctx, 0));
    // A negative speed becomes a positive one in the opposite direction, which gives the same
    // components. Speed -10 at 0x2000 turns into 10 at 0xA000, the subtraction wrapping in 16
    // bits.
    if (speed < 0.0f) {
        speed = -speed;
        angle = static_cast<uint16_t>(angle - 0x8000);
    }
    sw(rdram, out + 0x04, stack_arg(rdram, ctx, 2));
    sw(rdram, out + 0x00, stack_arg(rdram, ctx, 1));
    sw(rdram, out + 0x08, gpr(ctx, reg::a1));
    sw(rdram, out + 0x0C, gpr(ctx, reg::a2));
    // The sine part goes to +0x10 and the cosine part to +0x14, so angle 0 puts the whole speed
    // into +0x14.
    swc1(rdram, out + 0x10, speed * sine(rdram, angle));
    swc1(rdram, out + 0x14, speed * cosine(rdram, angle));
}

// Bumps Pelbo off the wall (or turns him round) with a sound; a1 non-zero also pushes
// him back by his forward speed.
GVDA_FUNC(func_802552FC) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Read at the start because the calls below reuse the argument registers.
    const uint32_t push = gpr(ctx, reg::a1);
    const uint32_t wall = player::wall::load(rdram, m);
    uint32_t sound = 0x0444C081;
    if (wall != 0) {
        set_f32(ctx, 12, wall_normal_z::load(rdram, wall));
        set_f32(ctx, 14, wall_normal_x::load(rdram, wall));
        GVDA_CALL(func_8037A9A8);
        const uint32_t w = gpr(ctx, reg::v0);
        // Mirrors the facing about the wall's heading, giving 2w minus the old facing. With w at 0
        // and a facing of 0x7000, d is 0x7000 and the new facing is -0x7000. He still faces the
        // wall; the push or the half turn further down makes him leave it.
        const int16_t d = static_cast<int16_t>(static_cast<uint32_t>(player::facing_yaw::load(rdram, m)) - w);
        player::facing_yaw::store(rdram, m, static_cast<int16_t>(w - static_cast<uint32_t>(static_cast<int32_t>(d))));
        // Bit 2 of the state flags chooses between the two wall sounds. The value set at the top
        // stays when there is no wall.
        sound = (player::state_flags::load(rdram, m) & 4) != 0 ? 0x04428081 : 0x0445A081;
    }
    play_at_pelbo(rdram, ctx, m, sound);
    if (push != 0) {
        set_gpr(ctx, reg::a0, m);
        // Flipping the top bit of a float negates it, so 12.0 is passed as -12.0 and he moves
        // backwards without changing his facing.
        set_gpr(ctx, reg::a1, f32_to_bits(player::forward_speed::load(rdram, m)) ^ 0x80000000u);
        GVDA_CALL(func_80251708);
    } else {
        // Half a turn after the mirroring completes the bounce: -0x7000 from the example above
        // becomes 0x1000, away from the wall.
        player::facing_yaw::store(rdram, m, static_cast<int16_t>(player::facing_yaw::load(rdram, m) - 0x8000));
    }
}

// Display callback: on kind 1 picks the node's frame from two selectors or the timer; v0 0.
GVDA_FUNC(func_80257198) {
    const uint32_t node = gpr(ctx, reg::a1);
    if (gpr_s(ctx, reg::a0) == 1) {
        const int32_t a = lb(rdram, global::sequence_flag_0);
        const int32_t b = lb(rdram, global::sequence_flag_1);
        int32_t frame;
        if (a != 0) {
            // Each value of b selects a block of four frames and a picks one inside it, counting
            // from 1. With b at 2 and a at 3 the frame is 10.
            frame = 4 * b + a - 1;
        } else {
            // Moves on every second tick and repeats every 64. Values 0 to 6 come up during ticks
            // 32 to 45 of each cycle. A 16-bit counter wraps at a multiple of 64, so the cycle
            // does not jump there.
            const uint32_t t = ((static_cast<uint32_t>(lhu(rdram, global::tick_counter)) + 32) >> 1) & 0x1F;
            // The test against 6 keeps the index inside the seven-byte table. For the rest of the
            // cycle the block's second frame is shown, for example 5 when b is 1.
            frame = t > 6 ? 4 * b + 1 : lbu(rdram, frame_table + t) + 4 * b;
        }
        sh(rdram, node + 0x1E, static_cast<uint16_t>(frame));
    }
    set_gpr(ctx, reg::v0, 0);
}

// Starts the scripted sequence with the object a0, or polls it: v0 1 while it runs, 2 at
// its end with an object given, else 0.
GVDA_FUNC(func_80257640) {
    const uint32_t target = gpr(ctx, reg::a0);
    const uint32_t m = player_record(rdram);
    uint32_t v = 0;
    if (player::action::load(rdram, m) == action_sequence_with_object) {
        const uint16_t state = player::action_state::load(rdram, m);
        if (state < 8) {
            v = 1;
        }
        if (state == 8) {
            // State 8 is the end as seen by the caller. With an object, the state stays at 8 and
            // each poll gives 2. Without one, the state moves to 9, and polls from then on give 0.
            if (target != 0) {
                v = 2;
            } else {
                player::action_state::store(rdram, m, static_cast<uint16_t>(state + 1));
            }
        }
    } else if (target != 0) {
        set_gpr(ctx, reg::a0, target);
        GVDA_CALL(func_802575A8);
        // The sequence starts only if func_802575A8 answers non-zero. The object remembered is the
        // current one, while the object passed in becomes the action argument, and the starting
        // call already reports 1.
        if (gpr(ctx, reg::v0) != 0) {
            player::used_object::store(rdram, m, lw(rdram, global::current_object));
            set_action(rdram, ctx, m, action_sequence_with_object, target);
            v = 1;
        }
    }
    set_gpr(ctx, reg::v0, v);
}

// One step of the item-collecting sequence (a1 selects the action that follows it).
GVDA_FUNC(func_80258184) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t selector = gpr(ctx, reg::a1);
    // State 0 is the timed part, state 1 waits for the player's choice, and state 2 waits for the
    // animation and picks the next action. Other states do nothing.
    const uint16_t state = player::action_state::load(rdram, m);
    if (state == 1) {
        const uint32_t answer = lw(rdram, global::choice_answer);
        // Zero means no answer yet, so the state is held. Answer 1 makes an extra call with the
        // save file index counted from 0; other answers just go on to state 2.
        if (answer != 0) {
            if (answer == 1) {
                set_gpr(ctx, reg::a0, static_cast<uint32_t>(lh(rdram, global::save_file_number) - 1));
                GVDA_CALL(func_80279840);
            }
            player::action_state::store(rdram, m, 2);
        }
        return;
    }
    if (state == 2) {
        set_gpr(ctx, reg::a0, m);
        GVDA_CALL(func_80250940);
        if (gpr(ctx, reg::v0) != 0) {
            GVDA_CALL(func_802A4728);
            GVDA_CALL(func_80248DC0);
            set_gpr(ctx, reg::a0, m);
            GVDA_CALL(func_802572B0);
            const uint32_t next = gpr(ctx, reg::v0);
            // A non-zero result is passed on as the argument of the next sequence action and takes
            // priority over the selector.
            if (next != 0) {
                set_action(rdram, ctx, m, action_sequence_next, next);
            } else {
                set_action(rdram, ctx, m, selector != 0 ? action_after_collect_a : action_after_collect_b, 0);
            }
        }
        return;
    }
    if (state != 0) {
        return;
    }
    // Goes up once per call in state 0, so the tests for 1, 42 and 80 below act as one-time events
    // in order.
    const uint16_t t = static_cast<uint16_t>(player::action_timer::load(rdram, m) + 1);
    player::action_timer::store(rdram, m, t);
    const bool flag = (player::action_argument::load(rdram, m) & 1) != 0;
    if (t == 1) {
        set_gpr(ctx, reg::a0, player::object::load(rdram, m));
        set_gpr(ctx, reg::a1, 122);
        set_gpr(ctx, reg::a2, 0x13003868);
        GVDA_CALL(func_8029EDCC);
        GVDA_CALL(func_80248D78);
        if (flag) {
            GVDA_CALL(func_80322078);
        } else {
            const int16_t level = lh(rdram, global::level_number);
            set_gpr(ctx, reg::a0, 1);
            set_gpr(ctx, reg::a1, level == 30 || level == 33 ? 3863 : 3841);
            set_gpr(ctx, reg::a2, 0);
            GVDA_CALL(func_803219AC);
        }
    } else if (t == 42) {
        play_at_pelbo(rdram, ctx, m, 0x240C8081);
    } else if (t == 80) {
        // With bit 0 of the action argument set, the choice is opened and state 1 begins waiting
        // for it. Otherwise func_8024A9CC takes over with 17, and the state is not changed here.
        if (flag) {
            GVDA_CALL(func_802A4704);
            set_gpr(ctx, reg::a0, lbu(rdram, global::result_item) == 7 ? 13 : 14);
            GVDA_CALL(func_802D8D48);
            player::action_state::store(rdram, m, 1);
        } else {
            set_gpr(ctx, reg::a0, m);
            set_gpr(ctx, reg::a1, 17);
            GVDA_CALL(func_8024A9CC);
        }
    }
}
