#pragma once
// The runtime's clock moved by the run, one wait at a time: the VI Thread's ticks, the game's
// timers and its time base move on only once everything the last move set going has ended, so
// that the game keeps its own pace whatever the machine's speed (each frame takes the VI ticks it
// asks for, as on the console) and a run takes the CPU time of its work, not the real time of its
// frames.
//
// What a move set going has ended when the threads that make the game's work or send it its
// messages (its own, the Gfx, SP Task, VI and Timer Threads) all wait (each sleeps in the kernel,
// twice in a row with no run between: a thread another one woke has run, or runs), no call of the
// renderer context is under way, and the renderer, when it has work of its own, has finished what
// it was handed.
#include <cstdint>
#include <functional>

#include "manual_clock.h"

namespace gvda::boot::steady {

/// A renderer that goes on working after a context call returns: what it was handed so far, as a
/// count that grows with each thing handed, and a wait for all of it to be done.
struct RendererWork {
    std::function<uint64_t()> handed;
    std::function<void()> finish;
};

/// Puts the runtime's clock (ostrakern::set_clock) in the run's hands and starts the thread that
/// moves it; before the runtime starts the threads that take their time from it. A clock that
/// finds no thread waiting for it, or a game that never settles, within the hang bound ends the
/// process with status 2, the message naming `program`.
void start(const char* program, RendererWork renderer = {});

/// The clock once `start` ran, else null.
velkor::test::ManualClock* clock();

/// Inside a `ContextCall`: lets the clock move once as if the call were not under way, and
/// returns once what that move set going has ended (the caller's thread waiting, untimed, the
/// while); the call counts as under way again from then on.
void let_a_tick_pass();

/// Held over each call into the renderer context: the clock moves only when none is under way.
class ContextCall {
public:
    ContextCall();
    ~ContextCall();
    ContextCall(const ContextCall&) = delete;
    ContextCall& operator=(const ContextCall&) = delete;
};

} // namespace gvda::boot::steady
