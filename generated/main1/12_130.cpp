// Object behaviour steps, third group.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Game data and scripts.
constexpr uint32_t spawn_table_a = 0x8033032C, spawn_table_b = 0x80330340;
constexpr uint32_t chaser_table = 0x80330390, hopper_table = 0x803303A0;
constexpr uint32_t burst_script = 0x130000F8, burst_model = 170;

// The pointer is read from guest memory on each call, so using this again after a GVDA_CALL picks
// up whatever that callee left in the global; a saved copy would not.
uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }
uint32_t reference(uint8_t* rdram) { return lw(rdram, global::reference_object); }

float random_fraction(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_80383CB4);
    return get_f32(ctx, 0);
}

void clear_linked_bits(uint8_t* rdram, velkor_context* ctx, uint32_t bits) {
    set_gpr(ctx, reg::a0, bits);
    GVDA_CALL(func_802AE45C);
}

void spawn_from_table(uint8_t* rdram, velkor_context* ctx, uint32_t table) {
    set_gpr(ctx, reg::a0, table);
    GVDA_CALL(func_802A32AC);
}

void release_current(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    GVDA_CALL(func_802A0568);
}

bool touches_reference(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, reference(rdram));
    GVDA_CALL(func_802A1424);
    return gpr(ctx, reg::v0) != 0;
}

int32_t yaw_to_reference(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, reference(rdram));
    GVDA_CALL(func_8029E694);
    return gpr_s(ctx, reg::v0);
}

void ground_step(uint8_t* rdram, velkor_context* ctx, int32_t slope) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(slope));
    GVDA_CALL(func_802A2348);
}

} // namespace

GVDA_FUNC(func_802AE304) {
    clear_linked_bits(rdram, ctx, 0x8000);
    GVDA_CALL(func_802AE334);
}

GVDA_FUNC(func_802AE334) { spawn_from_table(rdram, ctx, spawn_table_a); }

GVDA_FUNC(func_802AE360) {
    clear_linked_bits(rdram, ctx, 0x4000);
    spawn_from_table(rdram, ctx, spawn_table_b);
}

// Moves over the ground; a wall contact ends it, touching the reference object bursts it into ten.
GVDA_FUNC(func_802AE85C) {
    GVDA_CALL(func_802A2320);
    ground_step(rdram, ctx, 78);
    // Bit 0x2 is the wall contact. The branch has no return, so the touch test below still runs in
    // the same call.
    if ((object::move_status::load(rdram, current(rdram)) & 0x2) != 0) {
        release_current(rdram, ctx);
    }
    if (!touches_reference(rdram, ctx)) {
        return;
    }
    release_current(rdram, ctx);
    for (int i = 0; i < 10; ++i) {
        // The callee may overwrite the argument registers, so they are loaded afresh on each pass.
        // The spawn still takes the current object as its source after the release, so the global
        // must keep pointing at that record.
        set_gpr(ctx, reg::a0, current(rdram));
        set_gpr(ctx, reg::a1, burst_model);
        set_gpr(ctx, reg::a2, burst_script);
        GVDA_CALL(func_8029EDCC);
    }
}

GVDA_FUNC(func_802AEA6C) {
    if (object::variable_0::load(rdram, current(rdram)) != 0) {
        object::state::store(rdram, current(rdram), 1);
    }
    GVDA_CALL(func_803839CC);
}

// Launched from 30 units behind the reference object with a random speed and heading.
GVDA_FUNC(func_802AFAE4) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        set_gpr(ctx, reg::a0, reference(rdram));
        // Under the MIPS o32 calling convention, floats that follow an integer argument travel in
        // integer registers, so the offsets 0, 0 and -30 are passed as raw bits.
        set_gpr(ctx, reg::a1, f32_to_bits(0.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(0.0f));
        set_gpr(ctx, reg::a3, f32_to_bits(-30.0f));
        GVDA_CALL(func_8029F6E0);
        float r = random_fraction(rdram, ctx);
        object::forward_speed::store(rdram, current(rdram), static_cast<float>(static_cast<double>(r * 2.0f) + 0.5));
        r = random_fraction(rdram, ctx);
        // A full turn is 65536 units. 0x7000 is 28672 and the random part adds up to 8192, so the
        // heading spreads 4096 units either side of a half turn from the reference object. With r
        // = 0.5 and a reference heading of 0, the result is 4096 + 28672 = 32768.
        const float base = static_cast<float>(object::heading::load(rdram, reference(rdram)) + 0x7000);
        object::heading::store(rdram, current(rdram), trunc_w(r * 8192.0f + base));
        object::vel_y::store(rdram, current(rdram), 8.0f);
    }
    // Runs on the launch frame too, so the object has already risen 8 units when that call ends.
    // Spin and vertical speed are applied here but not altered.
    const uint32_t o = current(rdram);
    object::heading::store(rdram, o, object::heading::load(rdram, o) + object::angular_speed_y::load(rdram, o));
    object::pos_y::store(rdram, o, object::pos_y::load(rdram, o) + object::vel_y::load(rdram, o));
}

