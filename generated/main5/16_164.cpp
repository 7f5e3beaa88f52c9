// Object allocation, object contact test and debug routines.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Tests pairs of objects for contact, moves objects from a free list into a linked list, and edits
// a table of 16-bit tuning values with the pad. Arguments come in a0 and a1 and results go back in
// v0. The contact test writes to both objects or to neither. The editor keeps its on/off switch,
// row and column in global bytes, so they last from one call to the next.
constexpr uint32_t pending_value = global::player_support_object; // word handed on each frame
constexpr uint32_t pad_repeat = global::filtered_buttons;
constexpr uint32_t debug_row = global::debug_text_suppress;  // s8
constexpr uint32_t debug_editor_off = global::data_80330e98; // s8
constexpr uint32_t debug_column = global::data_80330ea0;     // s8
constexpr uint32_t debug_values = global::eight_s16_values;
constexpr uint32_t debug_defaults = global::data_8033d380;
constexpr uint32_t max_contacts = 4;

constexpr uint16_t button_a = 0x8000, button_b = 0x4000, button_z = 0x2000;
constexpr uint16_t button_l = 0x0020, button_r = 0x0010;
constexpr uint32_t pad_up = 0x0800, pad_down = 0x0400, pad_left = 0x0200, pad_right = 0x0100;

} // namespace

GVDA_FUNC(func_802C8F28) { sw(rdram, pending_value, 0); }

// Contact test of the hit cylinders of objects a0 and a1; a contact is recorded in both.
GVDA_FUNC(func_802C8FE4) {
    const uint32_t a = gpr(ctx, reg::a0);
    const uint32_t b = gpr(ctx, reg::a1);
    const float bottom_a = object::pos_y::load(rdram, a) - object::hit_down_offset::load(rdram, a);
    const float bottom_b = object::pos_y::load(rdram, b) - object::hit_down_offset::load(rdram, b);
    const float dx = object::pos_x::load(rdram, a) - object::pos_x::load(rdram, b);
    const float dz = object::pos_z::load(rdram, a) - object::pos_z::load(rdram, b);
    const float reach = object::hit_radius::load(rdram, a) + object::hit_radius::load(rdram, b);
    // The squared distance goes in through f12 and the distance comes back in f0.
    set_f32(ctx, 12, dx * dx + dz * dz);
    GVDA_CALL(func_80323A50);
    const float dist = get_f32(ctx, 0);
    // Equality is no contact: radii of 60 and 40 at a distance of 100 give 0.
    if (reach <= dist) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const float top_a = bottom_a + object::hit_height::load(rdram, a);
    const float top_b = bottom_b + object::hit_height::load(rdram, b);
    const int32_t count_a = object::contact_count::load(rdram, a);
    const int32_t count_b = object::contact_count::load(rdram, b);
    // In height, unlike in the plane, edges that just meet do count as overlap. Both counts are
    // checked before anything is written, so a full object never leaves a one-sided record.
    if (bottom_a > top_b || top_a < bottom_b || count_a > 3 || count_b > 3) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    static_assert(max_contacts == 4);
    // The old count is the index of the next free word: a count of 2 writes at byte 8 of the array
    // and then becomes 3.
    sw(rdram, object::contacts::at(a) + 4 * count_a, b);
    sw(rdram, object::contacts::at(b) + 4 * count_b, a);
    // Each object collects the other's kind; the OR keeps the kinds of earlier contacts.
    object::contact_kinds::store(rdram, a, object::contact_kinds::load(rdram, a) | object::interaction_kind_s32::load(rdram, b));
    object::contact_kinds::store(rdram, b, object::contact_kinds::load(rdram, b) | object::interaction_kind_s32::load(rdram, a));
    object::contact_count::store(rdram, a, static_cast<int16_t>(count_a + 1));
    object::contact_count::store(rdram, b, static_cast<int16_t>(count_b + 1));
    set_gpr(ctx, reg::v0, 1);
}

