// Water-level control, save-flag hider, view-quadrant floor, a wary walker and a guide.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

// Runs behaviours on the current object: sharing two water heights, hiding by save flag, setting a
// view value from the player's floor, and steering a walker and a guide. Progress lives in object
// fields between calls: 0x14C holds the state for the floor watcher and the walker, 0x150 the step
// of the guide. func_802BAB7C picks the walker's state, while func_802BB07C moves it and writes
// the same field. The small helpers look up the current object anew at each use. Call results
// arrive in v0 or f0 and have to be read before the next call.
constexpr uint32_t water_base_height = global::data_80361188;             // word
constexpr uint32_t water_third_height = global::address_sample_buffer_being; // word 0x80361190
constexpr uint32_t view_quadrant = global::toggle_state;                   // s16 0x80361258
constexpr uint32_t guide_path = 0x803306DC;     // game image
constexpr uint32_t walker_low_height = 0x80337C04; // f32 of the game image
constexpr uint32_t walker_speed_factor = 0x80337C0C; // f32 of the game image
constexpr uint32_t guide_low_height = 0x80337C30;  // f32 of the game image

int32_t field(uint8_t* rdram, uint32_t offset) { return object_s32(rdram, current(rdram), offset); }
void set_field(uint8_t* rdram, uint32_t offset, int32_t value) { set_object_s32(rdram, current(rdram), offset, value); }
void add_field(uint8_t* rdram, uint32_t offset, int32_t d) { set_field(rdram, offset, field(rdram, offset) + d); }
float real(uint8_t* rdram, uint32_t offset) { return object_f32(rdram, current(rdram), offset); }
void set_real(uint8_t* rdram, uint32_t offset, float value) { set_object_f32(rdram, current(rdram), offset, value); }
// Sign-extends the halfword, which lets the guide's countdown in 0x1B0 be seen passing below zero.
int16_t half(uint8_t* rdram, uint32_t offset) { return lh(rdram, current(rdram) + offset); }
void set_half(uint8_t* rdram, uint32_t offset, int16_t value) { sh(rdram, current(rdram) + offset, static_cast<uint16_t>(value)); }
void animation(uint8_t* rdram, velkor_context* ctx, uint32_t index) { STRETCH16_CALL(func_8029F4B4, index); }
// True once func_8029E5EC returns nonzero; the guide's step 3 waits on that, while the other uses
// ignore the result.
bool turn_toward(uint8_t* rdram, velkor_context* ctx, int32_t yaw, uint32_t step) {
    return STRETCH16_CALL(func_8029E5EC, static_cast<uint32_t>(yaw), step) != 0;
}
bool player_in_sight(uint8_t* rdram, velkor_context* ctx) { return STRETCH16_CALL(func_802BA868) == 1; }

// Maps an angle of 65536 units per turn to four unequal sectors. Sector 3 spans the wrap at zero,
// from 62790 up through 2729, about 30 degrees; 2 covers about 60 degrees, 0 and 1 about 135 each.
// For example 32768 fails the first two tests, is below 38220 and gives 2. The tests must stay in
// rising order, as each relies on the earlier ones having failed.
int16_t quadrant(uint16_t a) {
    if (a < 2730) return 3;
    if (a < 27300) return 1;
    if (a < 38220) return 2;
    if (a < 62790) return 0;
    return 3;
}

} // namespace

// Keeps the first and third water regions at the two shared heights.
GVDA_FUNC(func_802BA1E0) {
    if (field(rdram, 0xF8) != 0) {
        GVDA_CALL(func_802BA13C);
    } else {
        GVDA_CALL(func_802B9EFC);
    }
    // Pointer and heights are read after the call above, so any change it makes counts in the same
    // pass. The halfword writes keep the low 16 bits: -100 is 0xFFFFFF9C and is stored as 0xFF9C,
    // still -100 when read as signed.
    const uint32_t regions = lw(rdram, global::water_regions);
    sh(rdram, regions + 0x24, static_cast<uint16_t>(lw(rdram, water_third_height)));
    sh(rdram, regions + 0x0C, static_cast<uint16_t>(lw(rdram, water_base_height)));
}

