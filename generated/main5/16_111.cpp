// Scene library memory, display-list bundles and frame output.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t current_bundle = global::current_display_list_record; // `current_dl_bundle`
constexpr uint32_t display_view = global::current_view_801a886c;
constexpr uint32_t frame_index = global::display_list_buffer_index;      // 0 or 1
constexpr uint32_t drawing_alpha = 0x801BB316;   // s16, 255 = opaque (set by the library's start-up)
constexpr uint32_t retrace_queue = 0x801BEA40;
constexpr uint32_t dma_queue = global::data_801bea58;
constexpr uint32_t received_message = 0x801BEB0C;
constexpr uint32_t io_message = 0x801BEB10;
constexpr uint32_t copy_chunk = 4096;

// View fields.
constexpr uint32_t view_flags = 0x34;
constexpr uint32_t view_x = 0x3C;
constexpr uint32_t view_y = 0x40;
constexpr uint32_t view_width = 0x54;
constexpr uint32_t view_height = 0x58;
constexpr uint32_t view_owner = 0x88; // the view that owns the framebuffers
constexpr uint32_t owner_depth_buffer = 0x8C;
constexpr uint32_t owner_colour_buffers = 0x90;

// Areas of a bundle: {count, capacity, base} at `area`.
constexpr uint32_t vertices = 0x00;
constexpr uint32_t matrices = 0x0C;
constexpr uint32_t lights = 0x18;
constexpr uint32_t commands = 0x24;
constexpr uint32_t viewports = 0x34;

// v0 = the next entry of one area of the current bundle, which is then counted; a full
// area reports the bundle and stops the game with `message`.
void reserve(uint8_t* rdram, velkor_context* ctx, uint32_t area, uint32_t entry_size, uint32_t message) {
    const uint32_t bundle = lw(rdram, current_bundle);
    const int32_t count = lw_s(rdram, bundle + area);
    if (count >= lw_s(rdram, bundle + area + 4)) {
        GVDA_CALL(func_8019B0D0);
        set_gpr(ctx, reg::a0, message);
        GVDA_CALL(func_8018D298); // does not return
        return;
    }
    set_gpr(ctx, reg::v0, lw(rdram, bundle + area + 8) + entry_size * static_cast<uint32_t>(count));
    sw(rdram, bundle + area, static_cast<uint32_t>(count + 1));
}

uint32_t command_slot(uint8_t* rdram, velkor_context* ctx) {
    GVDA_CALL(func_8019B158);
    return gpr(ctx, reg::v0);
}

void clamp(uint8_t* rdram, uint32_t at, float limit) {
    if (lwc1(rdram, at) < 0.0f) {
        swc1(rdram, at, 0.0f);
    }
    if (lwc1(rdram, at) > limit) {
        swc1(rdram, at, limit);
    }
}

void receive(uint8_t* rdram, velkor_context* ctx, uint32_t queue) {
    set_gpr(ctx, reg::a0, queue);
    set_gpr(ctx, reg::a1, received_message);
    set_gpr(ctx, reg::a2, 1); // block
    GVDA_CALL(osRecvMesg_velkor);
}

} // namespace

// The next 8-byte display-list command of the current bundle.
GVDA_FUNC(func_8019B158) { reserve(rdram, ctx, commands, 8, 0x801B8E64); }

// The next 72-byte light block of the current bundle.
GVDA_FUNC(func_8019B1E4) { reserve(rdram, ctx, lights, 72, 0x801B8E78); }

// The next 64-byte matrix of the current bundle.
GVDA_FUNC(func_8019B278) { reserve(rdram, ctx, matrices, 64, 0x801B8E8C); }

// The next 16-byte vertex of the current bundle.
GVDA_FUNC(func_8019B304) { reserve(rdram, ctx, vertices, 16, 0x801B8EA0); }

// The next 16-byte viewport of the current bundle.
GVDA_FUNC(func_8019B390) { reserve(rdram, ctx, viewports, 16, 0x801B8EB4); }

// a0 bytes of memory kind 15; v0 = the block or 0.
GVDA_FUNC(func_8019BD90) {
    set_gpr(ctx, reg::a1, 15);
    GVDA_CALL(func_8019BC88);
}

// Clamps the f32 x at a0 and y at a1 to the current view's width and height.
GVDA_FUNC(func_8019CE3C) {
    const uint32_t x = gpr(ctx, reg::a0);
    const uint32_t y = gpr(ctx, reg::a1);
    const uint32_t view = lw(rdram, global::current_view);
    clamp(rdram, x, lwc1(rdram, view + view_width));
    clamp(rdram, y, lwc1(rdram, view + view_height));
}

