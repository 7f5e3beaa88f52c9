// Sound envelopes, pitch factors and channel records.
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;

namespace {

// Steps a voice's envelope and pitch factors, sets up channel records, and takes channels and
// players out of use. The voice pass in func_803199B8 runs the envelope first and func_8031B440
// second, then computes rate and volume from what they left in the voice. The envelope is a state
// machine whose whole state is in its record, so one call is one step of time. Taking a channel or
// player down hands its layers and voices back to free lists by relinking their nodes.
constexpr uint32_t pitch_table = 0x80333794; // 128 f32
constexpr uint32_t default_envelope = 0x80333BC4;
constexpr uint32_t sequence_states = 0x80221510; // u8 per sequence
constexpr uint32_t bank_states = global::bank_load_status;
constexpr uint32_t bank_of_side_0 = 0x802212A8;
constexpr uint32_t bank_of_side_1 = 0x802212B4;
constexpr uint32_t side_word = 0x8022128C;

// Envelope state.
constexpr uint32_t requests = 0x0;   // u8
// 0 ended, 1 start, 2 go to the first point, 3 read a point, 4 ramp, 5 hold, 6 release towards the
// sustain level, 7 release to zero, 8 wait at the sustain level.
constexpr uint32_t state = 0x1;      // u8
constexpr uint32_t start_level = 0x2;
constexpr uint32_t target = 0x4;
constexpr uint32_t current = 0x6;
constexpr uint32_t point = 0x8;
constexpr uint32_t steps_left = 0xA;
// Level at which state 6 pauses; 0 means it falls on without a pause.
constexpr uint32_t sustain = 0xC;
constexpr uint32_t release_step = 0xE;
constexpr uint32_t step = 0x10;      // s32, 16.16
constexpr uint32_t level_fixed = 0x14; // s32, 16.16
constexpr uint32_t output = 0x18;    // u32: address of the s16 level
// Address of {s16 steps, s16 level} pairs; step counts 0, -1, -2 and -3 are commands.
constexpr uint32_t points = 0x1C;    // u32

int16_t half(uint8_t* rdram, uint32_t at) { return lh(rdram, at); }
void set_half(uint8_t* rdram, uint32_t at, int32_t value) { sh(rdram, at, static_cast<uint16_t>(value)); }

// Appends a node to the list after its last node.
void append_inline(uint8_t* rdram, uint32_t head, uint32_t n) {
    // In an empty list the head is its own last node, so the write to tail + 4 also sets the
    // head's first link. The node must not be linked already: nothing here checks it.
    const uint32_t tail = lw(rdram, head);
    sw(rdram, n, tail);
    sw(rdram, n + 4, head);
    sw(rdram, tail + 4, n);
    sw(rdram, head, n);
    sw(rdram, head + 8, lw(rdram, head + 8) + 1);
    sw(rdram, n + 0xC, lw(rdram, head + 0xC));
}

} // namespace

// a0 = pitch-change record: f0 = its factor, advancing its position.
GVDA_FUNC(func_8031B0CC) {
    const uint32_t r = gpr(ctx, reg::a0);
    // A zero first byte means no pitch change: the factor is 1 and the position stays put.
    if (lbu(rdram, r) == 0) {
        set_f32(ctx, 0, 1.0f);
        return;
    }
    swc1(rdram, r + 4, lwc1(rdram, r + 4) + lwc1(rdram, r + 8));
    // The index is unsigned, so a negative position also ends up above 127 and reads the last
    // entry.
    uint32_t i = static_cast<uint32_t>(trunc_w(lwc1(rdram, r + 4)));
    if (i > 127) {
        i = 127;
    }
    // The last field scales the table's distance from 1: entry 1.2 with depth 0.5 gives 1.1, and
    // depth 0 gives 1.
    set_f32(ctx, 0, 1.0f + (lwc1(rdram, pitch_table + 4 * i) - 1.0f) * lwc1(rdram, r + 0xC));
}

// a0 = voice: its two pitch factors while its modulation byte is set.
GVDA_FUNC(func_8031B440) {
    const uint32_t voice = gpr(ctx, reg::a0);
    // Both factors keep their last values here, and the voice pass goes on multiplying by them.
    if (lbu(rdram, voice + 0x90) == 0) {
        return;
    }
    set_gpr(ctx, reg::a0, voice + 0x74);
    GVDA_CALL(func_8031B0CC);
    swc1(rdram, voice + 0x18, get_f32(ctx, 0));
    // The second factor is refreshed only while the voice has a layer.
    if (lw(rdram, voice + 0x2C) != 0xFFFFFFFF) {
        set_gpr(ctx, reg::a0, voice + 0x84);
        GVDA_CALL(func_8031B248);
        swc1(rdram, voice + 0x1C, get_f32(ctx, 0));
    }
}