// Hides the object once bit 0x200 of the course's save flags is set.
GVDA_FUNC(func_802BA5BC) {
    // The flags are fetched on every run, so a bit set while the object exists takes effect on its
    // next run.
    if ((STRETCH16_CALL(func_8027A16C) & 0x200) != 0) {
        STRETCH16_CALL(func_802A04C0, 0);
    } else {
        GVDA_CALL(func_803839CC);
    }
}

// Sets the view quadrant while the player stands on one of the three special floors.
GVDA_FUNC(func_802BA608) {
    StackFrame frame(ctx, 0x28);
    const uint32_t surface_at = frame.slot(0x20);
    const uint32_t p = player_object(rdram);
    // The search starts from the player's position, but the height found goes to 0xE8 of the
    // current object. The surface address comes back through the stack slot.
    const float floor = floor_below(rdram, ctx, lwc1(rdram, p + 0xA0), lwc1(rdram, p + 0xA4), lwc1(rdram, p + 0xA8), surface_at);
    set_real(rdram, 0xE8, floor);
    const uint32_t surface = lw(rdram, surface_at);
    // The cast brings a negative angle into the 0 to 65535 range that quadrant expects: -1 becomes
    // 65535 and gives 3.
    const uint16_t a = static_cast<uint16_t>(field(rdram, 0xD8));
    switch (field(rdram, 0x14C)) {
    // Arming step: the player has to be on a type 0 surface first, with 0x154 above 3, so
    // beginning on a special floor does not trigger the write.
    case 0:
        // no surface: nothing to read, so no type 0
        if (surface != 0 && lh(rdram, surface) == 0 && field(rdram, 0x154) > 3) {
            add_field(rdram, 0x14C, 1);
        }
        break;
    case 1:
        if (surface != 0) {
            const int16_t type = lh(rdram, surface);
            if (type == 244 || type == 245 || type == 246) {
                if (STRETCH16_CALL(func_802A14FC, 0x13001C7C) != 0) {
                    sh(rdram, view_quadrant, static_cast<uint16_t>(quadrant(a)));
                }
                // Outside the test above, so the state moves on even when the value was not
                // written; one arming gives one try.
                add_field(rdram, 0x14C, 1);
            }
        }
        break;
    default:
        break;
    }
    // Tested after the switch, so the call that reaches state 2 already skips this.
    if (field(rdram, 0x14C) < 2) {
        GVDA_CALL(func_802A2BC4);
    }
}

// The wary walker's choice of state.
GVDA_FUNC(func_802BAB7C) {
    GVDA_CALL(func_802BA958);
    // Later tests overwrite earlier ones, so their order is their priority: distance, then 0x1AC,
    // then the height test. If none applies, 0x14C keeps its value.
    if (player_in_sight(rdram, ctx)) {
        const float d = real(rdram, 0x15C);
        // A distance of exactly 700 belongs to the nearer band. At 200 or less, or 1000 or more, a
        // player in sight changes nothing here.
        if (d > 700.0f && d < 1000.0f) {
            set_field(rdram, 0x14C, 1);
        } else if (d <= 700.0f && d > 200.0f &&
                   static_cast<int32_t>(STRETCH16_CALL(func_802A11A8, static_cast<uint32_t>(field(rdram, 0xC8)),
                                                       static_cast<uint32_t>(field(rdram, 0x160)))) > 4096) {
            set_field(rdram, 0x14C, 2);
        }
    } else if (real(rdram, 0x15C) < 300.0f) {
        set_field(rdram, 0x14C, 1);
    }
    if (half(rdram, 0x1AC) == 2) {
        set_field(rdram, 0x14C, 4);
    }
    if (half(rdram, 0x1AC) == 3) {
        // Tries the player's angle plus half a turn, then plus and minus a quarter turn. The first
        // candidate for which func_802B14F4 returns 1 is kept with state 3; if none passes, 0xC8
        // stays at the last candidate and this loop leaves the state alone.
        for (int32_t turn : {0x8000, 0x4000, -0x4000}) {
            set_field(rdram, 0xC8, object_s32(rdram, player_object(rdram), 0xC8) + turn);
            // Loaded again in each pass because the call may overwrite the argument registers.
            set_f32(ctx, 12, 50.0f);
            set_f32(ctx, 14, 150.0f);
            GVDA_CALL(func_802B14F4);
            if (gpr(ctx, reg::v0) == 1) {
                set_field(rdram, 0x14C, 3);
                break;
            }
        }
        // Replaces 3 whatever the outcome, so the search does not repeat on the next call.
        set_half(rdram, 0x1AC, 4);
    }
    // Comes last so that state 7 wins over any choice above; it applies to objects whose 0x144 is
    // 1.
    if (field(rdram, 0x144) == 1 && lwc1(rdram, walker_low_height) > real(rdram, 0xA4)) {
        set_field(rdram, 0x14C, 7);
    }
}

