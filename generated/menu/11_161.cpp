// Segment entry interface and scene set-up: pool and heap, one-time set-up, per-mode set-up and frame.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

constexpr uint32_t group_modes_0_1 = global::group_object_shown_modes;
constexpr uint32_t group_modes_2_3 = global::group_object_shown_modes_801bb240;
constexpr uint32_t group_modes_4_5 = global::group_modes_4_5;
constexpr uint32_t drawn_modes_0_1 = global::data_801bb264;
constexpr uint32_t record_made_mode_5 = global::display_list_record_index;
constexpr uint32_t record_table = global::frame_index;

constexpr uint32_t walk_view_handler = 0x8017B764; // draws a view's contents
constexpr uint32_t body_write_back = 0x8019353C;   // writes a body's shape vertices back
constexpr uint32_t kind_view = 0x4000;
constexpr uint32_t kind_body = 32;

void fatal(uint8_t* rdram, velkor_context* ctx, uint32_t format, uint32_t value) {
    call_with(rdram, ctx, fn::func_8018D298, {format, value});
}

// The call-name trace around a function's work.
void trace_push(uint8_t* rdram, velkor_context* ctx, uint32_t name) { call_with(rdram, ctx, fn::func_8018D560, {name}); }
void trace_pop(uint8_t* rdram, velkor_context* ctx) { GVDA_CALL(func_8018D5F0); }

uint32_t record_at(uint8_t* rdram, uint32_t index) { return lw(rdram, record_table + 4 * index); }

// Makes the object named `name` current; returns it.
uint32_t select_named(uint8_t* rdram, velkor_context* ctx, uint32_t name) {
    return call_with(rdram, ctx, fn::func_80186BFC, {name});
}

void walk(uint8_t* rdram, velkor_context* ctx, uint32_t mask, uint32_t handler, uint32_t group) {
    call_with(rdram, ctx, fn::func_8017E520, {mask, handler, group});
}

// Mode-2/3 set-up: the shared group is made on first use, then a view of it.
void set_up_shared_scene(uint8_t* rdram, velkor_context* ctx, uint32_t scene_builder, uint32_t view_name) {
    if (lw(rdram, group_modes_2_3) == 0) {
        call_with(rdram, ctx, fn::func_8019A4B8, {scene_builder});
        sw(rdram, group_modes_2_3, lw(rdram, global::scene_group_made));
        call_with(rdram, ctx, fn::func_801A676C, {0});
    }
    sw(rdram, global::view_modes_2_3,
       call_with(rdram, ctx, fn::func_8019C5F0, {view_name, lw(rdram, group_modes_2_3)}));
}

} // namespace

// Lays the segment heap over the pool block a0 of a1 bytes and clears the region lists and
// frame flags.
GVDA_FUNC(func_8019C450) {
    const uint32_t block = gpr(ctx, reg::a0);
    const uint32_t size = gpr(ctx, reg::a1);
    trace_push(rdram, ctx, 0x801B9114);
    sw(rdram, global::heap_start, (block + 8) & ~7u);
    sw(rdram, global::heap_capacity, (size - 8) & ~7u);
    sw(rdram, global::heap_bytes_used, 0);
    sw(rdram, global::usage_count, 0);
    GVDA_CALL(func_80177F0C);
    GVDA_CALL(func_801781E0);
    trace_pop(rdram, ctx);
}

// Adds the region of a1 bytes at a0 to the block allocator.
GVDA_FUNC(func_8019C418) {
    call_with(rdram, ctx, fn::func_80177E7C, {gpr(ctx, reg::a1), gpr(ctx, reg::a0), 1});
}

