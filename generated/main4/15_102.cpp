// Start-up thread and signal-processor task start.
#include "gvda/game.h"
#include "gvda/records.h"
#include "ostrakern/threads.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t main_thread_entry = 0x802469B8;
constexpr uint32_t main_thread_stack_top = 0x80202E00;
constexpr uint32_t task_state_running = 1;

} // namespace

// Empty.
GVDA_FUNC(func_802461EC) {}

// Starts the prepared task record of kind a0 (2: audio, else graphics) on the signal processor.
GVDA_FUNC(func_8024651C) {
    const uint32_t kind = gpr(ctx, reg::a0);
    const uint32_t record = lw(rdram, kind == 2 ? global::current_audio_task : global::current_graphics_task);
    sw(rdram, global::running_task, record);
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(osSpTaskLoad_velkor);
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(osSpTaskStartGo_velkor);
    task::state::store(rdram, record, task_state_running);
}

// Requests the audio task to be started next.
GVDA_FUNC(func_80246C9C) { sb(rdram, global::audio_tasks_enabled, 1); }

// Entry of game thread 1: video and peripheral managers, the main thread, then idle.
GVDA_FUNC(func_80246CF0) {
    StackFrame frame(ctx, 0x28);
    sw(rdram, frame.slot(0x28), gpr(ctx, reg::a0)); // the argument, kept and never read
    const uint32_t boot_word = lw(rdram, global::boot_word_written_runtime);
    sw(rdram, frame.slot(0x24), boot_word);

    set_gpr(ctx, reg::a0, 254);
    GVDA_CALL(osCreateViManager_velkor);
    set_gpr(ctx, reg::a0, boot_word == 1 ? global::data_803350b0 : global::second_video_mode_record);
    GVDA_CALL(osViSetMode_velkor);
    set_gpr(ctx, reg::a0, 1);
    GVDA_CALL(osViBlack_velkor);
    set_gpr(ctx, reg::a0, 0x40);
    GVDA_CALL(osViSetSpecialFeatures_velkor);
    set_gpr(ctx, reg::a0, 0x02);
    GVDA_CALL(osViSetSpecialFeatures_velkor);
    set_gpr(ctx, reg::a0, 150);
    set_gpr(ctx, reg::a1, global::data_8033adf0);
    set_gpr(ctx, reg::a2, global::peripheral_manager_s_message);
    set_gpr(ctx, reg::a3, 32);
    GVDA_CALL(osCreatePiManager_velkor);

    set_gpr(ctx, reg::a0, global::thread_record);
    set_gpr(ctx, reg::a1, 3);
    set_gpr(ctx, reg::a2, main_thread_entry);
    set_gpr(ctx, reg::a3, 0);
    sw(rdram, frame.outgoing_arg(0), main_thread_stack_top);
    sw(rdram, frame.outgoing_arg(1), 100);
    GVDA_CALL(func_80246338);

    if (lb(rdram, global::data_8032d590) == 0) {
        set_gpr(ctx, reg::a0, global::thread_record);
        GVDA_CALL(osStartThread_velkor);
    }
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(osSetThreadPri_velkor);
    ostrakern::idle_loop(rdram);
}
