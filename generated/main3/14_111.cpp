// Frame start and controller reading.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t dl_pool = global::data_80207d00;
// Size in bytes, 51200. The frame start adds it to the pool start for the limit, for the list end
// and for the argument of func_80246C10, so one change here moves all three.
constexpr uint32_t dl_pool_size = 0xC800;
constexpr uint32_t controller_ports = 2;

} // namespace

// Appends the render-state prologue: geometry mode, light count, texture off.
GVDA_FUNC(func_802471A4) {
    append_command(rdram, 0xB6000000, 0x001F3204); // clear geometry mode
    append_command(rdram, 0xB7000000, 0x00022204); // set geometry mode
    append_command(rdram, 0xBC000002, 0x80000040); // move word: number of lights
    append_command(rdram, 0xBB000000, 0x00000000); // texture off
}

// Frame start: the display-list pool, the frame's first set-up calls and the counters.
GVDA_FUNC(func_80247F08) {
    // The start is stored before func_80277EE0 runs, and the limit, head and end below are worked
    // out from the stored word, not from the constant.
    sw(rdram, global::display_list_start, dl_pool);
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, dl_pool);
    GVDA_CALL(func_80277EE0);
    sw(rdram, global::dl_pool_limit, lw(rdram, global::display_list_start) + dl_pool_size);
    sw(rdram, global::display_list_head, lw(rdram, global::display_list_start));
    sw(rdram, global::display_list_end, lw(rdram, global::display_list_start) + dl_pool_size);
    GVDA_CALL(func_80247CCC);
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_802474B8);
    GVDA_CALL(func_80247D14);
    set_gpr(ctx, reg::a0, lw(rdram, global::display_list_start) + dl_pool_size);
    GVDA_CALL(func_80246C10);
    // Both counters advance after the set-up calls, so those calls still see the previous frame's
    // numbers. The 16-bit one wraps from 65535 to 0 while the 32-bit one goes on.
    sh(rdram, global::frame_counter_16, static_cast<uint16_t>(lhu(rdram, global::frame_counter_16) + 1));
    sw(rdram, global::frame_counter, lw(rdram, global::frame_counter) + 1);
}

// Reads the controllers and rebuilds both controller records from their pads.
GVDA_FUNC(func_80248638) {
    // With reading disabled there is no wait and no new pad data, but the records below are still
    // rebuilt from whatever the pads hold.
    if (lbu(rdram, global::controller_read_enabled) != 0) {
        set_gpr(ctx, reg::a0, global::controller_event_queue);
        set_gpr(ctx, reg::a1, global::controller_event_message);
        // Blocks until the controller event arrives; fetching the data before the read has
        // finished could give stale or partial input.
        set_gpr(ctx, reg::a2, 1); // block
        GVDA_CALL(osRecvMesg_velkor);
        set_gpr(ctx, reg::a0, global::pad_data);
        GVDA_CALL(osContGetReadData_velkor);
    }
    GVDA_CALL(func_80248498);
    for (uint32_t port = 0; port < controller_ports; ++port) {
        const uint32_t record = global::controllers + global::controller_stride * port;
        // A zero pad pointer marks a port without a pad and leads to the clearing branch.
        const uint32_t pad = controller::pad::load(rdram, record);
        if (pad != 0) {
            controller::stick_x::store(rdram, record, lb(rdram, pad + 2));
            controller::stick_y::store(rdram, record, lb(rdram, pad + 3));
            const uint16_t buttons = lhu(rdram, pad + 0);
            // Only buttons that are down now and were up before count as pressed: held 0x8000 and
            // new 0x9000 differ by 0x1000, so pressed is 0x1000. A released button is masked out.
            // This has to come before the held buttons are overwritten.
            controller::buttons_pressed::store(
                rdram, record, static_cast<uint16_t>((controller::buttons_held::load(rdram, record) ^ buttons) & buttons));
            controller::buttons_held::store(rdram, record, buttons);
            set_gpr(ctx, reg::a0, record);
            GVDA_CALL(func_80248304);
        } else {
            // Clearing the held buttons too means that a button already down when a pad appears
            // counts as newly pressed.
            controller::stick_x::store(rdram, record, 0);
            controller::stick_y::store(rdram, record, 0);
            controller::buttons_pressed::store(rdram, record, 0);
            controller::buttons_held::store(rdram, record, 0);
            controller::stick_processed_x::store(rdram, record, 0.0f);
            controller::stick_processed_y::store(rdram, record, 0.0f);
            controller::stick_magnitude::store(rdram, record, 0.0f);
        }
    }
    // Copied after the loop so that the copy gets this read's values. The pad pointer is not
    // copied.
    const uint32_t main = lw(rdram, global::main_controller);
    const uint32_t copy = lw(rdram, global::controller_copy);
    controller::stick_x::store(rdram, copy, controller::stick_x::load(rdram, main));
    controller::stick_y::store(rdram, copy, controller::stick_y::load(rdram, main));
    controller::stick_processed_x::store(rdram, copy, controller::stick_processed_x::load(rdram, main));
    controller::stick_processed_y::store(rdram, copy, controller::stick_processed_y::load(rdram, main));
    controller::stick_magnitude::store(rdram, copy, controller::stick_magnitude::load(rdram, main));
    controller::buttons_pressed::store(rdram, copy, controller::buttons_pressed::load(rdram, main));
    controller::buttons_held::store(rdram, copy, controller::buttons_held::load(rdram, main));
}
