// Object tethered by a five-point chain: set-up, chain physics and lunge.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

#include <algorithm>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

// Ties an object to a spawned anchor by five chain points whose coordinates count from that
// anchor. State 0 has to succeed first, because the chain step and the lunge both use the memory
// address it stores. Watch and lunge hand over to each other by the sub-state and steer the chain
// through link unit and link length. The chain step turns these into limits for points 1 to 4,
// starting from point 0, which it reads but leaves unchanged.
constexpr uint32_t link_behaviour = 0x130047E4;
constexpr uint32_t link_model = 101;
constexpr uint32_t setup_distance = 0x80338A8C; // f32 of the game image
constexpr uint32_t hop_sound = 0x30390081;
constexpr uint32_t lunge_sound = 0x303A0081;
constexpr uint32_t points = 5;
constexpr uint32_t point_size = 20;

// Fields of this behaviour.
constexpr uint32_t chain = 0xF4;
constexpr uint32_t link_unit = 0xF8;      // f32
constexpr uint32_t link_length = 0xFC;    // f32
constexpr uint32_t anchor_distance = 0x100; // f32
constexpr uint32_t shake = 0x104;         // f32
constexpr uint32_t taut = 0x108;
constexpr uint32_t lunge_pitch = 0x10C;

// Usable only once state 0 has stored the chain address; i runs from 0 to 4, and i = 3 gives that
// address plus 60.
uint32_t point(uint8_t* rdram, uint32_t i) { return lw(rdram, cur(rdram) + chain) + point_size * i; }

struct Vec {
    float x, y, z;
};
Vec load_vec(uint8_t* rdram, uint32_t at) { return {lwc1(rdram, at), lwc1(rdram, at + 4), lwc1(rdram, at + 8)}; }
void store_vec(uint8_t* rdram, uint32_t at, Vec v) {
    swc1(rdram, at, v.x);
    swc1(rdram, at + 4, v.y);
    swc1(rdram, at + 8, v.z);
}
float length(velkor_context* ctx, uint8_t* rdram, Vec v) {
    set_f32(ctx, 12, v.x * v.x + v.y * v.y + v.z * v.z);
    GVDA_CALL(func_80323A50);
    return get_f32(ctx, 0);
}
Vec scaled(Vec v, float f) { return {v.x * f, v.y * f, v.z * f}; }


} // namespace

// State 0: with P near, takes the chain's memory, spawns the anchor and four links, then state 1.
GVDA_FUNC(func_802FFC60) {
    if (!(lwc1(rdram, setup_distance) > object::reference_distance::load(rdram, cur(rdram)))) {
        return;
    }
    // Asks for 5 * 20 = 100 bytes. On a zero result nothing has been stored and the state is still
    // 0, so a later call can try again.
    const uint32_t c = CALL_ARGS(func_80278C58, lw(rdram, global::handler_block_pool), points * point_size);
    if (c == 0) {
        return;
    }
    sw(rdram, cur(rdram) + chain, c);
    for (uint32_t i = 0; i < points; ++i) {
        CALL_ARGS(func_802A2ED4, c + point_size * i);
    }
    GVDA_CALL(func_802A184C);
    const uint32_t anchor = CALL_ARGS(func_8029EDCC, cur(rdram), 0, link_behaviour);
    object::parent::store(rdram, cur(rdram), anchor);
    if (anchor == 0) {
        return;
    }
    for (uint32_t j = 1; j < points; ++j) {
        StackFrame frame(ctx, 40);
        set_args(ctx, {j, 0, 0, 0});
        sw(rdram, frame.outgoing_arg(0), cur(rdram));
        sw(rdram, frame.outgoing_arg(1), link_model);
        sw(rdram, frame.outgoing_arg(2), link_behaviour);
        GVDA_CALL(func_8029EF64);
    }
    object::state::store(rdram, cur(rdram), 1);
    GVDA_CALL(func_8029F694);
}

