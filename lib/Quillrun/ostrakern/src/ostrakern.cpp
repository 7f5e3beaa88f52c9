/*
 * Keeps the runtime's process-wide state and brings the runtime up in two steps. `preinit` records
 * the host's callbacks, and `init` then starts the services, so the callbacks belong in place
 * first.
 */
#include "ostrakern/ostrakern.h"

#include "ostrakern/threads.h"
#include "ostrakern/timer.h"
#include "state.h"
#include "velkor/platform/thread.h"

namespace ostrakern {

namespace detail {
// Built on the first call, which the language makes safe between threads; later access to the
// fields takes no lock here.
State& state() {
    static State instance;
    return instance;
}
} // namespace detail

void set_runtime_hooks(const runtime_hooks& hooks) { detail::state().hooks = hooks; }
// Returns a reference into the state, so a later `set_runtime_hooks` shows through it.
const runtime_hooks& get_runtime_hooks() { return detail::state().hooks; }

void preinit(const rsp::callbacks_t& rsp, const renderer::callbacks_t& renderer, const audio_callbacks& audio,
             const input_callbacks& input, const gfx_callbacks&, const events_callbacks& events,
             const error_handling::callbacks_t& error, const threads::callbacks_t& thread_name) {
    detail::State& s = detail::state();
    rsp::set_callbacks(rsp);
    renderer::set_callbacks(renderer);
    set_audio_callbacks(audio);
    s.input = input;
    s.events = events;
    s.error_callbacks = error;
    // An exception that ends a host thread is reported like every other error.
    velkor::platform::set_thread_failure_reporter(report_error);
    s.thread_callbacks = thread_name;
}

// Marks the calling thread as a game thread before any service starts, so it must be called on the
// thread meant to be one.
void init(uint8_t* rdram, renderer::WindowHandle window) {
    mark_game_thread();
    init_events(rdram, window);
    start_timer_thread(rdram);
    init_audio();
    start_thread_cleaner();
}

bool is_handheld_device() { return false; }

void set_event_retry_flags(const EventRetryFlags& flags) { detail::state().retry_flags = flags; }
EventRetryFlags get_event_retry_flags() { return detail::state().retry_flags; }

} // namespace ostrakern
