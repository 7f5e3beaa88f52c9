// Start-up, thread creation, graphics-task submission and the frame-start display list.
#include "gvda/game.h"
#include "gvda/records.h"

#include <iterator>

using namespace gvda;
using namespace gvda::records;

namespace {

// The fixed RDP set-up every frame begins with.
struct Command {
    uint32_t word0;
    uint32_t word1;
};
constexpr Command rdp_setup[] = {
    {0xE7000000, 0x00000000}, // pipe sync
    {0xBA001701, 0x00800000}, // pipeline mode: one primitive
    {0xED000000, 0x005003C0}, // scissor (0, 0) to (320, 240)
    {0xFCFFFFFF, 0xFFFE793C}, // combiner: shade colour and alpha
    {0xBA001001, 0x00000000}, // texture level of detail: tile
    {0xBA000E02, 0x00000000}, // no texture look-up table
    {0xBA001102, 0x00000000}, // texture detail: clamp
    {0xBA001301, 0x00080000}, // texture perspective correction on
    {0xBA000C02, 0x00002000}, // bilinear filter
    {0xBA000903, 0x00000C00}, // texture conversion: filter
    {0xBA000801, 0x00000000}, // chroma key off
    {0xB9000002, 0x00000000}, // no alpha compare
    {0xB900031D, 0x0F0A4000}, // render mode: opaque surface, both cycles
    {0xBA000602, 0x00000000}, // colour dither mode 0
    {0xBA001402, 0x00300000}, // cycle type: fill
    {0xE7000000, 0x00000000}, // pipe sync
};
static_assert(std::size(rdp_setup) == 16);

// The runtime's yield point: delivers pending messages and lets a higher-priority game
// thread run.
constexpr uint32_t yield_routine = 0x8F000010;

} // namespace

// Start-up remnant that no routine calls: sets the clock from frame words it never
// wrote, passes empty routines their arguments and formats nothing.
GVDA_FUNC(func_80246170) {
    StackFrame frame(ctx, 0x30);
    set_gpr(ctx, reg::a0, lw(rdram, frame.slot(0x20)));
    set_gpr(ctx, reg::a1, lw(rdram, frame.slot(0x24)));
    GVDA_CALL(osSetTime_velkor);
    // The empty host routine in place of a console routine: a0 = 0, a1 = a frame word,
    // a2 = a3 = 0 and both stack arguments 0; it does nothing with them.
    set_gpr(ctx, reg::a0, 0);
    set_gpr(ctx, reg::a1, lw(rdram, frame.slot(0x28)));
    set_gpr(ctx, reg::a2, 0);
    set_gpr(ctx, reg::a3, 0);
    sw(rdram, frame.outgoing_arg(0), 0);
    sw(rdram, frame.outgoing_arg(1), 0);
    // The empty OS runtime routine that follows does nothing either; a0 is still 0.
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_803224F0);
}

// Called by the scheduler thread after every message; does nothing.
GVDA_FUNC(func_802461DC) {}

// Lays out the main pool and creates the start-up block pool.
GVDA_FUNC(func_802462E0) {
    set_gpr(ctx, reg::a0, 0x8005C000);
    set_gpr(ctx, reg::a1, 0x801C1000);
    GVDA_CALL(func_80278074);
    set_gpr(ctx, reg::a0, 0x4000);
    set_gpr(ctx, reg::a1, 0);
    GVDA_CALL(func_80278B98);
    sw(rdram, global::startup_block_pool, gpr(ctx, reg::v0));
}

// Creates a game thread: a0 thread record, a1 id, a2 entry, a3 argument, stack words
// initial sp and priority. The callee reads the same two stack words.
GVDA_FUNC(func_80246338) {
    const uint32_t thread = gpr(ctx, reg::a0);
    sw(rdram, thread, 0);
    sw(rdram, thread + 0x08, 0);
    GVDA_CALL(osCreateThread_velkor);
}

// Hands a finished graphics task (a0, may be 0) to the scheduler.
GVDA_FUNC(func_80246C10) {
    const uint32_t task = gpr(ctx, reg::a0);
    if (task == 0) {
        return;
    }
    GVDA_CALL(func_80322F40_velkor);
    task::state::store(rdram, task, 0);
    if (lw(rdram, global::current_graphics_task) != 0) {
        sw(rdram, global::pending_graphics_task, task);
        return;
    }
    sw(rdram, global::current_graphics_task, task);
    sw(rdram, global::pending_graphics_task, 0);
    set_gpr(ctx, reg::a0, global::scheduler_queue);
    set_gpr(ctx, reg::a1, message_graphics_task);
    set_gpr(ctx, reg::a2, 0); // do not block
    GVDA_CALL(osSendMesg_velkor);
}

// Switches audio tasks off and waits until no audio task is current, letting the
// scheduler thread run between reads.
GVDA_FUNC(func_80246CB8) {
    sb(rdram, global::audio_tasks_enabled, 0);
    while (lw(rdram, global::current_audio_task) != 0) {
        call_indirect(rdram, ctx, yield_routine);
    }
}

// Appends the 16 commands of the fixed RDP set-up.
GVDA_FUNC(func_80246E70) {
    for (const Command& command : rdp_setup) {
        append_command(rdram, command.word0, command.word1);
    }
}

// Opens a frame's display list: segments, RDP and RSP set-up, then the two patched
// additions.
GVDA_FUNC(func_80247CCC) {
    GVDA_CALL(func_80277FF0);
    GVDA_CALL(func_80246E70);
    GVDA_CALL(func_802471A4);
    GVDA_CALL(func_80247284);
    GVDA_CALL(func_802473C8);
}
