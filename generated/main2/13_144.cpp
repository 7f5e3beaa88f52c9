// Object list set-up, spawning and math routines.
#include "13_101.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

// Two 200-byte save records of a place, a velocity and angular velocities.
constexpr uint32_t save_records = 0x8033B1A0;
// Distance between the two records, so record 1 starts at 0x8033B268.
constexpr uint32_t save_record_size = 200;

// Spawn record of a level's spawn list.
namespace spawn {
using x = Field<int16_t, 0x00>;
using y = Field<int16_t, 0x02>;
using z = Field<int16_t, 0x04>;
using angle_x = Field<int16_t, 0x06>;
using angle_y = Field<int16_t, 0x08>;
using angle_z = Field<int16_t, 0x0A>;
using parameters = Field<uint32_t, 0x10>;
using behaviour = Field<uint32_t, 0x14>;
using next = Field<uint32_t, 0x1C>;
// A chain of distinct 32-byte records fits in 8 MB of RDRAM this many times.
constexpr uint32_t chain_bound = 0x800000 / 0x20;
} // namespace spawn

// The whole byte in bits 8-15 must be set for a skip; 0x7F00 still spawns.
constexpr uint32_t skip_record = 0xFF00;
// Bit 0 of the parameter word. If several records carry it, the last one spawned stays the
// reference object.
constexpr uint32_t becomes_reference = 1;

using script_address = Field<uint32_t, 0x1CC>;
using script_word = Field<uint32_t, 0x1D0>;
using active_flag_1f6 = Field<int16_t, 0x1F6>;
using counter_f0 = Field<int32_t, 0xF0>;

// Reads x, y and z at +0, +4 and +8. The x and y products are added first; regrouping the sum can
// change the float rounding.
float dot3(uint8_t* rdram, uint32_t a, uint32_t b) {
    return (lwc1(rdram, a) * lwc1(rdram, b) + lwc1(rdram, a + 4) * lwc1(rdram, b + 4)) +
           lwc1(rdram, a + 8) * lwc1(rdram, b + 8);
}

// Writes three consecutive words. Callers pass sign-extended values, so a halfword of -1 ends up
// as 0xFFFFFFFF.
void store_angles(uint8_t* rdram, uint32_t triple, int32_t x, int32_t y, int32_t z) {
    sw(rdram, triple + 0, static_cast<uint32_t>(x));
    sw(rdram, triple + 4, static_cast<uint32_t>(y));
    sw(rdram, triple + 8, static_cast<uint32_t>(z));
}

} // namespace

// Restores the current object from save record 0 (the reference object) or 1.
GVDA_FUNC(func_8029C780) {
    const uint32_t obj = current(rdram);
    // Record 0 belongs to the reference object alone; any other current object uses record 1.
    const uint32_t k = lw(rdram, global::reference_object) != obj ? 1 : 0;
    const uint32_t record = save_records + save_record_size * k;
    // Velocity and position are copied as raw words, so the floats keep their exact bits.
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, object::vel_x::at(obj) + 4 * i, lw(rdram, record + 0x18 + 4 * i));
    }
    for (uint32_t i = 0; i < 3; ++i) {
        sw(rdram, object::pos_x::at(obj) + 4 * i, lw(rdram, record + 0x0C + 4 * i));
    }
    // The angles come from the object's own node fields, not from the save record, which supplies
    // only angular speeds.
    const int32_t ax = object::node_angle_x::load(rdram, obj);
    const int32_t ay = object::node_angle_y::load(rdram, obj);
    const int32_t az = object::node_angle_z::load(rdram, obj);
    store_angles(rdram, object::angle_x::at(obj), ax, ay, az);
    store_angles(rdram, object::rotation_x::at(obj), ax, ay, az);
    store_angles(rdram, object::angular_speed_x::at(obj), lh(rdram, record + 0x02), lh(rdram, record + 0x04),
                 lh(rdram, record + 0x06));
}

