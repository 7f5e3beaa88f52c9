// Extended draw distance for objects and coin formations.
#include "10_101.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "gvda/walk.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch;

namespace {

// Object fields these patches touch.
using flags = Field<uint16_t, 0x02>;
using flags_low_byte = Field<uint8_t, 0x75>;
// These 20 bytes include both animation identifiers, the halfword at 0x38 and the word at 0x3C.
// They therefore appear at offsets 0 and 4 of a kept record.
constexpr uint32_t animation_state = 0x38; // five words
using animation_id_half = Field<uint16_t, 0x38>;
using animation_id_word = Field<uint32_t, 0x3C>;
using companion_object = Field<uint32_t, 0x6C>;
using kind_bits = Field<uint32_t, 0x8C>;
using collected = Field<uint32_t, 0xF4>;
using draw_phase = Field<uint32_t, 0xF0>;
using must_be_zero_124 = Field<uint32_t, 0x124>;
using formation = Field<uint32_t, 0x144>;
using must_be_zero_14c = Field<uint32_t, 0x14C>;
using viewer_distance = Field<float, 0x15C>;
using drawing_distance = Field<float, 0x194>;
using decision_distance = Field<float, 0x19C>;
using must_be_minus_one = Field<uint32_t, 0x1A0>;
using behaviour = Field<uint32_t, 0x20C>;
using spawn_record = Field<uint32_t, 0x218>;

constexpr uint16_t active_bit = 0x0001;
// 152 words. Snapshots and the scratch coin take this much, so their buffers must hold 0x260
// bytes.
constexpr uint32_t object_size_words = 0x260 / 4;
constexpr uint32_t kept_record_size = 20;

constexpr uint32_t update_counter = global::tick_counter; // u16
constexpr uint32_t activation_flags = 0x8033D483;
constexpr uint32_t coin_behaviour_segmented = 0x130008EC;
constexpr uint32_t level_byte = 0x8032DDF9;
constexpr uint32_t coin_free_levels = global::signed_byte_list; // ends with 0xFF
constexpr uint32_t coin_spots = global::data_80330204;           // s16 x, s16 z per coin
constexpr uint32_t coin_model_on_floor = 0x74;
constexpr uint32_t coin_model_floating = 0x75;
constexpr uint32_t spawn_end_command = 0x41;
constexpr uint32_t spawn_command_bound = 0x10000; // commands of one spawn record

// The slot must not be negative: -1 would address the word before the table. Callers test it
// first.
uint32_t slot_word(uint32_t table, int32_t slot) { return table + 4u * static_cast<uint32_t>(slot); }

void copy_object(uint8_t* rdram, uint32_t to, uint32_t from) {
    for (uint32_t i = 0; i < object_size_words; ++i) {
        sw(rdram, to + 4 * i, lw(rdram, from + 4 * i));
    }
}

// The draw-distance scale, asked once per game frame.
int32_t draw_distance_scale(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t frame = lw(rdram, global::frame_counter);
    // The answer is cached with its frame, so the many objects of one frame all see the same
    // scale. When the symbol is called v0 is overwritten, so callers must set their own result
    // afterwards.
    if (frame != lw(rdram, data::option_frame)) {
        call_symbol(rdram, ctx, symbol::draw_distance_scale);
        sw(rdram, var::draw_distance_scale, gpr(ctx, reg::v0));
        sw(rdram, data::option_frame, frame);
    }
    return lw_s(rdram, var::draw_distance_scale);
}

float extended(uint8_t* rdram, uint32_t object, int32_t scale) {
    // With a decision distance of 4000 and a scale of 3 the object is drawn up to 12000.
    return decision_distance::load(rdram, object) * static_cast<float>(scale);
}

void forget_distance_record(uint8_t* rdram, uint32_t object) {
    const int32_t slot = object_slot(object);
    if (slot >= 0) {
        // Zero stands for no record: func_80801000 compares this word with the object's behaviour
        // and finds no match.
        sw(rdram, slot_word(var::recorded_behaviour, slot), 0);
    }
}

void clear_active(uint8_t* rdram, uint32_t object) {
    flags::store(rdram, object, flags::load(rdram, object) & ~active_bit);
}

struct CoinOffset {
    int32_t x, y, z;
    bool floats;
};

CoinOffset coin_offset(uint8_t* rdram, uint32_t type, uint32_t i) {
    // The formation's type has three bits, so 5 to 7 can occur; they put the coin on the
    // formation's own position and stay out of the five-entry jump table.
    if (type >= 5) {
        return {0, 0, 0, false};
    }
    // Eight steps of 0x2000 make 0x10000, a full turn; coin 2 stands at 0x4000, a quarter turn.
    const uint32_t angle = 0x2000 * i;
    switch (jump_table_entry(type << 2, 5, "draw_distance_coins", 0x808015D0, data::coins_jump_table)) {
    case 0:
        // Coins 0 to 4 stand at -320, -160, 0, 160 and 320. The cast comes before the subtraction
        // because i is unsigned.
        return {0, 0, static_cast<int32_t>(160 * i) - 320, false};
    case 1:
        // A vertical line with coins 0 to 4 at heights 0, 128, 256, 384 and 512.
        return {0, trunc_w(static_cast<double>(160 * i) * 0.8), 0, true};
    case 2:
        return {trunc_w(300.0f * sine(rdram, angle)), 0, trunc_w(300.0f * cosine(rdram, angle)), false};
    case 3:
        // An upright ring of radius 200, raised by 200 so that its lowest point is level with the
        // formation.
        return {trunc_w(200.0f * cosine(rdram, angle)), trunc_w(200.0f * sine(rdram, angle) + 200.0f), 0, true};
    default:
        return {lh(rdram, coin_spots + 4 * i), 0, lh(rdram, coin_spots + 4 * i + 2), false};
    }
}

// f0 of the floor under (x, y, z); the floor record goes to `record_slot`.
float find_floor(uint8_t* rdram, velkor_context* ctx, float x, float y, float z, uint32_t record_slot) {
    // Follows the MIPS o32 calling convention: the first two floats go in f12 and f14, the third
    // as raw bits in a2.
    set_f32(ctx, 12, x);
    set_f32(ctx, 14, y);
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, record_slot);
    GVDA_CALL(func_80381900);
    return get_f32(ctx, 0);
}

} // namespace

