// View drawing commands: fill, depth clear, scissor and modes of the current view.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t static_list = 0x801B5290;

// Appends one command through the command-slot taker of the current record.
void emit(uint8_t* rdram, velkor_context* ctx, uint32_t word0, uint32_t word1) {
    GVDA_CALL(func_8019B158);
    const uint32_t slot = gpr(ctx, reg::v0);
    sw(rdram, slot, word0);
    sw(rdram, slot + 4, word1);
}
void pipe_sync(uint8_t* rdram, velkor_context* ctx) { emit(rdram, ctx, 0xE7000000, 0); }

// A corner: truncated toward zero, a negative value becoming 0xFFFFFFFF.
uint32_t corner(float value) {
    const int32_t whole = trunc_w(value);
    return whole < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(whole);
}

// The fill rectangle over the current view.
void fill_view_rectangle(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t view = lw(rdram, global::current_view);
    const float x = menu_view::x::load(rdram, view);
    const float y = menu_view::y::load(rdram, view);
    const uint32_t ulx = corner(x), uly = corner(y);
    const uint32_t lrx = corner((x + menu_view::width::load(rdram, view)) - 1.0f);
    const uint32_t lry = corner((y + menu_view::height::load(rdram, view)) - 1.0f);
    emit(rdram, ctx, 0xF6000000 + ((lrx & 0x3FF) << 14) + ((lry & 0x3FF) << 2), ((ulx & 0x3FF) << 14) + ((uly & 0x3FF) << 2));
}

} // namespace

// Fills the current view's rectangle with its fill colour.
GVDA_FUNC(func_801A1C70) {
    pipe_sync(rdram, ctx);
    GVDA_CALL(func_8019E780);
    set_gpr(ctx, reg::a0, menu_view::fill_colour_red::at(lw(rdram, global::current_view)));
    GVDA_CALL(func_8019E438);
    fill_view_rectangle(rdram, ctx);
    pipe_sync(rdram, ctx);
}

// Clears the owner view's depth buffer over the current view's rectangle.
GVDA_FUNC(func_801A1FB0) {
    pipe_sync(rdram, ctx);
    emit(rdram, ctx, 0xBA001402, 0x00300000);
    emit(rdram, ctx, 0xB900031D, 0x0F0A4000);
    GVDA_CALL(func_8019E724);
    const uint32_t owner = menu_view::owner_view::load(rdram, lw(rdram, global::current_view));
    const uint32_t width = corner(menu_view::width::load(rdram, owner) - 1.0f);
    emit(rdram, ctx, 0xFF100000 + (width & 0xFFF), menu_view::depth_buffer_address::load(rdram, owner) & 0x00FFFFFF);
    emit(rdram, ctx, 0xF7000000, 0xFFFCFFFC);
    fill_view_rectangle(rdram, ctx);
    pipe_sync(rdram, ctx);
    GVDA_CALL(func_8019E780);
}

// Cycle type one-cycle, then the render mode of the current view.
GVDA_FUNC(func_801A2450) {
    emit(rdram, ctx, 0xBA001402, 0);
    GVDA_CALL(func_801A1B40);
}

// Does nothing.
GVDA_FUNC(func_801A24A0) {}

// Does nothing.
GVDA_FUNC(func_801A24B4) {}

// a0 set: a call of the static list; else texture off and the shade combine.
GVDA_FUNC(func_801A24C8) {
    if (gpr(ctx, reg::a0) != 0) {
        set_gpr(ctx, reg::a0, static_list);
        GVDA_CALL(osVirtualToPhysical_velkor);
        emit(rdram, ctx, 0x06000000, gpr(ctx, reg::v0));
        return;
    }
    emit(rdram, ctx, 0xBB000000, 0x80008000);
    emit(rdram, ctx, 0xFCFFFFFF, 0xFFFE793C);
}

// Begins drawing view a0: the scissor clipped by its owner, the geometry and render modes.
GVDA_FUNC(func_801A2588) {
    const uint32_t view = gpr(ctx, reg::a0);
    const uint32_t owner = menu_view::owner_view::load(rdram, view);
    auto clip = [&](float own_start, float own_size, float owner_start, float owner_size, float& start, float& end) {
        start = own_start >= owner_start ? own_start : owner_start;
        const float own_end = own_start + own_size;
        const float owner_end = owner_start + owner_size;
        end = own_end > owner_end ? owner_end : own_end;
        if (start >= end) {
            start = end - 1.0f;
        }
    };
    float x0, x1, y0, y1;
    clip(menu_view::x::load(rdram, view), menu_view::width::load(rdram, view), menu_view::x::load(rdram, owner),
         menu_view::width::load(rdram, owner), x0, x1);
    clip(menu_view::y::load(rdram, view), menu_view::height::load(rdram, view), menu_view::y::load(rdram, owner),
         menu_view::height::load(rdram, owner), y0, y1);
    auto field = [](float v) { return static_cast<uint32_t>(trunc_w(v * 4.0f)) & 0xFFF; };
    emit(rdram, ctx, 0xED000000 + (field(x0) << 12) + field(y0), (field(x1) << 12) + field(y1));
    emit(rdram, ctx, 0xB6000000, 0xFFFFFFFF);
    emit(rdram, ctx, 0xB7000000, 0x00022204);
    if ((menu_view::flags::load(rdram, view) & 0x10) != 0) {
        emit(rdram, ctx, 0xB7000000, 0x00000001);
    }
    GVDA_CALL(func_801A194C);
    GVDA_CALL(func_801A1B40);
    pipe_sync(rdram, ctx);
}
