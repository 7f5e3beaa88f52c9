// Scene-graph node callbacks of the player model and an alpha display list.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t body_records = global::object_slots; // 40-byte player body records
constexpr uint32_t body_record_size = 40;
constexpr uint32_t view_pitch = 0x8033C538;
constexpr uint32_t view_yaw = 0x8033C536;
constexpr uint8_t camera_mode_close = 6;

// A rotation node's three angles.
using rotation_x = Field<int16_t, 0x18>;
using rotation_y = Field<int16_t, 0x1A>;
using rotation_z = Field<int16_t, 0x1C>;
using switch_parameter = Field<int16_t, 0x1C>;

void set_angles(uint8_t* rdram, velkor_context* ctx, uint32_t at) {
    set_gpr(ctx, reg::a0, at);
    set_gpr(ctx, reg::a1, 0);
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    GVDA_CALL(func_8037897C);
}

} // namespace

// Display list that draws node a0 with alpha a1: layer 1 and no blend at 255, else layer
// 5 with a blended render mode; v0 = the list, 0 when the frame's pool is full.
GVDA_FUNC(func_80276F90) {
    const uint32_t graph_node = gpr(ctx, reg::a0);
    const uint32_t alpha = gpr(ctx, reg::a1) & 0xFFFF;
    const bool opaque = alpha == 255;
    const uint16_t flags = node::flags::load(rdram, graph_node);
    node::flags::store(rdram, graph_node, static_cast<uint16_t>((flags & 0x00FF) | (opaque ? 0x0100 : 0x0500)));
    set_gpr(ctx, reg::a0, opaque ? 16 : 24);
    GVDA_CALL(func_80278F2C);
    const uint32_t list = gpr(ctx, reg::v0);
    if (list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t at = list;
    auto put = [&](uint32_t word0, uint32_t word1) {
        sw(rdram, at, word0);
        sw(rdram, at + 4, word1);
        at += 8;
    };
    if (!opaque) {
        put(0xB9000002, 0x00000003);
    }
    put(0xFB000000, 0xFFFFFF00 | (alpha & 0xFF));
    put(0xB8000000, 0x00000000);
    set_gpr(ctx, reg::v0, list);
}

// Callback of a rotation node (the next sibling of a1): the view's angles in the close
// camera mode, else the body record's rotation while its flag allows, else zero.
GVDA_FUNC(func_802773A4) {
    if (gpr(ctx, reg::a0) == 1) {
        const uint32_t callback = gpr(ctx, reg::a1);
        const uint32_t body = body_records + body_record_size * node::callback_parameter::load(rdram, callback);
        const uint32_t rotation = node::next::load(rdram, callback);
        const uint32_t camera = lw(rdram, lw(rdram, global::display_ancestor_276) + 0x18);
        if (lbu(rdram, camera) == camera_mode_close) {
            rotation_x::store(rdram, rotation, lh(rdram, view_pitch));
            rotation_z::store(rdram, rotation, lh(rdram, view_yaw));
        } else if ((player_body::flags::load(rdram, body) & 0x20000000) != 0) {
            rotation_x::store(rdram, rotation, lh(rdram, body + 0x14));
            rotation_y::store(rdram, rotation, lh(rdram, body + 0x16));
            rotation_z::store(rdram, rotation, lh(rdram, body + 0x12));
        } else {
            set_angles(rdram, ctx, player_body::model_rotation::at(body));
            set_angles(rdram, ctx, rotation_x::at(rotation));
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Callback of the player model's case-switch node a1: the case from the body record's
// selector, or from its flag bit 28 when the selector is 0.
GVDA_FUNC(func_802774F4) {
    if (gpr(ctx, reg::a0) == 1) {
        const uint32_t switch_node = gpr(ctx, reg::a1);
        const uint32_t body = body_records;
        const int8_t selector = player_body::model_case::load(rdram, body);
        int16_t selected;
        if (selector != 0) {
            if (switch_parameter::load(rdram, switch_node) != 0) {
                selected = selector < 2 ? selector : 0;
            } else {
                selected = selector < 5 ? selector : 1;
            }
        } else {
            selected = static_cast<int16_t>((player_body::flags::load(rdram, body) >> 28) & 1);
        }
        node::selected_case::store(rdram, switch_node, selected);
    }
    set_gpr(ctx, reg::v0, 0);
}
