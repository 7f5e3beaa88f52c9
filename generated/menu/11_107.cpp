// Item row selection screen: the row of item objects, the selection and the screen's texts.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

// Runs a selection screen for a row of up to six item objects plus one extra. func_80177560 resets
// the shared bytes and stores the collected count; func_80176B20 depends on that count to choose
// models, spawn the row and set the cursor. func_80176DF0 then turns the cursor into a row index
// and writes a state into the row's objects, which func_801768E0 reads to shrink, grow or spin the
// current one. func_80177518 draws the texts through func_80177144, using the same shown count and
// selected index.
constexpr uint32_t items = 0x801B9A80;      // u32[6]
// Lies directly behind the six words of items (0x801B9A80 + 24), so a row index of 6 would
// overwrite it.
constexpr uint32_t extra_item = 0x801B9A98;
constexpr uint32_t cleared_byte = global::signed_byte; // 0x801B9AA0
constexpr uint32_t collected = 0x801B9AA1;  // k
constexpr uint32_t shown = 0x801B9AA2;      // n
constexpr uint32_t first_open = global::below_byte; // u, 1-based
constexpr uint32_t raw_cursor = 0x801A81A4;  // s8
constexpr uint32_t selected = global::selected_item; // s8
constexpr uint32_t item_behaviour = 0x1300302C;
constexpr uint32_t max_items = 6;

// Fields of an item object (a main-segment object).
namespace item {
using angle = Field<int32_t, 0xD4>;
using state = Field<int32_t, 0xF4>;
using timer = Field<int32_t, 0xF8>;
using scale = Field<float, 0x108>;
} // namespace item

int32_t slot_index(uint8_t* rdram) { return lh(rdram, global::save_file_number) - 1; }
int32_t course_index(uint8_t* rdram) { return lh(rdram, global::selector_word) - 1; }

uint8_t item_flags(uint8_t* rdram, velkor_context* ctx) {
    return static_cast<uint8_t>(call_with(rdram, ctx, fn::func_8027A1C8,
                                          {static_cast<uint32_t>(slot_index(rdram)), static_cast<uint32_t>(course_index(rdram))}));
}

// Creates an item object under the current object (model, x, y, z, no rotation).
uint32_t spawn_item(uint8_t* rdram, velkor_context* ctx, uint32_t model, int32_t x, int32_t y, int32_t z) {
    // The first four arguments go through call_with; the position and the three zero rotations are
    // the fifth to tenth and must already be in the outgoing stack area when the call is made.
    StackFrame frame(ctx, 48);
    sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(x));
    sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(y));
    sw(rdram, frame.outgoing_arg(2), static_cast<uint32_t>(z));
    sw(rdram, frame.outgoing_arg(3), 0);
    sw(rdram, frame.outgoing_arg(4), 0);
    sw(rdram, frame.outgoing_arg(5), 0);
    return call_with(rdram, ctx, fn::func_8029E9AC, {lw(rdram, global::current_object), 0, model, item_behaviour});
}

void colour(uint8_t* rdram, uint32_t rgba) { append_command(rdram, 0xFB000000, rgba); }

} // namespace

// Counts the collected items (the extra item not among them).
GVDA_FUNC(func_80177560) {
    const uint8_t flags = item_flags(rdram, ctx);
    sb(rdram, cleared_byte, 0);
    // One halfword store clears two bytes. The zero in first_open matters: func_80176B20 takes it
    // to mean that no gap has been found yet.
    sh(rdram, shown, 0); // n and u
    sw(rdram, global::data_801a81a8, 0);
    int32_t k = static_cast<int32_t>(call_with(
        rdram, ctx, fn::func_80279F80, {static_cast<uint32_t>(slot_index(rdram)), static_cast<uint32_t>(course_index(rdram))}));
    // Flag 0x40 stands for the extra item, which the count includes; 4 with the flag leaves k = 3
    // for the row.
    if ((flags & 0x40) != 0) {
        k -= 1;
    }
    sb(rdram, collected, static_cast<uint8_t>(k));
}

