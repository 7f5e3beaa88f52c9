// Object behaviour routines: talks, the turning body, held objects and small reactions.
#include "gvda/game.h"
#include "gvda/records.h"
#include "14_172.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::objects;

namespace {

constexpr uint32_t dialog_state = 0x20001306; // the player's action while a dialog runs
// These constants are addresses in game memory, not the limits themselves. The float is read with
// lwc1 at each use; comparing a distance with the constant directly would compile but mean
// nothing.
constexpr uint32_t far_limit = 0x803378F0;    // f32
constexpr uint32_t near_limit = 0x803378FC;   // f32
constexpr uint32_t reaction_text = 0x80337850;

using answer = Field<int16_t, 0x90>;
using step_counter = Field<int16_t, 0x92>;
using word_f4 = Field<int32_t, 0xF4>;
using word_fc = Field<int32_t, 0xFC>;
using word_100 = Field<int32_t, 0x100>;
using word_104 = Field<int32_t, 0x104>;
using word_108 = Field<int32_t, 0x108>;
using word_110 = Field<int32_t, 0x110>;

// Takes two loads: the global holds a pointer to the player's state, and the action word lies 0x0C
// behind it. Both talks use this to see whether a dialog has begun or still runs.
bool player_in_dialog(uint8_t* rdram) { return lw(rdram, lw(rdram, global::player_state_pointer) + 0x0C) == dialog_state; }

// Switches two bits together: 0x0002 in the global camera flags and 0x0020 in the current object's
// active halfword. The other bits are kept, so an active value of 0x0001 becomes 0x0021 and later
// 0x0001 again. talk_begins sets the pair and talk_ends clears it, so the same object must be
// current at both ends of a talk.
void dialog_flags(uint8_t* rdram, bool on) {
    const uint16_t flags = lhu(rdram, global::camera_flags_b);
    sh(rdram, global::camera_flags_b, on ? flags | 0x0002 : flags & ~0x0002);
    const uint32_t o = current(rdram);
    const uint16_t active = object::active_u16::load(rdram, o);
    object::active_u16::store(rdram, o, on ? active | 0x0020 : active & ~0x0020);
}

void advance(uint8_t* rdram) {
    const uint32_t o = current(rdram);
    step_counter::store(rdram, o, static_cast<int16_t>(step_counter::load(rdram, o) + 1));
}

/// Step 0 of both talks: once the player can talk (or already does), the dialog flags and step 1.
bool talk_begins(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_802575A8);
    // With v0 zero and no dialog running the step stays 0, so the same question is put again on
    // the next call.
    if (gpr(ctx, reg::v0) == 0 && !player_in_dialog(rdram)) {
        return false;
    }
    // The flags go up in the same call that leaves step 0, so they are raised once per talk and
    // not on each poll.
    dialog_flags(rdram, true);
    advance(rdram);
    return true;
}

/// The last step of both talks: once the dialog is over (or at once with bit 0x10), the answer.
bool talk_ends(uint8_t* rdram, uint32_t flags, uint32_t& result) {
    // Bit 0x10 lets the talk finish while the player's dialog action is still running. On a false
    // return `result` is untouched, so the talk goes on reporting 0.
    if (player_in_dialog(rdram) && (flags & 0x10) == 0) {
        return false;
    }
    dialog_flags(rdram, false);
    const uint32_t o = current(rdram);
    // The answer is a signed halfword and is widened with its sign, so -1 reaches the caller as
    // 0xFFFFFFFF.
    result = static_cast<uint32_t>(static_cast<int32_t>(answer::load(rdram, o)));
    // Step 0 makes the next call begin a new talk.
    step_counter::store(rdram, o, 0);
    return true;
}

// The product is truncated, not rounded: a random unit of 0.5 gives 75 and one of 0.999 gives 99.
int32_t random_pause(uint8_t* rdram, velkor_context* ctx) { return trunc_w(random_unit(rdram, ctx) * 50.0f + 50.0f); }

} // namespace

GVDA_FUNC(func_802A4704) { sw(rdram, global::object_update_flags, lw(rdram, global::object_update_flags) | 2); }