// Chain step: points 1 to 4 fall, keep within a link of the previous point and within reach of the anchor.
GVDA_FUNC(func_802FFDAC) {
    const float vy = object::vel_y::load(rdram, cur(rdram));
    // A rising or resting object still lets the chain drop by 20 a step; a vertical speed of -32
    // makes it 32.
    const float fall = vy < 0.0f ? vy : -20.0f;
    // Ascending order matters: each point is fitted to the previous one as already corrected in
    // this pass.
    for (uint32_t i = 1; i < points; ++i) {
        swc1(rdram, point(rdram, i) + 4, lwc1(rdram, point(rdram, i) + 4) + fall);
        if (lwc1(rdram, point(rdram, i) + 4) < 0.0f) {
            swc1(rdram, point(rdram, i) + 4, 0.0f);
        }
        const Vec n = load_vec(rdram, point(rdram, i));
        const Vec prev = load_vec(rdram, point(rdram, i - 1));
        Vec d = {n.x - prev.x, n.y - prev.y, n.z - prev.z};
        const float dl = length(ctx, rdram, d);
        // A shorter link stays slack. With a link length of 150 and a distance of 200 the offset
        // is scaled by 0.75. A negative link length, as the shake sets, also passes this test and
        // flips the offset to the other side of the previous point.
        if (dl > float_field(rdram, link_length)) {
            d = scaled(d, float_field(rdram, link_length) / dl);
        }
        Vec q = {prev.x + d.x, prev.y + d.y, prev.z + d.z};
        const float ql = length(ctx, rdram, q);
        // With a unit of 150, points 1 to 4 may lie 600, 450, 300 and 150 from the anchor. This
        // limit comes after the link limit, so it wins where the two conflict.
        const float reach = float_field(rdram, link_unit) * static_cast<float>(static_cast<int32_t>(points - i));
        if (ql > reach) {
            q = scaled(q, reach / ql);
        }
        store_vec(rdram, point(rdram, i), q);
    }
}

// Link unit toward 150; the link length follows it.
GVDA_FUNC(func_8030009C) {
    CALL_ARGS(func_802FA544, cur(rdram) + link_unit, f32_to_bits(150.0f), f32_to_bits(4.0f));
    // Also replaces the stretched or alternating length that a lunge leaves behind.
    set_float_field(rdram, link_length, float_field(rdram, link_unit));
}

// Watch: faces P on the ground, hops while turning, lunges after more than 40 frames at frame 0.
GVDA_FUNC(func_803000E4) {
    object::gravity::store(rdram, cur(rdram), -4.0f);
    GVDA_CALL(func_8030009C);
    CALL_ARGS(func_802FA660, 0, 256);
    const auto to_p = [&] { return static_cast<uint32_t>(object::reference_angle::load(rdram, cur(rdram))); };
    if ((object::move_status::load(rdram, cur(rdram)) & 0x3) == 0) {
        CALL_ARGS(func_8029E5EC, to_p(), 400);
        // Clearing the timer in the air makes the wait for a lunge start over after a hop.
        object::state_timer::store(rdram, cur(rdram), 0);
        return;
    }
    CALL_ARGS(func_8029E5EC, to_p(), 1024);
    // 2048 is 1/32 of a full turn, or 11.25 degrees.
    if (static_cast<int32_t>(CALL_ARGS(func_802A11A8, to_p(),
                                       static_cast<uint32_t>(object::heading::load(rdram, cur(rdram))))) >= 2048) {
        play(rdram, ctx, hop_sound);
        object::forward_speed::store(rdram, cur(rdram), 10.0f);
        object::vel_y::store(rdram, cur(rdram), 20.0f);
    } else if (object::state_timer::load(rdram, cur(rdram)) > 30) {
        // Past 30 the timer moves on only when this frame test succeeds; otherwise the branch
        // below takes one count back. If the timer gains one a frame, 31 needs ten successes to
        // reach 41, and the next one starts the lunge.
        if (CALL_ARGS(func_802A0008, 0) != 0) {
            GVDA_CALL(func_8029FE6C);
            if (object::state_timer::load(rdram, cur(rdram)) > 40) {
                play(rdram, ctx, lunge_sound);
                object::sub_state::store(rdram, cur(rdram), 1);
                set_float_field(rdram, link_unit, 180.0f);
                object::forward_speed::store(rdram, cur(rdram), 140.0f);
                object::vel_y::store(rdram, cur(rdram), 20.0f);
                object::gravity::store(rdram, cur(rdram), 0.0f);
                sw(rdram, cur(rdram) + lunge_pitch, CALL_V0(func_802F9770));
            }
        } else {
            object::state_timer::store(rdram, cur(rdram), object::state_timer::load(rdram, cur(rdram)) - 1);
        }
    } else {
        object::forward_speed::store(rdram, cur(rdram), 0.0f);
    }
}