// Builds the row: the collected items and the first uncollected one, then spawns them.
GVDA_FUNC(func_80176B20) {
    const uint8_t flags = item_flags(rdram, ctx);
    const uint32_t k = lbu(rdram, collected);
    uint32_t model[max_items + 1] = {};
    uint32_t found = 0;
    uint32_t n = 0;
    // The row holds at most six items; flags with fewer bits than the count end there.
    for (uint32_t i = 0;; ++i) {
        n = i;
        // Stops once k set bits were seen, so gaps after the last collected item are not added
        // here. Flags 0b000101 with k = 2 give models 122, 121, 122 and n = 3.
        if (found == k || i == max_items) {
            break;
        }
        if ((flags & (1u << i)) != 0) {
            model[i] = 122;
            found += 1;
        } else {
            model[i] = 121;
            // Only the first gap is recorded. The items before it are all collected, so its row
            // index is also its cursor position.
            if (lbu(rdram, first_open) == 0) {
                sb(rdram, first_open, static_cast<uint8_t>(i + 1));
                sb(rdram, raw_cursor, static_cast<uint8_t>(i));
            }
        }
    }
    // n == k means the set bits ran from bit 0 without a gap, so the next item is appended as the
    // open one. Flags 0b11 with k = 2 give a third item, first_open 3 and cursor 2.
    if (n == k && n != max_items) {
        model[n] = 121;
        sb(rdram, first_open, static_cast<uint8_t>(n + 1));
        sb(rdram, raw_cursor, static_cast<uint8_t>(n));
        n += 1;
    }
    if (k == 6) {
        sb(rdram, first_open, static_cast<uint8_t>(n));
    }
    if (k == 0) {
        sb(rdram, first_open, 1);
    }
    sb(rdram, shown, static_cast<uint8_t>(n));
    for (uint32_t i = 0; i < n; ++i) {
        // Spreads the row around x = 0: one item sits at 0, three sit at -150, 2 and 154.
        const int32_t x = 152 * static_cast<int32_t>(i) - 75 * static_cast<int32_t>(n) + 75;
        const uint32_t made = spawn_item(rdram, ctx, model[i], x, 248, -300);
        sw(rdram, items + 4 * i, made);
        item::scale::store(rdram, made, 1.0f);
    }
    call_with(rdram, ctx, fn::func_80176A74, {flags});
}

// Spawns the extra item when the flags a0 hold 0x40.
GVDA_FUNC(func_80176A74) {
    if ((gpr(ctx, reg::a0) & 0x40) == 0) {
        return;
    }
    const uint32_t made = spawn_item(rdram, ctx, 122, 370, 24, -300);
    sw(rdram, extra_item, made);
    item::scale::store(rdram, made, lwc1(rdram, 0x801A81DC));
    // State 2 spins without changing the scale. func_80176DF0 writes states through the items
    // array alone, so it does not reset this object.
    item::state::store(rdram, made, 2);
}

// Moves the selection along the row and marks the selected item.
GVDA_FUNC(func_80176DF0) {
    const uint8_t flags = item_flags(rdram, ctx);
    const uint32_t k = lbu(rdram, collected);
    const uint32_t n = lbu(rdram, shown);
    const uint32_t u = lbu(rdram, first_open);
    if (k == 6) {
        call_with(rdram, ctx, fn::func_802D862C, {2, raw_cursor, 0, n - 1});
        sb(rdram, selected, lbu(rdram, raw_cursor));
    } else {
        sb(rdram, selected, 0);
        // The cursor range 0 to k covers the k collected items plus the first open one.
        call_with(rdram, ctx, fn::func_802D862C, {2, raw_cursor, 0, k});
        int32_t left = lb(rdram, raw_cursor);
        for (uint32_t i = 0; i < n && i < max_items; ++i) {
            // Skips items that cannot be chosen. With bits 0 and 3 set and u = 2, the cursor
            // values 0, 1 and 2 select the row indices 0, 1 and 3.
            if ((flags & (1u << i)) != 0 || i + 1 == u) {
                if (left == 0) {
                    sb(rdram, selected, static_cast<uint8_t>(i));
                    break;
                }
                left -= 1;
            }
        }
    }
    const int32_t chosen = lb(rdram, selected);
    for (uint32_t i = 0; i < n && i < max_items; ++i) {
        item::state::store(rdram, lw(rdram, items + 4 * i), static_cast<int32_t>(i) == chosen ? 1 : 0);
    }
}

// Behaviour step of an item object: shrink at rest, grow and spin when selected.
GVDA_FUNC(func_801768E0) {
    const uint32_t object = lw(rdram, global::current_object);
    float scale = item::scale::load(rdram, object);
    switch (item::state::load(rdram, object)) {
    case 0:
        // The step is subtracted in double precision and rounded once to float; the floor of 1.0
        // is the scale the row was spawned with.
        scale = static_cast<float>(static_cast<double>(scale) - ldc1(rdram, 0x801A81C0));
        if (scale < 1.0f) {
            scale = 1.0f;
        }
        item::scale::store(rdram, object, scale);
        item::angle::store(rdram, object, 0);
        break;
    case 1:
        scale = static_cast<float>(static_cast<double>(scale) + ldc1(rdram, 0x801A81C8));
        if (ldc1(rdram, 0x801A81D0) < static_cast<double>(scale)) {
            scale = lwc1(rdram, 0x801A81D8);
        }
        item::scale::store(rdram, object, scale);
        item::angle::store(rdram, object, item::angle::load(rdram, object) + 2048);
        break;
    case 2:
        item::angle::store(rdram, object, item::angle::load(rdram, object) + 2048);
        break;
    default:
        break;
    }
    set_f32(ctx, 12, item::scale::load(rdram, lw(rdram, global::current_object)));
    GVDA_CALL(func_8029F430);
    const uint32_t again = lw(rdram, global::current_object);
    item::timer::store(rdram, again, item::timer::load(rdram, again) + 1);
}

