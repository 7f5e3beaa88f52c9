// Object that slides out to 250 units and back: states 0 to 3.
#include "gvda/game.h"
#include "gvda/records.h"
#include "18_201.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main7;

namespace {

constexpr uint32_t wait_table = 0x80332AA4;     // s8 by a random number's low two bits
constexpr uint32_t start_accel = 0x80338BB0;    // f32 of the game image
constexpr uint32_t accel_inside = 0x80338BB4;
constexpr uint32_t accel_outside = 0x80338BB8;
constexpr uint32_t opposing_factor = 0x80338BBC;
constexpr int16_t random_mode = 2;              // of the halfword at 0x80361258

// Fields of this behaviour.
constexpr uint32_t wait = 0xF4;
constexpr uint32_t pauses = 0xF8;
constexpr uint32_t displacement = 0xFC; // f32
constexpr uint32_t rate = 0x100;        // f32
constexpr uint32_t previous = 0x104;    // f32

bool random_mode_on(uint8_t* rdram) { return lh(rdram, global::toggle_state) == random_mode; }

} // namespace

// State 0: waits more than O+0xF4 frames and any pauses, then starts outward.
GVDA_FUNC(func_80307240) {
    if (field(rdram, wait) == 0 || !(field(rdram, wait) < object::state_timer::load(rdram, cur(rdram)))) {
        return;
    }
    if (field(rdram, pauses) != 0) {
        set_field(rdram, pauses, field(rdram, pauses) - 1);
        return;
    }
    if (random_mode_on(rdram)) {
        const uint32_t pick = CALL_V0(func_80383BB0) & 3;
        set_field(rdram, wait, lb(rdram, wait_table + pick));
        if ((CALL_V0(func_80383BB0) & 1) == 0) {
            set_field(rdram, pauses, static_cast<int32_t>(CALL_ARGS(func_802FA964, 20, 100)));
        }
    }
    object::state::store(rdram, cur(rdram), 1);
    set_float_field(rdram, rate, -8.0f);
}

// State 1: accelerates outward; each pause stops it once more.
GVDA_FUNC(func_80307348) {
    set_float_field(rdram, rate, float_field(rdram, rate) + lwc1(rdram, start_accel));
    if (float_field(rdram, rate) > 0.0f) {
        if (field(rdram, pauses) != 0) {
            set_field(rdram, pauses, field(rdram, pauses) - 1);
            set_float_field(rdram, rate, 0.0f);
        } else {
            object::state::store(rdram, cur(rdram), 2);
            set_float_field(rdram, rate, 29.0f);
        }
    }
}

// State 2: springs about 250 until it arrives slowly; may reset when it swings back through 0.
GVDA_FUNC(func_80307434) {
    const float d = float_field(rdram, displacement);
    const float r = float_field(rdram, rate);
    const bool at_or_across = d == 250.0f || (250.0f - d) * (250.0f - float_field(rdram, previous)) < 0.0f;
    if (at_or_across && r > -8.0f && r < 8.0f) {
        object::state::store(rdram, cur(rdram), 3);
        set_float_field(rdram, rate, 0.0f);
        return;
    }
    float a = d < 250.0f ? lwc1(rdram, accel_inside) : lwc1(rdram, accel_outside);
    if (a * r < 0.0f) {
        a = a * lwc1(rdram, opposing_factor);
    }
    set_float_field(rdram, rate, r + a);
    if (random_mode_on(rdram) && float_field(rdram, displacement) * float_field(rdram, previous) < 0.0f &&
        (CALL_V0(func_80383BB0) & 3) == 0) {
        GVDA_CALL(func_803073F8);
    }
}

// State 3: rests 30 frames, then returns; reset once back past home.
GVDA_FUNC(func_803075F8) {
    if (object::state_timer::load(rdram, cur(rdram)) > 30) {
        set_float_field(rdram, rate, -5.0f);
        if (float_field(rdram, displacement) < 0.0f) {
            GVDA_CALL(func_803073F8);
        }
    }
}

// Reset: at home, at rest, state 0.
GVDA_FUNC(func_803073F8) {
    set_float_field(rdram, rate, 0.0f);
    set_float_field(rdram, displacement, 0.0f);
    object::state::store(rdram, cur(rdram), 0);
}
