// Three-variant object: state routines.
#include "gvda/game.h"
#include "gvda/records.h"

#include "../main7/18_101.h"

using namespace gvda;
using namespace gvda::records;
using gvda::main7::cur;

namespace {

// Runs the states of the three variants, where each state routine does one frame of work and picks
// the next state. They start in state 0, hover in state 1, flee in state 2 and are struck in state
// 3; variants 1 and 2 can go on to an end in state 4. Hovering, fleeing and being struck rest on
// shared routines that report through v0, and the code here turns those answers into state
// changes. Variant 2 waits for the count at +0x1AC, which grows as the objects that hold it as
// owner finish being struck.
constexpr uint32_t struck_count_limit = 0x8033D2D0; // s16
// func_802C5B54 writes this word: 1 when it starts the sequence with 0, 78, 50, and 0 when it goes
// back to 45, 20, 200.
constexpr uint32_t second_turn_flag = 0x80361264;   // s16
constexpr uint32_t speed_two_strikes = 0x80337D7C;  // f32
constexpr uint32_t speed_last_strike = 0x80337D80;  // f32
constexpr uint32_t first_place_y = 0x80337D84;      // f32
constexpr uint32_t second_place_y = 0x80337D88;     // f32

// These helpers look up the current object on each use, so they stay right after a call that
// changes it.
int32_t field(uint8_t* rdram, uint32_t off) { return lw_s(rdram, cur(rdram) + off); }
void set_field(uint8_t* rdram, uint32_t off, int32_t v) { sw(rdram, cur(rdram) + off, static_cast<uint32_t>(v)); }
void set_state(uint8_t* rdram, int32_t s) { object::state::store(rdram, cur(rdram), s); }

uint32_t nearest(uint8_t* rdram, velkor_context* ctx, uint32_t behaviour) {
    set_gpr(ctx, reg::a0, behaviour);
    return CALL_V0(func_8029F95C);
}

void deactivate_cur(uint8_t* rdram, velkor_context* ctx) {
    set_gpr(ctx, reg::a0, cur(rdram));
    GVDA_CALL(func_802A0568);
}

void spawn_sound_object(uint8_t* rdram, velkor_context* ctx, uint32_t code) {
    set_gpr(ctx, reg::a0, code);
    GVDA_CALL(func_802CA144);
}

// The first two floats travel in f12 and f14, the third as raw bits in a2.
void place_at(uint8_t* rdram, velkor_context* ctx, float x, float y, float z) {
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    GVDA_CALL(func_802F2B88);
}

void set_position(uint8_t* rdram, velkor_context* ctx, int32_t x, int32_t y, int32_t z) {
    set_gpr(ctx, reg::a0, cur(rdram));
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(x));
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(y));
    set_gpr(ctx, reg::a3, static_cast<uint32_t>(z));
    GVDA_CALL(func_8029E914);
}