// Lunge: flies until the chain is taut, then shakes away from the anchor until the shake dies down.
GVDA_FUNC(func_803002F4) {
    CALL_ARGS(func_802FA6D4, lw(rdram, cur(rdram) + lunge_pitch), 1024);
    // Forward speed doubles as the phase flag: nonzero means flying. Zeroing it when the chain is
    // taut sends the next call to the shaking branch.
    if (object::forward_speed::load(rdram, cur(rdram)) != 0.0f) {
        if (lw_s(rdram, cur(rdram) + taut) == 1) {
            object::vel_y::store(rdram, cur(rdram), 0.0f);
            object::forward_speed::store(rdram, cur(rdram), 0.0f);
            set_float_field(rdram, shake, 30.0f);
        }
        // Shortens the links as the anchor gets farther. With a unit of 180, distances up to 680
        // give the full 180, 790 gives 110 / 220 * 180 = 90, and 900 gives 0.
        const float s = std::min(900.0f - float_field(rdram, anchor_distance), 220.0f);
        set_float_field(rdram, link_length, s / 220.0f * float_field(rdram, link_unit));
        object::state_timer::store(rdram, cur(rdram), 0);
    } else {
        set_f32(ctx, 12, lwc1(rdram, point(rdram, 0) + 8));
        set_f32(ctx, 14, lwc1(rdram, point(rdram, 0)));
        GVDA_CALL(func_8037A9A8);
        CALL_ARGS(func_8029E5EC, gpr(ctx, reg::v0), 4096);
        if (float_field(rdram, shake) != 0.0f) {
            CALL_ARGS(func_802FA544, cur(rdram) + shake, f32_to_bits(0.0f), f32_to_bits(0.8f));
        } else {
            object::sub_state::store(rdram, cur(rdram), 0);
        }
        const float amplitude = float_field(rdram, shake);
        // The sign changes with the frame counter's lowest bit, so the chain step throws the
        // points to alternate sides.
        set_float_field(rdram, link_length, (lw(rdram, global::frame_counter) & 1) != 0 ? -amplitude : amplitude);
    }
    if (object::state_timer::load(rdram, cur(rdram)) < 30) {
        GVDA_CALL(func_8029FE6C);
    }
}

// Sub-mode 1: waits on the ground until the operation 173 starts, then sub-mode 2.
GVDA_FUNC(func_803004F0) {
    object::forward_speed::store(rdram, cur(rdram), 0.0f);
    object::gravity::store(rdram, cur(rdram), -4.0f);
    // The operation is requested last, so it is not started while either of the first two
    // conditions fails.
    if (CALL_ARGS(func_80257640, 2) == 2 && (object::move_status::load(rdram, cur(rdram)) & 0x3) != 0 &&
        CALL_ARGS(func_8029000C, 173, cur(rdram)) == 1) {
        object::kind_halfword_0_u32::store(rdram, cur(rdram), 2);
        object::state_timer::store(rdram, cur(rdram), 0);
    }
}
