// Object behaviours: dipping platforms, spinner, hopper and talkers.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// Moves and switches objects step by step: platforms that dip under the player, a spinner, a
// hopping block, a spawner and talkers. State is kept in the current object's fields, mostly
// 0x14C, with 0x150 as the talker's step and 0x154 as the time compared in the timed steps. Both
// platforms share func_802BBFD8, which updates a dip angle and offset in place, and then build
// their height from the stored base. Tables in the game image, indexed by 0x144, give the variants
// their command lists and scripts.
constexpr uint32_t command_lists = 0x80330828; // word per variant, game image
constexpr uint32_t byte_scripts = 0x803308CC;  // word per variant, game image
constexpr uint32_t spawn_rows = 0x80330AAC;    // 14 rows of 8 bytes, game image
constexpr uint32_t command_format = 0x80337890; // game image
constexpr uint32_t talk_first = 0x80337CBC;    // f32 of the game image
constexpr uint32_t talk_second = 0x80337CC0;   // f32 of the game image
constexpr uint32_t player_vertical_speed = player::address + 0x4C;
constexpr uint32_t player_forward_speed = player::address + 0x54;

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
void add_field(uint8_t* rdram, uint32_t offset, int32_t d) { set_field(rdram, offset, field(rdram, offset) + d); }
float real(uint8_t* rdram, uint32_t offset) { return object_f32(rdram, current(rdram), offset); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
bool player_on(uint8_t* rdram, velkor_context* ctx) { return STRETCH16_CALL(func_802A3CFC) != 0; }
// Passes the addresses of the angle at 0x104 and the offset at 0x108, so both are updated in the
// object. True means the angle rests at either end.
bool dip(uint8_t* rdram, velkor_context* ctx, int32_t step, int32_t amplitude) {
    const uint32_t o = current(rdram);
    return STRETCH16_CALL(func_802BBFD8, o + 0x104, o + 0x108, static_cast<uint32_t>(step),
                          static_cast<uint32_t>(amplitude)) != 0;
}
// Follows the register convention for two floats and two integers: f12 and f14, then a2 and a3.
void hop(uint8_t* rdram, velkor_context* ctx, float forward, float side, int32_t pitch_step, int32_t roll_step) {
    set_f32(ctx, 12, forward);
    set_f32(ctx, 14, side);
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(pitch_step));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(roll_step));
    GVDA_CALL(func_802BD91C);
}
void clear_partner_bit(uint8_t* rdram, uint32_t partner) {
    const uint32_t at = partner + 0x88 + 4 * static_cast<uint32_t>(field(rdram, 0x190));
    sw(rdram, at, lw(rdram, at) & ~0x40u);
}

} // namespace

// Dips an angle toward 0x4000 while the player stands on the object, back to 0 otherwise.
GVDA_FUNC(func_802BBFD8) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t q = gpr(ctx, reg::a1);
    const int32_t s = static_cast<int32_t>(gpr(ctx, reg::a2));
    const int32_t k = static_cast<int32_t>(gpr(ctx, reg::a3));
    const bool on = player_on(rdram, ctx);
    int32_t angle = lw_s(rdram, p);
    // The limit is applied one call late, so a step that does not divide 0x4000 overshoots first.
    // With 1024 the angle is exactly 16384 after 16 calls; with 124 it reaches 16492 on call 133
    // and is set to 16384 on call 134. Going down works the same way around 0.
    if (on) {
        angle = angle > 0x3FFF ? 0x4000 : angle + s;
    } else {
        angle = angle <= 0 ? 0 : angle - s;
    }
    sw(rdram, p, static_cast<uint32_t>(angle));
    // At 0x4000 the sine is 1 and the offset is the full k, so -80 lowers the platform by 80.
    swc1(rdram, q, sine(rdram, static_cast<uint32_t>(angle)) * static_cast<float>(k));
    // Needs an exact match, so an overshoot does not yet count as having arrived.
    set_gpr(ctx, reg::v0, (angle == 0 || angle == 0x4000) ? 1 : 0);
}

