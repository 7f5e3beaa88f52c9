// Object state, animation, interaction-size and search utilities.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t sizes_installed = 0x40000000;
constexpr uint32_t touched_bits = 0x0080C001;
constexpr uint32_t searched_list = 4;
constexpr uint32_t list_head_size = 0x68;

// Interaction-size record of an object kind (16 bytes).
namespace hitbox {
using kind = Field<uint32_t, 0x00>;
using down_offset = Field<uint8_t, 0x04>;
using value_0 = Field<int8_t, 0x05>;
using value_1 = Field<int8_t, 0x06>;
using value_2 = Field<int8_t, 0x07>;
using radius = Field<int16_t, 0x08>;
using height = Field<int16_t, 0x0A>;
using hurt_radius = Field<int16_t, 0x0C>;
using hurt_height = Field<int16_t, 0x0E>;
} // namespace hitbox

uint32_t current(uint8_t* rdram) { return lw(rdram, global::current_object); }

bool at_frame(uint8_t* rdram, velkor_context* ctx, uint32_t frame) {
    set_gpr(ctx, reg::a0, frame);
    GVDA_CALL(func_802A0008);
    return gpr(ctx, reg::v0) != 0;
}

void start_animation(uint8_t* rdram, velkor_context* ctx, uint32_t index) {
    set_gpr(ctx, reg::a0, index);
    GVDA_CALL(func_8029F4B4);
}

} // namespace

// Starts animation a0 of the current object's table unless it is playing already.
GVDA_FUNC(func_8029F464) {
    const uint32_t object = current(rdram);
    const uint32_t entry = object::animation_table::load(rdram, object) + 4 * gpr(ctx, reg::a0);
    set_gpr(ctx, reg::a0, object);
    set_gpr(ctx, reg::a1, entry);
    GVDA_CALL(func_8037C658);
}

// Shows the current object again.
GVDA_FUNC(func_8029F620) {
    const uint32_t object = current(rdram);
    object::node_flags::store(rdram, object, object::node_flags::load(rdram, object) | 0x0001);
}

// The first object of list 4 with behaviour script a0 (segmented), active and carried
// state set, nearer than a1 (f32 bits) to the current object; 0 when none.
GVDA_FUNC(func_8029FC9C) {
    const float limit = bits_to_f32(gpr(ctx, reg::a1));
    GVDA_CALL(func_80277F50);
    const uint32_t script = gpr(ctx, reg::v0);
    const uint32_t head = lw(rdram, global::object_list_heads) + list_head_size * searched_list;
    uint32_t object = object::next::load(rdram, head);
    BoundedWalk walk(object::pool_count, "object list");
    while (object != head && walk.next()) {
        if (object::behaviour_script::load(rdram, object) == script && object::active::load(rdram, object) != 0 &&
            object::secondary_state::load(rdram, object) != 0) {
            set_gpr(ctx, reg::a0, current(rdram));
            set_gpr(ctx, reg::a1, object);
            GVDA_CALL(func_8029E2F8);
            if (get_f32(ctx, 0) < limit) {
                set_gpr(ctx, reg::v0, object);
                return;
            }
        }
        object = object::next::load(rdram, object);
    }
    set_gpr(ctx, reg::v0, 0);
}

// Sets the current object's state a0; its timer and sub-state start again.
GVDA_FUNC(func_8029FDB4) {
    const int32_t state = gpr_s(ctx, reg::a0);
    object::state::store(rdram, current(rdram), state);
    object::previous_state::store(rdram, current(rdram), state);
    GVDA_CALL(func_8029FD8C);
}

// v0 = 1 when the current object's animation frame is a0.
GVDA_FUNC(func_802A0008) {
    const int32_t frame = object::animation_frame::load(rdram, current(rdram));
    set_gpr(ctx, reg::v0, frame == gpr_s(ctx, reg::a0) ? 1 : 0);
}

// v0 = 1 when the animation frame lies in [a0, a0 + a1).
GVDA_FUNC(func_802A0050) {
    const int32_t frame = object::animation_frame::load(rdram, current(rdram));
    const int32_t first = gpr_s(ctx, reg::a0);
    set_gpr(ctx, reg::v0, first <= frame && frame < first + gpr_s(ctx, reg::a1) ? 1 : 0);
}

