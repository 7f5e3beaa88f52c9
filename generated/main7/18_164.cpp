// Object routines 0x8030FCF4-0x8031111C: a formation member and the action handlers of a flying object.
#include "gvda/game.h"
#include "gvda/records.h"

#include "18_101.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;
using gvda::main7::other;
using gvda::main7::s16_word;

namespace {

// Each point takes 12 bytes, so point i has its x at 12 * i, its y 4 bytes on and its z 8 bytes
// on.
constexpr uint32_t points = 0x80332CCC;      // {f32 x, y, z} x 3
constexpr uint32_t nearest_limit = 0x80338CDC; // f32
constexpr uint32_t slow_rate = 0x80338CE0;   // f32
constexpr uint32_t turn_factor = 0x80338CE4; // f32
constexpr uint32_t rise_height = 0x80338CE8; // f32
constexpr uint32_t leave_distance = 0x80338CEC; // f32
constexpr uint32_t leave_height = 0x80338CF0; // f32
constexpr uint32_t wing_sound = 0x300A0081;

// These helpers look up the current object on every access instead of holding its address, so they
// stay right across calls that may change it.
int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
float field_f(uint8_t* rdram, uint32_t off) { return lwc1(rdram, cur(rdram) + off); }
void set_field_f(uint8_t* rdram, uint32_t off, float v) { swc1(rdram, cur(rdram) + off, v); }
int16_t half_field(uint8_t* rdram, uint32_t off) { return lh(rdram, cur(rdram) + off); }
// Keeps the low 16 bits only, which lets the angles stored this way wrap round instead of
// overflowing.
void set_half(uint8_t* rdram, uint32_t off, int32_t v) { sh(rdram, cur(rdram) + off, static_cast<uint16_t>(v)); }
uint32_t half_word(uint8_t* rdram, uint32_t off) { return s16_word(half_field(rdram, off)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }
void set_flag8(uint8_t* rdram, bool on) {
    const uint32_t flags = object::flags::load(rdram, cur(rdram));
    object::flags::store(rdram, cur(rdram), on ? flags | 0x8 : flags & ~0x8u);
}

void sound(uint8_t* rdram, velkor_context* ctx, uint32_t code) { CALL_ARGS(func_802CA1E0, code); }

// Passes the address of the field, not its value, so the callee can move the number in place;
// target and step go as raw float bits.
uint32_t approach(uint8_t* rdram, velkor_context* ctx, uint32_t off, float target, float step) {
    return CALL_ARGS(func_802FA544, cur(rdram) + off, f32_to_bits(target), f32_to_bits(step));
}

} // namespace

// A formation member: ends its run (state 11) when the leader stops or picks it, else keeps its
// place from the leader's sway.
GVDA_FUNC(func_8030FCF4) {
    const uint32_t obj = cur(rdram);
    const uint32_t leader = object::parent::load(rdram, obj);
    const int32_t index = object::parameter::load(rdram, obj);
    // A negative +0x104 on the leader ends the run for each member; a match with +0x100 ends it
    // for the picked one alone.
    if (lw_s(rdram, leader + 0x104) < 0 || index == lw_s(rdram, leader + 0x100)) {
        object::state::store(rdram, obj, 11);
        sw(rdram, obj + 0xC8,
           static_cast<uint32_t>(trunc_w(static_cast<float>(lw_s(rdram, obj + 0xD4)) - lwc1(rdram, leader + 0x108) * 16384.0f)));
        return;
    }
    const float follow = lwc1(rdram, leader + 0x110);
    // Members stand 180 apart along x, and the sway shifts the whole row by up to 400 per unit.
    // With the leader at x 1000, a sway of 0.5 and index 2, the place is 200 + 1000 - 360 = 840.
    const float t = lwc1(rdram, leader + 0x108) * 400.0f + object::pos_x::load(rdram, leader) - static_cast<float>(index) * 180.0f;
    // Blends between home and the place in the row: follow 0 leaves the member at home, 1 puts it
    // fully in place, and 0.5 halfway. Height is instead home plus up to 300.
    object::pos_x::store(rdram, obj, (t - object::home_x::load(rdram, obj)) * follow + object::home_x::load(rdram, obj));
    object::pos_y::store(rdram, obj, object::home_y::load(rdram, obj) + follow * 300.0f);
    object::pos_z::store(rdram, obj,
                         (lwc1(rdram, leader + 0x10C) - object::home_z::load(rdram, obj)) * follow + object::home_z::load(rdram, obj));
}

// A formation member picked by the leader: hops, and lands hard at the end of its fall.
GVDA_FUNC(func_8030FE38) {
    uint32_t obj = cur(rdram);
    const uint32_t leader = object::parent::load(rdram, obj);
    const int32_t index = object::parameter::load(rdram, obj);
    // Unless the leader's +0xF8 is 2, the member picks itself, so the index test further down lets
    // it through. With 2, only the member already named there goes on.
    if (lw_s(rdram, leader + 0xF8) != 2) {
        sw(rdram, leader + 0x100, static_cast<uint32_t>(index));
    }
    if (lw_s(rdram, leader + 0x104) == 1) {
        object::state::store(rdram, obj, 5);
        sw(rdram, leader + 0x1AC, static_cast<uint32_t>(index));
        return;
    }
    if (index != lw_s(rdram, leader + 0x100)) {
        return;
    }
    if ((object::move_status::load(rdram, obj) & 3) != 0) {
        // Gravity doubles as the memory of the hop. It becomes -20 only once the member is
        // falling, so a contact with less than -15 is the landing, and any other contact starts a
        // hop.
        if (object::gravity::load(rdram, obj) < -15.0f) {
            sw(rdram, leader + 0x100, 0);
            GVDA_CALL(func_8030ECA8);
            // The object is looked up again after the call, since the call may have changed which
            // one is current.
            obj = cur(rdram);
            object::forward_speed::store(rdram, obj, 0.0f);
            // Back to -15, which fails the test above, so the next contact can start a new hop.
            object::gravity::store(rdram, obj, -15.0f);
        } else {
            set_f32(ctx, 12, lwc1(rdram, leader + 0x108));
            GVDA_CALL(func_802A3634);
            obj = cur(rdram);
            object::forward_speed::store(rdram, obj, get_f32(ctx, 0) * 30.0f);
            object::vel_y::store(rdram, obj, 100.0f);
            // Clearing the contact bits sends the next call to the falling check instead of
            // starting the hop twice.
            object::move_status::store(rdram, obj, 0);
        }
    } else if (object::vel_y::load(rdram, obj) <= 0.0f) {
        // Pulls harder once the rise is over, and marks the fall for the landing test.
        object::gravity::store(rdram, obj, -20.0f);
    }
}

// Distance and angles toward the other object.
GVDA_FUNC(func_803101DC) {
    CALL_ARGS(func_8029E27C, other(rdram), cur(rdram));
    set_field_f(rdram, 0xF4, get_f32(ctx, 0));
    set_f32(ctx, 12, 250.0f);
    set_gpr(ctx, reg::a1, 0);
    // The call takes 250 in f12 and 0 in a1, and its result becomes the wanted pitch; the wanted
    // heading comes from +0x160.
    set_half(rdram, 0x1B0, static_cast<int32_t>(CALL_V0(func_802FA4C4)));
    set_half(rdram, 0x1B2, field(rdram, 0x160));
    // Starts the counter of func_80310318 at -60, so it must count 60 steps up before a new phase
    // can begin.
    set_half(rdram, 0x1AE, -60);
}

// Wing beat sounds; v0 = 0 in sub-states 5 and 6, else 1.
GVDA_FUNC(func_80310258) {
    const int32_t sub = object::animation_index::load(rdram, cur(rdram));
    if (sub == 6) {
        CALL_ARGS(func_802FA3DC, 5);
        // v0 is written after the calls because they leave their own results in it, and
        // func_80310318 and func_80310B2C act on this value.
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (sub == 5) {
        if (CALL_ARGS(func_802FA3DC, 0) != 0) {
            sound(rdram, ctx, wing_sound);
            object::animation_frame::store(rdram, cur(rdram), 9);
        }
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (CALL_ARGS(func_802A0008, 9) != 0) {
        sound(rdram, ctx, wing_sound);
    }
    set_gpr(ctx, reg::v0, 1);
}

// Climbs and glides in turns: the counter +0x1AE counts the climb up and the glide down.
GVDA_FUNC(func_80310318) {
    // Zero and negative counts share this branch. They only move when func_80310258 returns 1, so
    // sub-states 5 and 6 hold the counter still.
    if (half_field(rdram, 0x1AE) < 1) {
        CALL_ARGS(func_802FA660, half_word(rdram, 0x1B0), 600);
        if (CALL_V0(func_80310258) != 0) {
            if (half_field(rdram, 0x1AE) == 0) {
                // A new positive phase needs a wanted pitch above -100, while a running one is
                // broken off below -400. Between the two limits neither happens, which keeps the
                // phases from flickering.
                if (half_field(rdram, 0x1B0) > -100) {
                    set_half(rdram, 0x1AE, static_cast<int32_t>(CALL_ARGS(func_802FA964, 60, 60)));
                }
            } else {
                set_half(rdram, 0x1AE, half_field(rdram, 0x1AE) + 1);
            }
        }
    } else if (half_field(rdram, 0x1B0) < -400) {
        set_half(rdram, 0x1AE, 0);
    } else {
        // The positive count does not go down while the animation index is 0; that time is spent
        // waiting for the frame on which animation 6 is asked for.
        if (object::animation_index::load(rdram, cur(rdram)) == 0) {
            if (CALL_ARGS(func_802A0008, 9) != 0) {
                sound(rdram, ctx, wing_sound);
                CALL_ARGS(func_8029F4B4, 6);
            }
        } else {
            set_half(rdram, 0x1AE, half_field(rdram, 0x1AE) - 1);
            if (half_field(rdram, 0x1AE) == 0) {
                // At the end of the phase the count becomes negative, so the branch at the top has
                // to work its way back to 0 first.
                set_half(rdram, 0x1AE, -static_cast<int32_t>(CALL_ARGS(func_802FA964, 60, 60)));
            }
        }
        CALL_ARGS(func_802FA660, 400, 10);
    }
    CALL_ARGS(func_802FA6D4, 0, 1000);
}

// Picks the next of the three points: a random one near the other object, else the one nearest to it.
GVDA_FUNC(func_8031054C) {
    uint32_t k = 0;
    // Up to 2000 away the choice is the remainder of a random number by 3, so the same point can
    // come up again.
    if (object::reference_distance::load(rdram, cur(rdram)) <= 2000.0f) {
        k = divu32(CALL_V0(func_80383BB0), 3).hi;
    } else {
        // The search starts from a fixed limit; if no point is nearer than that, point 0 is kept.
        // Height plays no part in the distance.
        float best = lwc1(rdram, nearest_limit);
        const uint32_t o = other(rdram);
        for (uint32_t i = 0; i < 3; ++i) {
            const float dx = lwc1(rdram, points + 12 * i) - object::pos_x::load(rdram, o);
            const float dz = lwc1(rdram, points + 12 * i + 8) - object::pos_z::load(rdram, o);
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d < best) {
                best = d;
                k = i;
            }
        }
    }
    // Uses the previous point's index, so it has to come before +0x1AC is overwritten two lines
    // on.
    const int32_t gap = static_cast<int32_t>(CALL_ARGS(func_802A3674, k - static_cast<uint32_t>(static_cast<int32_t>(half_field(rdram, 0x1AC)))));
    set_field_f(rdram, 0xF8, static_cast<float>(gap * 400));
    set_half(rdram, 0x1AC, static_cast<int32_t>(k));
    const uint32_t obj = cur(rdram);
    object::home_x::store(rdram, obj, lwc1(rdram, points + 12 * k));
    // Adds the detour height to the point's own. func_8031097C takes the same +0xF8 off again
    // halfway.
    object::home_y::store(rdram, obj, lwc1(rdram, points + 12 * k + 4) + lwc1(rdram, obj + 0xF8));
    object::home_z::store(rdram, obj, lwc1(rdram, points + 12 * k + 8));
    GVDA_CALL(func_802A1634);
    // Half of the returned value becomes the distance left until the drop, so home must be set
    // before the call.
    set_field_f(rdram, 0xFC, get_f32(ctx, 0) * 0.5f);
}

// Circles the other object at f12, or picks a new point; the speed goes toward f14.
GVDA_FUNC(func_80310774) {
    // Both arguments are copied first, because the calls below reuse f12 and f14.
    const float limit = get_f32(ctx, 12);
    const float target_speed = get_f32(ctx, 14);
    const int32_t t = object::state_timer::load(rdram, cur(rdram));
    // A new point needs +0xF0 to be nonzero, then either more than 60 frames with the reference
    // farther than 2000, or the end of the time in +0x110. With +0xF0 at 0 the circling simply
    // goes on.
    if (field(rdram, 0xF0) != 0 && ((t > 60 && object::reference_distance::load(rdram, cur(rdram)) > 2000.0f) || t >= field(rdram, 0x110))) {
        GVDA_CALL(func_8031054C);
        set_field(rdram, 0x110, static_cast<int32_t>(CALL_ARGS(func_802FA964, 300, 300)));
        set_state(rdram, 1);
        return;
    }
    set_f32(ctx, 12, limit);
    set_f32(ctx, 14, field_f(rdram, 0xF4) - limit);
    int32_t d = 0x4000 - static_cast<int16_t>(CALL_V0(func_8037A9A8));
    // The 16-bit cast takes the short way round: -0x7F00 minus 0x7F00 is -65024, which wraps to
    // 512 and counts as positive. The sign decides on which side the circle is flown.
    if (static_cast<int16_t>(field(rdram, 0xC8) - half_field(rdram, 0x1B2)) < 0) {
        d = -d;
    }
    set_half(rdram, 0x1B2, half_field(rdram, 0x1B2) + d);
    GVDA_CALL(func_80310318);
    StackFrame frame(ctx, 0x28);
    // The turn is kept in a halfword on the emulated stack because func_802FA25C takes its
    // address; it is read back from there for the next call.
    const uint32_t slot = frame.slot(0x1E);
    const int16_t s = static_cast<int16_t>(CALL_ARGS(func_802A11A8, half_word(rdram, 0x1B2), lw(rdram, cur(rdram) + 0xC8)));
    // The turn grows with both the speed in +0x100 and the angle still to go.
    sh(rdram, slot, static_cast<uint16_t>(trunc_w(lwc1(rdram, turn_factor) * field_f(rdram, 0x100) * static_cast<float>(s))));
    CALL_ARGS(func_802FA25C, slot, 400, 700);
    CALL_ARGS(func_802FA158, half_word(rdram, 0x1B2), s16_word(lh(rdram, slot)));
    const float rate = field_f(rdram, 0x100) > 50.0f ? 2.0f : lwc1(rdram, slow_rate);
    approach(rdram, ctx, 0x100, target_speed, rate);
}

// Flies to the picked point at the rate f12, dropping its height once it is halfway.
GVDA_FUNC(func_8031097C) {
    const float rate = get_f32(ctx, 12);
    // Close enough to the other object: state 0 takes over and the rest of the flight step is
    // skipped.
    if (field_f(rdram, 0xF4) < 1800.0f) {
        set_state(rdram, 0);
        return;
    }
    // Counts the distance down by the forward speed: 1000 at speed 40 takes 25 calls. The drop
    // happens once, on the call that crosses zero, because later calls fail this test.
    if (field_f(rdram, 0xFC) > 0.0f) {
        set_field_f(rdram, 0xFC, field_f(rdram, 0xFC) - object::forward_speed::load(rdram, cur(rdram)));
        if (field_f(rdram, 0xFC) <= 0.0f) {
            object::home_y::store(rdram, cur(rdram), object::home_y::load(rdram, cur(rdram)) - field_f(rdram, 0xF8));
        }
    }
    GVDA_CALL(func_80310318);
    CALL_ARGS(func_802FA158, half_word(rdram, 0x1B2), 400);
    approach(rdram, ctx, 0x100, rate, 0.05f);
}

GVDA_FUNC(func_80310A7C) {
    // The stored distance is only a first filter. func_803101DC measures it again, and state 3 is
    // entered only if the fresh value is also below 1000.
    if (field_f(rdram, 0xF4) < 1000.0f) {
        GVDA_CALL(func_803101DC);
        if (field_f(rdram, 0xF4) < 1000.0f) {
            set_state(rdram, 3);
            set_flag8(rdram, false);
        }
    }
    set_f32(ctx, 12, 300.0f);
    set_f32(ctx, 14, 40.0f);
    // Runs last even after state 3 was set, so when it picks a new point its state 1 is the one
    // that remains.
    GVDA_CALL(func_80310774);
}

// Swoops (state 4) on the beat when far, facing the other object and level.
GVDA_FUNC(func_80310B2C) {
    GVDA_CALL(func_803101DC);
    // func_80310258 stands first so that it runs on every call and can play its wing sounds; the
    // tests after it are skipped once one fails.
    if (CALL_V0(func_80310258) != 0 && CALL_V0(func_8029FFA4) != 0 && field_f(rdram, 0xF4) > 800.0f &&
        static_cast<int32_t>(CALL_ARGS(func_802A11A8, lw(rdram, cur(rdram) + 0x160), lw(rdram, cur(rdram) + 0xD4))) < 0x800 &&
        half_field(rdram, 0x1B0) < 0x400) {
        sound(rdram, ctx, 0x503F4081);
        set_state(rdram, 4);
        // Lines the two headings up exactly; the test above has let through a result of up to
        // 0x7FF, just under 11.25 degrees.
        set_field(rdram, 0xC8, field(rdram, 0xD4));
        set_flag8(rdram, true);
        CALL_ARGS(func_8029F4B4, 3);
    }
    set_f32(ctx, 12, 1000.0f);
    set_f32(ctx, 14, 40.0f);
    // func_803101DC has set the counter back to -60 in this same call, so func_80310318 stays in
    // its branch for negative counts throughout this state.
    GVDA_CALL(func_80310774);
    CALL_ARGS(func_802FA748, lw(rdram, cur(rdram) + 0x160), 1000);
}

// The swoop: dives at the other object and may carry it off.
GVDA_FUNC(func_80310C3C) {
    approach(rdram, ctx, 0x100, 60.0f, 10.0f);
    if (object::animation_index::load(rdram, cur(rdram)) == 2) {
        if (CALL_ARGS(func_802A0008, 11) != 0) {
            sound(rdram, ctx, wing_sound);
        }
        if (CALL_ARGS(func_802FA3DC, 0) != 0) {
            // Without a catch the object goes to state 2. With one it goes to state 0 with a time
            // limit of 0, so func_80310774 can pick a new point straight away.
            if (field(rdram, 0xF0) == 0) {
                set_state(rdram, 2);
            } else {
                set_state(rdram, 0);
                set_field(rdram, 0x110, 0);
            }
        }
    } else {
        const float dy = object::pos_y::load(rdram, cur(rdram)) - object::pos_y::load(rdram, other(rdram));
        if (object::animation_index::load(rdram, cur(rdram)) == 3) {
            // While animation 3 is playing, the test for ending the dive is not reached.
            CALL_ARGS(func_802FA3DC, 4);
        } else if (object::vel_y::load(rdram, cur(rdram)) > 0.0f && dy > 200.0f) {
            CALL_ARGS(func_8029F4B4, 2);
        }
        // The default pitch, which stands unless the aiming below replaces it in the same call.
        set_half(rdram, 0x1B0, -0x3000);
        if (field(rdram, 0xF0) == 0) {
            // Aims at the other object until the height difference first falls below 160. After
            // that +0x150 is nonzero, the heading is no longer renewed and the pitch stays at
            // -0x3000.
            if (field(rdram, 0x150) == 0) {
                set_f32(ctx, 12, 0.0f);
                set_gpr(ctx, reg::a1, 0);
                set_half(rdram, 0x1B0, static_cast<int32_t>(CALL_V0(func_802FA4C4)));
                set_half(rdram, 0x1B2, field(rdram, 0x160));
                if (dy < 160.0f) {
                    set_field(rdram, 0x150, field(rdram, 0x150) + 1);
                }
            }
            const uint32_t action = player::action::load(rdram, player::address);
            // A catch needs a player action that permits it, a reference distance under 200 and a
            // height difference between 50 and 90. func_8024CA68 comes last, so it is called only
            // when all of these hold.
            if (!(action == 0x0C000203 || (action & 0x48000) != 0) && object::reference_distance::load(rdram, cur(rdram)) < 200.0f &&
                50.0f < dy && dy < 90.0f && CALL_ARGS(func_8024CA68, 1) != 0) {
                set_field(rdram, 0xF0, 1);
            }
        }
    }
    // Both branches end here, so during animation 2 the object keeps steering by the pitch and
    // heading left from the dive.
    CALL_ARGS(func_802FA660, half_word(rdram, 0x1B0), 600);
    CALL_ARGS(func_802FA6D4, lw(rdram, cur(rdram) + 0xC4), 600);
    CALL_ARGS(func_802FA158, half_word(rdram, 0x1B2), 600);
}

// Rights itself; at the end of the animation climbs 500 (state 7).
GVDA_FUNC(func_80310F04) {
    CALL_ARGS(func_8029F4B4, 1);
    CALL_ARGS(func_802FA6D4, 0, 800);
    // 0x8000 is half of the 16-bit circle, so the wanted direction is opposite to the present
    // heading.
    CALL_ARGS(func_802FA748, lw(rdram, cur(rdram) + 0xC8) + 0x8000, 800);
    CALL_ARGS(func_802FA7BC, 0, 800);
    // The calls above repeat each frame; what follows runs once the animation check returns
    // nonzero.
    if (CALL_V0(func_8029FF04) == 0) {
        return;
    }
    set_state(rdram, 7);
    object::gravity::store(rdram, cur(rdram), 0.0f);
    set_field(rdram, 0xC4, -static_cast<int32_t>(CALL_V0(func_802F9770)));
    const float vy = object::vel_y::load(rdram, cur(rdram));
    const float speed = object::forward_speed::load(rdram, cur(rdram));
    // Hands over the sum of the squared vertical and forward speeds, and the result becomes the
    // speed in +0x100 that the later states adjust. At 30 and 40 the argument is 2500.
    set_f32(ctx, 12, vy * vy + speed * speed);
    GVDA_CALL(func_80323A50);
    const uint32_t obj = cur(rdram);
    swc1(rdram, obj + 0x100, get_f32(ctx, 0));
    object::home_x::store(rdram, obj, object::pos_x::load(rdram, obj));
    object::home_y::store(rdram, obj, object::pos_y::load(rdram, obj) + 500.0f);
    object::home_z::store(rdram, obj, object::pos_z::load(rdram, obj));
}

// Levels out; facing its way and level, it climbs to its cruising height (state 5).
GVDA_FUNC(func_80311018) {
    CALL_ARGS(func_8029F4B4, 0);
    approach(rdram, ctx, 0x100, 40.0f, 10.0f);
    CALL_ARGS(func_802FA660, half_word(rdram, 0x1B0), 1000);
    CALL_ARGS(func_802FA6D4, lw(rdram, cur(rdram) + 0xC4), 1000);
    CALL_ARGS(func_802FA158, half_word(rdram, 0x1B2), 600);
    // The first call runs every time and the angle comparison only once it succeeds; both must
    // agree before the state changes.
    if (CALL_ARGS(func_802FA748, lw(rdram, cur(rdram) + 0xC8), 1000) != 0 &&
        CALL_ARGS(func_802A11A8, lw(rdram, cur(rdram) + 0xD0), lw(rdram, cur(rdram) + 0xC4)) == 0) {
        set_state(rdram, 5);
        object::home_y::store(rdram, cur(rdram), lwc1(rdram, rise_height));
        // Makes func_80310318 count 100 steps before it may begin a new phase.
        set_half(rdram, 0x1AE, -100);
        set_flag8(rdram, true);
        GVDA_CALL(func_802A05D4);
    }
}

// Circles for 300 frames, then goes to its start (variant 0) or flies off and away.
GVDA_FUNC(func_8031111C) {
    if (object::state_timer::load(rdram, cur(rdram)) < 300) {
        set_f32(ctx, 12, 300.0f);
        set_f32(ctx, 14, 20.0f);
        GVDA_CALL(func_80310774);
        return;
    }
    const uint32_t obj = cur(rdram);
    if (object::parameter::load(rdram, obj) == 0) {
        object::state::store(rdram, obj, 2);
        // Copies the three values as raw words, so their bits arrive unchanged.
        sw(rdram, obj + 0x164, lw(rdram, obj + 0x104));
        sw(rdram, obj + 0x168, lw(rdram, obj + 0x108));
        sw(rdram, obj + 0x16C, lw(rdram, obj + 0x10C));
        return;
    }
    // The destination is written again on each call after frame 300, so a change func_8031097C
    // makes to the home height does not last.
    object::home_x::store(rdram, obj, -2000.0f);
    object::home_z::store(rdram, obj, -1000.0f);
    // The fixed value replaces the measured distance in +0xF4, so func_8031097C tests this one for
    // its 1800 limit; the same number serves as the home height.
    swc1(rdram, obj + 0xF4, lwc1(rdram, leave_distance));
    object::home_y::store(rdram, obj, lwc1(rdram, obj + 0xF4));
    // Keeps flying off until the object is above this height; then it is handed to func_802A0568
    // instead.
    if (object::pos_y::load(rdram, obj) <= lwc1(rdram, leave_height)) {
        set_f32(ctx, 12, 20.0f);
        GVDA_CALL(func_8031097C);
    } else {
        CALL_ARGS(func_802A0568, cur(rdram));
    }
}
