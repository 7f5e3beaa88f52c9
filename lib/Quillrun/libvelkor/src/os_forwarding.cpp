// Host replacements that forward the game's OS calls to the console OS runtime.
#include <atomic>
#include <cstring>

#include "ostrakern/audio.h"
#include "ostrakern/controller.h"
#include "ostrakern/events.h"
#include "ostrakern/mesgqueue.h"
#include "ostrakern/rsp.h"
#include "ostrakern/threads.h"
#include "ostrakern/timer.h"
#include "velkor/os_replacements.h"
#include "velkor/pi.h"

using namespace velkor;

namespace {

uint32_t arg(const velkor_context* ctx, int reg_number) { return uint32_t(ctx->gpr[reg_number]); }
// Joins a 64-bit argument that arrives in two registers, high word first: 1 and 2 give
// 0x100000002. Each half is cut to 32 bits by arg, otherwise a sign-extended low half would
// overwrite the high one.
uint64_t arg64(const velkor_context* ctx, int high, int low) {
    return (uint64_t(arg(ctx, high)) << 32) | arg(ctx, low);
}
// MIPS keeps 32-bit results sign-extended in 64-bit registers, so -1 has to fill the whole
// register with ones for later comparisons to work.
void result(velkor_context* ctx, int32_t value) { ctx->gpr[reg::v0] = sign_extend(uint32_t(value)); }
void result_unsigned(velkor_context* ctx, uint32_t value) { ctx->gpr[reg::v0] = value; }

// Null means no hook is set. The pointers are atomic so that a hook can be installed on one thread
// while another is about to call it.
std::atomic<void (*)()> screen_update_hook{nullptr};
std::atomic<velkor_func_t*> game_frame_hook{nullptr};

} // namespace

void velkor::set_screen_update_hook(void (*hook)()) { screen_update_hook.store(hook); }
void velkor::set_game_frame_hook(velkor_func_t* hook) { game_frame_hook.store(hook); }
velkor_func_t* velkor::get_game_frame_hook() { return game_frame_hook.load(); }

// A queue address such as 0x80001000 arrives as a negative int32_t; the cast restores the same 32
// bits as an unsigned address.
void velkor::post_pi_completion(int32_t queue, uint32_t message) {
    ostrakern::enqueue_external_message(uint32_t(queue), message, false, ostrakern::EventKind::PI);
}

void velkor::post_si_message(uint8_t*, uint32_t) { ostrakern::send_si_message(); }