// Activates or deactivates the current object by its distance from the viewer, and
// records the behaviour and distance of a deactivation by distance.
GVDA_FUNC(func_803839CC) {
    StackFrame frame(ctx, 0x28);
    uint32_t o = lw(rdram, global::current_object);
    float d = viewer_distance::load(rdram, o);
    // For 19000 or NaN the stored distance is not used; it is measured afresh against the
    // reference object.
    if (d == 19000.0f || std::isnan(d)) {
        set_gpr(ctx, reg::a0, o);
        set_gpr(ctx, reg::a1, lw(rdram, global::reference_object));
        GVDA_CALL(func_8029E2F8);
        d = get_f32(ctx, 0);
        // The current object is read again because the call may have changed the global.
        o = lw(rdram, global::current_object);
    }
    // A drawing distance above 4000 also becomes the decision distance, before the comparisons
    // below and before func_80801000 scales it.
    if (drawing_distance::load(rdram, o) > 4000.0f) {
        decision_distance::store(rdram, o, drawing_distance::load(rdram, o));
    }
    if ((lbu(rdram, activation_flags) & 0x40) == 0 && d < drawing_distance::load(rdram, o) &&
        (flags_low_byte::load(rdram, o) & 0x08) == 0) {
        const uint32_t pointer = frame.slot(0x18);
        const uint32_t scratch = frame.slot(0x1C);
        // The command address lives in a stack slot so that the called functions can advance it;
        // the loop below rereads it before each command.
        sw(rdram, pointer, spawn_record::load(rdram, o) + 2);
        set_gpr(ctx, reg::a0, pointer);
        set_gpr(ctx, reg::a1, scratch);
        GVDA_CALL(func_80383614);
        BoundedWalk walk(spawn_command_bound, "spawn commands");
        while (lhu(rdram, lw(rdram, pointer)) != spawn_end_command && walk.next()) {
            set_gpr(ctx, reg::a0, pointer);
            set_gpr(ctx, reg::a1, scratch);
            GVDA_CALL(func_80383828);
        }
        o = lw(rdram, global::current_object);
    }
    const int32_t slot = object_slot(o);
    // A NaN distance fails this test and takes the deactivating branch.
    if (d < decision_distance::load(rdram, o)) {
        flags::store(rdram, o, flags::load(rdram, o) | active_bit);
        if (slot >= 0) {
            sw(rdram, slot_word(var::recorded_behaviour, slot), 0);
        }
    } else {
        clear_active(rdram, o);
        if (slot >= 0) {
            // Distance and behaviour are recorded together: func_80801000 draws the object if the
            // behaviour still matches and, say, a recorded 9000 lies below 4000 * 3.
            swc1(rdram, slot_word(var::recorded_distance, slot), d);
            sw(rdram, slot_word(var::recorded_behaviour, slot), behaviour::load(rdram, o));
        }
    }
}