// One-time set-up of the segment.
GVDA_FUNC(func_8019C4EC) {
    trace_push(rdram, ctx, 0x801B9120);
    sw(rdram, group_modes_0_1, 0);
    sw(rdram, group_modes_2_3, 0);
    sw(rdram, drawn_modes_0_1, 0);
    sw(rdram, global::drawn_modes_2_3, 0);
    sw(rdram, record_made_mode_5, 0);
    call_with(rdram, ctx, fn::osViSetSpecialFeatures_velkor, {2});
    call_with(rdram, ctx, fn::osCreateMesgQueue_velkor, {global::data_801bea58, global::segment_queue_message, 1});
    GVDA_CALL(func_801A5538);
    GVDA_CALL(func_8019ABF8);
    GVDA_CALL(func_8019E89C);
    GVDA_CALL(func_8019BFB0);
    trace_pop(rdram, ctx);
}

// Per-mode set-up (modes 0 to 5).
GVDA_FUNC(func_8019C684) {
    const uint32_t mode = gpr(ctx, reg::a0);
    trace_push(rdram, ctx, 0x801B914C);
    switch (mode) {
    case 0:
        sw(rdram, global::view_mode_0, call_with(rdram, ctx, fn::func_8019C5F0, {0x801B915C, lw(rdram, group_modes_0_1)}));
        break;
    case 1:
        call_with(rdram, ctx, fn::func_80181634, {lw(rdram, group_modes_0_1)});
        break;
    case 2:
        set_up_shared_scene(rdram, ctx, 0x8019A1A8, 0x801B9168);
        break;
    case 3:
        set_up_shared_scene(rdram, ctx, 0x8019A0E0, 0x801B9170);
        break;
    case 4:
        sw(rdram, global::view_mode_4, call_with(rdram, ctx, fn::func_8019C5F0, {0x801B9178, lw(rdram, group_modes_4_5)}));
        break;
    case 5:
        call_with(rdram, ctx, fn::func_80181634, {lw(rdram, group_modes_4_5)});
        break;
    default:
        fatal(rdram, ctx, 0x801B9270, mode);
        break;
    }
    trace_pop(rdram, ctx);
}

// Builds the frame of mode a0; v0 = the physical address of its display list.
GVDA_FUNC(func_8019C9F8) {
    const uint32_t mode = gpr(ctx, reg::a0);
    call_with(rdram, ctx, fn::func_8018CEA0, {0x801B91A8});
    if (mode > 5) {
        fatal(rdram, ctx, 0x801B9270, mode);
    }
    uint32_t record = 0;
    switch (mode) {
    case 0:
    case 4: {
        const uint32_t view = lw(rdram, mode == 0 ? global::view_mode_0 : global::view_mode_4);
        if (view == 0) {
            fatal(rdram, ctx, mode == 0 ? 0x801B91B0 : 0x801B9218, mode);
        }
        walk(rdram, ctx, kind_view, walk_view_handler, view);
        const uint32_t object = select_named(rdram, ctx, mode == 0 ? 0x801B91D8 : 0x801B9240);
        record = record_at(rdram, lw(rdram, object + 0x70));
        sw(rdram, mode == 0 ? drawn_modes_0_1 : global::drawn_modes_4_5, 1);
        break;
    }
    case 1: {
        if (lw(rdram, group_modes_0_1) == 0) {
            fatal(rdram, ctx, 0x801B91E4, mode);
        }
        const uint32_t object = select_named(rdram, ctx, 0x801B920C);
        const uint32_t buffer = lw(rdram, global::display_list_buffer_index);
        record = record_at(rdram, lw(rdram, object + 0x48 + 4 * buffer));
        sw(rdram, drawn_modes_0_1, 1);
        break;
    }
    case 2:
    case 3: {
        GVDA_CALL(func_8019C240);
        call_with(rdram, ctx, fn::func_801A52A8, {lw(rdram, global::view_modes_2_3)});
        const uint32_t cursor = lw(rdram, global::cursor_view);
        if (cursor != 0) {
            call_with(rdram, ctx, fn::func_801A52A8, {cursor});
        }
        const uint32_t buffer = lw(rdram, global::display_list_buffer_index);
        record = lw(rdram, global::main_display_list_record + 4 * buffer);
        if (record == 0) {
            fatal(rdram, ctx, 0x801B9294, 0); // before the end-of-list command would go to address 0
        }
        sw(rdram, global::current_display_list_record, record);
        GVDA_CALL(func_8019B158);
        const uint32_t slot = gpr(ctx, reg::v0);
        sw(rdram, slot, 0xB8000000);
        sw(rdram, slot + 4, 0);
        sw(rdram, global::drawn_modes_2_3, 1);
        break;
    }
    case 5: {
        sw(rdram, global::current_view, lw(rdram, global::current_view_801a886c));
        call_with(rdram, ctx, fn::func_801A18F0, {6});
        const uint32_t object = select_named(rdram, ctx, 0x801B924C);
        const uint32_t index = call_with(rdram, ctx, fn::func_8019E9F4, {8});
        sw(rdram, record_made_mode_5, index);
        if (index == 0) {
            fatal(rdram, ctx, 0x801B9258, 0);
        }
        call_with(rdram, ctx, fn::func_8017A9E0, {object});
        GVDA_CALL(func_8019EBAC);
        record = record_at(rdram, lw(rdram, record_made_mode_5));
        sw(rdram, global::drawn_modes_4_5, 1);
        break;
    }
    default:
        break;
    }
    if (record == 0) {
        fatal(rdram, ctx, 0x801B9294, 0);
    }
    call_with(rdram, ctx, fn::func_8018D088, {0x801B92A4});
    call_with(rdram, ctx, fn::osVirtualToPhysical_velkor, {lw(rdram, record + 0x2C)});
}

