// Views, graphics set-up and the frame sequence of the menu segment's scene system.
#include "11_161.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include "ostrakern/threads.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::menu;

namespace {

// Sets up the menu's views and display-list records and runs the frame sequence over them. The
// set-up creates the records, the root view and the input state that all later calls rely on. A
// frame updates the input, passes the objects of the view group to draw_view, then to the
// highlight pass unless start_toggle is set, and waits for the busy word before its closing calls.
// Drawing is directed by the current-record and current-view words, which the routines here switch
// as they go, so the order of calls matters.
constexpr uint32_t root_view = global::current_view_801a886c;
constexpr uint32_t current_view = global::current_view;
constexpr uint32_t buffer_index = global::display_list_buffer_index;
constexpr uint32_t current_record = global::current_display_list_record;
constexpr uint32_t main_records = global::main_display_list_record;
constexpr uint32_t view_group = global::data_801ba020; // every kind-0x4000 object

// Words of the graphics state.
constexpr uint32_t busy_word = 0x801A8804;
constexpr uint32_t meter_share = 0x801A8814;
constexpr uint32_t alternative_owner = 0x801A8870;
// Holds the last view passed to func_801A48F8 with flag 0x40; views without the flag leave it
// alone.
constexpr uint32_t remembered_view = 0x801BEB24;
constexpr uint32_t fixed_matrix = global::data_801bb290;
constexpr uint32_t identity_source = 0x801BB2D0;
constexpr uint32_t ambient = 0x801BB320;     // f32[3]
constexpr uint32_t light_colours = 0x801BB330; // f32[3] x 2
constexpr uint32_t light_directions = 0x801BB348; // s32[3] x 2
constexpr uint32_t image_record = 0x801BB23C;
constexpr uint32_t kind_records = 0x801BD958; // [3][2]

constexpr uint32_t flag_two_buffers = 0x8;
constexpr uint32_t flag_depth = 0x10;
constexpr uint32_t flag_remembered = 0x40;
constexpr uint32_t flag_other_owner = 0x100;
constexpr uint32_t flag_highlighted = 0x800;
constexpr uint32_t flag_root_owner = 0x1000;
constexpr uint32_t flag_own_colour = 0x8000;
constexpr uint32_t flag_own_depth = 0x10000;

constexpr uint32_t body_write_back = 0x8019353C;
// This and highlight_pass are addresses of functions defined below, handed to func_8017E520 as
// callbacks, so they must match the numbers in those functions' names.
constexpr uint32_t draw_view = 0x801A52A8;
constexpr uint32_t highlight_pass = 0x801A5250;

// 0x1001 becomes 0x1040 and 0x1040 stays. Zero also stays zero, so a failed allocation can still
// be recognised after rounding.
uint32_t round_up_64(uint32_t address) { return (address + 63) & ~63u; }

// There is one main record per buffer; the buffer index, 0 or 1, picks the pointer.
uint32_t main_record(uint8_t* rdram) { return lw(rdram, main_records + 4 * lw(rdram, buffer_index)); }

// A record of func_8019D168 (identifier, commands, vertices, matrices; lights and second
// entries on the stack).
uint32_t make_record(uint8_t* rdram, velkor_context* ctx, uint32_t identifier, uint32_t commands, uint32_t vertices,
                     uint32_t matrices, uint32_t lights, uint32_t second) {
    StackFrame frame(ctx, 24);
    // The first four arguments travel in registers, so the last two must be in the outgoing stack
    // slots before the call, and the frame must live until it returns.
    sw(rdram, frame.outgoing_arg(0), lights);
    sw(rdram, frame.outgoing_arg(1), second);
    return call_with(rdram, ctx, fn::func_8019D168, {identifier, commands, vertices, matrices});
}

} // namespace