// One hover frame: v = 1, 2 or 3 for the three variants' states.
void hover(uint8_t* rdram, velkor_context* ctx, int variant) {
    float margin = -100.0f;
    int32_t step = 384;
    float k = 0.5f;
    if (variant == 1) {
        // Speed offset and turn step are drawn once on entry and kept in the record, so they hold
        // until the state is entered again. A draw of 0.5 gives an offset of -2.5, and another 0.5
        // gives a step of 64 + 384 = 448.
        if (object::state_timer::load(rdram, cur(rdram)) == 0) {
            GVDA_CALL(func_80383CB4);
            swc1(rdram, cur(rdram) + 0x10C, -5.0f * get_f32(ctx, 0));
            GVDA_CALL(func_80383CB4);
            sh(rdram, cur(rdram) + 0x1B0, static_cast<uint16_t>(trunc_w(get_f32(ctx, 0) * 128.0f)));
        }
        step = lh(rdram, cur(rdram) + 0x1B0) + 384;
    } else if (variant == 2) {
        // Strikes left: the turn step grows by 192 with each one lost, from 384 to 576 to 768, and
        // the speed factor changes with it.
        const int32_t strikes = field(rdram, 0x184);
        if (strikes == 3) {
            step = 384;
            k = 0.5f;
        } else if (strikes == 2) {
            step = 576;
            k = lwc1(rdram, speed_two_strikes);
        } else {
            step = 768;
            k = lwc1(rdram, speed_last_strike);
        }
    } else {
        // The positive margin means that this variant adjusts its height only when it is more than
        // 100 above the reference object.
        margin = 100.0f;
        step = 512;
    }
    set_f32(ctx, 12, margin);
    set_gpr(ctx, reg::a1, static_cast<uint32_t>(step));
    set_gpr(ctx, reg::a2, f32_to_bits(k));
    GVDA_CALL(func_802C4210);
    // The answer must be kept, because func_802C4158 clears the interaction as it reads it.
    const int32_t r = static_cast<int32_t>(CALL_V0(func_802C4158));
    if (variant == 2) {
        set_gpr(ctx, reg::a0, 0x1300277C);
        if (CALL_V0(func_802A14FC) != 0) {
            // While the flag is set, the object goes on hovering and func_802C3460 is not asked.
            if (lh(rdram, second_turn_flag) == 0) {
                set_state(rdram, 0);
            }
        } else if (CALL_V0(func_802C3460) != 0) {
            set_state(rdram, 0);
        }
    } else if (CALL_V0(func_802C3460) != 0) {
        set_state(rdram, 0);
    }
    // Tested after the return to state 0, so an interaction in the same frame wins over going back
    // to waiting.
    if (r == -1) {
        set_state(rdram, 2);
    } else if (r == 1) {
        set_state(rdram, 3);
        if (variant == 1) {
            spawn_sound_object(rdram, ctx, 0x50244081);
        } else if (variant == 2) {
            spawn_sound_object(rdram, ctx, 0x500CA081);
        }
    }
}

// Shared flee state: a dart with factor 20 that lasts through timer 31, then hovering again.
void flee(uint8_t* rdram, velkor_context* ctx) {
    set_f32(ctx, 12, 20.0f);
    if (CALL_V0(func_802C3D9C) == 1) {
        set_state(rdram, 1);
    }
}

} // namespace

// Start: at home, facing the starting heading, still, opaque at scale 1; waits for the trigger.
GVDA_FUNC(func_802C43F4) {
    object::active_u16::store(rdram, cur(rdram), object::active_u16::load(rdram, cur(rdram)) | 0x40);
    if (field(rdram, 0x144) == 2) {
        set_field(rdram, 0x1A0, 10);
    }
    GVDA_CALL(func_802A184C);
    set_field(rdram, 0xC8, field(rdram, 0x110));
    GVDA_CALL(func_802C33F4);
    const uint32_t owner = nearest(rdram, ctx, 0x13002790);
    // Looked up on every waiting frame, so the owner is current when the object starts to move.
    sw(rdram, cur(rdram) + 0x108, owner);
    swc1(rdram, cur(rdram) + 0xF8, 1.0f);
    set_field(rdram, 0xF4, 255);
    if (CALL_V0(func_802C3534) != 0) {
        if (field(rdram, 0x144) == 2) {
            // Without an owner, the strike of this kind is not counted by func_802C3F8C.
            set_field(rdram, 0x108, 0);
            set_state(rdram, 5);
        } else {
            set_state(rdram, 1);
        }
    }
}

// Rises in place for 30 frames, then hovers.
GVDA_FUNC(func_802C4508) {
    // Timer 0 to 29 gives 30 moving frames; +0x128 is held at 0 during them and set to 30 on the
    // way out.
    if (object::state_timer::load(rdram, cur(rdram)) > 29) {
        set_state(rdram, 1);
        swc1(rdram, cur(rdram) + 0x128, 30.0f);
        return;
    }
    object::vel_y::store(rdram, cur(rdram), 0.0f);
    object::forward_speed::store(rdram, cur(rdram), 13.0f);
    // Zero does not force the pulse, so scale and angle change only at fade level 255.
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_802C3884);
    swc1(rdram, cur(rdram) + 0x128, 0.0f);
}