// Resets the object lists and spawns the objects of the spawn list a1.
GVDA_FUNC(func_8029CFB0) {
    sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0));
    // Kept in a local because a1 is reused for the calls in the loop.
    const uint32_t first = gpr(ctx, reg::a1);
    sw(rdram, global::object_list_heads, global::list_heads);
    sw(rdram, global::object_update_flags, 0);
    sh(rdram, global::data_80361262, 0);
    sh(rdram, global::selection_number_80361264, 0);
    GVDA_CALL(func_802C8F28);
    if (lh(rdram, global::current_area_number) == 2) {
        sh(rdram, global::data_8036125c, static_cast<uint16_t>(lh(rdram, global::data_8036125c) | 1));
    }
    // The bound is 262144 steps. A chain that links back on itself would never reach the zero
    // pointer that normally ends the loop.
    BoundedWalk walk(spawn::chain_bound, "spawn list");
    for (uint32_t r = first; r != 0 && walk.next(); r = spawn::next::load(rdram, r)) {
        // The translation runs before the skip test, so it also happens for skipped records. Its
        // result is saved at once because the next call replaces v0.
        set_gpr(ctx, reg::a0, spawn::behaviour::load(rdram, r));
        GVDA_CALL(func_80277F50);
        const uint32_t behaviour = gpr(ctx, reg::v0);
        const uint32_t parameters = spawn::parameters::load(rdram, r);
        if ((parameters & skip_record) == skip_record) {
            continue;
        }
        set_gpr(ctx, reg::a0, behaviour);
        GVDA_CALL(func_802C9F04);
        const uint32_t o = gpr(ctx, reg::v0);
        // The parameter word is read from the record again, so a change made during the call above
        // would be seen.
        object::parameter_word::store(rdram, o, spawn::parameters::load(rdram, r));
        // Bits 16-23 become the object's parameter: 0x00050001 gives 5, and its bit 0 also makes
        // the object the reference.
        object::parameter::store(rdram, o, static_cast<int32_t>((spawn::parameters::load(rdram, r) >> 16) & 0xFF));
        object::behaviour_script::store(rdram, o, behaviour);
        swc1(rdram, o + 0x1C8, 0.0f);
        active_flag_1f6::store(rdram, o, 1);
        // The stored pointer is the address of the parameter word, 0x10 into the record, so it
        // must not be used as the record's base.
        object::spawn_record::store(rdram, o, spawn::parameters::at(r));
        if ((spawn::parameters::load(rdram, r) & becomes_reference) != 0) {
            sw(rdram, global::reference_object, o);
            set_gpr(ctx, reg::a0, o);
            GVDA_CALL(func_8037C138);
        }
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, r);
        GVDA_CALL(func_8037C51C);
        // Position and angles are written after func_8037C51C, so the record's values replace
        // whatever that call left in these fields.
        object::pos_x::store(rdram, o, static_cast<float>(spawn::x::load(rdram, r)));
        object::pos_y::store(rdram, o, static_cast<float>(spawn::y::load(rdram, r)));
        object::pos_z::store(rdram, o, static_cast<float>(spawn::z::load(rdram, r)));
        for (uint32_t triple : {object::rotation_x::at(o), object::angle_x::at(o)}) {
            store_angles(rdram, triple, spawn::angle_x::load(rdram, r), spawn::angle_y::load(rdram, r),
                         spawn::angle_z::load(rdram, r));
        }
    }
}

// Runs the list pass over the object lists named in the s8 list at 0x8032FEC0.
GVDA_FUNC(func_8029D428) {
    // Only the -1 entry ends the loop. If it comes first, no list is processed and just the flag
    // is cleared.
    for (uint32_t i = 0;; ++i) {
        const int8_t n = lb(rdram, global::byte_b + i);
        if (n == -1) {
            break;
        }
        // List heads are 0x68 bytes apart, so list 2 starts 0xD0 past the base. The base is
        // reloaded on each pass.
        set_gpr(ctx, reg::a0, lw(rdram, global::object_list_heads) + 0x68 * static_cast<uint32_t>(static_cast<int32_t>(n)));
        GVDA_CALL(func_8029CD98);
    }
    // Clears bit 0 only, once the last list is done; the other flags survive.
    sw(rdram, global::object_update_flags, lw(rdram, global::object_update_flags) & ~1u);
}