// Chooses the owner of view a1 (named a0) and allocates the buffers it owns.
GVDA_FUNC(func_801A3F9C) {
    const uint32_t name = gpr(ctx, reg::a0);
    const uint32_t view = gpr(ctx, reg::a1);
    StackFrame frame(ctx, 80);
    const uint32_t label = frame.slot(24); // timer name buffer
    const uint32_t flags = menu_view::flags::load(rdram, view);
    // Two bytes per pixel plus 64 spare bytes, which leave room for rounding the start up to a
    // multiple of 64. A 320 by 240 view needs 153600 + 64 = 153664 bytes.
    const double area = static_cast<double>(menu_view::width::load(rdram, view)) * 2.0 *
                            static_cast<double>(menu_view::height::load(rdram, view)) +
                        64.0;
    const int32_t whole = trunc_w(area);
    const uint32_t size = whole < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(whole);

    // The root owns the view when it has no buffers of its own, and also when 0x1000 is set, even
    // if 0x8000 asks for a colour buffer; in that case none is allocated here.
    if ((flags & (flag_own_colour | flag_own_depth)) == 0 || (flags & flag_root_owner) != 0) {
        menu_view::owner_view::store(rdram, view, lw(rdram, root_view));
    } else if ((flags & flag_own_colour) != 0) {
        call_with(rdram, ctx, fn::func_803224F0, {label, 0x801B944C, name});
        call_with(rdram, ctx, fn::func_8018C44C, {label});
        const uint32_t first = round_up_64(call_with(rdram, ctx, fn::func_8019BC88, {size, 32}));
        menu_view::colour_buffer_addresses_buffer::store(rdram, view, first);
        // With a single buffer both entries hold the same address, so either buffer index finds
        // valid memory.
        uint32_t second = first;
        if ((flags & flag_two_buffers) != 0) {
            second = round_up_64(call_with(rdram, ctx, fn::func_8019BC88, {size, 32}));
        }
        menu_view::colour_buffer_addresses_buffer_94::store(rdram, view, second);
        call_with(rdram, ctx, fn::func_8018C598, {label});
        // A failure is reported but does not stop the function: the view still becomes its own
        // owner, with the zero address stored.
        if (first == 0 || second == 0) {
            call_with(rdram, ctx, fn::func_8018D298, {0x801B9454});
        }
        menu_view::owner_view::store(rdram, view, view);
    } else {
        menu_view::owner_view::store(rdram, view, lw(rdram, root_view));
    }

    if ((flags & flag_own_depth) != 0) {
        // The label memory is reused, so the colour part must have finished with its text before
        // this call rewrites it.
        call_with(rdram, ctx, fn::func_803224F0, {label, 0x801B9478, name});
        call_with(rdram, ctx, fn::func_8018C44C, {label});
        // With 0x10000 set but 0x10 clear, nothing is allocated and the view's depth address is
        // left as it was.
        if ((flags & flag_depth) != 0) {
            const uint32_t depth = call_with(rdram, ctx, fn::func_8019BC88, {size, 64});
            if (depth == 0) {
                call_with(rdram, ctx, fn::func_8018D298, {0x801B9480});
            }
            menu_view::depth_buffer_address::store(rdram, view, round_up_64(depth));
        }
        call_with(rdram, ctx, fn::func_8018C598, {label});
    } else {
        // Copies the root's address as it is now, so the root view must already exist and a later
        // change to its depth buffer does not reach this view.
        menu_view::depth_buffer_address::store(rdram, view,
                                               menu_view::depth_buffer_address::load(rdram, lw(rdram, root_view)));
    }
    // Index 0 means no record, which func_801A52A8 tests for before building one.
    menu_view::index_display_list_record::store(rdram, view, 0);
    sw(rdram, view + 0x74, 0);
    // Comes last so that it overrides whichever owner was chosen above; buffers already allocated
    // stay in the view.
    if ((flags & flag_other_owner) != 0) {
        menu_view::owner_view::store(rdram, view, lw(rdram, alternative_owner));
    }
}

// Remembers view a0 when its flags hold 0x40.
GVDA_FUNC(func_801A48F8) {
    const uint32_t view = gpr(ctx, reg::a0);
    if ((menu_view::flags::load(rdram, view) & flag_remembered) != 0) {
        sw(rdram, remembered_view, view);
    }
}

// Waits while the busy word is set, letting the other threads run.
GVDA_FUNC(func_801A4948) {
    // Nothing in this loop changes the word, so the wait can end only because the yield lets
    // another thread clear it.
    while (lw(rdram, busy_word) != 0) {
        ostrakern::pump_messages_and_yield(rdram);
    }
}