// End of frame: frame flags, vertex write-back of the bodies drawn, buffer flip, record reset.
GVDA_FUNC(func_8019C874) {
    GVDA_CALL(func_8017822C);
    if (lw(rdram, drawn_modes_0_1) != 0) {
        walk(rdram, ctx, kind_body, body_write_back, lw(rdram, group_modes_0_1));
    }
    if (lw(rdram, global::drawn_modes_2_3) != 0) {
        walk(rdram, ctx, kind_body, body_write_back, lw(rdram, group_modes_2_3));
    }
    sw(rdram, drawn_modes_0_1, 0);
    sw(rdram, global::drawn_modes_2_3, 0);
    sw(rdram, global::display_list_buffer_index, lw(rdram, global::display_list_buffer_index) ^ 1);
    GVDA_CALL(func_8019E89C);
    GVDA_CALL(func_801A2984);
    GVDA_CALL(func_801A4D4C);
}

// v0 = the frame flags raised this frame and not in the previous one.
GVDA_FUNC(func_8019C9C8) {
    GVDA_CALL(func_80178200);
}

// Mode 5 only: copies the position of the object named 0x801B91AC to the vector a1.
GVDA_FUNC(func_8019CD88) {
    const uint32_t mode = gpr(ctx, reg::a0);
    const uint32_t vector = gpr(ctx, reg::a1);
    if (mode != 5) {
        fatal(rdram, ctx, 0x801B91B8, mode);
    }
    call_with(rdram, ctx, fn::func_801A18F0, {6});
    const uint32_t object = select_named(rdram, ctx, 0x801B91AC);
    sw(rdram, vector + 0, lw(rdram, object + 0x14));
    sw(rdram, vector + 4, lw(rdram, object + 0x18));
    sw(rdram, vector + 8, lw(rdram, object + 0x1C));
}

// Makes the four named objects of the segment's static display data.
GVDA_FUNC(func_8019BFB0) {
    struct Row {
        uint32_t global;
        uint32_t name;
        uint32_t sub_lists;
    };
    static constexpr Row rows[] = {
        {global::named_object_1, 0x801B8FA8, 0x801B1B48},
        {global::named_object_2, 0x801B8FB0, 0x801B1B88},
        {global::named_object_3, 0x801B8FBC, 0x801B4E28},
        {global::named_object_4, 0x801B8FC4, 0x801B4E58},
    };
    for (const Row& row : rows) {
        const uint32_t object = call_with(rdram, ctx, fn::func_8019797C, {0, row.name});
        sw(rdram, row.global, object);
        const uint32_t index = call_with(rdram, ctx, fn::func_8019ED48, {0, 0});
        sw(rdram, object + 0x48, index);
        sw(rdram, object + 0x4C, index);
        sw(rdram, record_at(rdram, lw(rdram, object + 0x48)) + 0x30, row.sub_lists);
        sw(rdram, record_at(rdram, lw(rdram, object + 0x4C)) + 0x30, row.sub_lists);
    }
}