// Deactivates object a0 and forgets its distance record.
GVDA_FUNC(func_8029F644) {
    const uint32_t o = gpr(ctx, reg::a0);
    clear_active(rdram, o);
    sw(rdram, o + 0x9C, 0xFFFFFFFF);
    // Without this, func_80801000 could take an object that was switched off deliberately for one
    // that is merely far away, and draw it.
    forget_distance_record(rdram, o);
}

// Deactivates the current object and forgets its distance record.
GVDA_FUNC(func_8029F66C) {
    const uint32_t o = lw(rdram, global::current_object);
    clear_active(rdram, o);
    // The record is dropped for the same reason as in func_8029F644.
    forget_distance_record(rdram, o);
}

// v0 = 1 when inactive object a0 is drawn at the extended distance; then its snapshot
// (and its companion's) is taken and the animation state of its last such drawing put
// back.
GVDA_FUNC(func_80801000) {
    const uint32_t o = gpr(ctx, reg::a0);
    set_gpr(ctx, reg::v0, 0);
    const int32_t slot = object_slot(o);
    if (slot < 0) {
        return;
    }
    const int32_t scale = draw_distance_scale(rdram, ctx);
    // Set again because asking for the scale may have left its own value in v0.
    set_gpr(ctx, reg::v0, 0);
    if (scale < 2 || (flags_low_byte::load(rdram, o) & 0x01) == 0 || must_be_minus_one::load(rdram, o) != 0xFFFFFFFF) {
        return;
    }
    if (spawn_record::load(rdram, o) != 0) {
        // A differing behaviour means the record does not describe what the slot holds now.
        if (lw(rdram, slot_word(var::recorded_behaviour, slot)) != behaviour::load(rdram, o) ||
            !(lwc1(rdram, slot_word(var::recorded_distance, slot)) < extended(rdram, o, scale))) {
            return;
        }
    } else {
        // Without a spawn record there is no recorded distance, so the object's own viewer
        // distance must lie between the decision distance and its scaled value, both excluded.
        const float distance = viewer_distance::load(rdram, o);
        if ((kind_bits::load(rdram, o) & 0xC0) != 0x40 || must_be_zero_124::load(rdram, o) != 0 ||
            !(distance > decision_distance::load(rdram, o)) || !(distance < extended(rdram, o, scale))) {
            return;
        }
    }
    // Taken before the animation state is put back, so the later restore returns the object
    // exactly as it was. The buffer is shared by all objects, so each drawing must finish with
    // func_80801278 before the next begins.
    copy_object(rdram, var::snapshot, o);
    const uint32_t companion = companion_object::load(rdram, o);
    // A companion that is the object itself is already covered by the first copy; zero tells
    // func_80801278 there is nothing more to restore.
    if (companion == 0 || companion == o) {
        sw(rdram, var::companion, 0);
    } else {
        sw(rdram, var::companion, companion);
        copy_object(rdram, var::companion_snapshot, companion);
    }
    // The cast keeps the difference right when the counter wraps: 0 - 65535 becomes 1.
    const uint16_t since = static_cast<uint16_t>(lhu(rdram, update_counter) -
                                                 lhu(rdram, var::drawn_update + 2u * static_cast<uint32_t>(slot)));
    const uint32_t kept = var::kept_animation + kept_record_size * static_cast<uint32_t>(slot);
    const uint32_t kept_id = lw(rdram, kept + 4);
    // The kept state is used if the object was last drawn in this update or the one before and
    // still has the same animation. After a longer gap, or with another animation, it would not
    // fit.
    if (since <= 1 && kept_id != 0 && kept_id == animation_id_word::load(rdram, o) &&
        lhu(rdram, kept) == animation_id_half::load(rdram, o)) {
        for (uint32_t i = 0; i < kept_record_size; i += 4) {
            sw(rdram, o + animation_state + i, lw(rdram, kept + i));
        }
    }
    set_gpr(ctx, reg::v0, 1);
}

