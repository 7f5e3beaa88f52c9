// Thread start and task scheduler.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Message arrays of the scheduler's queues.
constexpr uint32_t queue_a_messages = 0x8033AE38;
constexpr uint32_t controller_messages = 0x8033AEC0;
constexpr uint32_t task_messages = 0x8033AF08;
constexpr uint32_t scheduler_messages = 0x8033AEC8;

// Console OS events bound to the scheduler's queues.
constexpr uint32_t event_controller = 5;
constexpr uint32_t event_sp = 4;
constexpr uint32_t event_dp = 9;
constexpr uint32_t event_reset = 14;

// Scheduler messages.
constexpr uint32_t message_task_stopped = 100;
constexpr uint32_t message_task_done = 101;
constexpr uint32_t message_retrace = 102;
constexpr uint32_t message_start_task = 103;
constexpr uint32_t message_reset = 104;

constexpr uint32_t do_not_block = 0;
constexpr uint32_t block = 1;

// Game threads 4 and 5.
constexpr uint32_t thread4 = global::data_8033ac40;
constexpr uint32_t thread4_entry = 0x80249500;
constexpr uint32_t thread5 = global::data_8033aa90;
constexpr uint32_t thread5_entry = 0x80248AF0;

constexpr uint32_t kind_graphics = 1;
constexpr uint32_t state_yield_requested = 2;
constexpr uint32_t state_done = 4;

// The two input sequences: eight u16 values each, a step counter and the flag they flip.
struct Sequence {
    uint32_t table;
    uint32_t counter;
    uint32_t flag;
};
constexpr Sequence sequences[] = {
    {0x8032D59C, 0x8032D5BC, global::first_flag_input_sequence},
    {0x8032D5AC, 0x8032D5C0, global::show_free_pool_space},
};
constexpr int16_t sequence_length = 8;

void call3(uint8_t* rdram, velkor_context* ctx, velkor_func_t* slot, uint32_t a0, uint32_t a1, uint32_t a2) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    slot(rdram, ctx);
}

// Creates a game thread through func_80246338 (stack top and priority as stack words)
// and starts it.
void start_game_thread(uint8_t* rdram, velkor_context* ctx, const StackFrame& frame, uint32_t thread, uint32_t id,
                       uint32_t entry, uint32_t stack_top, uint32_t priority) {
    set_gpr(ctx, reg::a0, thread);
    set_gpr(ctx, reg::a1, id);
    set_gpr(ctx, reg::a2, entry);
    set_gpr(ctx, reg::a3, 0);
    sw(rdram, frame.outgoing_arg(0), stack_top);
    sw(rdram, frame.outgoing_arg(1), priority);
    GVDA_CALL(func_80246338);
    set_gpr(ctx, reg::a0, thread);
    GVDA_CALL(osStartThread_velkor);
}

} // namespace

// An empty function of the start-up road.
GVDA_FUNC(func_802461CC) {}

// Posts the task record a0 to the task queue without blocking.
GVDA_FUNC(func_80246B74) {
    const uint32_t message = gpr(ctx, reg::a0);
    GVDA_CALL(func_80322F40_velkor);
    call3(rdram, ctx, callee_slots[fn::osSendMesg_velkor], global::task_queue, message, do_not_block);
}

// Creates the scheduler's four queues and binds the retrace and OS events to them.
GVDA_FUNC(func_802461FC) {
    velkor_func_t* const create = callee_slots[fn::osCreateMesgQueue_velkor];
    velkor_func_t* const bind = callee_slots[fn::osSetEventMesg_velkor];
    call3(rdram, ctx, create, global::data_8033af60, queue_a_messages, 1);
    call3(rdram, ctx, create, global::controller_event_queue, controller_messages, 1);
    call3(rdram, ctx, bind, event_controller, global::controller_event_queue, 0);
    call3(rdram, ctx, create, global::task_queue, task_messages, 16);
    call3(rdram, ctx, create, global::scheduler_queue, scheduler_messages, 16);
    call3(rdram, ctx, callee_slots[fn::osViSetEvent_velkor], global::scheduler_queue, message_retrace, 1);
    call3(rdram, ctx, bind, event_sp, global::scheduler_queue, message_task_stopped);
    call3(rdram, ctx, bind, event_dp, global::scheduler_queue, message_task_done);
    call3(rdram, ctx, bind, event_reset, global::scheduler_queue, message_reset);
}

