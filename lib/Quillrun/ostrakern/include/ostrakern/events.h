#pragma once
#include <cstdint>

#include "ostrakern/renderer_context.h"

// The video interface, signal-processor task start and display-processor completion:
// the Gfx Thread drives the renderer context, the SP Task Thread runs every other task,
// and the VI Thread paces the game at 60 ticks a second.
namespace ostrakern {

struct events_callbacks {
    /// Called on every VI tick, on the VI Thread.
    void (*on_vi)() = nullptr;
    /// Called once on the Gfx Thread when the renderer context is ready.
    void (*on_gfx_ready)() = nullptr;
};

/// The console OS's event numbers of `set_event_message`; not the retry-flag kinds of `EventKind`.
enum class OSEvent : uint32_t { SP = 4, SI = 5, AI = 6, DP = 9 };

/// Words of the game's OSViMode record that are read; only the first field is used.
namespace os_vi_mode {
constexpr uint32_t control = 0x04;
constexpr uint32_t width = 0x08;
constexpr uint32_t burst = 0x0C;
constexpr uint32_t v_sync = 0x10;
constexpr uint32_t h_sync = 0x14;
constexpr uint32_t leap = 0x18;
constexpr uint32_t h_start = 0x1C;
constexpr uint32_t x_scale = 0x20;
constexpr uint32_t origin = 0x28;
constexpr uint32_t y_scale = 0x2C;
constexpr uint32_t v_start = 0x30;
constexpr uint32_t v_burst = 0x34;
constexpr uint32_t v_intr = 0x38;
} // namespace os_vi_mode

/// The VI registers in the console's order, as the renderer reads them.
struct vi_registers {
    uint32_t status = 0;
    uint32_t origin = 0;
    uint32_t width = 0;
    uint32_t v_intr = 0;
    uint32_t v_current = 0;
    uint32_t burst = 0;
    uint32_t v_sync = 0;
    uint32_t h_sync = 0;
    uint32_t leap = 0;
    uint32_t h_start = 0;
    uint32_t v_start = 0;
    uint32_t v_burst = 0;
    uint32_t x_scale = 0;
    uint32_t y_scale = 0;
};
static_assert(sizeof(vi_registers) == 14 * 4);

/// VI settings made by the game: one set pending, one taken over by the VI Thread.
struct vi_state {
    const uint8_t* mode = nullptr; // host address of an OSViMode record; null until one is set
    uint32_t framebuffer = 0;
    uint32_t event_queue = 0; // 0: no VI event
    uint32_t event_message = 0;
    uint32_t flags = 0;
    uint32_t control = 0;
    uint32_t retrace_count = 1;
};

constexpr uint32_t vi_flag_black = 0x20;

/// Stores the message of the SP, SI, AI or DP event; other events are ignored.
void set_event_message(uint8_t* rdram, OSEvent event, uint32_t queue, uint32_t message);
/// Once taken over, the VI message goes to `queue` every `retrace_count` ticks.
void vi_set_event(uint8_t* rdram, uint32_t queue, uint32_t message, uint32_t retrace_count);
void vi_swap_buffer(uint8_t* rdram, uint32_t framebuffer);
void vi_set_mode(uint8_t* rdram, uint32_t mode);
void vi_black(bool black);
void vi_set_special_features(uint32_t features);
/// The registers last handed to the renderer.
vi_registers get_vi_registers();

/// Submits the task at game address `task`, copying the record now: graphics tasks go to
/// the renderer, any other task to the SP Task Thread.
void submit_rsp_task(uint8_t* rdram, uint32_t task);
void send_si_message();
void send_dp_message();

/// Starts the Gfx and SP Task threads, waits for the renderer's set-up and starts the VI
/// Thread. A failed set-up is reported and ends the process with status 1.
void init_events(uint8_t* rdram, renderer::WindowHandle window);
/// Stops and joins those event threads that were started.
void join_event_threads();

/// Values the Gfx Thread publishes from the renderer context.
uint32_t get_graphics_api();
int32_t get_display_refresh_rate();
float get_resolution_scale();

} // namespace ostrakern
