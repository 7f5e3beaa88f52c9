#pragma once
#include "ostrakern/audio.h"
#include "ostrakern/error_handling.h"
#include "ostrakern/events.h"
#include "ostrakern/os_task.h"
#include "ostrakern/renderer_context.h"
#include "ostrakern/rsp.h"

#include <cstdint>
#include <string>

// The console OS runtime's start-up interface and the callback records the
// application and the runtime hand it.
namespace ostrakern {

struct input_callbacks {
    void (*poll_input)() = nullptr;
    bool (*get_input)(uint32_t port, uint16_t* buttons, float* x, float* y) = nullptr;
    void (*set_rumble)(uint32_t port, bool on) = nullptr;
    /// Low 32 bits the device (0 none, 1 controller), high 32 bits the accessory.
    uint64_t (*get_connected_device_info)(uint32_t port) = nullptr;
};

/// Window callbacks: SDL set-up (giving the graphics handle), window creation and the
/// per-frame callback of the main thread.
struct gfx_callbacks {
    using gfx_data_t = void*;
    gfx_data_t (*create_gfx)() = nullptr;
    renderer::WindowHandle (*create_window)(gfx_data_t gfx) = nullptr;
    void (*update_gfx)(gfx_data_t gfx) = nullptr;
};

namespace threads {
struct callbacks_t {
    /// The host name of a game thread, from its id and priority.
    std::string (*get_game_thread_name)(uint32_t thread_id, int32_t priority) = nullptr;
};
} // namespace threads

/// Whether an event kind's message is retried when the game's queue is full.
struct EventRetryFlags {
    bool timer = true;
    bool sp = true;
    bool si = true;
    bool ai = false;
    bool vi = false;
    bool pi = false;
    bool dp = true;
};

/// What the runtime lends the console OS layer, so that neither library links the
/// other both ways: the runner of a game thread's entry, the game-started flag, the
/// exit flag and the wait for the end of the main loop.
struct runtime_hooks {
    void (*run_thread_entry)(uint8_t* rdram, uint32_t entry_vram, uint32_t stack_pointer, uint32_t argument) = nullptr;
    bool (*is_game_started)() = nullptr;
    bool (*exit_requested)() = nullptr;
    /// Blocks until the main loop has ended (the runtime's shutdown semaphore); the Gfx
    /// Thread waits on it before it stops the renderer. Null: no wait.
    void (*wait_for_shutdown)() = nullptr;
};

void set_runtime_hooks(const runtime_hooks& hooks);
const runtime_hooks& get_runtime_hooks();

/// Stores the callback records; the window callbacks are passed but not used here.
void preinit(const rsp::callbacks_t& rsp, const renderer::callbacks_t& renderer, const audio_callbacks& audio,
             const input_callbacks& input, const gfx_callbacks& window, const events_callbacks& events,
             const error_handling::callbacks_t& error, const threads::callbacks_t& thread_name);

/// Starts the console OS runtime on the Game Start Thread: marks it a game thread, starts
/// the event threads, the Timer Thread and the thread cleaner, and sets 48000 Hz audio.
void init(uint8_t* rdram, renderer::WindowHandle window);

/// Whether the host is a handheld device; never on this platform.
bool is_handheld_device();

void set_event_retry_flags(const EventRetryFlags& flags);
EventRetryFlags get_event_retry_flags();

} // namespace ostrakern
