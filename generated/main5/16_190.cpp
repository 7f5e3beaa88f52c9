// Object behaviours at 0x80307010-0x8030A514.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t loop_sound_owner = global::data_80361488; // word
constexpr uint32_t pulse_mode = global::toggle_state;        // s16 0x80361258
constexpr uint32_t pulse_speed_factor = 0x80338BAC;  // f32 of the game image
constexpr uint32_t walk_speed_step = 0x80338BFC;     // f32 of the game image
constexpr uint32_t piece_scale_y = 0x803389F0;       // f32 of the game image
constexpr uint32_t count_starts = 0x80332BDC;        // s16 per variant, game image
constexpr uint32_t count_models = 0x80332B64;        // five 8-byte rows per variant, game image

// The sum is made unsigned so that an overflow wraps, where a signed overflow would be undefined.
int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t state(uint8_t* rdram) { return object::state::load(rdram, current(rdram)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, current(rdram), s); }
int32_t frames(uint8_t* rdram) { return object::state_timer::load(rdram, current(rdram)); }

// func_802FA544 on the current object's field at `offset`: moves it toward `target` by `step`; 1 on arrival.
uint32_t approach_field(uint8_t* rdram, velkor_context* ctx, uint32_t offset, float target, float step) {
    // The floats travel as raw bits because a pointer comes first: the calling convention then
    // passes them in integer registers. speed_toward has leading floats and uses f12 and f14.
    return STRETCH16_CALL(func_802FA544, current(rdram) + offset, f32_to_bits(target), f32_to_bits(step));
}

void speed_toward(uint8_t* rdram, velkor_context* ctx, float target, float step) {
    set_f32(ctx, 12, target);
    set_f32(ctx, 14, step);
    GVDA_CALL(func_802FA5D0);
}

bool at_frame(uint8_t* rdram, velkor_context* ctx, int32_t frame) {
    return STRETCH16_CALL(func_802A0008, static_cast<uint32_t>(frame)) != 0;
}

} // namespace

// The pulsing object: the owner of the shared loop sound drives two halfwords; its speed follows the first.
GVDA_FUNC(func_80307010) {
    const uint32_t owner = lw(rdram, loop_sound_owner);
    // An owner of 0 means unclaimed, and the first object to find it so takes over. The others
    // skip this block, so one object at a time drives the values.
    if (owner == current(rdram) || owner == 0) {
        sw(rdram, loop_sound_owner, current(rdram));
        STRETCH16_CALL(func_802CA190, 0x40080001);
        if (lh(rdram, pulse_mode) == 2) {
            // 0x104 is how long the cycle lasts, counted by the state timer. After that the value
            // is brought down to 0 in steps of 10, and only on arrival are a new length and target
            // drawn and the timer restarted.
            if (object_s32(rdram, current(rdram), 0x104) < frames(rdram)) {
                if (approach_field(rdram, ctx, 0xFC, 0.0f, 10.0f) != 0) {
                    const uint32_t pause = STRETCH16_CALL(func_802FA9D8, 10, 20, 7);
                    set_object_s32(rdram, current(rdram), 0x104, static_cast<int16_t>(pause));
                    GVDA_CALL(func_80383D1C);
                    // The signed result scales the target: 1 gives 50 and -1 gives -50.
                    set_object_f32(rdram, current(rdram), 0x100, 50.0f * static_cast<float>(gpr_s(ctx, reg::v0)));
                    object::state_timer::store(rdram, current(rdram), 0);
                }
            } else if (frames(rdram) > 5) {
                approach_field(rdram, ctx, 0xFC, object_f32(rdram, current(rdram), 0x100), 10.0f);
            }
            const uint32_t o = current(rdram);
            // One truncated value goes through both pointers, so the two halfwords stay equal.
            const uint16_t value = static_cast<uint16_t>(trunc_w(object_f32(rdram, o, 0xFC)));
            sh(rdram, lw(rdram, o + 0xF8), value);
            sh(rdram, lw(rdram, o + 0xF4), value);
        }
    }
    // This part runs for non-owners and in other modes too, so each object takes its speed from
    // the halfword that its own 0xF4 points to.
    const uint32_t o = current(rdram);
    object::forward_speed::store(rdram, o, lwc1(rdram, pulse_speed_factor) * static_cast<float>(lh(rdram, lw(rdram, o + 0xF4))));
}