// Display callback: kind 1 draws the screen's texts; v0 = 0.
GVDA_FUNC(func_80177518) {
    if ((gpr(ctx, reg::a0) & 0xFFFF) == 1) {
        GVDA_CALL(func_80177144);
    }
    set_gpr(ctx, reg::v0, 0);
}

// The screen's texts: the slot and course heading, the course name, its number and the
// selected item's name with the item numbers.
GVDA_FUNC(func_80177144) {
    StackFrame frame(ctx, 48);
    const uint32_t got_text = frame.slot(24);
    const uint32_t number_text = frame.slot(32);
    copy_bytes(rdram, 0x801A81AC, got_text, 8);
    copy_bytes(rdram, 0x801A81B4, number_text, 2);
    const uint32_t slot = static_cast<uint32_t>(slot_index(rdram));
    const uint32_t course = static_cast<uint32_t>(course_index(rdram));
    const uint32_t names = call_with(rdram, ctx, fn::func_80277F50, {0x02010F68});
    const uint32_t name = call_with(rdram, ctx, fn::func_80277F50, {lw(rdram, names + 4 * course)});
    const uint32_t acts = call_with(rdram, ctx, fn::func_80277F50, {0x0201192C});

    GVDA_CALL(func_802D7384);
    call_list(rdram, 0x02011B60);
    colour(rdram, 0xFFFFFFFF);
    sw(rdram, frame.outgoing_arg(0), 106);
    call_with(rdram, ctx, fn::func_802D89B8, {1, slot, course, 155});
    call_list(rdram, 0x02011BC8);

    call_list(rdram, 0x02011CC8);
    colour(rdram, 0x000000FF);
    if (call_with(rdram, ctx, fn::func_8027A310, {slot, course}) != 0) {
        call_with(rdram, ctx, fn::func_802D77DC, {102, 118, got_text});
    }
    // Skips the first three bytes of the name both here and in the draw call, so the x is worked
    // out for the text that is shown. The float travels as raw bits in an integer argument.
    const uint32_t w = call_with(rdram, ctx, fn::func_802D8844, {160, name + 3, f32_to_bits(10.0f)});
    call_with(rdram, ctx, fn::func_802D77DC, {s16(static_cast<int32_t>(w)), 33, name + 3});
    call_list(rdram, 0x02011D50);

    GVDA_CALL(func_80176FC4);

    call_list(rdram, 0x0700BC40);
    colour(rdram, 0x000000FF);
    const int32_t n = lbu(rdram, shown);
    if (n != 0) {
        // The table holds six names per course: course index 2 with selection 3 reads entry 15.
        const uint32_t index = course * 6 + static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, selected)));
        const uint32_t item_name = call_with(rdram, ctx, fn::func_80277F50, {lw(rdram, acts + 4 * index)});
        const uint32_t x = call_with(rdram, ctx, fn::func_802D8844, {163, item_name, f32_to_bits(8.0f)});
        call_with(rdram, ctx, fn::func_802D7E88, {s16(static_cast<int32_t>(x)), 81, item_name});
    }
    for (int32_t i = 1; i <= n; ++i) {
        sb(rdram, number_text, static_cast<uint8_t>(i));
        // Spaces the numbers 34 apart around x = 156: one item gives 156, three give 122, 156 and
        // 190.
        call_with(rdram, ctx, fn::func_802D7E88, {s16(34 * i - 17 * n + 139), 38, number_text});
    }
    call_list(rdram, 0x0700BC98);
}

// The course number in its frame.
GVDA_FUNC(func_80176FC4) {
    StackFrame frame(ctx, 40);
    const uint32_t digits = frame.slot(24);
    call_with(rdram, ctx, fn::func_802D7070, {1, f32_to_bits(158.0f), f32_to_bits(81.0f), 0});
    call_list(rdram, 0x0700DD60);
    // Pops the matrix stack after the frame list, so the digits are not drawn under the frame's
    // matrix.
    append_command(rdram, 0xBD000000, 0);
    call_list(rdram, 0x02011B60);
    colour(rdram, 0xFFFFFFFF);
    const int32_t course = lh(rdram, global::selector_word);
    call_with(rdram, ctx, fn::func_802D8B34, {static_cast<uint32_t>(course), digits});
    // A second digit widens the number, so 10 and above start 9 further left.
    call_with(rdram, ctx, fn::func_802D7B84, {2, course < 10 ? 152u : 143u, 158, digits});
    call_list(rdram, 0x02011BC8);
}