// a0 = envelope state: one step of the envelope; the level goes to its output halfword.
GVDA_FUNC(func_8031B5AC) {
    const uint32_t e = gpr(ctx, reg::a0);
    const uint8_t f = lbu(rdram, e + requests);
    uint8_t s = lbu(rdram, e + state);
    // An ended envelope returns before its requests are looked at, so request bits stay set and
    // the output is not written.
    if (s == 0) {
        return;
    }
    switch (s) {
    case 1:
        set_half(rdram, e + target, half(rdram, e + start_level));
        set_half(rdram, e + current, half(rdram, e + target));
        if (f & 0x40) {
            s = 5;
            break;
        }
        [[fallthrough]];
    case 2:
        set_half(rdram, e + point, 0);
        // The level restarts in 16.16 form here only; later ramps add to it and so keep its
        // fraction.
        sw(rdram, e + level_fixed, static_cast<uint32_t>(half(rdram, e + current)) << 16);
        s = 3;
        [[fallthrough]];
    case 3: {
        const uint32_t p = lw(rdram, e + points) + 4 * static_cast<uint32_t>(static_cast<int32_t>(half(rdram, e + point)));
        const int16_t n = lh(rdram, p);
        const int16_t to = lh(rdram, p + 2);
        set_half(rdram, e + steps_left, n);
        // A command ends this call with the level unchanged. -3 starts over from state 1 and -1
        // holds.
        if (n == -3) {
            s = 1;
        } else if (n == 0) {
            // The voice pass later finds state 0 and releases a layer-driven voice that has no
            // release request.
            s = 0;
        } else if (n == -1) {
            s = 5;
        } else if (n == -2) {
            // A jump: the level field is the index of the next point. The state is still 3, so
            // that point is read on the next call.
            set_half(rdram, e + point, to);
        } else {
            set_half(rdram, e + target, to);
            set_half(rdram, e + point, half(rdram, e + point) + 1);
            // The gap is shifted as unsigned because it can be negative. From 0 to 1000 in 4
            // steps, the step is 250.0 and the levels are 250, 500, 750 and 1000.
            const int32_t gap = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int16_t>(half(rdram, e + target) -
                                                                                               half(rdram, e + current)))
                                                     << 16);
            sw(rdram, e + step, div32(gap, n).lo);
            s = 4;
        }
        if (s != 4) {
            break;
        }
        // The first step of a ramp is taken in the call that reads its point, so a count of 4
        // takes 4 calls.
        [[fallthrough]];
    }
    case 4:
        set_half(rdram, e + steps_left, half(rdram, e + steps_left) - 1);
        sw(rdram, e + level_fixed, lw(rdram, e + level_fixed) + lw(rdram, e + step));
        set_half(rdram, e + current, lw_s(rdram, e + level_fixed) >> 16);
        if (half(rdram, e + steps_left) < 1) {
            s = 3;
        }
        break;
    case 5:
        break;
    case 6:
    case 7:
        set_half(rdram, e + current, half(rdram, e + current) - half(rdram, e + release_step));
        // With a sustain level, state 6 stops there and waits a sixteenth of it in calls: 320
        // waits 20 calls, then state 7 finishes the fall.
        if (half(rdram, e + sustain) != 0 && s == 6) {
            if (half(rdram, e + current) < half(rdram, e + sustain)) {
                set_half(rdram, e + current, half(rdram, e + sustain));
                set_half(rdram, e + steps_left, half(rdram, e + sustain) / 16);
                s = 8;
            }
        } else if (half(rdram, e + current) < 100) {
            // Below 100 the release snaps to zero and ends, which also keeps a falling level from
            // passing below zero.
            set_half(rdram, e + current, 0);
            s = 0;
        }
        break;
    case 8:
        set_half(rdram, e + steps_left, half(rdram, e + steps_left) - 1);
        if (half(rdram, e + steps_left) == 0) {
            s = 7;
        }
        break;
    default:
        break;
    }
    // Requests are applied after the step, so they override the state it chose, and the first
    // release decrement comes on the next call.
    if (f & 0x20) {
        s = 6;
        sb(rdram, e + requests, f & static_cast<uint8_t>(~0x20));
    }
    if (f & 0x10) {
        s = 7;
        // Both bits are cleared from the value read at the start, so with both requests set, state
        // 7 wins and the other is dropped.
        sb(rdram, e + requests, f & static_cast<uint8_t>(~0x30));
    }
    sb(rdram, e + state, s);
    sh(rdram, lw(rdram, e + output), lhu(rdram, e + current));
}