GVDA_FUNC(func_802C45B0) { hover(rdram, ctx, 1); }

GVDA_FUNC(func_802C46D8) { flee(rdram, ctx); }

// Struck: once risen, gone (variants with a parameter) or into the end state.
GVDA_FUNC(func_802C4720) {
    // Anything but 1 means that the object is still moving. Both branches below leave this state,
    // which keeps the owner's count from rising twice for one strike.
    if (CALL_V0(func_802C3F8C) != 1) {
        return;
    }
    if (field(rdram, 0x144) != 0) {
        deactivate_cur(rdram, ctx);
    } else {
        set_state(rdram, 4);
        GVDA_CALL(func_802A057C);
    }
}

// End, variant 1: when the reward appears, a sound object, gone, and the music for the last one.
GVDA_FUNC(func_802C4790) {
    // Chosen before the object is deactivated: 107 while the search still finds an object with
    // that behaviour, 108 when it finds none.
    const uint32_t w = nearest(rdram, ctx, 0x13002804) != 0 ? 107 : 108;
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a1, 2);
    set_gpr(ctx, reg::a2, w);
    set_gpr(ctx, reg::a3, 0);
    // A zero answer leaves everything as it is, so the request is repeated on the next frame.
    if (CALL_V0(func_802A4960) == 0) {
        return;
    }
    spawn_sound_object(rdram, ctx, 0x50244081);
    deactivate_cur(rdram, ctx);
    if (w == 108) {
        GVDA_CALL(func_803220F0);
    }
}

// Wait, variant 2: hidden and still until enough owned objects were struck.
GVDA_FUNC(func_802C48C0) {
    set_gpr(ctx, reg::a0, 0x13002768);
    if (CALL_V0(func_802A14FC) != 0) {
        GVDA_CALL(func_802C53CC);
        set_field(rdram, 0x1AC, 10);
    }
    // Having no owner of its own, this variant adds to no count when it is finally struck.
    set_field(rdram, 0x108, 0);
    // Both conditions must hold in the same frame. With a limit of 3, the count has to reach 8.
    if (CALL_V0(func_802C3534) != 0 && field(rdram, 0x1AC) >= lh(rdram, struck_count_limit) + 5) {
        set_state(rdram, 1);
        GVDA_CALL(func_802A184C);
        set_field(rdram, 0xC8, field(rdram, 0x110));
        GVDA_CALL(func_8029F694);
        set_field(rdram, 0xF4, 255);
        swc1(rdram, cur(rdram) + 0xF8, 3.0f);
        // Three strikes go with the base scale of 3: the first two shrink it to 2.5 and 2, the
        // third ends it.
        set_field(rdram, 0x184, 3);
        set_f32(ctx, 12, 3.0f);
        GVDA_CALL(func_8029F430);
        GVDA_CALL(func_802A05D4);
        return;
    }
    GVDA_CALL(func_8029F6BC);
    GVDA_CALL(func_802A05B4);
    GVDA_CALL(func_802C33F4);
}

GVDA_FUNC(func_802C49F0) { hover(rdram, ctx, 2); }

GVDA_FUNC(func_802C4B54) { flee(rdram, ctx); }

// The first of three fixed places for the reward; func_802C4C70 picks one by +0x144.
GVDA_FUNC(func_802C4B9C) { place_at(rdram, ctx, 980.0f, lwc1(rdram, first_place_y), 250.0f); }

GVDA_FUNC(func_802C4BD4) { place_at(rdram, ctx, 700.0f, 3200.0f, 1900.0f); }

GVDA_FUNC(func_802C4C10) {
    place_at(rdram, ctx, -1600.0f, lwc1(rdram, second_place_y), 205.0f);
    const uint32_t found = nearest(rdram, ctx, 0x13002968);
    // The search can find nothing, and writing through zero would hit an unrelated address.
    if (found != 0) {
        sw(rdram, found + 0x88, 1);
    }
}

