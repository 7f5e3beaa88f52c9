// Cursor, menus and image drawing.
#include "11_135.h"
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::scene;
using gvda::menu::call_with;
namespace g = gvda::records::global;
namespace view = gvda::records::menu_view;

namespace {

// Builds menu screens as groups of objects wrapped in views, and draws images through display-list
// commands. The builders fill a group, make a view over it and attach the group to the parent
// passed in a0. They leave view addresses in fixed memory words, where the updating functions find
// them; a zero word makes those return early. So the cursor must be built before func_801A4D4C can
// move it, and the three-row menu before func_801A4A58 can mark an entry.
constexpr uint32_t input = records::menu_input::address;
constexpr uint32_t cursor_record = 0x801A8848;
constexpr uint32_t cursor_view = g::cursor_view; // 0x801A8874
constexpr uint32_t menu_view_word = 0x801A8878;
constexpr uint32_t entry_count = 0x801A887C;
constexpr uint32_t entries = 0x801BD908;
constexpr uint32_t selectable = 0x801BD930, selectable_count = 0x801A8880;
constexpr uint32_t image_released = 0x801A88C0, image_held = 0x801A90C8;
constexpr uint32_t bar_a = 0x801A883C, bar_b = 0x801A8834, bar_c = 0x801A8838;
constexpr uint32_t share_a = 0x801A881C, share_b = 0x801A8820, share_c = 0x801A8818;
constexpr uint32_t label_bound = 32;

// The call returns the address of an eight-byte slot in v0, which is read at once; each emit
// overwrites whatever a caller had left there.
void emit(uint8_t* rdram, velkor_context* ctx, uint32_t word0, uint32_t word1) {
    GVDA_CALL(func_8019B158);
    const uint32_t slot = gpr(ctx, reg::v0);
    sw(rdram, slot, word0);
    sw(rdram, slot + 4, word1);
}

// A view over `group`: func_8017D3E8(name, flags, 2, x, y, width, height, group).
uint32_t make_view(uint8_t* rdram, velkor_context* ctx, uint32_t name, uint32_t flags, int32_t x, int32_t y,
                   int32_t width, int32_t height, uint32_t group) {
    return call_with_stack(rdram, ctx, fn::func_8017D3E8, {name, flags, 2, static_cast<uint32_t>(x)},
                           {static_cast<uint32_t>(y), static_cast<uint32_t>(width), static_cast<uint32_t>(height), group});
}

uint32_t make(uint8_t* rdram, velkor_context* ctx, uint32_t maker, uint32_t name) {
    return call_with(rdram, ctx, fn::func_80184BF8, {maker, name});
}

void attach(uint8_t* rdram, velkor_context* ctx, uint32_t parent, uint32_t group) {
    // A zero parent is allowed: the group and its view are built but stay unattached.
    if (parent != 0) {
        call_with(rdram, ctx, fn::func_8017DC14, {parent, group});
    }
}

// The setter receives coordinates but no object address, so callers place an object right after
// making it and before making the next one.
void place(uint8_t* rdram, velkor_context* ctx, fn::Id setter, float x, float y) {
    call_xyz(rdram, ctx, setter, x, y, 0.0f);
}

} // namespace

// Marks the menu entry under the cursor.
GVDA_FUNC(func_801A4A58) {
    const uint32_t v = lw(rdram, cursor_view), m = lw(rdram, menu_view_word);
    if (v == 0 || m == 0) {
        return;
    }
    const float cx = view::x::load(rdram, v), cy = view::y::load(rdram, v);
    const float mx = view::x::load(rdram, m), my = view::y::load(rdram, m);
    // All four comparisons are strict, so a cursor exactly on an edge counts as outside.
    if (mx < cx && cx < mx + view::width::load(rdram, m) && my < cy && cy < my + view::height::load(rdram, m)) {
        // Rows are 25 high, the spacing func_801A6138 uses, so the two must change together. With
        // the view at y 20, a cursor at 50 gives 30 / 25 = 1.2 and row 1. That view is 150 high
        // but holds three rows, so an offset of 80 gives row 3, which the count test rejects.
        const uint32_t row = static_cast<uint32_t>(trunc_w(static_cast<double>(cy - my) / 25.0));
        if (row < lw(rdram, entry_count)) {
            const uint32_t e = lw(rdram, entries + 4 * row);
            sh(rdram, e + 0x12, static_cast<uint16_t>(lhu(rdram, e + 0x12) | 0x10));
        }
    }
}