// Dipping platform that moves along a command list and bobs.
GVDA_FUNC(func_802BC0F0) {
    // The first call just clears the list position; from then on func_802BBD6C takes the position
    // and returns the one to use next.
    if (field(rdram, 0x14C) == 0) {
        set_field(rdram, 0xF8, 0);
        set_field(rdram, 0x14C, 1);
    } else {
        const uint32_t list = lw(rdram, command_lists + 4 * static_cast<uint32_t>(field(rdram, 0x144)));
        set_field(rdram, 0xF8, static_cast<int32_t>(STRETCH16_CALL(func_802BBD6C, list, static_cast<uint32_t>(field(rdram, 0xF8)))));
    }
    STRETCH16_CALL(func_802CA5B8, command_format, static_cast<uint32_t>(field(rdram, 0xF8)));
    GVDA_CALL(func_802A2644);
    // Bobbing goes on only while the dip rests at an end; in between, phase and bob offset are
    // held. A step of 2048 makes a cycle of 65536 / 2048 = 32 calls.
    if (dip(rdram, ctx, 1024, -80)) {
        add_field(rdram, 0xF4, 2048);
        set_real(rdram, 0x100, real(rdram, 0x100) - 2.0f * sine(rdram, static_cast<uint32_t>(field(rdram, 0xF4))));
    }
    // Rebuilt from the base in 0x168 on each call, so the dip and bob offsets do not pile up in
    // 0xA4.
    set_real(rdram, 0xA4, real(rdram, 0x168) + real(rdram, 0x100) + real(rdram, 0x108));
}

// Dipping platform that only dips.
GVDA_FUNC(func_802BC22C) {
    dip(rdram, ctx, 124, -110);
    set_real(rdram, 0xDC, 0.0f);
    set_real(rdram, 0xA4, real(rdram, 0x168) + real(rdram, 0x108));
}

// Spinning platform that slows while the player stands on it.
GVDA_FUNC(func_802BCA74) {
    set_real(rdram, 0x194, 4000.0f);
    set_real(rdram, 0x19C, 8000.0f);
    const int32_t t = field(rdram, 0x154);
    // A time of 128 gives 0x4000, a quarter turn, so the sine goes from 0 to 1 over the ramp. This
    // counts on 0x154 being near 0 when states 1 and 3 begin.
    const uint32_t phase = static_cast<uint32_t>(128 * t) & 0xFFFF;
    switch (field(rdram, 0x14C)) {
    case 0:
        if (player_on(rdram, ctx)) {
            set_field(rdram, 0x14C, 1);
        }
        set_field(rdram, 0x118, 256);
        break;
    case 1:
        // Falls from 256 to 0: at time 64 the sine is about 0.707, and 256 - 181.02 is cut to 74.
        set_field(rdram, 0x118, trunc_w(256.0f - 256.0f * sine(rdram, phase)));
        if (t >= 129) {
            set_field(rdram, 0x14C, 2);
        }
        break;
    case 2:
        // Both tests can pass in one call, which takes the state from 2 to 4. State 4 then goes to
        // 0 without the speed-up of state 3.
        if (!player_on(rdram, ctx)) {
            add_field(rdram, 0x14C, 1);
        }
        if (t > 128) {
            add_field(rdram, 0x14C, 1);
        }
        set_field(rdram, 0x118, 0);
        GVDA_CALL(func_802BC934);
        break;
    case 3:
        set_field(rdram, 0x118, trunc_w(256.0f * sine(rdram, phase)));
        if (t >= 129) {
            set_field(rdram, 0x14C, 0);
        }
        break;
    case 4:
        set_field(rdram, 0x14C, 0);
        break;
    default:
        break;
    }
    // The states above set a positive speed and the sign is flipped here, so the angle falls. At
    // 256 per call a full turn takes 256 calls.
    set_field(rdram, 0x118, -field(rdram, 0x118));
    add_field(rdram, 0xC8, field(rdram, 0x118));
}

// Hopping block: one hop forward.
GVDA_FUNC(func_802BDB04) { hop(rdram, ctx, 64.0f, 0.0f, 2048, 0); }

// Starts the variant's byte script; its first byte is the state.
GVDA_FUNC(func_802BDD14) {
    // 0x144 has to be a valid index into the script table, as no range check is made here.
    const uint32_t script = lw(rdram, byte_scripts + 4 * static_cast<uint32_t>(field(rdram, 0x144)));
    set_field(rdram, 0x14C, static_cast<int32_t>(STRETCH16_CALL(func_802A3A4C, script)));
}

// Back to state 0 once bit 0x02 of the activity flags is set.
GVDA_FUNC(func_802BE0B8) {
    if ((lhu(rdram, current(rdram) + 0x74) & 0x02) != 0) {
        set_field(rdram, 0x14C, 0);
    }
}