// Struck, variant 2: each strike shrinks it and darts; the last places the reward by +0x144.
GVDA_FUNC(func_802C4C70) {
    // This routine runs on every frame of the state, so the timer test makes each strike count
    // once. From 3 the counter goes to 2, 1 and 0.
    if (object::state_timer::load(rdram, cur(rdram)) == 0) {
        set_field(rdram, 0x184, field(rdram, 0x184) - 1);
    }
    if (field(rdram, 0x184) != 0) {
        if (object::state_timer::load(rdram, cur(rdram)) == 0) {
            GVDA_CALL(func_802A37AC);
            const uint32_t obj = cur(rdram);
            // Only the base scale changes here; func_802C3748 applies it the next time it sizes
            // the object.
            swc1(rdram, obj + 0xF8, static_cast<float>(static_cast<double>(lwc1(rdram, obj + 0xF8)) - 0.5));
        }
        set_f32(ctx, 12, 40.0f);
        // The follow dart ends once the timer reaches 48, after which the smaller object hovers
        // again.
        if (CALL_V0(func_802C3E80) == 1) {
            set_state(rdram, 1);
        }
        return;
    }
    if (CALL_V0(func_802C3F8C) != 1) {
        return;
    }
    GVDA_CALL(func_802A057C);
    // Leaving the state before placing the reward means that it is placed once.
    set_state(rdram, 4);
    set_gpr(ctx, reg::a0, cur(rdram));
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8029E96C);
    const int32_t variant = field(rdram, 0x144);
    if (variant == 0) {
        GVDA_CALL(func_802C4B9C);
    } else if (variant == 1) {
        GVDA_CALL(func_802C4C10);
    } else {
        GVDA_CALL(func_802C4BD4);
    }
}

// End, variant 2: waits at (973, 0, 626) until the other comes near after frame 60, then
// leaves three children and goes.
GVDA_FUNC(func_802C4DD4) {
    GVDA_CALL(func_802C33F4);
    if (field(rdram, 0x144) != 0) {
        deactivate_cur(rdram, ctx);
        return;
    }
    set_position(rdram, ctx, 973, 0, 626);
    // Needs both a timer of at least 61 and a distance under 600, so a reference object that is
    // already near still waits out the first frames.
    if (!(object::state_timer::load(rdram, cur(rdram)) > 60 && object::reference_distance::load(rdram, cur(rdram)) < 600.0f)) {
        return;
    }
    set_position(rdram, ctx, 973, 0, 717);
    StackFrame frame(ctx, 0x28);
    struct Child {
        uint32_t parameter;
        int32_t z;
    };
    // Arguments past the fourth go on the stack. The children are created before the object is
    // deactivated, because each call passes it along.
    for (const Child& c : {Child{0, 0}, Child{1, -200}, Child{2, 200}}) {
        set_gpr(ctx, reg::a0, c.parameter);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(c.z));
        sw(rdram, frame.outgoing_arg(0), cur(rdram));
        sw(rdram, frame.outgoing_arg(1), 53);
        sw(rdram, frame.outgoing_arg(2), 0x13002898);
        GVDA_CALL(func_8029EF64);
    }
    deactivate_cur(rdram, ctx);
}

// Start, variant 3: twice the size, visible; waits for the trigger.
GVDA_FUNC(func_802C4FB0) {
    set_field(rdram, 0x108, 0);
    set_field(rdram, 0xF4, 255);
    swc1(rdram, cur(rdram) + 0xF8, 2.0f);
    // The scale is set directly as well as in the base, so the size is right before any fade step
    // runs.
    set_f32(ctx, 12, 2.0f);
    GVDA_CALL(func_8029F430);
    GVDA_CALL(func_802A05D4);
    if (CALL_V0(func_802C3534) != 0) {
        set_state(rdram, 1);
    }
}

GVDA_FUNC(func_802C503C) { hover(rdram, ctx, 3); }

GVDA_FUNC(func_802C50D8) { flee(rdram, ctx); }

// Struck, variant 3: no end state, the object is deactivated as soon as the rise is over.
GVDA_FUNC(func_802C5120) {
    if (CALL_V0(func_802C3F8C) == 1) {
        deactivate_cur(rdram, ctx);
    }
}
