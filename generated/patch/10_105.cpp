// Frame loop, display-list buffers, code loading and the request block.
#include "10_101.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <iterator>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch;

namespace {

// Two pools, picked by frame parity, at 0x80207D00 and 0x80214550.
constexpr uint32_t graphics_pool_base = 0x80207D00;
constexpr uint32_t graphics_pool_stride = 0xC850;
// The record sits at the end of its pool with 0x50 bytes to itself. Its 18 words take 0x48, so
// there is room for two more.
constexpr uint32_t task_record_offset = 0xC800;

// The command that turns on the renderer's extended commands under opcode 0x64.
constexpr uint32_t extended_enable_word0 = 0x0051454C;
constexpr uint32_t extended_enable_word1 = 0x10000064;

// Graphics task record fields.
constexpr uint32_t boot_microcode = 0x8032B260;
constexpr uint32_t microcode = 0x8032B330;
constexpr uint32_t microcode_data = 0x80339AC0;
constexpr uint32_t task_stack = 0x80207900;
constexpr uint32_t output_buffer = 0x80227000;
constexpr uint32_t output_buffer_end = 0x80246000;
constexpr uint32_t yield_buffer = records::global::data_80206e00;

constexpr uint32_t rom_chunk = 0x1000;

// The 1 in a2 makes the receive block until a message arrives. All queues deliver into the same
// message word, whose content is not used here.
void receive_blocking(uint8_t* rdram, velkor_context* ctx, uint32_t queue) {
    set_gpr(ctx, reg::a0, queue);
    set_gpr(ctx, reg::a1, global::controller_event_message);
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(osRecvMesg_velkor);
}

void profiler_event(uint8_t* rdram, velkor_context* ctx, uint32_t event) {
    set_gpr(ctx, reg::a0, event);
    GVDA_CALL(func_8027E3E0);
}

// Steps 0, 1, 2, 0. The wrap tests for exactly 3, so the stored index must already lie in 0 to 2.
void advance_framebuffer_index(uint8_t* rdram, uint32_t address) {
    const uint16_t next = static_cast<uint16_t>(lhu(rdram, address) + 1);
    sh(rdram, address, next == 3 ? 0 : next);
}

} // namespace

// End of frame: waits for the task and the retrace, swaps (the index read at the start
// when input lag is reduced) and advances the counters.
GVDA_FUNC(func_80248090) {
    call_symbol(rdram, ctx, symbol::input_lag_reduced);
    const bool reduced = gpr(ctx, reg::v0) != 0;
    // Both indices are taken before any of the waits below, so the swap uses the values from the
    // start of the call. Despite its name, frame_counter_16 also cycles through 0 to 2.
    const uint16_t index_a = lhu(rdram, global::framebuffer_index);
    const uint16_t index_b = lhu(rdram, global::frame_counter_16);

    GVDA_CALL(func_80802140);

    profiler_event(rdram, ctx, 2);
    // This is the queue named in the task record that func_80247B3C fills. The wait comes before
    // this frame's record is handed on below.
    receive_blocking(rdram, ctx, global::console_message_queue_8033b028);

    // The callback runs once. The word is zeroed after the call, so a callback that writes a
    // successor there loses it.
    const uint32_t callback = lw(rdram, global::callback_word);
    if (callback != 0) {
        call_indirect(rdram, ctx, callback);
        sw(rdram, global::callback_word, 0);
    }

    set_gpr(ctx, reg::a0, lw(rdram, global::display_list_start) + task_record_offset);
    GVDA_CALL(func_80246C10);

    profiler_event(rdram, ctx, 3);
    receive_blocking(rdram, ctx, global::console_message_queue);

    // Reduced lag shows the buffer of frame_counter_16, otherwise that of framebuffer_index.
    const uint16_t shown = reduced ? index_b : index_a;
    // The table holds one address per index. Setting the top bit makes it a cached kernel address
    // even if it was stored as a physical one.
    set_gpr(ctx, reg::a0, lw(rdram, global::colour_framebuffers + 4u * shown) | 0x80000000u);
    GVDA_CALL(osViSwapBuffer_velkor);

    profiler_event(rdram, ctx, 4);
    receive_blocking(rdram, ctx, global::console_message_queue);

    advance_framebuffer_index(rdram, global::framebuffer_index);
    // Changes the parity, so the next func_80247FDC picks the other pool and display-list buffer.
    sw(rdram, global::frame_counter, lw(rdram, global::frame_counter) + 1);
    advance_framebuffer_index(rdram, global::frame_counter_16);
}