// v0 = a 320 x 240 view named a0 of the group a1.
GVDA_FUNC(func_8019C5F0) {
    const uint32_t name = gpr(ctx, reg::a0);
    const uint32_t group = gpr(ctx, reg::a1);
    uint32_t view;
    {
        StackFrame frame(ctx, 40);
        sw(rdram, frame.outgoing_arg(0), 0);
        sw(rdram, frame.outgoing_arg(1), 320);
        sw(rdram, frame.outgoing_arg(2), 240);
        sw(rdram, frame.outgoing_arg(3), group);
        view = call_with(rdram, ctx, fn::func_8017D3E8, {name, 0xC0010, 1, 0});
    }
    call_with(rdram, ctx, fn::func_8017DA04, {2, group, view});
    sw(rdram, view + 0x2C, lw(rdram, global::current_top_group));
    set_gpr(ctx, reg::v0, view);
}

// Starts and stops the frame meters of the mode-2/3 frame in their fixed order.
GVDA_FUNC(func_8019C240) {
    struct Step {
        bool start;
        uint32_t name;
    };
    static constexpr Step steps[] = {
        {true, 0x801B8FCC},  {false, 0x801B8FDC}, {true, 0x801B8FEC},  {false, 0x801B8FF8}, {true, 0x801B9004},
        {false, 0x801B900C}, {true, 0x801B9014},  {false, 0x801B9020}, {true, 0x801B902C},  {true, 0x801B9038},
        {true, 0x801B9040},  {true, 0x801B904C},  {true, 0x801B9058},  {true, 0x801B9068},  {false, 0x801B9074},
        {false, 0x801B9084}, {false, 0x801B9090}, {false, 0x801B909C}, {false, 0x801B90A4}, {false, 0x801B90AC},
        {true, 0x801B90B8},  {false, 0x801B90C4}, {true, 0x801B90D0},  {false, 0x801B90DC}, {true, 0x801B90E8},
        {false, 0x801B90F4}, {true, 0x801B90FC},  {false, 0x801B9108},
    };
    for (const Step& step : steps) {
        call_with(rdram, ctx, step.start ? fn::func_8018CEA0 : fn::func_8018D088, {step.name});
    }
}

// Archive base of the segment's read-only files := a0.
GVDA_FUNC(func_8019C3B0) {
    sw(rdram, global::archive_base, gpr(ctx, reg::a0));
}

// Stick values of the input state: x = a0, y = a1 / 2.
GVDA_FUNC(func_8019C3C8) {
    menu_input::stick_x::store(rdram, menu_input::address, static_cast<float>(gpr_s(ctx, reg::a0)));
    menu_input::stick_y::store(rdram, menu_input::address,
                               static_cast<float>(static_cast<int32_t>(div32(gpr_s(ctx, reg::a1), 2).lo)));
}

// Divisor of the frame meters' shares := f12.
GVDA_FUNC(func_8019C828) {
    swc1(rdram, global::divisor_frame_meters_shares, get_f32(ctx, 12));
}

// Empty: keeps its argument in its home slot.
GVDA_FUNC(func_8019C588) {
    sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0));
}

// Report: the timer and region reports between a stop and a start of the named timers.
GVDA_FUNC(func_8019C59C) {
    call_with(rdram, ctx, fn::func_8018C598, {0x801B912C});
    call_with(rdram, ctx, fn::func_8019B53C, {0x801B9134});
    GVDA_CALL(func_8018C7B4);
    GVDA_CALL(func_801780B0);
    call_with(rdram, ctx, fn::func_8018C44C, {0x801B9144});
}

// Formats its heading, then the meter report.
GVDA_FUNC(func_8019C840) {
    call_with(rdram, ctx, fn::func_8019B53C, {0x801B91A4});
    GVDA_CALL(func_8018C86C);
}
