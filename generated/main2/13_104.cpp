// Warp arrival and HUD values.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

// Both arrivals fill these six s16 before they call func_80254B20. The facing is the middle angle,
// at +0x8, and the other two angles are set to 0.
constexpr uint32_t spawn = 0x8033B4B0;       // s16 x, y, z, three s16 angles
constexpr uint32_t spawn_area = g::data_8033b4bc;
constexpr uint32_t warp_kind = g::warp_request;
constexpr uint32_t warp_level = g::level_number_8033b249;
constexpr uint32_t warp_area = g::data_8033b24a;
constexpr uint32_t warp_node = g::node_id;
constexpr uint32_t warp_argument = g::data_8033b24c;
constexpr uint32_t warp_fallback_level = g::data_8033b250;
constexpr uint32_t warp_pending = g::transition_kind;
constexpr uint32_t hud_lives = g::hud_display;
constexpr uint32_t hud_counter = g::hud_display_8033b262;
constexpr uint32_t hud_health = g::data_8033b264;
constexpr uint32_t hud_shown_high = g::overlay_argument;
constexpr uint32_t hud_keys = 0x8033B268;
constexpr uint32_t hud_flags = g::cue_bits;
constexpr uint32_t countdown = g::mode_timer;
constexpr uint32_t countdown_routine = g::mode_routine;

uint32_t pelbo(uint8_t* rdram) { return lw(rdram, g::player_state_pointer); }
uint32_t level_record(uint8_t* rdram) { return lw(rdram, g::area_record); }

// The routine takes five values: four are passed in the argument list and b goes in the first
// outgoing stack slot. The stack frame must therefore be open before the store and stay open
// through the call.
void transition(uint8_t* rdram, velkor_context* ctx, uint32_t type, uint32_t frames, uint32_t r, uint32_t gr, uint32_t b) {
    StackFrame frame(ctx, 0x18);
    sw(rdram, frame.outgoing_arg(0), b);
    call(rdram, ctx, GVDA_SLOT(func_8027B1A0), {type, frames, r, gr});
}

void level_music(uint8_t* rdram, velkor_context* ctx) {
    call(rdram, ctx, GVDA_SLOT(func_80249178), {lhu(rdram, level_record(rdram) + 0x36), lhu(rdram, level_record(rdram) + 0x38), 0});
}

// Changes one bit and keeps the others: with flags 0x8002, turning bit 0x2 off leaves 0x8000.
void set_hud_flag(uint8_t* rdram, uint16_t bit, bool on) {
    sh(rdram, hud_flags, static_cast<uint16_t>(on ? lhu(rdram, hud_flags) | bit : lhu(rdram, hud_flags) & ~bit));
}

} // namespace

// Steps the spawn point a0 300 units along its facing (turned round when bit 1 of a1).
GVDA_FUNC(func_8024995C) {
    const uint32_t point = gpr(ctx, reg::a0);
    // Half a turn is 0x8000 and the 16-bit store wraps, so 0x2000 becomes 0xA000. This has to come
    // before the two steps below, because both read the facing back from +0x08.
    if ((gpr(ctx, reg::a1) & 2) != 0) {
        sh(rdram, point + 0x08, static_cast<uint16_t>(lh(rdram, point + 0x08) - 0x8000));
    }
    // Sine moves x and cosine moves z: facing 0 adds 300 to z alone, while facing 0x4000 takes an
    // x of 100 to 400. The height at +0x02 is left as it is.
    sh(rdram, point,
       static_cast<uint16_t>(trunc_w(sine(rdram, lhu(rdram, point + 0x08)) * 300.0f + static_cast<float>(lh(rdram, point)))));
    sh(rdram, point + 0x04,
       static_cast<uint16_t>(trunc_w(cosine(rdram, lhu(rdram, point + 0x08)) * 300.0f + static_cast<float>(lh(rdram, point + 0x04)))));
}