// Builds record a0 with the main record of the current buffer as the current one.
GVDA_FUNC(func_801A4988) {
    const uint32_t index = gpr(ctx, reg::a0);
    const uint32_t saved = lw(rdram, current_record);
    // func_8019BF08 runs with the main record as the current one. The old record is put back
    // afterwards, so a caller in the middle of another record can carry on with it.
    sw(rdram, current_record, main_record(rdram));
    call_with(rdram, ctx, fn::func_8019BF08, {index});
    sw(rdram, current_record, saved);
}

// Current view := a0.
GVDA_FUNC(func_801A4A30) {
    sw(rdram, current_view, gpr(ctx, reg::a0));
}

// Fades the previous frame into both colour buffers of the root view.
GVDA_FUNC(func_801A5098) {
    const uint32_t root = lw(rdram, root_view);
    const uint32_t index = lw(rdram, buffer_index);
    // The two colour buffer addresses lie at +0x90 and +0x94, and index ^ 1 picks the one not in
    // use this frame.
    const uint32_t previous = lw(rdram, root + 0x90 + 4 * (index ^ 1));
    const uint32_t present = lw(rdram, root + 0x90 + 4 * index);
    const uint32_t depth = menu_view::depth_buffer_address::load(rdram, root);
    // The size is fixed at 76800 pixels whatever the view's own width and height, so both colour
    // buffers and the depth buffer must hold that many halfwords.
    for (uint32_t k = 0; k < 320 * 240; ++k) {
        const int16_t pixel = lh(rdram, previous + 2 * k);
        if (pixel == 0) {
            // A black pixel gets the same depth halfword as the depth clear, 0xFFFC, while its
            // colour in the present buffer is not written. Other pixels keep their depth.
            sh(rdram, depth + 2 * k, 0xFFFC);
            continue;
        }
        const uint16_t p = static_cast<uint16_t>(pixel);
        // Stops at 0; without the test an empty channel would wrap round and spill into its
        // neighbours.
        auto darker = [](uint32_t c) { return c > 0 ? c - 1 : 0; };
        const uint32_t r = darker((p >> 11) & 31);
        const uint32_t g = darker((p >> 6) & 31);
        const uint32_t b = darker((p >> 1) & 31);
        // The lowest bit is dropped: 0xFFFF becomes 0xF7BC. A full channel reaches 0 after 31
        // passes, and the pixel then takes the branch for zero.
        const uint16_t faded = static_cast<uint16_t>((r << 11) | (g << 6) | (b << 1));
        sh(rdram, previous + 2 * k, faded);
        sh(rdram, present + 2 * k, faded);
    }
}

// Writes back the bodies of a highlighted object's group.
GVDA_FUNC(func_801A5250) {
    const uint32_t object = gpr(ctx, reg::a0);
    if ((lw(rdram, object + 0x34) & flag_highlighted) != 0) {
        call_with(rdram, ctx, fn::func_8017E520, {32, body_write_back, lw(rdram, object + 0x28)});
    }
}

// Draws view a0: its contents, then, when highlighted, its record into the main record.
GVDA_FUNC(func_801A52A8) {
    const uint32_t view = gpr(ctx, reg::a0);
    // Read before the contents are drawn, so the choice below rests on the flags the view had on
    // entry.
    const uint32_t flags = menu_view::flags::load(rdram, view);
    call_with(rdram, ctx, fn::func_8017B764, {view});
    if ((flags & flag_highlighted) != 0) {
        // The main record stays current after this function returns, also when the view has no
        // record to build.
        sw(rdram, current_record, main_record(rdram));
        const uint32_t index = menu_view::index_display_list_record::load(rdram, view);
        if (index != 0) {
            call_with(rdram, ctx, fn::func_801A4988, {index});
        }
    }
}