// A talk with message a2: the player's dialog state, the text, the answer; v0 the answer at the end.
GVDA_FUNC(func_802A4960) {
    // The arguments are copied out first because the calls below reuse the same registers.
    const uint32_t mode = gpr(ctx, reg::a0);
    const uint32_t flags = gpr(ctx, reg::a1);
    const uint32_t message = gpr(ctx, reg::a2);
    // Stays 0 until talk_ends fills it in, so a caller reads 0 as still talking; an answer of 0
    // looks just the same.
    uint32_t result = 0;
    const uint32_t o = current(rdram);
    if (step_counter::load(rdram, o) > 4) {
        step_counter::store(rdram, o, 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // The step lives in the object, so one call does one step and the talk is spread over many
    // frames. Only step 0 runs on into step 1 within the same call.
    switch (step_counter::load(rdram, o)) {
    case 0:
        if (!talk_begins(rdram, ctx)) {
            break;
        }
        [[fallthrough]];
    case 1:
        // Polled with the same mode on each call until it returns 2; any other value keeps the
        // talk at step 1.
        if (call_slot(rdram, ctx, fn::func_80257640, {mode}) == 2) {
            advance(rdram);
        }
        break;
    case 2:
        // Bit 0x4 wins when both bits are set. With neither set no text is opened, yet the step
        // still advances.
        if ((flags & 0x4) != 0) {
            call_slot(rdram, ctx, fn::func_802D8D48, {message});
        } else if ((flags & 0x2) != 0) {
            call_slot(rdram, ctx, fn::func_802D8C88, {message});
        }
        advance(rdram);
        break;
    case 3:
        if ((flags & 0x4) != 0) {
            const uint32_t choice = lw(rdram, global::choice_answer);
            // A choice of 0 means nothing has been chosen yet, so the step is simply repeated on
            // the next call.
            if (choice != 0) {
                call_slot(rdram, ctx, fn::func_802A48FC, {flags, choice});
            }
        } else if ((flags & 0x2) != 0) {
            // Only the low halfword counts, read as signed: 0x0000FFFF and 0xFFFFFFFF both pass as
            // -1.
            if (static_cast<int16_t>(call_slot(rdram, ctx, fn::func_802D8C6C, {})) == -1) {
                call_slot(rdram, ctx, fn::func_802A48FC, {flags, 3});
            }
        } else {
            call_slot(rdram, ctx, fn::func_802A48FC, {flags, 3});
        }
        break;
    case 4:
        // The returned bool can be ignored, because `result` is still 0 whenever the talk has not
        // ended.
        talk_ends(rdram, flags, result);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, result);
}

// A talk that waits for the object to face the player and answers with the message's result.
GVDA_FUNC(func_802A4BE4) {
    const uint32_t mode = gpr(ctx, reg::a0);
    const uint32_t flags = gpr(ctx, reg::a1);
    const uint32_t kind = gpr(ctx, reg::a2);
    const uint32_t message = gpr(ctx, reg::a3);
    uint32_t result = 0;
    uint32_t o = current(rdram);
    if (step_counter::load(rdram, o) > 4) {
        step_counter::store(rdram, o, 0);
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    switch (step_counter::load(rdram, o)) {
    case 0:
        if (!talk_begins(rdram, ctx)) {
            break;
        }
        [[fallthrough]];
    case 1:
        // Bit 0x1 adds the turn toward the player. The angle is cut to 16 bits and widened with
        // its sign before it is passed on, so 0xC000 goes in as 0xFFFFC000.
        if ((flags & 0x1) != 0) {
            const uint32_t angle = call_slot(rdram, ctx, fn::func_8029E694, {current(rdram), player_object(rdram)});
            call_slot(rdram, ctx, fn::func_8029E5EC, {s16_word(static_cast<int32_t>(angle)), 2048});
            o = current(rdram);
            // Until a result arrives, the answer halfword serves as a counter of turning calls.
            // Counting from 0, the first 32 calls stop here and the 33rd goes on to the poll
            // below. Step 2 later overwrites the count with the real answer.
            answer::store(rdram, o, static_cast<int16_t>(answer::load(rdram, o) + 1));
            if (answer::load(rdram, o) <= 32) {
                break;
            }
        }
        if (call_slot(rdram, ctx, fn::func_80257640, {mode}) == 2) {
            advance(rdram);
        }
        break;
    case 2: {
        // Kind 161 goes to a routine that takes no message; the other kinds pass the message as a
        // third argument.
        const uint32_t r = kind == 161 ? call_slot(rdram, ctx, fn::func_8028FFC8, {kind, current(rdram)})
                                       : call_slot(rdram, ctx, fn::func_8028FF04, {kind, current(rdram), message});
        // A low halfword of zero means no result yet and repeats the step. A non-zero one is kept
        // in the object, where talk_ends picks it up at the next step.
        if (static_cast<int16_t>(r) != 0) {
            answer::store(rdram, current(rdram), static_cast<int16_t>(r));
            advance(rdram);
        }
        break;
    }
    case 3:
        talk_ends(rdram, flags, result);
        break;
    default:
        break;
    }
    set_gpr(ctx, reg::v0, result);
}

// Reacts only while bit 0x0800 of the interaction word is set, and reports in v0 whether it did.
// The 1 is written after the call, since the call may leave its own value in v0.
GVDA_FUNC(func_802A52F8) {
    const uint32_t o = current(rdram);
    if ((object::interaction::load(rdram, o) & 0x0800) == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    object::variable_0::store(rdram, o, 1);
    GVDA_CALL(func_802A05B4);
    set_gpr(ctx, reg::v0, 1);
}

// Breaks into ten pieces.
GVDA_FUNC(func_802A5A44) {
    // The object is removed before its pieces are spawned, so the loop still uses its record as
    // the parent. That relies on the record staying readable until this routine has finished.
    remove_object(rdram, ctx, current(rdram));
    for (int i = 0; i < 10; ++i) {
        spawn_child(rdram, ctx, current(rdram), 170, 0x130000F8);
    }
}

// One piece thrown out in front, scaled with the object.
GVDA_FUNC(func_802A5ACC) {
    // The offsets grow with the height scale: at scale 2 the piece starts 100 units up and 180
    // units ahead. Sine goes to x and cosine to z, so heading 0 points along z.
    const float s = object::scale_y::load(rdram, current(rdram));
    const uint32_t piece = spawn_child(rdram, ctx, current(rdram), 170, 0x130000AC);
    const uint16_t yaw = static_cast<uint16_t>(object::heading_s16::load(rdram, current(rdram)));
    object::pos_y::store(rdram, piece, object::pos_y::load(rdram, piece) + s * 50.0f);
    object::pos_x::store(rdram, piece, object::pos_x::load(rdram, piece) + s * sine(rdram, yaw) * 90.0f);
    object::pos_z::store(rdram, piece, object::pos_z::load(rdram, piece) + s * cosine(rdram, yaw) * 90.0f);
    object_sound(rdram, ctx, 0x50010081);
}

// Turning body: a long turn in one direction tips it over (action 3); pieces now and then.
GVDA_FUNC(func_802A6518) {
    uint32_t o = current(rdram);
    // The heading must be taken before the two turns below, because their combined effect is
    // measured against it.
    const int16_t before = static_cast<int16_t>(object::heading::load(rdram, o));
    if (object::state_timer::load(rdram, o) == 0) {
        word_f4::store(rdram, o, object::parameter::load(rdram, o) != 0 ? 200 : 120);
        word_fc::store(rdram, o, 0);
        word_100::store(rdram, o, 0);
        word_104::store(rdram, o, 0);
    }
    call_slot(rdram, ctx, fn::func_8029E714, {current(rdram), player_object(rdram), 16, 2048});
    call_slot(rdram, ctx, fn::func_8029E714, {current(rdram), player_object(rdram), 15, 1024});
    o = current(rdram);
    // Negative when the heading has grown, positive when it has shrunk.
    const int32_t d = before - object::heading_s16::load(rdram, o);
    if (d == 0) {
        word_fc::store(rdram, o, 0);
        word_100::store(rdram, o, 0);
    } else if (d < 0) {
        // word_fc adds up the turning made in one direction, and word_100 remembers that direction
        // as -1, 0 or 1. A change of direction restarts the sum at 0, and its first frame counts
        // for nothing: three turns of +100 give 0, 100 and 200.
        word_fc::store(rdram, o, word_100::load(rdram, o) < 0 ? word_fc::load(rdram, o) - d : 0);
        word_100::store(rdram, o, -1);
    } else {
        word_fc::store(rdram, o, word_100::load(rdram, o) >= 1 ? word_fc::load(rdram, o) + d : 0);
        word_100::store(rdram, o, 1);
    }
    // While no run is going the countdown is held at 120, so a new run gets roughly 120 frames
    // before its sum is dropped.
    if (word_fc::load(rdram, o) == 0) {
        word_f4::store(rdram, o, 120);
    }
    // 0x10000 is a full turn in these angle units. To exceed it before the countdown ends, the
    // body has to turn by about 550 units a frame on average.
    if (word_fc::load(rdram, o) > 0x10000) {
        object::state::store(rdram, o, 3);
    }
    word_f4::store(rdram, o, word_f4::load(rdram, o) - 1);
    if (word_f4::load(rdram, o) == 0) {
        word_f4::store(rdram, o, 120);
        word_fc::store(rdram, o, 0);
    }
    // A sum of 5000 or more holds the piece clock at 0 and draws a new pause each frame, so pieces
    // come only while the body turns little or not at all.
    if (word_fc::load(rdram, o) > 4999) {
        word_104::store(rdram, o, 0);
        const int32_t pause = random_pause(rdram, ctx);
        word_108::store(rdram, current(rdram), pause);
    } else {
        // With a pause of 75, word_110 is raised when the clock reads 75 and the piece flies at
        // 95. The clock then restarts with a fresh pause.
        if (word_108::load(rdram, o) == word_104::load(rdram, o)) {
            word_110::store(rdram, o, 1);
        }
        if (word_104::load(rdram, o) == word_108::load(rdram, o) + 20) {
            GVDA_CALL(func_802A5ACC);
            const int32_t pause = random_pause(rdram, ctx);
            o = current(rdram);
            word_108::store(rdram, o, pause);
            word_104::store(rdram, o, 0);
        }
        o = current(rdram);
        word_104::store(rdram, o, word_104::load(rdram, o) + 1);
    }
    o = current(rdram);
    // Tested last, so a distance above 800 replaces the state 3 that may have been set earlier in
    // the same frame.
    if (object::reference_distance::load(rdram, o) > 800.0f) {
        object::state::store(rdram, o, 1);
    }
}

// Still and sized by its parameter; leaves once the player is far.
GVDA_FUNC(func_802A6AD8) {
    call_slot(rdram, ctx, fn::func_8029E96C, {current(rdram), 0, 0, 0});
    // Parameter 0 gives scale 1 and parameter 2 gives scale 3.
    set_scale(rdram, ctx, static_cast<float>(object::parameter::load(rdram, current(rdram)) + 1));
    if (timer_of(rdram) == 0) {
        GVDA_CALL(func_802A184C);
    }
    const uint32_t o = current(rdram);
    if (object::reference_distance::load(rdram, o) > lwc1(rdram, far_limit)) {
        object::state::store(rdram, o, 1);
    }
}

// Draws the held object of the object being drawn at its hand: v0 = 0.
GVDA_FUNC(func_802A719C) {
    const uint32_t mode = gpr(ctx, reg::a0);
    const uint32_t placement = gpr(ctx, reg::a2);
    // Other modes draw nothing and still return 0. A holder whose held field is 0 is skipped in
    // the same way.
    if (mode == 1) {
        const uint32_t holder = lw(rdram, global::display_ancestor_24);
        const uint32_t held = object::held::load(rdram, holder);
        if (held != 0) {
            StackFrame frame(ctx, 0x60);
            // The matrix lies in the game's own stack because the called routines take game
            // addresses. From 0x20 to the frame's end at 0x60 there are 64 bytes, room for sixteen
            // floats. The address is good only while `frame` lives.
            const uint32_t matrix = frame.slot(0x20);
            const uint32_t scale = lw(rdram, lw(rdram, global::display_ancestor_276) + 0x34);
            // The matrix is handed over first with placement and scale, then passed on with the
            // held object, so these calls cannot be swapped.
            call_slot(rdram, ctx, fn::func_8029DE80, {matrix, placement, scale});
            call_slot(rdram, ctx, fn::func_8029DCD4, {matrix, held});
            call_slot(rdram, ctx, fn::func_8029F188, {held});
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Takes the height in f12 and sets v0 to 1 when the current object is more than that above the
// player. An equal height gives 0.
GVDA_FUNC(func_802A7384) {
    const float height = get_f32(ctx, 12);
    const float rise = object::pos_y::load(rdram, current(rdram)) - object::pos_y::load(rdram, player_object(rdram));
    set_gpr(ctx, reg::v0, rise > height ? 1 : 0);
}

// Hit, stunned, then back on its feet.
GVDA_FUNC(func_802A7598) {
    uint32_t o = current(rdram);
    switch (object::sub_state::load(rdram, o)) {
    case 0:
        object::forward_speed::store(rdram, o, 0.0f);
        // Both counters are cleared on each frame of this sub-state, so the next one starts from
        // zero.
        word_104::store(rdram, o, 0);
        word_fc::store(rdram, o, 0);
        if (object::state_timer::load(rdram, o) == 0) {
            object_sound(rdram, ctx, 0x501D8081);
        }
        if (call_slot(rdram, ctx, fn::func_802A5288, {0}) != 0) {
            object::sub_state::store(rdram, current(rdram), 1);
            call_slot(rdram, ctx, fn::func_802A5248, {1, 0});
        }
        break;
    case 1: {
        start_animation(rdram, ctx, 1);
        const int32_t shaken = static_cast<int32_t>(call_slot(rdram, ctx, fn::func_802A5358, {}));
        o = current(rdram);
        word_fc::store(rdram, o, word_fc::load(rdram, o) + shaken);
        call_slot(rdram, ctx, fn::func_802CA568, {reaction_text, static_cast<uint32_t>(word_fc::load(rdram, current(rdram)))});
        o = current(rdram);
        // The total must pass 10, so 11 is the first value that leaves. The bit cleared here is
        // the one func_802A52F8 tests before it reacts.
        if (word_fc::load(rdram, o) > 10) {
            object::variable_0::store(rdram, o, 3);
            object::state::store(rdram, o, 2);
            word_108::store(rdram, o, 35);
            object::interaction::store(rdram, o, object::interaction::load(rdram, o) & ~0x0800u);
        } else {
            object::forward_speed::store(rdram, o, 3.0f);
            // The clock starts at 0, so the turn is first tried on the 22nd frame; until then the
            // second call is not made at all.
            if (word_104::load(rdram, o) > 20 && call_slot(rdram, ctx, fn::func_8029E5EC, {0, 1024}) != 0) {
                object::sub_state::store(rdram, current(rdram), 2);
                call_slot(rdram, ctx, fn::func_802A5248, {9, 22});
            }
            o = current(rdram);
            word_104::store(rdram, o, word_104::load(rdram, o) + 1);
        }
        break;
    }
    default:
        start_animation(rdram, ctx, 9);
        // This check comes first: the end of the animation is looked at only when it returns 0.
        if (call_slot(rdram, ctx, fn::func_802A0008, {31}) != 0) {
            object::variable_0::store(rdram, current(rdram), 2);
            object_sound(rdram, ctx, 0x501EA081);
        } else if (animation_ended(rdram, ctx)) {
            o = current(rdram);
            object::state::store(rdram, o, 1);
            object::interaction::store(rdram, o, object::interaction::load(rdram, o) & ~0x0800u);
        }
        break;
    }
}

// Stands and turns to face the player; comes nearer or leaves when the player is far below.
GVDA_FUNC(func_802A7804) {
    uint32_t o = current(rdram);
    object::forward_speed::store(rdram, o, 0.0f);
    object::vel_y::store(rdram, o, 0.0f);
    start_animation(rdram, ctx, 11);
    o = current(rdram);
    const uint32_t yaw = call_slot(rdram, ctx, fn::func_8029E530,
                              {s16_word(object::heading::load(rdram, o)), s16_word(object::reference_angle::load(rdram, o)), 512});
    o = current(rdram);
    // The new yaw is cut to 16 bits and stored with its sign, so 0xC000 is kept as -0x4000.
    object::heading::store(rdram, o, static_cast<int16_t>(yaw));
    if (object::reference_distance::load(rdram, o) < lwc1(rdram, near_limit)) {
        object::state::store(rdram, o, 2);
    }
    // func_802A7384 expects the height in f12. Its test follows the distance test, so a player
    // more than 1200 below sets state 0 even if state 2 was chosen just above.
    set_f32(ctx, 12, 1200.0f);
    GVDA_CALL(func_802A7384);
    if (gpr(ctx, reg::v0) != 0) {
        object::state::store(rdram, current(rdram), 0);
        set_gpr(ctx, reg::a0, 1046);
        GVDA_CALL(func_80321BAC);
    }
}