extern "C" {

void osSetTime_velkor(uint8_t*, velkor_context* ctx) { ostrakern::set_time(arg64(ctx, reg::a0, reg::a1)); }

void osCreateMesgQueue_velkor(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t queue = arg(ctx, reg::a0);
    // Clears the words at offsets 0, 4, 8 and 12, so that memory reused for a queue brings no old
    // state along. The message count and the buffer address are written after the clearing.
    for (uint32_t offset = 0; offset < 16; offset += 4) {
        store_u32(rdram, queue + offset, 0);
    }
    store_u32(rdram, queue + ostrakern::os_mesg_queue::msg_count, arg(ctx, reg::a2));
    store_u32(rdram, queue + ostrakern::os_mesg_queue::msg, arg(ctx, reg::a1));
}

void osSetEventMesg_velkor(uint8_t* rdram, velkor_context* ctx) {
    ostrakern::set_event_message(rdram, ostrakern::OSEvent(arg(ctx, reg::a0)), arg(ctx, reg::a1), arg(ctx, reg::a2));
}

void osViSetEvent_velkor(uint8_t* rdram, velkor_context* ctx) {
    ostrakern::vi_set_event(rdram, arg(ctx, reg::a0), arg(ctx, reg::a1), arg(ctx, reg::a2));
}

// The first four arguments come in a0 to a3 and the rest from the stack, where stack_arg counts
// from the fifth argument: 0 is the thread's stack pointer, 1 its priority.
void osCreateThread_velkor(uint8_t* rdram, velkor_context* ctx) {
    ostrakern::create_thread(rdram, arg(ctx, reg::a0), arg(ctx, reg::a1), arg(ctx, reg::a2), arg(ctx, reg::a3),
                             stack_arg(rdram, ctx, 0), int32_t(stack_arg(rdram, ctx, 1)));
}

// a1 is the address that receives the message, whereas in osSendMesg and osJamMesg it is the
// message itself. a2 is the flag that decides whether the call may block.
void osRecvMesg_velkor(uint8_t* rdram, velkor_context* ctx) {
    result(ctx, ostrakern::recv_mesg(rdram, arg(ctx, reg::a0), arg(ctx, reg::a1), int32_t(arg(ctx, reg::a2))));
}

void osSendMesg_velkor(uint8_t* rdram, velkor_context* ctx) {
    result(ctx, ostrakern::send_mesg(rdram, arg(ctx, reg::a0), arg(ctx, reg::a1), int32_t(arg(ctx, reg::a2))));
}

// Differs from osSendMesg in that the message goes to the front of the queue and is received next.
void osJamMesg_velkor(uint8_t* rdram, velkor_context* ctx) {
    result(ctx, ostrakern::jam_mesg(rdram, arg(ctx, reg::a0), arg(ctx, reg::a1), int32_t(arg(ctx, reg::a2))));
}

void osSpTaskStartGo_velkor(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t task = arg(ctx, reg::a0);
    // The first word of a task is its type. The screen hook runs for graphics tasks and before the
    // task is submitted, so its work is done before the runtime receives the task.
    if (load_u32(rdram, task) == ostrakern::task_type_graphics) {
        // The pointer is loaded once and kept, so the value tested is the value called even if the
        // hook is cleared in between.
        if (auto hook = screen_update_hook.load()) {
            hook();
        }
    }
    ostrakern::rsp::task_start_hook(rdram, task);
    ostrakern::submit_rsp_task(rdram, task);
}

void osStartThread_velkor(uint8_t* rdram, velkor_context* ctx) { ostrakern::start_thread(rdram, arg(ctx, reg::a0)); }
void osDestroyThread_velkor(uint8_t* rdram, velkor_context* ctx) {
    ostrakern::destroy_thread(rdram, arg(ctx, reg::a0));
}
void osSetThreadPri_velkor(uint8_t* rdram, velkor_context* ctx) {
    ostrakern::set_thread_priority(rdram, arg(ctx, reg::a0), int32_t(arg(ctx, reg::a1)));
}
void osGetThreadPri_velkor(uint8_t* rdram, velkor_context* ctx) {
    result(ctx, ostrakern::get_thread_priority(rdram, arg(ctx, reg::a0)));
}

void osViSetMode_velkor(uint8_t* rdram, velkor_context* ctx) { ostrakern::vi_set_mode(rdram, arg(ctx, reg::a0)); }
// The argument is a byte in the game's code, so just the low eight bits count: 0x100 reads as
// false.
void osViBlack_velkor(uint8_t*, velkor_context* ctx) { ostrakern::vi_black((arg(ctx, reg::a0) & 0xFF) != 0); }
void osViSetSpecialFeatures_velkor(uint8_t*, velkor_context* ctx) {
    ostrakern::vi_set_special_features(arg(ctx, reg::a0));
}
void osViSwapBuffer_velkor(uint8_t* rdram, velkor_context* ctx) {
    ostrakern::vi_swap_buffer(rdram, arg(ctx, reg::a0));
    // The frame hook runs after the swap has been handed over, on the calling thread and with the
    // game's own register context.
    if (velkor_func_t* hook = game_frame_hook.load()) {
        hook(rdram, ctx);
    }
}

void osContStartReadData_velkor(uint8_t* rdram, velkor_context* ctx) {
    result(ctx, ostrakern::cont_start_read_data(rdram, arg(ctx, reg::a0)));
}

void osContGetReadData_velkor(uint8_t* rdram, velkor_context* ctx) {
    ostrakern::ContPad pads[ostrakern::max_controller_ports]{};
    ostrakern::cont_get_read_data(pads);
    const uint32_t out = arg(ctx, reg::a0);
    for (uint32_t i = 0; i < ostrakern::max_controller_ports; i++) {
        if (pads[i].error != 0) {
            continue;
        }
        // Pad records are six bytes apart, so the third pad starts at out + 12. Buttons take two
        // bytes and each stick axis one; the cast keeps the bits of a negative axis, so -1 is
        // stored as 0xFF.
        const uint32_t record = out + 6 * i;
        store_u16(rdram, record + 0, pads[i].buttons);
        store_u8(rdram, record + 2, uint8_t(pads[i].stick_x));
        store_u8(rdram, record + 3, uint8_t(pads[i].stick_y));
        store_u8(rdram, record + 4, 0);
    }
}

void osContInit_velkor(uint8_t* rdram, velkor_context* ctx) {
    // The runtime writes the bit pattern through a host pointer, so it goes into a local first and
    // is then stored at the game address in a1.
    uint8_t bitpattern = 0;
    result(ctx, ostrakern::cont_init(rdram, &bitpattern, arg(ctx, reg::a2)));
    store_u8(rdram, arg(ctx, reg::a1), bitpattern);
}

void osMotorInit_velkor(uint8_t* rdram, velkor_context* ctx) {
    result(ctx, ostrakern::motor_init(rdram, arg(ctx, reg::a0), arg(ctx, reg::a1), int32_t(arg(ctx, reg::a2))));
}
void osMotorStart_velkor(uint8_t* rdram, velkor_context* ctx) {
    result(ctx, ostrakern::motor_start(rdram, arg(ctx, reg::a0)));
}
void osMotorStop_velkor(uint8_t* rdram, velkor_context* ctx) {
    result(ctx, ostrakern::motor_stop(rdram, arg(ctx, reg::a0)));
}

void osGetTime_velkor(uint8_t*, velkor_context* ctx) {
    // A 64-bit result is returned in two registers, high word in v0 and low word in v1, each
    // sign-extended on its own. The time is read once so that both halves belong to the same
    // moment.
    const uint64_t time = ostrakern::get_time();
    ctx->gpr[reg::v0] = sign_extend(uint32_t(time >> 32));
    ctx->gpr[reg::v1] = sign_extend(uint32_t(time));
}

// Keeps the low 32 bits, so the value wraps around; differences taken in unsigned 32-bit
// arithmetic stay right across one wrap.
void osGetCount_velkor(uint8_t*, velkor_context* ctx) { result_unsigned(ctx, uint32_t(ostrakern::get_count())); }

void osSetTimer_velkor(uint8_t* rdram, velkor_context* ctx) {
    // A 64-bit argument starts at an even register, so a1 is skipped and the countdown sits in a2
    // and a3. The interval fills stack words 0 and 1, high word first, followed by the queue and
    // the message.
    const uint64_t countdown = arg64(ctx, reg::a2, reg::a3);
    const uint64_t interval = (uint64_t(stack_arg(rdram, ctx, 0)) << 32) | stack_arg(rdram, ctx, 1);
    result(ctx, ostrakern::set_timer(rdram, arg(ctx, reg::a0), countdown, interval, stack_arg(rdram, ctx, 2),
                                     stack_arg(rdram, ctx, 3)));
}

void osAiSetFrequency_velkor(uint8_t*, velkor_context* ctx) {
    // The requested rate is returned unchanged to the game.
    const uint32_t frequency = arg(ctx, reg::a0);
    ostrakern::set_audio_frequency(frequency);
    result(ctx, int32_t(frequency));
}

void osAiGetLength_velkor(uint8_t*, velkor_context* ctx) {
    result_unsigned(ctx, ostrakern::get_remaining_audio_bytes());
}

// Reports 0, the success value, whatever the state of the audio queue.
void osAiSetNextBuffer_velkor(uint8_t* rdram, velkor_context* ctx) {
    ostrakern::queue_audio_buffer(rdram, arg(ctx, reg::a0), arg(ctx, reg::a1));
    result(ctx, 0);
}

void osVirtualToPhysical_velkor(uint8_t*, velkor_context* ctx) {
    result_unsigned(ctx, ostrakern::virtual_to_physical(arg(ctx, reg::a0)));
}

// Uses no register and returns no result: the runtime handles pending messages and then gives
// other game threads a chance to run.
void velkor_yield(uint8_t* rdram, velkor_context*) { ostrakern::pump_messages_and_yield(rdram); }

} // extern "C"