// One frame of the scene system.
GVDA_FUNC(func_801A534C) {
    call_with(rdram, ctx, fn::func_8018CEA0, {0x801B9594});
    call_with(rdram, ctx, fn::func_8018CEA0, {0x801B959C});
    GVDA_CALL(func_801A49F4);
    GVDA_CALL(func_8019E89C);
    // Runs before the views are drawn because it moves the 0x800 flag to the selected view, and
    // both passes below test that flag.
    GVDA_CALL(func_801A2984);
    GVDA_CALL(func_8019C240);
    call_with(rdram, ctx, fn::func_8018CEA0, {0x801B95A0});
    call_with(rdram, ctx, fn::func_8017E520, {0x4000, draw_view, lw(rdram, view_group)});
    call_with(rdram, ctx, fn::func_8018D088, {0x801B95A8});
    call_with(rdram, ctx, fn::func_8018CF70, {0x801B95B0});
    if (menu_input::start_toggle::load(rdram, menu_input::address) == 0) {
        call_with(rdram, ctx, fn::func_8017E520, {0x4000, highlight_pass, lw(rdram, view_group)});
    }
    call_with(rdram, ctx, fn::func_8018D02C, {0x801B95B8});
    call_with(rdram, ctx, fn::func_8018D02C, {0x801B95C0});
    GVDA_CALL(func_801A4948);
    call_with(rdram, ctx, fn::func_8018CF70, {0x801B95C4});
    GVDA_CALL(func_801A039C);
    GVDA_CALL(func_801A4D4C);
    GVDA_CALL(func_801A4A58);
    call_with(rdram, ctx, fn::func_8018D088, {0x801B95C8});
    sw(rdram, meter_share, call_with(rdram, ctx, fn::func_8018D160, {0x801B95D0}));
    call_with(rdram, ctx, fn::func_8018D02C, {0x801B95D8});
    GVDA_CALL(func_801A032C);
}

// Draws the root view into its own record.
GVDA_FUNC(func_801A5484) {
    const uint32_t root = lw(rdram, root_view);
    if (root == 0) {
        sw(rdram, current_view, 0);
        return;
    }
    sw(rdram, current_view, root);
    GVDA_CALL(func_8019E89C);
    // The index is kept in the root only while this function runs: func_801A4988 builds it into
    // the main record, and it goes back to 0 at the end.
    menu_view::index_display_list_record::store(rdram, root, call_with(rdram, ctx, fn::func_8019E9F4, {8}));
    call_with(rdram, ctx, fn::func_801A2588, {root});
    GVDA_CALL(func_801A2450);
    GVDA_CALL(func_8019EBAC);
    call_with(rdram, ctx, fn::func_801A4988, {menu_view::index_display_list_record::load(rdram, root)});
    GVDA_CALL(func_801A49F4);
    GVDA_CALL(func_801A4948);
    menu_view::index_display_list_record::store(rdram, root, 0);
}