// The wary walker keeps its distance from the player, or closes in.
GVDA_FUNC(func_802BB07C) {
    bool fleeing = true;
    int32_t goal = field(rdram, 0x160) + 0x8000;
    if (player_in_sight(rdram, ctx)) {
        fleeing = false;
        goal = field(rdram, 0x160);
    }
    // Picked while 0x154 is 0 and then held in 0x110, so the limit does not change from call to
    // call. A returned 0.5 gives 0.5 * 100 + 350 = 400.
    if (field(rdram, 0x154) == 0) {
        GVDA_CALL(func_80383CB4);
        set_real(rdram, 0x110, get_f32(ctx, 0) * 100.0f + 350.0f);
    }
    animation(rdram, ctx, 0);
    turn_toward(rdram, ctx, goal, 2048);
    set_f32(ctx, 12, 20.0f);
    set_f32(ctx, 14, lwc1(rdram, walker_speed_factor));
    GVDA_CALL(func_8029FE00);
    // One limit serves both directions: with 400, a distance of 450 ends a retreat but not an
    // approach.
    if (fleeing ? real(rdram, 0x15C) > real(rdram, 0x110) : real(rdram, 0x15C) < real(rdram, 0x110)) {
        set_field(rdram, 0x14C, 2);
    }
    if (fleeing && real(rdram, 0x15C) < 200.0f) {
        // Wrapped in a lambda so that func_802A404C runs only when the matching bit of 0xEC is
        // set. If the first branch fails, the second can still ask again.
        const auto fast = [&] { return STRETCH16_CALL(func_802A404C, 10) == 1; };
        if ((field(rdram, 0xEC) & 0x200) != 0 && fast()) {
            set_field(rdram, 0x14C, 3);
            set_field(rdram, 0xC8, field(rdram, 0x1B4));
        } else if ((field(rdram, 0xEC) & 0x400) != 0 && fast()) {
            set_field(rdram, 0x14C, 3);
            add_field(rdram, 0xC8, 0x8000);
        }
    }
}

