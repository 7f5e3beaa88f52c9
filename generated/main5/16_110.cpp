// Scheduler task completion and task submission.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t task_audio = 2;
constexpr uint32_t state_yield_requested = 2;
constexpr uint32_t state_finished = 3;

void stamp_graphics(uint8_t* rdram, velkor_context* ctx, uint32_t slot) {
    set_gpr(ctx, reg::a0, slot);
    GVDA_CALL(func_8027E520);
}

void start_task(uint8_t* rdram, velkor_context* ctx, uint32_t kind) {
    set_gpr(ctx, reg::a0, kind);
    GVDA_CALL(func_8024651C);
}

} // namespace

// Message 100: the signal processor finished (or yielded) its task.
GVDA_FUNC(func_802467FC) {
    const uint32_t task = lw(rdram, global::running_task);
    // The slot is emptied before another task can be started below; the rest of the routine works
    // from the local copy.
    sw(rdram, global::running_task, 0);
    if (task::state::load(rdram, task) == state_yield_requested) {
        set_gpr(ctx, reg::a0, task);
        GVDA_CALL(osSpTaskYielded_velkor);
        // Zero means the task ran to its end before the yield took effect, so it is marked
        // finished. Otherwise it keeps the yield-requested state, which lets the audio branch
        // below resume it later.
        if (gpr(ctx, reg::v0) == 0) {
            task::state::store(rdram, task, state_finished);
            stamp_graphics(rdram, ctx, 1);
        }
        GVDA_CALL(func_8027E5CC);
        if (lbu(rdram, global::audio_tasks_enabled) != 0) {
            start_task(rdram, ctx, task_audio);
        } else {
            GVDA_CALL(func_80246648);
        }
        return;
    }
    task::state::store(rdram, task, state_finished);
    if (task::type::load(rdram, task) != task_audio) {
        stamp_graphics(rdram, ctx, 1);
        return;
    }
    GVDA_CALL(func_8027E5CC);
    const uint32_t graphics = lw(rdram, global::current_graphics_task);
    // Audio has just released the processor, so a graphics task that is still unfinished, whether
    // yielded or not yet started, gets it now.
    if (graphics != 0 && task::state::load(rdram, graphics) != state_finished) {
        // A yielded task is being resumed, not begun, so the 0 stamp is made only for one starting
        // for the first time.
        if (task::state::load(rdram, graphics) != state_yield_requested) {
            stamp_graphics(rdram, ctx, 0);
        }
        start_task(rdram, ctx, 1);
    }
    sw(rdram, global::current_audio_task, 0);
    const uint32_t queue = task::done_queue::load(rdram, task);
    // A task without a done queue completes silently. The zero in a2 makes the send non-blocking,
    // so a full queue loses the message instead of stalling the scheduler.
    if (queue != 0) {
        set_gpr(ctx, reg::a0, queue);
        set_gpr(ctx, reg::a1, task::done_message::load(rdram, task));
        set_gpr(ctx, reg::a2, 0);
        GVDA_CALL(osSendMesg_velkor);
    }
}

// The audio thread hands its task (a0, may be 0) to the scheduler while audio runs.
GVDA_FUNC(func_80246BB4) {
    const uint32_t task = gpr(ctx, reg::a0);
    // With audio tasks disabled the task is dropped here, and no done message is sent for it from
    // this routine.
    if (lbu(rdram, global::audio_tasks_enabled) == 0 || task == 0) {
        return;
    }
    GVDA_CALL(func_80322F40_velkor);
    set_gpr(ctx, reg::a0, global::task_queue);
    set_gpr(ctx, reg::a1, task);
    set_gpr(ctx, reg::a2, 0);
    GVDA_CALL(osSendMesg_velkor);
}