// Serves the request block once per frame: warp, spawn and refill requests, then the
// values it reports.
GVDA_FUNC(func_80802140) {
    const uint32_t block = data::request_block;
    const uint32_t area = lw(rdram, global::area_record);
    const uint32_t player_record = lw(rdram, global::player_state_pointer);
    // Requests wait until both an area and a player object exist. An unmet condition leaves the
    // request word set, and it is tried again on the next frame.
    const bool ready = area != 0 && player::object::load(rdram, player_record) != 0;

    if (lw(rdram, block + request::warp) != 0 && ready && lhu(rdram, global::interaction_mode) == 0 &&
        lw(rdram, global::hold_flag) == 0) {
        // Cleared before the warp calls, so one request leads to one warp. The done counter rises
        // only after both calls have returned.
        sw(rdram, block + request::warp, 0);
        // The arguments are 32-bit words in big-endian order, so offset 2 is the low half. Sign
        // extension turns 0x0000FFFF into -1.
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, block + request::warp_argument_1 + 2))));
        set_gpr(ctx, reg::a1, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, block + request::warp_argument_2 + 2))));
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, block + request::warp_argument_3 + 2))));
        set_gpr(ctx, reg::a3, 0);
        GVDA_CALL(func_8024A700);
        set_gpr(ctx, reg::a0, 0);
        set_gpr(ctx, reg::a1, 0);
        GVDA_CALL(func_802497B8);
        sw(rdram, block + request::warps_done, lw(rdram, block + request::warps_done) + 1);
    }

    // The word holds the parameter plus one, because 0 means no request. A value of 5 stores 4 <<
    // 24 = 0x04000000 in the new object.
    const uint32_t spawn = lw(rdram, block + request::spawn);
    if (spawn != 0 && ready && lhu(rdram, global::interaction_mode) == 0 && lhu(rdram, global::selector_word) != 0) {
        set_gpr(ctx, reg::a0, player::object::load(rdram, player_record));
        set_gpr(ctx, reg::a1, 0x7A);
        set_gpr(ctx, reg::a2, 0x13003E3C);
        GVDA_CALL(func_8029EDCC);
        object::parameter_word::store(rdram, gpr(ctx, reg::v0), (spawn - 1) << 24);
        sw(rdram, block + request::spawn, 0);
    }

    // The request word is not cleared here, so the refill repeats each frame until the requester
    // resets it.
    if (lw(rdram, block + request::refill) != 0 && ready) {
        player::field_b2::store(rdram, player_record, 0);
        player::display_value::store(rdram, player_record, 0x880);
    }

    sw(rdram, block + request::out_level, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, global::level_number))));
    // The area pointer was read before the requests ran, and -1 reports that there was none.
    sw(rdram, block + request::out_area, area != 0 ? static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, area))) : 0xFFFFFFFFu);
    sw(rdram, block + request::out_mode, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, global::interaction_mode))));
    sw(rdram, block + request::out_action, player_record != 0 ? player::action::load(rdram, player_record) : 0);
    // func_80248090 calls this before it advances the counter, so the number belongs to the frame
    // now ending.
    sw(rdram, block + request::out_frame, lw(rdram, global::frame_counter));
}

// Start of frame: the display-list buffer of this frame's parity, beginning with the
// command that enables the renderer's extended commands.
GVDA_FUNC(func_80247FDC) {
    // Alternating between two buffers lets one frame be built while the commands of the one before
    // stay intact.
    const uint32_t parity = lw(rdram, global::frame_counter) & 1;
    const uint32_t pool = graphics_pool_base + parity * graphics_pool_stride;
    sw(rdram, global::display_list_start, pool);
    const uint32_t buffer = var::display_list_buffer_0 + parity * var::display_list_buffer_size;
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, buffer);
    GVDA_CALL(func_80277EE0);
    sw(rdram, global::display_list_end, buffer + var::display_list_buffer_size);
    sw(rdram, var::display_list_in_use, buffer);
    // Skips the first 8 bytes, which are reserved for the enabling command written at the end.
    sw(rdram, global::display_list_head, buffer + 8);
    // The limit ends the pool at the task record, so pool data must stay below it.
    sw(rdram, global::dl_pool_limit, pool + task_record_offset);
    put_command(rdram, buffer, extended_enable_word0, extended_enable_word1);
}