// The counting object: its parent's state 2 toggles it; it counts down from its start, and its model
// follows a step that climbs while it counts and falls back after.
GVDA_FUNC(func_80309530) {
    uint32_t o = current(rdram);
    const uint32_t parent = object::parent::load(rdram, o);
    // 0x100 remembers that the parent's state 2 has been seen, so a long stay in that state
    // toggles 0xFC once. The countdown is loaded or cleared only when the parent leaves the state.
    if (object_s32(rdram, o, 0x100) != 0) {
        if (object::state::load(rdram, parent) != 2) {
            set_object_s32(rdram, o, 0x100, 0);
            const int32_t variant = object::parameter::load(rdram, o);
            // A second toggle during the count leaves 0xFC at 0, and the count is then cut to 0
            // here.
            set_object_s32(rdram, o, 0xF4,
                           object_s32(rdram, o, 0xFC) != 0 ? lh(rdram, count_starts + 2 * static_cast<uint32_t>(variant)) : 0);
        }
    } else if (object::state::load(rdram, parent) == 2) {
        set_object_s32(rdram, o, 0xFC, object_s32(rdram, o, 0xFC) ^ 1);
        set_object_s32(rdram, o, 0x100, 1);
    }
    if (object_s32(rdram, o, 0xF4) != 0) {
        // The sound changes for the last 59 frames; the test uses the count before it is lowered.
        STRETCH16_CALL(func_802CA190, object_s32(rdram, current(rdram), 0xF4) < 60 ? 0x8055F011u : 0x8054F011u);
        o = current(rdram);
        set_object_s32(rdram, o, 0xF4, object_s32(rdram, o, 0xF4) - 1);
        if (object_s32(rdram, o, 0xF4) == 0) {
            set_object_s32(rdram, o, 0xFC, 0);
        }
        // The step climbs by one a frame up to 9 and later falls by two, so the way back from 9
        // takes five frames.
        if (object_s32(rdram, o, 0xF8) < 9) {
            set_object_s32(rdram, o, 0xF8, object_s32(rdram, o, 0xF8) + 1);
        }
    } else {
        set_object_s32(rdram, o, 0xF8, object_s32(rdram, o, 0xF8) - 2);
        if (object_s32(rdram, o, 0xF8) < 0) {
            set_object_s32(rdram, o, 0xF8, 0);
            // At rest this runs on each frame and puts 0xFC back to 1, also just after a toggle.
            // That is why a toggle made at rest still starts the count when the parent leaves
            // state 2.
            set_object_s32(rdram, o, 0xFC, 1);
        }
    }
    o = current(rdram);
    // Each variant has 40 bytes, five rows of 8, and halving the step maps 0 to 9 on rows 0 to 4.
    // Variant 1 at step 9 reads offset 40 + 32 = 72.
    const uint32_t r = static_cast<uint32_t>(40 * object::parameter::load(rdram, o) + 8 * (object_s32(rdram, o, 0xF8) / 2));
    const uint32_t shape = STRETCH16_CALL(func_80277F50, lw(rdram, count_models + r));
    sw(rdram, current(rdram) + 0x218, shape);
    STRETCH16_CALL(func_802A04C0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, count_models + 4 + r))));
}

// The sliding child: follows its parent's angles, slides out and back, and launches a piece at its rest.
GVDA_FUNC(func_80309CEC) {
    uint32_t o = current(rdram);
    const uint32_t parent = object::parent::load(rdram, o);
    if (object::state::load(rdram, parent) == 2) {
        STRETCH16_CALL(func_802A0568, o);
    } else {
        object::heading::store(rdram, o, object::rotation_y::load(rdram, parent));
        // 0x4000 is a quarter turn, so the movement angle is at right angles to the parent's,
        // while the drawn angle below copies it unchanged.
        object::angle_x::store(rdram, o, wrap_add(object::angle_x::load(rdram, parent), 0x4000));
        object::rotation_x::store(rdram, o, object::angle_x::load(rdram, parent));
        // 0xF4 is the distance slid out, summed from the forward speed. It decides below between
        // sliding and resting.
        set_object_f32(rdram, o, 0xF4, object_f32(rdram, o, 0xF4) + object::forward_speed::load(rdram, o));
    }
    o = current(rdram);
    if (object_f32(rdram, o, 0xF4) > 0.0f) {
        GVDA_CALL(func_802A31E0);
        // The target speed is negative, which is what turns the outward slide into the return. The
        // early exit keeps the launch code for the rest position.
        speed_toward(rdram, ctx, -5.0f, 18.0f);
        return;
    }
    // The last step back can pass zero, so the distance is set to exactly 0 before the object is
    // placed at its parent again.
    set_object_f32(rdram, o, 0xF4, 0.0f);
    STRETCH16_CALL(func_8029F120, o, object::parent::load(rdram, o));
    o = current(rdram);
    const uint32_t p = object::parent::load(rdram, o);
    if (object_s32(rdram, p, 0xF4) != 0) {
        // After a return the speed is still negative, so nothing is launched until the parent's
        // 0xF4 has been 0 for a frame and the speed was cleared below. One request thus gives one
        // launch.
        if (object::forward_speed::load(rdram, o) == 0.0f) {
            object::forward_speed::store(rdram, o, 35.0f);
            const uint32_t piece = STRETCH16_CALL(func_8029EDCC, o, 84, 0x13004BA8);
            // The spawn can yield 0. The slide and the call at the object's position go ahead
            // without a piece.
            if (piece != 0) {
                object::forward_speed::store(rdram, piece, -100.0f);
                object::scale_y::store(rdram, piece, lwc1(rdram, piece_scale_y));
            }
            o = current(rdram);
            STRETCH16_CALL(func_8027F9F0, 2, f32_to_bits(object::pos_x::load(rdram, o)), f32_to_bits(object::pos_y::load(rdram, o)),
                           f32_to_bits(object::pos_z::load(rdram, o)));
        }
    } else {
        object::forward_speed::store(rdram, o, 0.0f);
    }
}

