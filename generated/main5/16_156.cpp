// Collectible piece, timed shape sound and room visibility.
#include "16_141.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::stretch16;

namespace {

constexpr uint32_t active_room = global::watched_value;        // s16 0x80361250
constexpr uint32_t room_object_count = global::selection_number; // s16 0x80361254
constexpr uint32_t room_links = global::pair_table;            // two s8 per room
constexpr uint32_t piece_hitbox = 0x803301F4;                  // game image
constexpr uint32_t shape_sounds = 0x80330290;                  // two words of the game image
constexpr uint32_t lowest_floor = 0x80337970;                  // f32 of the game image
constexpr uint32_t kind_scale = 0x80337998;                    // f32 of the game image
constexpr uint32_t o_floor = 0xE8;
constexpr uint32_t o_frames = 0xF0;
constexpr uint32_t o_collected = 0xF4;
constexpr uint32_t o_room_a = 0xF8, o_room_b = 0xFC, o_room_c = 0x100;

void remove_current(uint8_t* rdram, velkor_context* ctx) { STRETCH16_CALL(func_802A0568, current(rdram)); }

} // namespace

// A collectible piece of a parent: placed on its first frame, reported to the parent when collected.
GVDA_FUNC(func_802ABA40) {
    if (object::state_timer::load(rdram, current(rdram)) == 0) {
        STRETCH16_CALL(func_802A148C, 0x1300091C);
        STRETCH16_CALL(func_802A34A4, current(rdram), piece_hitbox);
        GVDA_CALL(func_802A4120);
        if (object_s32(rdram, current(rdram), o_room_a) != 0) {
            object::pos_y::store(rdram, current(rdram), object::pos_y::load(rdram, current(rdram)) + 300.0f);
            GVDA_CALL(func_802A0604);
            const uint32_t o = current(rdram);
            const float floor = object_f32(rdram, o, o_floor);
            if (object::pos_y::load(rdram, o) < floor) {
                remove_current(rdram, ctx);
            } else if (floor < lwc1(rdram, lowest_floor)) {
                remove_current(rdram, ctx);
            } else {
                object::pos_y::store(rdram, o, floor);
            }
        } else {
            GVDA_CALL(func_802A0604);
            const uint32_t o = current(rdram);
            set_f32(ctx, 12, object::pos_y::load(rdram, o) - object_f32(rdram, o, o_floor));
            GVDA_CALL(func_802A3634);
            if (get_f32(ctx, 0) > 250.0f) {
                STRETCH16_CALL(func_802A04C0, 117);
            }
        }
    } else {
        if (STRETCH16_CALL(func_802AB5C8) == 1) {
            const uint32_t bit = STRETCH16_CALL(func_802A3F24, static_cast<uint32_t>(object::parameter::load(rdram, current(rdram))));
            const uint32_t p = object::parent::load(rdram, current(rdram));
            sw(rdram, p + o_collected, lw(rdram, p + o_collected) | bit);
        }
        set_object_s32(rdram, current(rdram), o_frames, object_s32(rdram, current(rdram), o_frames) + 1);
    }
    if (object::state::load(rdram, object::parent::load(rdram, current(rdram))) == 2) {
        remove_current(rdram, ctx);
    }
}

// The scale of the kind.
GVDA_FUNC(func_802AC2C0) {
    set_f32(ctx, 12, lwc1(rdram, kind_scale));
    GVDA_CALL(func_8029F430);
}

// On frame 30 of the state, the sound of the object's shape.
GVDA_FUNC(func_802ACA6C) {
    const uint32_t v = STRETCH16_CALL(func_802A4F04, 31) != 0 ? 1 : 0;
    if (object::state_timer::load(rdram, current(rdram)) == 30) {
        STRETCH16_CALL(func_802CA1E0, lw(rdram, shape_sounds + 4 * v));
    }
}

// Shows the object while it belongs to the active room or a room linked to it.
GVDA_FUNC(func_802ACE80) {
    const uint32_t o = current(rdram);
    const int16_t room = lh(rdram, active_room);
    const int32_t b = object_s32(rdram, o, o_room_b);
    const int32_t c = object_s32(rdram, o, o_room_c);
    bool inside = room == 0 || room == object_s32(rdram, o, o_room_a) || room == b || room == c;
    for (uint32_t link = 0; link < 2 && !inside; ++link) {
        const int8_t linked = static_cast<int8_t>(lbu(rdram, room_links + link + 2 * static_cast<uint32_t>(static_cast<int32_t>(room))));
        inside = linked == b || linked == c;
    }
    if (inside) {
        object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) | 1));
        sh(rdram, room_object_count, static_cast<uint16_t>(lh(rdram, room_object_count) + 1));
    } else {
        object::node_flags::store(rdram, o, static_cast<uint16_t>(object::node_flags::load(rdram, o) & ~1));
    }
    set_object_s32(rdram, o, 0x88, inside ? 1 : 0);
}