// v0 = 1 while the player moves fast up or forward.
GVDA_FUNC(func_802BE49C) {
    uint32_t v0 = 0;
    // Exactly 10 is not enough, and since the sign counts, a fast fall does not pass the first
    // test.
    if (lwc1(rdram, player_vertical_speed) > 10.0f) {
        v0 = 1;
    } else if (lwc1(rdram, player_forward_speed) > 10.0f) {
        v0 = 1;
    }
    set_gpr(ctx, reg::v0, v0);
}

// Spawns the fourteen children of the spawn table around the object.
GVDA_FUNC(func_802BE6D4) {
    // Read before the loop because the calls inside may overwrite f12.
    const float scale = get_f32(ctx, 12);
    for (uint32_t i = 0; i < 14; ++i) {
        const uint32_t row = spawn_rows + 8 * i;
        // Signed byte in tenths of the scale: -50 with a scale of 2 gives -10. Note that x comes
        // from byte 2 and z from byte 1 of the row.
        const float x = static_cast<float>(static_cast<int8_t>(lb(rdram, row + 2))) * scale / 10.0f;
        const float z = static_cast<float>(static_cast<int8_t>(lb(rdram, row + 1))) * scale / 10.0f;
        StackFrame frame(ctx, 0x28);
        set_args(ctx, {lbu(rdram, row + 3), 0x13002038, f32_to_bits(x), f32_to_bits(z)});
        // The fifth and sixth arguments travel on the stack: byte 0 with its sign, and the row's
        // second word.
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(lb(rdram, row)))));
        sw(rdram, frame.outgoing_arg(1), lw(rdram, row + 4));
        GVDA_CALL(func_802BE628);
    }
    // Moves the state on so that the children are not spawned again from the same state.
    add_field(rdram, 0x14C, 1);
}

// Talker that changes its partner's behaviour after the talk.
GVDA_FUNC(func_802BEF8C) {
    const uint32_t partner = lw(rdram, current(rdram) + 0x6C);
    switch (field(rdram, 0x150)) {
    case 0: {
        STRETCH16_CALL(func_8029F4B4, 3);
        // While the player stands on the object, the talk is put off and animation 0 replaces 3.
        if (player_on(rdram, ctx)) {
            STRETCH16_CALL(func_8029F4B4, 0);
            break;
        }
        // Compares bits 16 to 23 of both 0x188 words, so 0x00050000 yields 5. Equal bytes choose
        // message 58 and step 1, different ones 59 and step 2.
        const uint32_t mine = (static_cast<uint32_t>(field(rdram, 0x188)) >> 16) & 0xFF;
        const uint32_t theirs = (lw(rdram, partner + 0x188) >> 16) & 0xFF;
        const uint32_t message = mine == theirs ? 58 : 59;
        if (STRETCH16_CALL(func_802A4BE4, 2, 1, 162, message) != 0) {
            set_field(rdram, 0x150, message == 58 ? 1 : 2);
            sw(rdram, partner + 0x190, lw(rdram, partner + 0x190) | 0x40);
        }
        break;
    }
    case 1:
        // Waits here, call after call, until the partner's word at 0x124 is 0.
        if (lw(rdram, partner + 0x124) == 0) {
            clear_partner_bit(rdram, partner);
            STRETCH16_CALL(func_802A14C4, partner, 0x130020E0);
            set_f32(ctx, 12, lwc1(rdram, talk_first));
            set_f32(ctx, 14, lwc1(rdram, talk_second));
            // The third and fourth floats go in a2 and a3 as bit patterns, since the convention
            // has just two float argument registers.
            set_gpr(ctx, reg::a2, f32_to_bits(5108.0f));
            set_gpr(ctx, reg::a3, f32_to_bits(200.0f));
            GVDA_CALL(func_802A5588);
            set_field(rdram, 0x14C, 2);
        }
        break;
    case 2:
        if (lw(rdram, partner + 0x124) == 0) {
            clear_partner_bit(rdram, partner);
            STRETCH16_CALL(func_802A14C4, partner, 0x130020D8);
            set_field(rdram, 0x14C, 2);
        }
        break;
    default:
        break;
    }
}

// Stops after 20 frames and moves to the stored next state after 40.
GVDA_FUNC(func_802BF6E4) {
    const int32_t t = field(rdram, 0x154);
    // The stop is repeated on each call from time 21, and at 41 the state is replaced by the one
    // stored in 0x100, which has to be set beforehand.
    if (t > 20) {
        set_real(rdram, 0xB8, 0.0f);
        STRETCH16_CALL(func_8029F4B4, 2);
        if (t > 40) {
            set_field(rdram, 0x14C, field(rdram, 0x100));
        }
    }
}