// a0 = channel record: its defaults, and its four list heads.
GVDA_FUNC(func_8031B830) {
    const uint32_t ch = gpr(ctx, reg::a0);
    for (uint8_t bit = 0x80; bit != 0; bit >>= 1) {
        sb(rdram, ch, lbu(rdram, ch) & static_cast<uint8_t>(~bit));
    }
    sh(rdram, ch + 0x1A, 0);
    sb(rdram, ch + 0x74, 0);
    swc1(rdram, ch + 0x1C, 1.0f);
    swc1(rdram, ch + 0x20, 1.0f);
    swc1(rdram, ch + 0x2C, 1.0f);
    swc1(rdram, ch + 0x28, 1.0f);
    swc1(rdram, ch + 0x24, 0.5f);
    sw(rdram, ch + 0x34, 0);
    sb(rdram, ch + 3, 0);
    sb(rdram, ch + 4, 3);
    sh(rdram, ch + 0x16, 0);
    // Used by func_80319920 for layers without envelope points of their own.
    sw(rdram, ch + 0x7C, default_envelope);
    sb(rdram, ch + 0x78, 32);
    sh(rdram, ch + 0x7A, 0);
    sb(rdram, ch + 6, lbu(rdram, global::updates_per_frame));
    sh(rdram, ch + 0xC, 2048);
    sh(rdram, ch + 0x8, 2048);
    for (const uint32_t at : {0xEu, 0xAu, 0x10u, 0x12u, 0x14u}) {
        sh(rdram, ch + at, 0);
    }
    for (uint32_t i = 0; i < 8; ++i) {
        sb(rdram, ch + 0x54 + i, 0xFF);
    }
    set_gpr(ctx, reg::a0, ch + 0x80);
    GVDA_CALL(func_8031A264);
}

// a0 = channel, a1 = layer slot: returns the slot's layer to the free layer list and clears it.
GVDA_FUNC(func_8031BA6C) {
    const uint32_t slot = gpr(ctx, reg::a0) + 0x44 + 4 * gpr(ctx, reg::a1);
    const uint32_t layer = lw(rdram, slot);
    if (layer == 0) {
        return;
    }
    // A nonzero first word means the node is already in a list; appending it again would corrupt
    // the links.
    if (lw(rdram, layer + 0x70) == 0) {
        append_inline(rdram, global::free_layer_list, layer + 0x70);
    }
    set_gpr(ctx, reg::a0, layer);
    GVDA_CALL(func_8031BA30);
    // Clearing the slot makes a second call for it return early.
    sw(rdram, slot, 0);
}

// a0 = channel: frees its four layers and its voices, and marks it disabled.
GVDA_FUNC(func_8031BAF0) {
    const uint32_t ch = gpr(ctx, reg::a0);
    for (uint32_t i = 0; i < 4; ++i) {
        // The arguments are set anew on each pass because the called function overwrites a0.
        set_gpr(ctx, reg::a0, ch);
        set_gpr(ctx, reg::a1, i);
        GVDA_CALL(func_8031BA6C);
    }
    set_gpr(ctx, reg::a0, ch + 0x80);
    GVDA_CALL(func_8031A368);
    sb(rdram, ch, lbu(rdram, ch) & 0x7F);
    sb(rdram, ch, lbu(rdram, ch) | 0x40);
}

// a0 = player: stops it, its channels and voices, and marks its sequence and bank unused.
GVDA_FUNC(func_8031BE44) {
    const uint32_t player = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, player);
    set_gpr(ctx, reg::a1, 0xFFFF);
    GVDA_CALL(func_8031BCD0);
    set_gpr(ctx, reg::a0, player + 0x90);
    GVDA_CALL(func_8031A368);
    sb(rdram, player, lbu(rdram, player) | 0x40);
    sb(rdram, player, lbu(rdram, player) & 0x7F);
    const uint32_t sequence_state = sequence_states + lbu(rdram, player + 5);
    // States 0 and 1 are left alone; higher ones become 3.
    if (lbu(rdram, sequence_state) > 1) {
        sb(rdram, sequence_state, 3);
    }
    const uint32_t bank_state = bank_states + lbu(rdram, player + 6);
    if (lbu(rdram, bank_state) > 1) {
        sb(rdram, bank_state, 3);
    }
    const uint32_t bank = lbu(rdram, player + 6);
    // The word changes only if this bank is recorded for one of the two sides; if both record it,
    // the first comparison decides.
    if (bank == lw(rdram, bank_of_side_0)) {
        sw(rdram, side_word, 1);
    } else if (bank == lw(rdram, bank_of_side_1)) {
        sw(rdram, side_word, 0);
    }
}