// After the drawing of object a0: keeps its animation state, then puts back the
// snapshots.
GVDA_FUNC(func_80801278) {
    const uint32_t o = gpr(ctx, reg::a0);
    // No check is needed here, as func_80801000 returns 1 only for objects that have a slot.
    const uint32_t slot = static_cast<uint32_t>(object_slot(o));
    sh(rdram, var::drawn_update + 2 * slot, lhu(rdram, update_counter));
    const uint32_t kept = var::kept_animation + kept_record_size * slot;
    // Must precede the restore, which overwrites the animation progress made during the drawing;
    // this is how the animation carries on while the object itself stays frozen.
    for (uint32_t i = 0; i < kept_record_size; i += 4) {
        sw(rdram, kept + i, lw(rdram, o + animation_state + i));
    }
    copy_object(rdram, o, var::snapshot);
    const uint32_t companion = lw(rdram, var::companion);
    if (companion != 0) {
        copy_object(rdram, companion, var::companion_snapshot);
    }
}

// Draws the coins that formation object a0 would spawn, beyond its own distance.
GVDA_FUNC(draw_distance_coins) {
    const uint32_t o = gpr(ctx, reg::a0);
    const int32_t slot = object_slot(o);
    if (slot < 0) {
        return;
    }
    set_gpr(ctx, reg::a0, coin_behaviour_segmented);
    GVDA_CALL(func_80277F50);
    // The segmented behaviour address is converted first so that it can be compared with the
    // object's pointer. The negated >= also rejects a NaN distance.
    if (behaviour::load(rdram, o) != gpr(ctx, reg::v0) || (flags_low_byte::load(rdram, o) & 0x01) == 0 ||
        must_be_zero_14c::load(rdram, o) != 0 || !(viewer_distance::load(rdram, o) >= 2000.0f)) {
        return;
    }
    const int32_t scale = draw_distance_scale(rdram, ctx);
    if (scale < 2 || !(viewer_distance::load(rdram, o) < extended(rdram, o, scale))) {
        return;
    }
    set_gpr(ctx, reg::a0, lbu(rdram, level_byte));
    set_gpr(ctx, reg::a1, coin_free_levels);
    GVDA_CALL(func_802A40B8);
    if (gpr(ctx, reg::v0) != 0) {
        return;
    }

    StackFrame frame(ctx, 0x40);
    const uint32_t floor_record = frame.slot(0x24);
    const uint32_t coin = var::coin_object;
    const uint32_t type = formation::load(rdram, o) & 7;
    for (uint32_t i = 0; i < 8; ++i) {
        // Bit i marks coin i as taken: a value of 0x05 leaves out coins 0 and 2.
        if ((collected::load(rdram, o) >> i) & 1) {
            continue;
        }
        // Types 0 and 1 are lines of five coins; the other types use all eight passes.
        if (type <= 1 && i > 4) {
            continue;
        }
        const CoinOffset offset = coin_offset(rdram, type, i);
        // Copied afresh for each coin, since the previous pass changed the scratch object's
        // position, scale and flags. The formation object itself is left untouched.
        copy_object(rdram, coin, o);
        object::offset_x::store(rdram, coin, static_cast<float>(static_cast<int16_t>(offset.x)));
        object::offset_y::store(rdram, coin, static_cast<float>(static_cast<int16_t>(offset.y)));
        object::offset_z::store(rdram, coin, static_cast<float>(static_cast<int16_t>(offset.z)));
        set_gpr(ctx, reg::a0, coin);
        set_gpr(ctx, reg::a1, 0x2C);
        set_gpr(ctx, reg::a2, 0x12);
        GVDA_CALL(func_802A2930);
        set_gpr(ctx, reg::a0, coin);
        set_gpr(ctx, reg::a1, 6);
        set_gpr(ctx, reg::a2, 0x2C);
        GVDA_CALL(func_802A2804);

        const float x = object::pos_x::load(rdram, coin);
        float y = object::pos_y::load(rdram, coin);
        const float z = object::pos_z::load(rdram, coin);
        uint32_t model;
        if (!offset.floats && (formation::load(rdram, o) & 0x10) == 0) {
            // The floor is looked up from 300 units above the coin. For a coin at height 0, a
            // floor at 120 moves it to 120, while one at 350 lies above the probe and drops the
            // coin.
            y = y + 300.0f;
            const float floor = find_floor(rdram, ctx, x, y, z, floor_record);
            if (y < floor || floor < -10000.0f) {
                continue;
            }
            y = floor;
            model = coin_model_on_floor;
        } else {
            // Here the floor affects the choice of model alone; the coin keeps its height.
            const float floor = find_floor(rdram, ctx, x, y, z, floor_record);
            set_f32(ctx, 12, y - floor);
            GVDA_CALL(func_802A3634);
            model = get_f32(ctx, 0) <= 250.0f ? coin_model_on_floor : coin_model_floating;
        }
        const uint32_t model_address = lw(rdram, lw(rdram, global::model_table_pointer) + 4 * model);
        if (model_address == 0) {
            continue;
        }
        flags::store(rdram, coin, 5);
        object::model::store(rdram, coin, model_address);
        object::node_pos_x::store(rdram, coin, x);
        object::node_pos_y::store(rdram, coin, y);
        object::node_pos_z::store(rdram, coin, z);
        sw(rdram, coin + 0x50, 0);
        sw(rdram, coin + 0x10, 0);
        sw(rdram, coin + 0x3C, 0);
        sw(rdram, coin + 0x6C, 0);
        set_gpr(ctx, reg::a0, object::scale_x::at(coin));
        set_gpr(ctx, reg::a1, f32_to_bits(1.0f));
        set_gpr(ctx, reg::a2, f32_to_bits(1.0f));
        set_gpr(ctx, reg::a3, f32_to_bits(1.0f));
        GVDA_CALL(func_80378840);
        // All coins drawn in one frame share this phase, which runs from 0 to 7 and then repeats.
        draw_phase::store(rdram, coin, lw(rdram, global::frame_counter) & 7);
        // Slot 3 uses seeds 25 to 32 and slot 4 starts at 33, so no two coins share one; the added
        // 1 keeps slot 0, coin 0 away from zero, which means no seed.
        sw(rdram, var::coin_seed, static_cast<uint32_t>(slot) * 8 + 1 + i);
        set_gpr(ctx, reg::a0, coin);
        GVDA_CALL(func_8027D6FC);
        // Cleared at once so that entries of other nodes keep their plain identifiers; the earlier
        // exits from the pass come before the seed is set.
        sw(rdram, var::coin_seed, 0);
    }
}