// The bar positions from the last shares, then the new shares.
GVDA_FUNC(func_801A4C44) {
    // The old share is read before the calls below replace it, so the bars trail the shares by one
    // call. A share of 0.5 moves a bar to 0.5 * 50 + 20 = 45.
    const float share = lwc1(rdram, share_a);
    if (lw(rdram, bar_a) != 0) {
        swc1(rdram, lw(rdram, bar_a) + 0x14, 20.0f);
    }
    for (const uint32_t bar : {bar_b, bar_c}) {
        if (lw(rdram, bar) != 0) {
            swc1(rdram, lw(rdram, bar) + 0x14, share * 50.0f + 20.0f);
        }
    }
    sw(rdram, share_a, call_with(rdram, ctx, fn::func_8018D160, {0x801B957C}));
    sw(rdram, share_b, call_with(rdram, ctx, fn::func_8018D160, {0x801B9584}));
    sw(rdram, share_c, call_with(rdram, ctx, fn::func_8018D160, {0x801B9588}));
}

// Updates and draws the cursor.
GVDA_FUNC(func_801A4D4C) {
    const uint32_t v = lw(rdram, cursor_view);
    if (v == 0) {
        return;
    }
    // The flag is still set at a difference of 299 and is cleared from 300 on.
    if (lw(rdram, input + 0xE8) - lw(rdram, input + 0xDC) > 299) {
        view::flags::store(rdram, v, view::flags::load(rdram, v) & ~0x800u);
        call_with(rdram, ctx, fn::func_80178254, {2});
    } else {
        view::flags::store(rdram, v, view::flags::load(rdram, v) | 0x800u);
        call_with(rdram, ctx, fn::func_80178254, {1});
    }
    view::x::store(rdram, v, static_cast<float>(lw_s(rdram, input + 0xD0)));
    view::y::store(rdram, v, static_cast<float>(lw_s(rdram, input + 0xD4)));
    const uint32_t record = lw(rdram, cursor_record);
    // func_801A676C creates one display list per buffer index, at +0x48 and +0x4C, so the index
    // must be 0 or 1. The chosen list is rewritten from here up to func_8019EBAC.
    call_with(rdram, ctx, fn::func_8019E93C, {lw(rdram, record + 0x48 + 4 * lw(rdram, g::display_list_buffer_index))});
    const uint32_t image = (lw(rdram, input + 0xD8) & 0x80000000u) != 0 ? image_held : image_released;
    call_with_stack(rdram, ctx, fn::func_801A6430,
                    {image, static_cast<uint32_t>(trunc_w(view::x::load(rdram, v))),
                     static_cast<uint32_t>(trunc_w(view::y::load(rdram, v))), 32},
                    {32});
    GVDA_CALL(func_8019EBAC);
    // The owner's bounds are applied after drawing, so they change only the stored position, which
    // func_801A4A58 reads. The far edge is included: with an owner at x 0 and width 320, x 330
    // becomes 320.
    const uint32_t o = view::owner_view::load(rdram, v);
    const float ox = view::x::load(rdram, o), oy = view::y::load(rdram, o);
    if (view::x::load(rdram, v) < ox) {
        view::x::store(rdram, v, ox);
    }
    if (view::x::load(rdram, v) > ox + view::width::load(rdram, o)) {
        view::x::store(rdram, v, ox + view::width::load(rdram, o));
    }
    if (view::y::load(rdram, v) < oy) {
        view::y::store(rdram, v, oy);
    }
    if (view::y::load(rdram, v) > oy + view::height::load(rdram, o)) {
        view::y::store(rdram, v, oy + view::height::load(rdram, o));
    }
}

// Appends view a0 to the selectable views; v0 = the new count.
GVDA_FUNC(func_801A5D28) {
    // The old count is the index of the free slot. A view added twice takes two slots.
    const uint32_t count = lw(rdram, selectable_count);
    sw(rdram, selectable + 4 * count, gpr(ctx, reg::a0));
    sw(rdram, selectable_count, count + 1);
    set_gpr(ctx, reg::v0, count + 1);
}

// A 320 x 240 view of one text label, under parent group a0.
GVDA_FUNC(func_801A5DC0) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const uint32_t group = call_with(rdram, ctx, fn::func_8017DA04, {0});
    const uint32_t label = make(rdram, ctx, 12, 0);
    place(rdram, ctx, fn::func_80187794, 10.0f, 230.0f);
    sw(rdram, label + 0x30, 3);
    call_with(rdram, ctx, fn::func_8017DC14, {group, label});
    make_view(rdram, ctx, 0, 0xA0018, 0, 0, 320, 240, group);
    attach(rdram, ctx, parent, group);
}