// Display-node callback: on kind 1 resets the drawn object's counter at the node's limit
// and shows the counter in the node; v0 0.
GVDA_FUNC(func_8029DB48) {
    const uint32_t node = gpr(ctx, reg::a1);
    if (gpr_s(ctx, reg::a0) == 1) {
        // The ancestor is the fallback: when a display object is set, the word at its +0x1C names
        // the object instead.
        uint32_t o = lw(rdram, global::display_ancestor_24);
        if (lw(rdram, global::display_object) != 0) {
            o = lw(rdram, lw(rdram, global::display_object) + 0x1C);
        }
        // Reaching the limit is enough: with limit 5, counter 5 gives 0 and resets, while 4 gives
        // -1 and stays. Subtracting as unsigned keeps an overflow well defined.
        if (static_cast<int32_t>(static_cast<uint32_t>(counter_f0::load(rdram, o)) -
                                 static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, node + 0x1C)))) >= 0) {
            counter_f0::store(rdram, o, 0);
        }
        // Copied after the reset, so a counter that hit its limit shows as 0. The node takes only
        // the low 16 bits.
        sh(rdram, node + 0x1E, static_cast<uint16_t>(counter_f0::load(rdram, o)));
    }
    set_gpr(ctx, reg::v0, 0);
}

// a0 = the matrix a1 times the inverse of the rigid transform a2.
GVDA_FUNC(func_8029DE80) {
    const uint32_t out = gpr(ctx, reg::a0);
    const uint32_t b = gpr(ctx, reg::a1);
    const uint32_t a = gpr(ctx, reg::a2);
    // Holds the translation of a2 measured along its own three axes. For a rigid transform the
    // inverse rotation is the transpose, so the inverse's translation is -d.
    float d[3];
    for (uint32_t i = 0; i < 3; ++i) {
        d[i] = dot3(rdram, a + 16 * i, a + 48);
    }
    // Inputs are still read while rows are written, so the output must not overlap a1 or a2.
    // Dotting with the rows of a2 multiplies by its transpose. With a1 the identity and a2 a pure
    // shift of (5, 0, 0), row 3 becomes (-5, 0, 0).
    for (uint32_t r = 0; r < 4; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            const float product = dot3(rdram, b + 16 * r, a + 16 * c);
            swc1(rdram, out + 16 * r + 4 * c, r == 3 ? product - d[c] : product);
        }
    }
    // The last column is set to 0, 0, 0, 1; the last columns of the inputs are not read.
    swc1(rdram, out + 0x0C, 0.0f);
    swc1(rdram, out + 0x1C, 0.0f);
    swc1(rdram, out + 0x2C, 0.0f);
    swc1(rdram, out + 0x3C, 1.0f);
}

// Links the new object a0 to the current object and gives it behaviour a1.
GVDA_FUNC(func_8029E1B0) {
    const uint32_t o = gpr(ctx, reg::a0);
    const uint32_t behaviour = gpr(ctx, reg::a1);
    object::parent::store(rdram, o, current(rdram));
    // With flag 0x400 the untranslated behaviour value selects a secondary state, and other values
    // leave that state as it was. Without the flag, the translated address is stored as a script
    // and its word is zeroed.
    if ((object::flags::load(rdram, o) & 0x400) != 0) {
        if (behaviour == 0x13003464) {
            object::secondary_state::store(rdram, o, 1);
        } else if (behaviour == 0x13003474) {
            object::secondary_state::store(rdram, o, 2);
        } else if (behaviour == 0x1300346C) {
            object::secondary_state::store(rdram, o, 3);
        }
    } else {
        set_gpr(ctx, reg::a0, behaviour);
        GVDA_CALL(func_80277F50);
        script_address::store(rdram, o, gpr(ctx, reg::v0));
        script_word::store(rdram, o, 0);
    }
}

// Steps the f32 at a0 by a2 toward a1, clamping at it; v0 1 when clamped.
GVDA_FUNC(func_8029E3E8) {
    const uint32_t at = gpr(ctx, reg::a0);
    const float target = bits_to_f32(gpr(ctx, reg::a1));
    const float step = bits_to_f32(gpr(ctx, reg::a2));
    swc1(rdram, at, step + lwc1(rdram, at));
    uint32_t clamped = 0;
    // The sign of the step decides which side counts as past the target. From 9 with step 2 and
    // target 10, the value 11 is cut to 10 and v0 is 1; from 8 it lands exactly on 10 and v0 is 0.
    // A value already beyond the target in the step's direction snaps back to it.
    if (step >= 0.0f) {
        if (lwc1(rdram, at) > target) {
            swc1(rdram, at, target);
            clamped = 1;
        }
    } else if (step < 0.0f) {
        if (lwc1(rdram, at) < target) {
            swc1(rdram, at, target);
            clamped = 1;
        }
    }
    set_gpr(ctx, reg::v0, clamped);
}