// A guide that walks its path, talks to the player and jumps over to its partner.
GVDA_FUNC(func_802BB3B8) {
    uint32_t partner = 0;
    float d = 0.0f;
    int32_t y = 0;
    // The partner is the parent of the object found. With none found, partner, d and y stay 0, and
    // a d of 0 counts as near in step 5.
    const uint32_t nearest = STRETCH16_CALL(func_8029F95C, 0x13000F14);
    if (nearest != 0) {
        partner = object::parent::load(rdram, nearest);
        STRETCH16_CALL(func_8029E27C, current(rdram), partner);
        d = get_f32(ctx, 0);
        y = static_cast<int16_t>(STRETCH16_CALL(func_8029E694, current(rdram), partner));
    }
    set_field(rdram, 0x9C, -1);
    set_field(rdram, 0x8C, field(rdram, 0x8C) | 0x80);
    // the partner's command word; a guide with none has nowhere to write it
    const auto command = [&](int32_t value) {
        if (partner != 0) {
            set_object_s32(rdram, partner, 0x88, value);
        }
    };
    switch (field(rdram, 0x150)) {
    case 0:
        animation(rdram, ctx, 0);
        sw(rdram, current(rdram) + 0xFC, guide_path);
        // A result of -1 ends the walk. Otherwise the height is copied from 0xE8 on each call,
        // which keeps the guide on that level.
        if (static_cast<int32_t>(STRETCH16_CALL(func_802A2C5C, 0)) == -1) {
            set_real(rdram, 0xB8, 0.0f);
            add_field(rdram, 0x150, 1);
        } else {
            set_real(rdram, 0xB8, 10.0f);
            turn_toward(rdram, ctx, field(rdram, 0x10C), 1024);
            set_real(rdram, 0xA4, real(rdram, 0xE8));
        }
        break;
    case 1:
        animation(rdram, ctx, 5);
        turn_toward(rdram, ctx, field(rdram, 0x160), 1024);
        set_f32(ctx, 12, 200.0f);
        set_f32(ctx, 14, 30.0f);
        set_gpr(ctx, reg::a2, 0x7FFF);
        GVDA_CALL(func_802A47A0);
        if (gpr(ctx, reg::v0) != 1) {
            break;
        }
        add_field(rdram, 0x150, 1);
        // Step 2 starts in the same call, so 0x150 can go from 1 to 3 at once when func_802A4BE4
        // returns nonzero straight away.
        [[fallthrough]];
    case 2:
        animation(rdram, ctx, 10);
        if (STRETCH16_CALL(func_802A4BE4, 3, 1, 162, 80) != 0) {
            add_field(rdram, 0x150, 1);
        }
        break;
    case 3:
        animation(rdram, ctx, 0);
        // y is worked out afresh on each call, so the turn follows a partner that moves.
        if (turn_toward(rdram, ctx, y, 1024)) {
            set_real(rdram, 0xB8, 10.0f);
            add_field(rdram, 0x150, 1);
        }
        break;
    case 4:
        set_f32(ctx, 12, 55.0f);
        set_gpr(ctx, reg::a1, 8);
        GVDA_CALL(func_802A0198);
        set_real(rdram, 0xB8, 36.0f);
        add_field(rdram, 0x150, 1);
        break;
    case 5:
        // Being near stops the forward motion but does not end the step; bit 1 of 0xEC does.
        if (d < 50.0f) {
            set_real(rdram, 0xB8, 0.0f);
        }
        if ((field(rdram, 0xEC) & 1) != 0) {
            GVDA_CALL(func_803220F0);
            animation(rdram, ctx, 5);
            set_half(rdram, 0x1B0, 32);
            command(1);
            set_real(rdram, 0xB8, 0.0f);
            add_field(rdram, 0x150, 1);
        }
        break;
    case 6:
        add_field(rdram, 0xC8, 2048);
        // The count runs from 32 past zero, so the 33rd call leaves -1 and ends the step. The
        // turning adds up to 33 * 2048 = 67584, one full turn of 65536 plus 2048.
        set_half(rdram, 0x1B0, static_cast<int16_t>(half(rdram, 0x1B0) - 1));
        if (half(rdram, 0x1B0) < 0) {
            add_field(rdram, 0x150, 1);
            command(2);
        }
        break;
    case 7:
        // Nothing in this function leaves step 7; it waits for the height in 0xA4 to drop below
        // the limit.
        if (lwc1(rdram, guide_low_height) > real(rdram, 0xA4)) {
            STRETCH16_CALL(func_802A0568, current(rdram));
        }
        break;
    default:
        break;
    }
}