// Pages of numbered labels, 14 apart from 20 down to 200, at most 32, under parent a0.
GVDA_FUNC(func_801A5ED0) {
    const uint32_t parent = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x38);
    const uint32_t name = frame.slot(0x18);
    uint32_t group = 0;
    int32_t row = 20;
    for (uint32_t i = 0; i < label_bound; ++i) {
        // A page's group is made only when a label needs it, so no empty page is left at the end.
        if (group == 0) {
            group = call_with(rdram, ctx, fn::func_8017DA04, {0});
        }
        call_with(rdram, ctx, fn::func_803224F0, {name, 0x801B9658, i});
        const uint32_t label = make(rdram, ctx, 12, name);
        place(rdram, ctx, fn::func_80187794, 10.0f, static_cast<float>(row));
        call_with(rdram, ctx, fn::func_8017DC14, {group, label});
        row += 14;
        // Thirteen labels fit, at 20, 34 and so on to 188; the next row, 202, closes the page. The
        // 32 labels thus make pages of 13, 13 and 6, the last closed by the second condition.
        if (row > 200 || i + 1 == label_bound) {
            make_view(rdram, ctx, 0, 0xA6018, 0, 10, 320, 200, group);
            attach(rdram, ctx, parent, group);
            group = 0;
            row = 20;
        }
    }
}

// The three-row menu view, under parent a0.
GVDA_FUNC(func_801A6138) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const uint32_t group = call_with(rdram, ctx, fn::func_8017DA04, {0});
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t entry = make(rdram, ctx, 11, 0);
        place(rdram, ctx, fn::func_80188738, 5.0f, 25.0f * static_cast<float>(i));
        sw(rdram, entries + 4 * i, entry);
        call_with(rdram, ctx, fn::func_8017DC14, {group, entry});
    }
    // func_801A4A58 bounds its index into the entries with this count, so it has to equal the
    // number stored by the loop above.
    sw(rdram, entry_count, 3);
    sw(rdram, menu_view_word, make_view(rdram, ctx, 0, 0x6418, 100, 20, 110, 150, group));
    attach(rdram, ctx, parent, group);
}

// Draws image a0 at (a1, a2), a3 wide and [sp+16] high, in 32 x 32 tiles.
GVDA_FUNC(func_801A6430) {
    // The arguments are copied first because a0 is overwritten for the address conversion below,
    // and each emit makes a call of its own.
    const uint32_t image = gpr(ctx, reg::a0);
    const int32_t x = gpr_s(ctx, reg::a1), y = gpr_s(ctx, reg::a2);
    const int32_t w = gpr_s(ctx, reg::a3), h = static_cast<int32_t>(stack_arg(rdram, ctx, 0));
    set_gpr(ctx, reg::a0, 0x801B5468);
    GVDA_CALL(osVirtualToPhysical_velkor);
    emit(rdram, ctx, 0x06000000, gpr(ctx, reg::v0));
    // Coordinates are in quarter pixels, cut to 12 bits: 100 becomes 400, or 0x190. Positions
    // outside 0 to 1023 wrap, so -1 becomes 0xFFC.
    auto coordinate = [](int32_t v) { return static_cast<uint32_t>(v * 4) & 0xFFC; };
    // Only whole tiles are drawn: a height of 40 takes two passes and covers 64 rows. A zero width
    // or height draws no tile but still emits the closing commands.
    for (int32_t row = 0; row < h; row += 32) {
        for (int32_t column = 0; column < w; column += 32) {
            emit(rdram, ctx, 0xFD100000, image + static_cast<uint32_t>(64 * row + 2 * column));
            emit(rdram, ctx, 0xF5100000, 0x07000000);
            emit(rdram, ctx, 0xE6000000, 0);
            emit(rdram, ctx, 0xF3000000, 0x073FF100);
            emit(rdram, ctx, 0xE7000000, 0);
            emit(rdram, ctx, 0xF5101000, 0);
            emit(rdram, ctx, 0xF2000000, 0x0007C07C);
            // The lower right corner goes in the first word and the upper left in the second, x
            // above y. For a tile at 100, 100 the corners are 132 and 100, giving 0xE4210210 and
            // 0x00190190.
            emit(rdram, ctx, 0xE4000000 + (coordinate(x + 32) << 12) + coordinate(y + row + 32),
                 (coordinate(x) << 12) + coordinate(y + row));
            emit(rdram, ctx, 0xB3000000, 0);
            emit(rdram, ctx, 0xB2000000, 0x04000400);
        }
    }
    emit(rdram, ctx, 0xE7000000, 0);
    emit(rdram, ctx, 0xBA001402, 0);
    emit(rdram, ctx, 0xB900031D, 0x00442478);
    emit(rdram, ctx, 0xBB000000, 0x80008000);
}