// Graphics set-up of the segment.
GVDA_FUNC(func_801A5538) {
    // 1. The heap beyond 256000 bytes becomes a free region.
    call_with(rdram, ctx, fn::func_8018D560, {0x801B95DC});
    // The capacity must exceed 256000, since the subtraction is unsigned and would wrap to a huge
    // size.
    const uint32_t size = lw(rdram, global::heap_capacity) - 256000;
    const uint32_t block = call_with(rdram, ctx, fn::func_8019BB90, {size});
    call_with(rdram, ctx, fn::func_80177E7C, {size, block, 16});

    // 2. The graphics words.
    for (const uint32_t word : {busy_word, 0x801A880Cu, global::data_801a8830, buffer_index, 0x801A887Cu, 0x801A8880u,
                                0x801A8884u, global::number_registered_display_list, 0x801BB360u, remembered_view}) {
        // These include the selectable count and the selection, so no view is selected at first,
        // and the light index, which starts at the first entry.
        sw(rdram, word, 0);
    }
    sw(rdram, 0x801A884C, 1);
    for (uint32_t i = 0; i < 3; ++i) {
        swc1(rdram, ambient + 4 * i, 0.0f);
    }
    sh(rdram, 0x801BB316, 255);
    sw(rdram, 0x801BB318, 2);
    // Both lights start as pure red, with the direction (0, 1, 0) scaled by 120.
    for (uint32_t k = 0; k < 2; ++k) {
        swc1(rdram, light_colours + 12 * k + 0, 1.0f);
        swc1(rdram, light_colours + 12 * k + 4, 0.0f);
        swc1(rdram, light_colours + 12 * k + 8, 0.0f);
        sw(rdram, light_directions + 12 * k + 0, 0);
        sw(rdram, light_directions + 12 * k + 4, 120);
        sw(rdram, light_directions + 12 * k + 8, 0);
    }

    // 3. The fixed matrix, the counters and the meters.
    call_with(rdram, ctx, fn::func_801963C0, {identity_source});
    // Reads the matrix prepared by the call before it, so the two cannot be swapped.
    call_with(rdram, ctx, fn::func_8019EE34, {identity_source, fixed_matrix});
    GVDA_CALL(func_8018C704);
    GVDA_CALL(func_80181678);
    call_with(rdram, ctx, fn::func_8018C44C, {0x801B95E4});
    GVDA_CALL(func_8018C954);
    call_with(rdram, ctx, fn::func_8018C44C, {0x801B95EC});

    // 4. The display-list records.
    sw(rdram, global::data_801bd938, make_record(rdram, ctx, 0, 1900, 4000, 1, 300, 8));
    call_with(rdram, ctx, fn::func_8018C598, {0x801B95F8});
    call_with(rdram, ctx, fn::func_8018C44C, {0x801B9604});
    sw(rdram, global::data_801bd940, make_record(rdram, ctx, 1, 600, 10, 200, 10, 3));
    sw(rdram, global::data_801bd940 + 4, make_record(rdram, ctx, 1, 600, 10, 200, 10, 3));
    call_with(rdram, ctx, fn::func_8018C598, {0x801B9610});
    // The main records get room for 100 commands and none for vertices, matrices or lights.
    sw(rdram, main_records, make_record(rdram, ctx, 1, 100, 0, 0, 0, 0));
    sw(rdram, main_records + 4, make_record(rdram, ctx, 1, 100, 0, 0, 0, 0));
    for (uint32_t k = 0; k < 3; ++k) {
        // Kind k for buffer b lies at 8k + 4b, so kind 2 for buffer 1 is at +20. Each entry is
        // made from the record of the same buffer, so that pair must be created first.
        sw(rdram, kind_records + 8 * k, call_with(rdram, ctx, fn::func_8019D110, {1, lw(rdram, global::data_801bd940)}));
        sw(rdram, kind_records + 8 * k + 4,
           call_with(rdram, ctx, fn::func_8019D110, {1, lw(rdram, global::data_801bd940 + 4)}));
    }

    // 5. The root view.
    uint32_t root;
    {
        StackFrame frame(ctx, 40);
        sw(rdram, frame.outgoing_arg(0), 0);
        sw(rdram, frame.outgoing_arg(1), 320);
        sw(rdram, frame.outgoing_arg(2), 240);
        sw(rdram, frame.outgoing_arg(3), 0);
        // 0x19008 combines own depth (0x10000), own colour (0x8000), root owner (0x1000) and two
        // buffers (0x8).
        root = call_with(rdram, ctx, fn::func_8017D3E8, {0x801A961C, 0x19008, 0, 0});
    }
    sw(rdram, root_view, root);
    menu_view::fill_colour_red::store(rdram, root, 0.0f);
    menu_view::fill_colour_green::store(rdram, root, 0.0f);
    menu_view::fill_colour_blue::store(rdram, root, 0.0f);
    // The root owns itself, so lookups through owner_view, such as the cursor limits in
    // func_801A2984, end at its own rectangle.
    menu_view::owner_view::store(rdram, root, root);
    menu_view::flags::store(rdram, root, menu_view::flags::load(rdram, root) & ~flag_highlighted);
    sw(rdram, current_view, root);

    // 6. The input state.
    const uint32_t input = menu_input::address;
    // The whole state is zeroed before the defaults below, which would otherwise be wiped.
    for (uint32_t i = 0; i < 244; i += 4) {
        sw(rdram, input + i, 0);
    }
    menu_input::field_88::store(rdram, input, 1.0f);
    menu_input::field_a0::store(rdram, input, -45.0f);
    menu_input::field_ac::store(rdram, input, 45.0f);
    menu_input::mode::store(rdram, input, 2);
    menu_input::start_toggle::store(rdram, input, 0);
    // Must be set before the first input update, which copies the 244 bytes through this pointer.
    menu_input::previous_copy::store(rdram, input, global::data_801b9ba8);
    // The cursor starts at the centre of the 320 by 240 screen.
    menu_input::cursor_x::store(rdram, input, 160);
    menu_input::cursor_y::store(rdram, input, 120);
    // Puts the last A press far in the past, so the first one cannot count as a quick repeat: at
    // update 3 the difference is 1003, well above the limit of 10.
    menu_input::a_held_frame::store(rdram, input, static_cast<uint32_t>(-1000));

    // 7. The image record.
    sw(rdram, image_record, call_with(rdram, ctx, fn::func_801A0494, {4}));
    GVDA_CALL(func_8018D5F0);
}
