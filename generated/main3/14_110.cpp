// Game entry, the first thread start, scheduler pieces and the audio frame thread.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t first_code = 0x80246DF8;
constexpr uint32_t entry_stack_top = 0x80200600;
constexpr uint32_t entry_clear_last_step = 0x2CED8; // counter of the first step; the last runs at 0

constexpr uint32_t thread1_record = global::data_8033a730;
constexpr uint32_t thread1_entry = 0x80246CF0;
constexpr uint32_t thread1_stack_top = global::data_80200e00;
constexpr uint32_t thread1_priority = 100;

constexpr uint32_t audio_vector = 0x8033B130;
constexpr uint32_t audio_frame_queue = 0x8033B140;
constexpr uint32_t audio_frame_message = 0x8033B158;
constexpr uint32_t audio_retrace_client = 0x8033B160;
constexpr uint32_t audio_retrace_message = 512;
constexpr int8_t audio_stop_after = 25; // stop counter from which no audio frame is built

constexpr uint32_t message_task_done = 100;
constexpr uint32_t os_no_block = 0;
constexpr uint32_t os_block = 1;
constexpr uint32_t os_queue_empty = 0xFFFFFFFF;

// Moves a pending task into the empty current slot.
void take_pending(uint8_t* rdram, uint32_t current, uint32_t pending) {
    if (lw(rdram, current) == 0 && lw(rdram, pending) != 0) {
        sw(rdram, current, lw(rdram, pending));
        sw(rdram, pending, 0);
    }
}

} // namespace

// The game's entry: clears its zero-filled data, sets the stack and jumps to the first
// game code.
GVDA_FUNC(func_80246000) {
    uint32_t address = global::entry_bss_start;
    uint32_t counter = entry_clear_last_step;
    for (;;) {
        sw(rdram, address, 0);
        sw(rdram, address + 4, 0);
        if (counter == 0) {
            break;
        }
        counter -= 8;
        address += 8;
    }
    set_gpr(ctx, reg::t0, address + 8);
    set_gpr(ctx, reg::t2, first_code);
    set_gpr(ctx, reg::sp, entry_stack_top);
    call_indirect(rdram, ctx, first_code);
}

// Scheduler message 104: the stop request.
GVDA_FUNC(func_8024639C) {
    sb(rdram, global::stop_counter, 1);
    sb(rdram, global::stop_flag, 0);
    GVDA_CALL(func_8032171C);
    set_gpr(ctx, reg::a0, 2);
    set_gpr(ctx, reg::a1, 0x37A);
    GVDA_CALL(func_8032174C);
    set_gpr(ctx, reg::a0, 90);
    GVDA_CALL(func_8024922C);
}

// Drains the task queue into the pending slots, then takes pending tasks whose current
// slot is free.
GVDA_FUNC(func_802463EC) {
    StackFrame frame(ctx, 0x28);
    const uint32_t message = frame.slot(0x24);
    for (;;) {
        set_gpr(ctx, reg::a0, global::task_queue);
        set_gpr(ctx, reg::a1, message);
        set_gpr(ctx, reg::a2, os_no_block);
        GVDA_CALL(osRecvMesg_velkor);
        if (gpr(ctx, reg::v0) == os_queue_empty) {
            break;
        }
        const uint32_t task_record = lw(rdram, message);
        task::state::store(rdram, task_record, 0);
        const uint32_t type = task::type::load(rdram, task_record);
        if (type == 1) {
            sw(rdram, global::pending_graphics_task, task_record);
        } else if (type == 2) {
            sw(rdram, global::pending_audio_task, task_record);
        }
    }
    take_pending(rdram, global::current_audio_task, global::pending_audio_task);
    take_pending(rdram, global::current_graphics_task, global::pending_graphics_task);
}

// Runs the current audio task: it becomes the running task and is reported done at once.
GVDA_FUNC(func_80246648) {
    const uint32_t audio_task = lw(rdram, global::current_audio_task);
    sw(rdram, global::running_task, audio_task);
    task::state::store(rdram, audio_task, 1);
    set_gpr(ctx, reg::a0, global::scheduler_queue);
    set_gpr(ctx, reg::a1, message_task_done);
    set_gpr(ctx, reg::a2, os_no_block);
    GVDA_CALL(osSendMesg_velkor);
}

// First game code: creates and starts game thread 1.
GVDA_FUNC(func_80246DF8) {
    StackFrame frame(ctx, 0x20);
    GVDA_CALL(func_803237D0_velkor);
    GVDA_CALL(func_802461CC);
    set_gpr(ctx, reg::a0, thread1_record);
    set_gpr(ctx, reg::a1, 1);
    set_gpr(ctx, reg::a2, thread1_entry);
    set_gpr(ctx, reg::a3, 0);
    sw(rdram, frame.outgoing_arg(0), thread1_stack_top);
    sw(rdram, frame.outgoing_arg(1), thread1_priority);
    GVDA_CALL(func_80246338);
    set_gpr(ctx, reg::a0, thread1_record);
    GVDA_CALL(osStartThread_velkor);
}

// Entry of game thread 4: audio start-up, then one audio frame per retrace message.
GVDA_FUNC(func_80249500) {
    StackFrame frame(ctx, 0x28);
    sw(rdram, frame.slot(0x28), gpr(ctx, reg::a0)); // the argument's home slot
    const uint32_t message = frame.slot(0x24);
    GVDA_CALL(func_8031950C);
    GVDA_CALL(func_8032112C);
    set_gpr(ctx, reg::a0, audio_vector);
    set_gpr(ctx, reg::a1, global::position_sum_start);
    GVDA_CALL(func_80378800);
    set_gpr(ctx, reg::a0, audio_frame_queue);
    set_gpr(ctx, reg::a1, audio_frame_message);
    set_gpr(ctx, reg::a2, 1);
    GVDA_CALL(osCreateMesgQueue_velkor);
    set_gpr(ctx, reg::a0, 1);
    set_gpr(ctx, reg::a1, audio_retrace_client);
    set_gpr(ctx, reg::a2, audio_frame_queue);
    set_gpr(ctx, reg::a3, audio_retrace_message);
    GVDA_CALL(func_80246B14);
    for (;;) {
        set_gpr(ctx, reg::a0, audio_frame_queue);
        set_gpr(ctx, reg::a1, message);
        set_gpr(ctx, reg::a2, os_block);
        GVDA_CALL(osRecvMesg_velkor);
        if (lb(rdram, global::stop_counter) >= audio_stop_after) {
            continue;
        }
        GVDA_CALL(func_8027E490);
        GVDA_CALL(func_8031E7B8);
        const uint32_t audio_task = gpr(ctx, reg::v0);
        if (audio_task != 0) {
            set_gpr(ctx, reg::a0, audio_task);
            GVDA_CALL(func_80246BB4);
        }
        GVDA_CALL(func_8027E490);
    }
}