// Builds the cursor record and its view, under parent group a0.
GVDA_FUNC(func_801A676C) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const uint32_t record = call_with(rdram, ctx, fn::func_8019797C, {0, 0x801B96E0});
    sw(rdram, cursor_record, record);
    // One display list for each buffer index, opened, filled and closed before the next is made.
    // The image at 100, 100 is a first content that func_801A4D4C replaces with one at the cursor
    // position.
    for (const uint32_t at : {0x48u, 0x4Cu}) {
        sw(rdram, lw(rdram, cursor_record) + at, call_with(rdram, ctx, fn::func_8019E9F4, {7}));
        call_with_stack(rdram, ctx, fn::func_801A6430, {image_released, 100, 100, 32}, {32});
        GVDA_CALL(func_8019EBAC);
    }
    call_with(rdram, ctx, fn::func_80186CAC, {0x801B96E8});
    const uint32_t object = make(rdram, ctx, 1, 0);
    // The two float arguments go into f12 and f14 by hand, immediately before the call, because
    // the argument list below carries only integers.
    set_f32(ctx, 12, 0.0f);
    set_f32(ctx, 14, 0.0f);
    call_with(rdram, ctx, fn::func_80186E74, {object, 0, 0});
    call_with(rdram, ctx, fn::func_8018A590, {3});
    call_with(rdram, ctx, fn::func_801868A4, {cursor_record});
    call_with(rdram, ctx, fn::func_80186CDC, {0x801B96F0});
    const uint32_t group = call_with(rdram, ctx, fn::func_80186BFC, {0x801B96F8});
    const uint32_t v = make_view(rdram, ctx, 0x801A9700, 0xE0018, 0, 0, 32, 32, group);
    view::flags::store(rdram, v, view::flags::load(rdram, v) & ~0x800u);
    // Stored only after the record and its lists exist, because a nonzero word here lets
    // func_801A4D4C use them.
    sw(rdram, cursor_view, v);
    attach(rdram, ctx, parent, group);
}

// Prints the timers of view a0 unless its flag 0x100000 is set.
GVDA_FUNC(func_801A6904) {
    const uint32_t v = gpr(ctx, reg::a0);
    // func_801A6954 creates its view with 0xE0018, which lacks this bit, so that view prints
    // unless the bit is set later.
    if ((view::flags::load(rdram, v) & 0x100000) == 0) {
        call_with(rdram, ctx, fn::func_8018C86C, {v});
    }
}

// A six-button bar and 32 numbered entries in a selectable view, under parent a0.
GVDA_FUNC(func_801A6954) {
    const uint32_t parent = gpr(ctx, reg::a0);
    const uint32_t group = call_with(rdram, ctx, fn::func_8017DA04, {0});
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t button = make(rdram, ctx, 11, 0);
        place(rdram, ctx, fn::func_80188738, 20.0f + 50.0f * static_cast<float>(i), 5.0f);
        place(rdram, ctx, fn::func_80189240, 50.0f, 5.0f);
        sw(rdram, button + 0x5C, (i & 1) != 0 ? 9 : 1);
        call_with(rdram, ctx, fn::func_8017DC14, {group, button});
    }
    StackFrame frame(ctx, 0x38);
    const uint32_t name = frame.slot(0x18);
    for (uint32_t i = 0; i < label_bound; ++i) {
        call_with(rdram, ctx, fn::func_803224F0, {name, 0x801B9658, i});
        const uint32_t entry = make(rdram, ctx, 12, name);
        // Counting from i + 1 starts the entries at y 15, below the buttons at 5, and puts the
        // last at 15 * 32 = 480.
        place(rdram, ctx, fn::func_80187794, 20.0f, 15.0f * static_cast<float>(i + 1));
        call_with(rdram, ctx, fn::func_8017DC14, {group, entry});
    }
    const uint32_t v = make_view(rdram, ctx, 0, 0xE0018, 0, 10, 320, 270, group);
    // The view holds a guest address, here that of func_801A6904, not a host function pointer.
    view::game_address_view_function::store(rdram, v, 0x801A6904);
    call_with(rdram, ctx, fn::func_801A5D28, {v});
    attach(rdram, ctx, parent, group);
}