// Arrives at the warp destination: spawn point, arrival action, follow reset,
// transition, music and sounds.
GVDA_FUNC(func_80249CD8) {
    const uint32_t node = call(rdram, ctx, GVDA_SLOT(func_8027A9C8), {lbu(rdram, warp_node)});
    const uint32_t kind = call(rdram, ctx, GVDA_SLOT(func_8027A93C), {lw(rdram, node + 0x04)});
    const uint32_t m = pelbo(rdram);
    // With action 0 the whole placing of Pelbo is skipped, but the level record call, the clearing
    // of the warp and the transition below still happen.
    if (player::action::load(rdram, m) != 0) {
        const uint32_t o = lw(rdram, node + 0x04);
        sh(rdram, spawn, static_cast<uint16_t>(trunc_w(object::pos_x::load(rdram, o))));
        sh(rdram, spawn + 0x2, static_cast<uint16_t>(trunc_w(object::pos_y::load(rdram, o))));
        sh(rdram, spawn + 0x4, static_cast<uint16_t>(trunc_w(object::pos_z::load(rdram, o))));
        sh(rdram, spawn + 0x6, 0);
        sh(rdram, spawn + 0x8, static_cast<uint16_t>(object::heading::load(rdram, o)));
        sh(rdram, spawn + 0xA, 0);
        // Only kind 1 moves the spawn point off the object's own position. Bit 1 of the warp
        // argument decides whether the facing is turned round first.
        if (kind == 1) {
            call(rdram, ctx, GVDA_SLOT(func_8024995C), {spawn, lw(rdram, warp_argument)});
        }
        if (lbu(rdram, warp_kind) == 1 || lbu(rdram, warp_kind) == 2) {
            sb(rdram, spawn_area, lbu(rdram, warp_area));
            GVDA_CALL(func_8027AFBC);
        }
        GVDA_CALL(func_80254B20);
        call(rdram, ctx, GVDA_SLOT(func_80249AB4), {pelbo(rdram), kind, lw(rdram, warp_argument)});
        // Stored after the arrival call, so both fields name the node's object whatever that call
        // left in them.
        player::interact_object::store(rdram, pelbo(rdram), lw(rdram, node + 0x04));
        player::used_object::store(rdram, pelbo(rdram), lw(rdram, node + 0x04));
    }
    call(rdram, ctx, GVDA_SLOT(func_80286F68), {lw(rdram, level_record(rdram) + 0x24)});
    // The kind is tested above, so it can't be cleared earlier. The level, area and node of the
    // warp are kept, because the sound test at the end still reads them.
    sb(rdram, warp_kind, 0);
    sh(rdram, warp_pending, 0);
    // The game's jump table is entered only for kinds 1 to 39; the rest take the default.
    switch (kind) {
    case 1:
    case 20:
        transition(rdram, ctx, 10, 16, 0, 0, 0);
        break;
    case 4:
        transition(rdram, ctx, 0, 20, 255, 255, 255);
        break;
    case 22:
        transition(rdram, ctx, 0, 26, 255, 255, 255);
        break;
    case 39:
        transition(rdram, ctx, 0, 16, 0, 0, 0);
        break;
    default:
        transition(rdram, ctx, 8, 16, 0, 0, 0);
        break;
    }
    // A nonzero hold flag leaves music and sounds alone; the transition has already been started
    // by then.
    if (lw(rdram, g::hold_flag) != 0) {
        return;
    }
    level_music(rdram, ctx);
    // These are the state bits that func_8024FB30 sets: 0x4 goes with music 1039, and 0x2 or 0x8
    // with 1038. If both groups are set, both calls are made, 1039 first.
    const uint32_t flags = player::state_flags::load(rdram, pelbo(rdram));
    if ((flags & 0x4) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_80249398), {1039});
    }
    if ((flags & 0xA) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_80249398), {1038});
    }
    if (lh(rdram, g::level_number) == 9) {
        // Music 1033 is started only if func_80321D5C doesn't already report it, so it isn't
        // restarted on arrival.
        if (call(rdram, ctx, GVDA_SLOT(func_80321D5C), {}) != 1033 && lbu(rdram, g::pause_active) != 0) {
            call(rdram, ctx, GVDA_SLOT(func_803219AC), {0, 1033, 0});
        }
    }
    const uint8_t level = lbu(rdram, warp_level), area = lbu(rdram, warp_area), id = lbu(rdram, warp_node);
    if ((level == 6 && area == 1 && (id == 31 || id == 32)) ||
        (level == 16 && area == 1 && (id == 7 || id == 10 || id == 20 || id == 30))) {
        call(rdram, ctx, GVDA_SLOT(func_8031EB00), {0x701DB081, g::sound_fixed_position});
    }
}

// The special arrivals of nodes 248-250.
GVDA_FUNC(func_8024A1D8) {
    // Zero means that no action is set below.
    uint32_t action = 0;
    switch (lbu(rdram, warp_node)) {
    case 248:
        action = 0x1918;
        break;
    case 249:
        action = 0x1319;
        break;
    case 250:
        action = 0x131A;
        break;
    default:
        break; // other nodes keep Pelbo's action
    }
    sh(rdram, g::level_number, lbu(rdram, warp_level));
    call(rdram, ctx, GVDA_SLOT(func_8027AE44), {lbu(rdram, warp_area)});
    const uint32_t e = lw(rdram, g::transition_record);
    call(rdram, ctx, GVDA_SLOT(func_8037897C),
         {spawn, s16_arg(lh(rdram, e + 0x04)), s16_arg(lh(rdram, e + 0x06)), s16_arg(lh(rdram, e + 0x08))});
    // The record holds the facing as a signed byte in 1/256 turns, so 64 becomes 0x4000, a quarter
    // turn.
    call(rdram, ctx, GVDA_SLOT(func_8037897C), {spawn + 0x6, 0, s16_arg(lb(rdram, e + 0x03) * 256), 0});
    sb(rdram, spawn_area, lbu(rdram, warp_area));
    GVDA_CALL(func_8027AFBC);
    GVDA_CALL(func_80254B20);
    if (action != 0) {
        set_action(rdram, ctx, pelbo(rdram), action, 0);
    }
    call(rdram, ctx, GVDA_SLOT(func_80286F68), {lw(rdram, level_record(rdram) + 0x24)});
    sb(rdram, warp_kind, 0);
    sh(rdram, warp_pending, 0);
    transition(rdram, ctx, 0, 20, 0, 0, 0);
    // The record is read again because the calls above may have changed it. Music starts only when
    // there is no record or it equals the level's sequence cursor.
    const uint32_t now = lw(rdram, g::transition_record);
    if (now == 0 || now == g::level_sequence_cursor) {
        level_music(rdram, ctx);
    }
}