// f0 = the region height under the object.
GVDA_FUNC(func_802AFCE4) {
    const uint32_t o = current(rdram);
    set_f32(ctx, 12, object::pos_x::load(rdram, o));
    set_f32(ctx, 14, object::pos_z::load(rdram, o));
    GVDA_CALL(func_80381BA0);
}

// Chases the reference object near home; a hit pushes it back for 20 frames.
GVDA_FUNC(func_802AFD1C) {
    uint32_t o = current(rdram);
    object::active_u16::store(rdram, o, static_cast<uint16_t>(object::active_u16::load(rdram, o) | 0x400));
    set_gpr(ctx, reg::a0, chaser_table);
    set_gpr(ctx, reg::a1, 0x50244081);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(func_802A4360);
    if (gpr(ctx, reg::v0) != 0) {
        set_gpr(ctx, reg::a0, 1);
        GVDA_CALL(func_8029FDB4);
    }
    GVDA_CALL(func_802A2320);
    o = current(rdram);
    switch (object::state::load(rdram, o)) {
    case 0: {
        set_gpr(ctx, reg::a0, o + 0xB8);
        set_gpr(ctx, reg::a1, f32_to_bits(4.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(1.0f));
        GVDA_CALL(func_802A98C4);
        // The f0 result picks the target angle: above 1000 it is the one func_802A2748 returns,
        // otherwise the yaw to the reference object if that is more than 300 away. At 300 or less
        // the stored angle is kept.
        GVDA_CALL(func_802A15AC);
        if (get_f32(ctx, 0) > 1000.0f) {
            GVDA_CALL(func_802A2748);
            object::reference_angle::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
        } else if (object::reference_distance::load(rdram, current(rdram)) > 300.0f) {
            object::reference_angle::store(rdram, current(rdram), yaw_to_reference(rdram, ctx));
        }
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(object::reference_angle::load(rdram, current(rdram))));
        set_gpr(ctx, reg::a1, 1024);
        GVDA_CALL(func_8029E5EC);
        break;
    }
    case 1:
        // Flag 0x8 stays off and the speed stays at -10 while state 1 lasts. When the timer
        // reaches 21, the interaction word is cleared with the state, so the old hit is not left
        // behind, and the flag is set again.
        object::flags::store(rdram, o, object::flags::load(rdram, o) & ~0x8u);
        object::forward_speed::store(rdram, o, -10.0f);
        if (object::state_timer::load(rdram, o) > 20) {
            object::state::store(rdram, o, 0);
            object::interaction::store(rdram, o, 0);
            object::flags::store(rdram, o, object::flags::load(rdram, o) | 0x8u);
        }
        break;
    default:
        break;
    }
    ground_step(rdram, ctx, -60);
}

// Ends the object when its parent reaches state 3. The parent must be set before this runs, since
// its state is read straight away.
GVDA_FUNC(func_802AFEE8) {
    const uint32_t linked = object::parent::load(rdram, current(rdram));
    if (object::state::load(rdram, linked) == 3) {
        release_current(rdram, ctx);
    }
}

// Watches the reference object's height against home height - 1000.
GVDA_FUNC(func_802B04B4) {
    const float py = object::pos_y::load(rdram, reference(rdram));
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, reference(rdram));
    GVDA_CALL(func_8029E2F8);
    const uint32_t o = current(rdram);
    object::reference_distance::store(rdram, o, get_f32(ctx, 0));
    // The states run 0, 1, 2, 3 and back to 0, at most one step per call. With a home height of
    // 2000 the threshold is 1000: a reference height of 1001 leaves state 0, 999 leaves state 2,
    // and exactly 1000 moves neither.
    switch (object::state::load(rdram, o)) {
    case 0:
        if (py > object::home_y::load(rdram, o) - 1000.0f) {
            object::state::store(rdram, o, 1);
        }
        break;
    case 1:
        GVDA_CALL(func_802B039C);
        object::state::store(rdram, current(rdram), 2);
        break;
    case 2:
        if (py < object::home_y::load(rdram, o) - 1000.0f) {
            object::state::store(rdram, o, 3);
        }
        break;
    case 3:
        // State 3 lasts for one call. func_802AFEE8 tests a parent for this very value, so a child
        // of such an object depends on seeing it before it is reset.
        object::state::store(rdram, o, 0);
        break;
    default:
        break;
    }
}