// Fills the graphics task record of this frame, then lets the font generator look at the
// loaded font.
GVDA_FUNC(func_80247B3C) {
    const uint32_t pool = lw(rdram, global::display_list_start);
    const uint32_t in_use = lw(rdram, var::display_list_in_use);
    // Falls back to the pool itself when no separate buffer has been set up yet.
    const uint32_t start = in_use != 0 ? in_use : pool;
    const uint32_t task = pool + task_record_offset;
    // The array order is the memory layout. The first sixteen words match libultra's OSTask,
    // followed by the queue and message used on completion. The list length is in bytes from start
    // to the current head, so this must run after the last command has been added.
    const uint32_t words[] = {
        1, 0, boot_microcode, 0xD0, microcode, 0x1000, microcode_data, 0x800, task_stack, 0x400,
        output_buffer, output_buffer_end, start, lw(rdram, global::display_list_head) - start, yield_buffer, 0x900,
        global::console_message_queue_8033b028, 2,
    };
    for (uint32_t i = 0; i < std::size(words); ++i) {
        sw(rdram, task + 4 * i, words[i]);
    }
    call_symbol(rdram, ctx, symbol::hires_font_textures);
}

// Copies ROM [a1, a2) to RAM a0 in chunks of 0x1000 bytes, after telling the runtime
// about the code sections it copies.
GVDA_FUNC(func_80278504) {
    uint32_t ram = gpr(ctx, reg::a0);
    uint32_t rom = gpr(ctx, reg::a1);
    // Rounds up to 16 bytes: 0x1234 becomes 0x1240. The RAM target needs room for the padding.
    uint32_t size = (gpr(ctx, reg::a2) - rom + 15) & ~15u;

    set_gpr(ctx, reg::a0, rom);
    set_gpr(ctx, reg::a1, ram);
    set_gpr(ctx, reg::a2, size);
    call_symbol(rdram, ctx, symbol::load_overlays);
    // Drops cached lines before the transfer, so that no stale data hides or overwrites what the
    // DMA brings in. The arguments are set again because the calls share the same registers.
    set_gpr(ctx, reg::a0, ram);
    set_gpr(ctx, reg::a1, size);
    GVDA_CALL(osInvalDCache_velkor);

    // The DMA call takes seven arguments, and those after the fourth go on the stack.
    StackFrame frame(ctx, 0x28);
    // An empty range transfers nothing. 0x1240 bytes go as 0x1000 and then 0x240.
    while (size != 0) {
        const uint32_t n = size < rom_chunk ? size : rom_chunk;
        set_gpr(ctx, reg::a0, global::data_8033af48);
        set_gpr(ctx, reg::a1, 0);
        set_gpr(ctx, reg::a2, 0);
        set_gpr(ctx, reg::a3, rom);
        sw(rdram, frame.outgoing_arg(0), ram);
        sw(rdram, frame.outgoing_arg(1), n);
        sw(rdram, frame.outgoing_arg(2), global::data_8033af60);
        GVDA_CALL(osPiStartDma_velkor);
        // Each chunk is waited for before the next, since all of them reuse one I/O message block.
        receive_blocking(rdram, ctx, global::data_8033af60);
        rom += n;
        ram += n;
        size -= n;
    }
}

// Waits, yielding, until the counter at 0x80226B80 (cleared first) reaches a0.
GVDA_FUNC(func_80317914) {
    const int32_t target = gpr_s(ctx, reg::a0);
    sw(rdram, global::audio_frame_counter, 0);
    // The loop never changes the counter itself, so yielding is what lets another thread advance
    // it. A target of 0 or less returns at once.
    while (lw_s(rdram, global::audio_frame_counter) < target) {
        call_symbol(rdram, ctx, symbol::yield);
    }
}