// Copies Pelbo's counters into the HUD values, counting the shown counter up.
GVDA_FUNC(func_8024B13C) {
    // While a transition record is set, the HUD values and the player's counters stay frozen.
    if (lw(rdram, g::transition_record) != 0) {
        return;
    }
    const uint32_t m = pelbo(rdram);
    const int16_t value = player::display_value::load(rdram, m);
    // The high byte of a positive value: 0x0800 gives 8 and 0x07FF gives 7. Zero and negative
    // values give 0.
    const int16_t high = value > 0 ? static_cast<int16_t>((value >> 8) & 0xFF) : 0;
    set_hud_flag(rdram, 0x2, lh(rdram, g::selector_word) > 0);
    // Counts up by one on odd frames only, with a sound for each step, so going from 5 to 8 takes
    // three odd frames. A player counter below the shown one doesn't pull it down.
    if (lh(rdram, hud_counter) < player::shown_counter::load(rdram, m) && (lw(rdram, g::frame_counter) & 1) != 0) {
        sh(rdram, hud_counter, static_cast<uint16_t>(lh(rdram, hud_counter) + 1));
        const uint32_t sound = (player::action::load(rdram, m) & 0x6000) == 0 ? 0x38118081u : 0x38128081u;
        play_at_pelbo(rdram, ctx, m, sound);
    }
    if (player::capped_count::load(rdram, m) > 100) {
        player::capped_count::store(rdram, m, 100);
    }
    // The player's own counter is capped after the comparison above. With 999 shown and 1000 held,
    // an odd frame steps the shown value to 1000, and the next check brings it back to 999.
    if (player::shown_counter::load(rdram, m) >= 1000) {
        player::shown_counter::store(rdram, m, 999);
    }
    if (lh(rdram, hud_counter) >= 1000) {
        sh(rdram, hud_counter, 999);
    }
    sh(rdram, hud_health, static_cast<uint16_t>(player::gauge::load(rdram, m)));
    sh(rdram, hud_lives, static_cast<uint16_t>(static_cast<int16_t>(player::capped_count::load(rdram, m))));
    sh(rdram, hud_keys, static_cast<uint16_t>(static_cast<int16_t>(lb(rdram, m + 0xAC))));
    // Compared before the new value is stored, so only a rise makes the sound: 7 to 8 plays it, 8
    // to 7 is silent.
    if (lh(rdram, hud_shown_high) < high) {
        call(rdram, ctx, GVDA_SLOT(func_8031EB00), {0x700D0081, g::sound_fixed_position});
    }
    sh(rdram, hud_shown_high, static_cast<uint16_t>(high));
    set_hud_flag(rdram, 0x8000, player::field_b2::load(rdram, m) != 0);
}

// Counts the transition down (its callback first); v0 the level to go to once it ends.
GVDA_FUNC(func_8024B880) {
    // The routine gets the address of the countdown, so it can change the count before the step
    // below reads it.
    const uint32_t routine = lw(rdram, countdown_routine);
    if (routine != 0) {
        set_gpr(ctx, reg::a0, countdown);
        call_indirect(rdram, ctx, routine);
    }
    sh(rdram, countdown, static_cast<uint16_t>(lh(rdram, countdown) - 1));
    // The end is the step from 0 to -1, not the arrival at 0. If the routine leaves the count
    // alone, a start at 20 ends on the 21st call, and the 20 calls before it return 0.
    if (lh(rdram, countdown) != -1) {
        result(ctx, 0);
        return;
    }
    // The count goes back to 0 rather than staying at -1, and the routine is removed so that a
    // later countdown doesn't run it.
    sh(rdram, hud_flags, 0);
    sh(rdram, countdown, 0);
    sw(rdram, countdown_routine, 0);
    result(ctx, lbu(rdram, warp_kind) != 0 ? lbu(rdram, warp_level)
                                           : static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, warp_fallback_level))));
}