// Pushes the player out, then runs its three states.
GVDA_FUNC(func_8030A11C) {
    set_f32(ctx, 12, 220.0f);
    set_f32(ctx, 14, 300.0f);
    GVDA_CALL(func_802A390C);
    // The state is read after the push, so a change made during it takes effect in this frame.
    switch (state(rdram)) {
    case 0:
        GVDA_CALL(func_80309ED4);
        break;
    case 1:
        GVDA_CALL(func_80309F68);
        break;
    case 2:
        GVDA_CALL(func_8030A0E8);
        break;
    default:
        break;
    }
}

// One frame of the walking object along its path; a0 = the state to return to at its end.
GVDA_FUNC(func_8030A390) {
    const int32_t back = gpr_s(ctx, reg::a0);
    uint32_t o = current(rdram);
    if (object::animation_index::load(rdram, o) == 3) {
        if (at_frame(rdram, ctx, 30)) {
            object::forward_speed::store(rdram, current(rdram), 40.0f);
        }
    } else {
        GVDA_CALL(func_8029FFA4);
        if (gpr(ctx, reg::v0) != 0) {
            o = current(rdram);
            // The byte at 0x107 is the low byte of the big-endian word at 0x104. Animation 3 is
            // chosen only when that byte is at least 7 and the object is in a state other than the
            // one it returns to.
            const bool walk = back == object::state::load(rdram, o) || lbu(rdram, o + 0x107) < 7;
            STRETCH16_CALL(func_8029F4B4, walk ? 2u : 3u);
        }
    }
    if (at_frame(rdram, ctx, 6)) {
        STRETCH16_CALL(func_802CA1E0, 0x30090081);
    }
    // A result of -1 means that the path has ended. The state changes at once, but the turning and
    // movement below still run for this frame.
    if (static_cast<int32_t>(STRETCH16_CALL(func_802A2C5C, 0)) == -1) {
        set_state(rdram, back);
    }
    o = current(rdram);
    // The pitch is eased toward 0x108 and written to both the movement and the drawn angle, so the
    // body tilts the way it travels.
    const uint32_t pitch = STRETCH16_CALL(func_8029E530, static_cast<uint32_t>(object::angle_x::load(rdram, o)),
                                          static_cast<uint32_t>(object_s32(rdram, o, 0x108)), 50);
    o = current(rdram);
    object::angle_x::store(rdram, o, static_cast<int32_t>(pitch));
    object::rotation_x::store(rdram, o, static_cast<int32_t>(pitch));
    const uint32_t target = static_cast<uint32_t>(object_s32(rdram, o, 0x10C));
    STRETCH16_CALL(func_8029E5EC, target, 120);
    STRETCH16_CALL(func_802FA900, static_cast<uint32_t>(object_s32(rdram, current(rdram), 0x10C)), 8192, 100);
    // This also wears down the burst of 40 set at frame 30, as the speed is drawn back to 10 on
    // each frame.
    speed_toward(rdram, ctx, 10.0f, lwc1(rdram, walk_speed_step));
    // Movement comes last so that it uses the angles and speed just worked out.
    GVDA_CALL(func_802A31E0);
}