// Takes the first object of the free list held at a1 and makes it the last of the
// list headed by a0, its node the last child of the object parent node.
GVDA_FUNC(func_802C98A4) {
    const uint32_t head = gpr(ctx, reg::a0);
    const uint32_t holder = gpr(ctx, reg::a1);
    const uint32_t taken = object::next::load(rdram, holder);
    if (taken == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    // Has to run before next of the taken object is overwritten below, or the rest of the free
    // list would be lost.
    object::next::store(rdram, holder, object::next::load(rdram, taken));
    // The list is circular, with the head's previous as its last member. An empty list needs a
    // head that points to itself: last is then the head, and the four writes link head and object
    // to each other both ways.
    const uint32_t last = object::previous::load(rdram, head);
    object::previous::store(rdram, taken, last);
    object::next::store(rdram, taken, head);
    object::next::store(rdram, last, taken);
    object::previous::store(rdram, head, taken);
    set_gpr(ctx, reg::a0, taken);
    GVDA_CALL(func_8037C0BC);
    set_gpr(ctx, reg::a0, global::object_parent_node);
    set_gpr(ctx, reg::a1, taken);
    GVDA_CALL(func_8037C044);
    // Set after the calls, since they may overwrite v0.
    set_gpr(ctx, reg::v0, taken);
}

GVDA_FUNC(func_802CA390) {}

// Debug editor of the tuning values: Z switches it, the pad moves the column and
// changes the entry (B: by 100, A with left: back to its default).
GVDA_FUNC(func_802CAE9C) {
    const uint32_t pad = lw(rdram, global::main_controller);
    // Checked before the early return below; otherwise Z could not switch the editor back on.
    if ((controller::buttons_pressed::load(rdram, pad) & button_z) != 0) {
        sb(rdram, debug_editor_off, lbu(rdram, debug_editor_off) ^ 1);
    }
    const uint16_t held = controller::buttons_held::load(rdram, pad);
    if ((held & (button_l | button_r)) != 0 || lb(rdram, debug_editor_off) != 0) {
        return;
    }
    const int32_t step = (held & button_b) != 0 ? 100 : 1;
    const uint32_t repeat = lw(rdram, pad_repeat);
    // The column stays within 0 to 7 because a row holds eight 16-bit entries. It moves before any
    // entry is changed, so up and left in one call edit the new column.
    if ((repeat & pad_up) != 0) {
        const int32_t column = lb(rdram, debug_column) - 1;
        sb(rdram, debug_column, static_cast<uint8_t>(column < 0 ? 0 : column));
    }
    if ((repeat & pad_down) != 0) {
        const int32_t column = lb(rdram, debug_column) + 1;
        sb(rdram, debug_column, static_cast<uint8_t>(column > 7 ? 7 : column));
    }
    // Byte address of the selected entry: row 2, column 3 gives 2 * 16 + 3 * 2 = 38. Values and
    // defaults share this layout, so one formula serves both tables.
    auto entry = [&](uint32_t table) {
        return table + 16 * static_cast<uint32_t>(lb(rdram, debug_row)) + 2 * static_cast<uint32_t>(lb(rdram, debug_column));
    };
    if ((repeat & pad_left) != 0) {
        if ((held & button_a) != 0) {
            sh(rdram, entry(debug_values), lhu(rdram, entry(debug_defaults)));
        } else {
            sh(rdram, entry(debug_values), static_cast<uint16_t>(lh(rdram, entry(debug_values)) - step));
        }
    }
    if ((repeat & pad_right) != 0) {
        // The sum is cut to 16 bits, so 32767 plus 1 is stored as -32768. Left and right in one
        // call cancel out unless A is held.
        sh(rdram, entry(debug_values), static_cast<uint16_t>(lh(rdram, entry(debug_values)) + step));
    }
}

GVDA_FUNC(func_802CB0B0) {}