// Sets the depth image to the depth buffer of the current view's framebuffer owner.
GVDA_FUNC(func_8019E724) {
    const uint32_t command = command_slot(rdram, ctx);
    sw(rdram, command, 0xFE000000);
    const uint32_t owner = lw(rdram, lw(rdram, global::current_view) + view_owner);
    sw(rdram, command + 4, lw(rdram, owner + owner_depth_buffer) & 0x00FFFFFF);
}

// Returns at the next retrace: a full retrace queue is emptied by one message first.
GVDA_FUNC(func_801A032C) {
    if (lw_s(rdram, retrace_queue + 0x08) >= lw_s(rdram, retrace_queue + 0x10)) {
        receive(rdram, ctx, retrace_queue);
    }
    receive(rdram, ctx, retrace_queue);
}

// Shows the other colour buffer of the display view.
GVDA_FUNC(func_801A039C) {
    const uint32_t index = lw(rdram, frame_index) ^ 1;
    sw(rdram, frame_index, index);
    const uint32_t owner = lw(rdram, lw(rdram, display_view) + view_owner);
    set_gpr(ctx, reg::a0, lw(rdram, owner + owner_colour_buffers + index * 4));
    GVDA_CALL(osViSwapBuffer_velkor);
}

// The viewport of the current view: filled in the bundle's next viewport entry, loaded by a
// command, then reserved.
GVDA_FUNC(func_801A194C) {
    const uint32_t bundle = lw(rdram, current_bundle);
    const uint32_t vp = lw(rdram, bundle + viewports + 8) + 16 * lw(rdram, bundle + viewports);
    const uint32_t view = lw(rdram, global::current_view);
    const float x = lwc1(rdram, view + view_x);
    const float y = lwc1(rdram, view + view_y);
    const float width = lwc1(rdram, view + view_width);
    const float height = lwc1(rdram, view + view_height);
    sh(rdram, vp + 0x00, static_cast<uint16_t>(trunc_w(width * 2.0f)));
    sh(rdram, vp + 0x02, static_cast<uint16_t>(trunc_w(height * 2.0f)));
    sh(rdram, vp + 0x04, 511);
    sh(rdram, vp + 0x06, 0);
    sh(rdram, vp + 0x08, static_cast<uint16_t>(trunc_w(x * 4.0f + width * 2.0f)));
    sh(rdram, vp + 0x0A, static_cast<uint16_t>(trunc_w(y * 4.0f + height * 2.0f)));
    sh(rdram, vp + 0x0C, 511);
    sh(rdram, vp + 0x0E, 0);
    const uint32_t command = command_slot(rdram, ctx);
    sw(rdram, command, 0x03800010);
    set_gpr(ctx, reg::a0, vp);
    GVDA_CALL(osVirtualToPhysical_velkor);
    sw(rdram, command + 4, gpr(ctx, reg::v0));
    GVDA_CALL(func_8019B390);
}

// The render mode of the current drawing: opaque, or translucent with or without the depth test.
GVDA_FUNC(func_801A1B40) {
    const uint32_t command = command_slot(rdram, ctx);
    sw(rdram, command, 0xB900031D);
    uint32_t mode = 0x00442478;
    if (lh(rdram, drawing_alpha) != 255) {
        mode = (lw(rdram, lw(rdram, global::current_view) + view_flags) & 0x10) != 0 ? 0x005049D8 : 0x005041C8;
    }
    sw(rdram, command + 4, mode);
}

// Does nothing but keep its argument in the caller's a0 slot.
GVDA_FUNC(func_801A4550) { sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); }

// Copies a2 bytes from ROM a0 to RDRAM a1 in transfers of at most 4096 bytes, waiting for each.
GVDA_FUNC(func_801A6F98) {
    uint32_t rom = gpr(ctx, reg::a0);
    uint32_t ram = gpr(ctx, reg::a1);
    int32_t size = gpr_s(ctx, reg::a2);
    StackFrame frame(ctx, 0x28);
    while (size > 0) {
        const uint32_t n = size < static_cast<int32_t>(copy_chunk) ? static_cast<uint32_t>(size) : copy_chunk;
        set_gpr(ctx, reg::a0, io_message);
        set_gpr(ctx, reg::a1, 0); // priority
        set_gpr(ctx, reg::a2, 0); // read
        set_gpr(ctx, reg::a3, rom);
        sw(rdram, frame.outgoing_arg(0), ram);
        sw(rdram, frame.outgoing_arg(1), n);
        sw(rdram, frame.outgoing_arg(2), dma_queue);
        GVDA_CALL(osPiStartDma_velkor);
        receive(rdram, ctx, dma_queue);
        rom += n;
        ram += n;
        size -= static_cast<int32_t>(copy_chunk);
    }
}