// Entry of game thread 3: sets up queues, memory and the engine segment, starts threads
// 4 and 5, then serves the scheduler messages for ever.
GVDA_FUNC(func_802469B8) {
    sw(rdram, gpr(ctx, reg::sp), gpr(ctx, reg::a0)); // the argument's home slot
    StackFrame frame(ctx, 0x28);
    const uint32_t received = frame.slot(0x24);
    GVDA_CALL(func_802461FC);
    GVDA_CALL(func_802462E0);
    GVDA_CALL(func_80278974);
    start_game_thread(rdram, ctx, frame, thread4, 4, thread4_entry, global::data_80204e00, 20);
    start_game_thread(rdram, ctx, frame, thread5, 5, thread5_entry, global::data_80206e00, 10);
    for (;;) {
        call3(rdram, ctx, callee_slots[fn::osRecvMesg_velkor], global::scheduler_queue, received, block);
        const uint32_t message = lw(rdram, received);
        if (message - message_task_stopped < 5) {
            switch (message) {
            case message_task_stopped:
                GVDA_CALL(func_802467FC);
                break;
            case message_task_done:
                GVDA_CALL(func_8024694C);
                break;
            case message_retrace:
                GVDA_CALL(func_8024669C);
                break;
            case message_start_task:
                GVDA_CALL(func_802465EC);
                break;
            default: // message_reset
                GVDA_CALL(func_8024639C);
                break;
            }
        }
        GVDA_CALL(func_802461DC);
    }
}

// Asks the running kind-1 task to yield; a kind-2 task is left alone.
GVDA_FUNC(func_8024659C) {
    const uint32_t running = lw(rdram, global::running_task);
    if (task::type::load(rdram, running) == kind_graphics) {
        task::state::store(rdram, running, state_yield_requested);
        set_gpr(ctx, reg::a0, running);
        GVDA_CALL(osSpTaskYield_velkor);
    }
}

// Message 103: starts the pending kind-1 task when nothing runs and it is still queued.
GVDA_FUNC(func_802465EC) {
    if (lw(rdram, global::running_task) != 0) {
        return;
    }
    const uint32_t pending = lw(rdram, global::current_graphics_task);
    if (pending == 0 || task::state::load(rdram, pending) != 0) {
        return;
    }
    set_gpr(ctx, reg::a0, 0);
    GVDA_CALL(func_8027E520);
    set_gpr(ctx, reg::a0, kind_graphics);
    GVDA_CALL(func_8024651C);
}

// Message 101: the pending kind-1 task is done; notifies its queue and clears the slot.
GVDA_FUNC(func_8024694C) {
    const uint32_t done = lw(rdram, global::current_graphics_task);
    if (done == 0) { // the game does not test for a missing task
        return;
    }
    const uint32_t queue = task::done_queue::load(rdram, done);
    if (queue != 0) {
        call3(rdram, ctx, callee_slots[fn::osSendMesg_velkor], queue, task::done_message::load(rdram, done),
              do_not_block);
    }
    set_gpr(ctx, reg::a0, 2);
    GVDA_CALL(func_8027E520);
    task::state::store(rdram, done, state_done);
    sw(rdram, global::current_graphics_task, 0);
}

// Input-sequence detector: each of two eight-step sequences of pressed buttons flips its
// flag when completed.
GVDA_FUNC(func_80246050) {
    const uint32_t input = lw(rdram, global::controller_copy);
    if (controller::buttons_pressed::load(rdram, input) == 0) {
        return;
    }
    for (const Sequence& sequence : sequences) {
        const uint16_t value = controller::buttons_pressed::load(rdram, input);
        const int16_t step = lh(rdram, sequence.counter);
        if (lhu(rdram, sequence.table + 2 * static_cast<uint32_t>(static_cast<int32_t>(step))) == value) {
            int16_t next = static_cast<int16_t>(step + 1);
            if (next == sequence_length) {
                sb(rdram, sequence.flag, static_cast<uint8_t>(lbu(rdram, sequence.flag) ^ 1));
                next = 0;
            }
            sh(rdram, sequence.counter, static_cast<uint16_t>(next));
        } else {
            sh(rdram, sequence.counter, 0);
        }
    }
}