// Random speeds and heading on the first frame, then one motion step a frame.
GVDA_FUNC(func_802B0D48) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        float r = random_fraction(rdram, ctx);
        // Vertical and forward speed come from separate draws, each from 5 up to 15; r = 0.5 gives
        // 10.
        object::vel_y::store(rdram, current(rdram), r * 10.0f + 5.0f);
        r = random_fraction(rdram, ctx);
        object::forward_speed::store(rdram, current(rdram), r * 10.0f + 5.0f);
        GVDA_CALL(func_80383BB0);
        object::heading::store(rdram, current(rdram), gpr_s(ctx, reg::v0));
    }
    GVDA_CALL(func_802A2644);
}

// v0 = 1 when the floor f14 ahead lies within f12 of the object's height.
GVDA_FUNC(func_802B14F4) {
    // Both inputs are saved first because f12 and f14 are reused below as call arguments.
    const float tolerance = get_f32(ctx, 12), ahead = get_f32(ctx, 14);
    StackFrame frame(ctx, 0x38);
    const uint32_t o = current(rdram);
    // The signed heading is turned into an unsigned angle for the sine and cosine lookups, so
    // -16384 becomes 49152, the same direction.
    const uint16_t h = static_cast<uint16_t>(object::heading_s16::load(rdram, o));
    const float y = object::pos_y::load(rdram, o);
    set_f32(ctx, 12, object::pos_x::load(rdram, o) + ahead * sine(rdram, h));
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(object::pos_z::load(rdram, o) + ahead * cosine(rdram, h)));
    set_gpr(ctx, reg::a3, frame.slot(0x28));
    GVDA_CALL(func_80381900);
    set_f32(ctx, 12, get_f32(ctx, 0) - object::pos_y::load(rdram, current(rdram)));
    GVDA_CALL(func_802A3634);
    set_gpr(ctx, reg::v0, tolerance > get_f32(ctx, 0) ? 1 : 0);
}

// Turns aside from a pushing reference object to a quarter heading and hops when the floor allows.
GVDA_FUNC(func_802B15E8) {
    set_gpr(ctx, reg::a0, current(rdram));
    set_gpr(ctx, reg::a1, hopper_table);
    GVDA_CALL(func_802A34A4);
    object::forward_speed::store(rdram, current(rdram), 0.0f);
    if (touches_reference(rdram, ctx) &&
        (player::state_flags::load(rdram, player::address) & 0x80000000u) != 0) {
        // The yaw runs from this object to the reference object. If the reference object faces
        // this one, its own heading is about half a turn from that yaw, so the test below asks for
        // more than a quarter turn, 16384.
        const uint32_t a = static_cast<uint32_t>(yaw_to_reference(rdram, ctx)) & 0xFFFF;
        set_gpr(ctx, reg::a0, a);
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(object::heading::load(rdram, reference(rdram))));
        GVDA_CALL(func_802A11A8);
        if (gpr_s(ctx, reg::v0) > 16384) {
            // Adding half a quarter turn and keeping the top two bits rounds to the nearest
            // quarter: 10000 + 8192 = 18192 becomes 16384. The int16_t cast makes the heading
            // signed, so 32768 is stored as -32768.
            const int32_t quarter =
                static_cast<int16_t>((object::heading::load(rdram, reference(rdram)) + 8192) & 0xC000);
            object::heading::store(rdram, current(rdram), quarter);
            // Asks whether the floor 150 units ahead is within 8 units of the object's height. The
            // new heading stays even when the answer is 0.
            set_f32(ctx, 12, 8.0f);
            set_f32(ctx, 14, 150.0f);
            GVDA_CALL(func_802B14F4);
            if (gpr(ctx, reg::v0) == 1) {
                object::forward_speed::store(rdram, current(rdram), 4.0f);
                set_gpr(ctx, reg::a0, 0x40178001);
                GVDA_CALL(func_802CA190);
            }
        }
    }
    GVDA_CALL(func_802A2644);
}