// Hides the current object and takes it out of the interaction passes.
GVDA_FUNC(func_802A057C) {
    GVDA_CALL(func_8029F66C);
    GVDA_CALL(func_8029F6BC);
    GVDA_CALL(func_802A05B4);
}

// Interaction sizes of object a0 from the record at a1, scaled; the kind and values only
// the first time.
GVDA_FUNC(func_802A34A4) {
    const uint32_t object = gpr(ctx, reg::a0);
    const uint32_t hitbox_data = gpr(ctx, reg::a1);
    const uint32_t flags = object::flags::load(rdram, object);
    if ((flags & sizes_installed) == 0) {
        object::flags::store(rdram, object, flags | sizes_installed);
        object::interaction_kind::store(rdram, object, hitbox::kind::load(rdram, hitbox_data));
        object::interaction_value_0::store(rdram, object, hitbox::value_0::load(rdram, hitbox_data));
        object::interaction_value_1::store(rdram, object, hitbox::value_1::load(rdram, hitbox_data));
        object::interaction_value_2::store(rdram, object, hitbox::value_2::load(rdram, hitbox_data));
        GVDA_CALL(func_802A05D4);
    }
    const float sx = object::scale_x::load(rdram, object);
    const float sy = object::scale_y::load(rdram, object);
    object::hit_radius::store(rdram, object, sx * static_cast<float>(hitbox::radius::load(rdram, hitbox_data)));
    object::hit_height::store(rdram, object, sy * static_cast<float>(hitbox::height::load(rdram, hitbox_data)));
    object::hurt_radius::store(rdram, object, sx * static_cast<float>(hitbox::hurt_radius::load(rdram, hitbox_data)));
    object::hurt_height::store(rdram, object, sy * static_cast<float>(hitbox::hurt_height::load(rdram, hitbox_data)));
    object::hit_down_offset::store(rdram, object, sy * static_cast<float>(hitbox::down_offset::load(rdram, hitbox_data)));
}

GVDA_FUNC(func_802A3CEC) {}

// v0 = 1 when the player's object lies in the box a0 <= x <= a1, a2 <= z <= a3 (s16).
GVDA_FUNC(func_802A5034) {
    const float x_min = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a0)));
    const float x_max = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1)));
    const float z_min = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a2)));
    const float z_max = static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a3)));
    const uint32_t player = lw(rdram, global::reference_object);
    const float x = object::pos_x::load(rdram, player);
    const float z = object::pos_z::load(rdram, player);
    set_gpr(ctx, reg::v0, x_min <= x && x <= x_max && z_min <= z && z <= z_max ? 1 : 0);
}

// v0 = 1 when object a0 touched an object other than the player's first; that object
// is told so.
GVDA_FUNC(func_802A513C) {
    const uint32_t object = gpr(ctx, reg::a0);
    if (object::contact_count::load(rdram, object) != 0) {
        const uint32_t touched = object::contacts::load(rdram, object);
        if (touched != lw(rdram, global::reference_object)) {
            object::interaction::store(rdram, touched, object::interaction::load(rdram, touched) | touched_bits);
            set_gpr(ctx, reg::v0, 1);
            return;
        }
    }
    set_gpr(ctx, reg::v0, 0);
}

// Starts animation a0 at frame a1.
GVDA_FUNC(func_802A5248) {
    const uint32_t frame = gpr(ctx, reg::a1);
    start_animation(rdram, ctx, gpr(ctx, reg::a0));
    object::animation_frame::store(rdram, current(rdram), static_cast<int16_t>(frame));
}

// Starts animation a0 and holds it one frame before its last.
GVDA_FUNC(func_802A52C4) {
    start_animation(rdram, ctx, gpr(ctx, reg::a0));
    GVDA_CALL(func_8029FEA4);
}

// Plays sound a2 on frame a0 or frame a1 of the animation, once.
GVDA_FUNC(func_802A540C) {
    const uint32_t second = gpr(ctx, reg::a1);
    const uint32_t sound = gpr(ctx, reg::a2);
    if (at_frame(rdram, ctx, gpr(ctx, reg::a0)) || at_frame(rdram, ctx, second)) {
        set_gpr(ctx, reg::a0, sound);
        GVDA_CALL(func_802CA1E0);
    }
}
