#pragma once
#include "ostrakern/ostrakern.h"

namespace ostrakern::detail {

// Callback records stored before any thread that uses them exists; read-only afterwards.
struct State {
    renderer::callbacks_t renderer_callbacks;
    audio_callbacks audio;
    input_callbacks input;
    events_callbacks events;
    error_handling::callbacks_t error_callbacks;
    threads::callbacks_t thread_callbacks;
    runtime_hooks hooks;
    EventRetryFlags retry_flags;
};

State& state();

} // namespace ostrakern::detail
