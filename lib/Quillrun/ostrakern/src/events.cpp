/*
 * Carries out the game's tasks and video settings on three host threads and posts the messages
 * that tell the game about them. Graphics tasks go through the action queue to the Gfx Thread,
 * other tasks to the SP Task Thread. The VI Thread ticks 60 times a second, turns the pending
 * video settings into registers and queues them as a screen update for the Gfx Thread. Game-side
 * setters change only the pending settings, under the same mutex as the event messages.
 * init_events returns only once the renderer is ready and otherwise ends the process;
 * join_event_threads winds everything down.
 */
#include "ostrakern/events.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "gfx_actions.h"
#include "ostrakern/audio.h"
#include "ostrakern/error_handling.h"
#include "ostrakern/mesgqueue.h"
#include "ostrakern/ostrakern.h"
#include "ostrakern/rsp.h"
#include "ostrakern/threads.h"
#include "ostrakern/timer.h"
#include "state.h"
#include "velkor/platform/blocking_queue.h"
#include "velkor/platform/host.h"
#include "velkor/platform/semaphore.h"
#include "velkor/platform/thread.h"
#include "velkor/recomp.h"

namespace ostrakern {

namespace detail {
GfxActionQueue& gfx_actions() {
    // Never freed, so a thread still running during static destruction can go on using the queue.
    static auto* queue = new GfxActionQueue();
    return *queue;
}
} // namespace detail

namespace {

using detail::gfx_actions;

struct EventMessage {
    uint32_t queue = 0;
    uint32_t message = 0;
};

// The idle mode shown while no game runs, as the words of an OSViMode record.
constexpr uint32_t idle_mode_words[] = {
    0x02000000, 0x311E, 320, 0x03E52239, 0x20D, 0xC15, 0x0C150C15, 0x006C02EC, 0x200, 0,
    0x280, 0x400, 0x002501FF, 0x000E0204, 2,
    0x280, 0x400, 0x002501FF, 0x000E0204, 2,
};
static_assert(sizeof(idle_mode_words) == 0x50);
// Repeats the table's second word, because the VI Thread fills in the idle settings itself instead
// of going through vi_set_mode.
constexpr uint32_t idle_control = 0x311E;
constexpr uint32_t idle_framebuffers[2] = {0x80700000, 0x80725800};

struct Events {
    // Guards the event messages and both VI states; nothing else is locked while it is
    // held. (The configuration mutex is taken before the Gfx action queue's, never after.)
    std::mutex mutex;
    EventMessage sp, si, ai, dp;
    vi_state vi[2];
    int vi_index = 0; // current = vi[vi_index], pending = vi[vi_index ^ 1]

    // Guards the registers last handed to the renderer, written by the Gfx Thread.
    std::mutex registers_mutex;
    vi_registers current_registers;

    // Signalled on failure as well as on success, after setup_result is stored, so that
    // init_events never hangs on a renderer that could not start.
    velkor::platform::Semaphore gfx_ready;
    velkor::platform::Semaphore sp_ready;
    // Non-graphics task copies for the SP Task Thread; an empty one means "stop".
    velkor::platform::BlockingQueue<std::optional<OSTask>> sp_tasks{192};
    std::thread gfx_thread, sp_thread, vi_thread;
    // Ends the Gfx and VI loops. The SP Task Thread blocks in its queue without looking at this
    // flag and needs the empty task.
    std::atomic<bool> stop{false};

    // Written by the Gfx Thread and read through the getters at the end; the refresh rate and
    // scale keep these defaults until the first screen update.
    std::atomic<uint32_t> graphics_api{0};
    std::atomic<uint32_t> setup_result{0};
    std::atomic<int32_t> refresh_rate{60};
    std::atomic<float> resolution_scale{1.0f};
};

// The event threads may outlive every static destructor, so this is never destroyed.
Events& events() {
    static auto* instance = new Events();
    return *instance;
}

// Both helpers go by vi_index, so the caller must hold the mutex, and the same call names the
// other record once the index has flipped.
vi_state& pending_vi(Events& e) { return e.vi[e.vi_index ^ 1]; }
vi_state& current_vi(Events& e) { return e.vi[e.vi_index]; }

uint32_t mode_word(const uint8_t* mode, uint32_t offset) {
    uint32_t value;
    // Reads a word in host order, which suits both the idle table and a record in RDRAM.
    std::memcpy(&value, mode + offset, sizeof(value));
    return value;
}

bool exiting() {
    const runtime_hooks& hooks = get_runtime_hooks();
    return events().stop.load() || (hooks.exit_requested != nullptr && hooks.exit_requested());
}

bool game_started() {
    const runtime_hooks& hooks = get_runtime_hooks();
    // Without the hook the game counts as not started, and the VI Thread stays in its idle mode.
    return hooks.is_game_started != nullptr && hooks.is_game_started();
}

void send_sp_message() {
    Events& e = events();
    // Keeps queue and message a matching pair while set_event_message may be replacing them.
    std::lock_guard lock(e.mutex);
    enqueue_external_message(e.sp.queue, e.sp.message, false, EventKind::SP);
}

constexpr uint64_t ns_per_ms = 1'000'000;

// Creates, uses and destroys the renderer context on this one thread; other threads reach it only
// by queueing actions.
void gfx_thread_func(uint8_t* rdram, renderer::WindowHandle window) {
    set_native_thread_name("Gfx Thread");
    set_native_thread_priority(1);
    Events& e = events();
    renderer::GraphicsConfig applied = renderer::get_graphics_config();
    std::unique_ptr<renderer::RendererContext> context =
        renderer::create_render_context(rdram, window, applied.developer_mode);
    e.graphics_api.store(context->get_graphics_api());
    if (!context->is_ready()) {
        // A context that is not ready never counts as set up, whatever it reports.
        const uint32_t result = context->get_setup_result();
        // Zero would read as success in init_events. UINT32_MAX has no text in
        // setup_error_message, so only the general failure line is printed.
        e.setup_result.store(result != 0 ? result : UINT32_MAX);
        e.gfx_ready.signal();
        context.reset();
        return;
    }
    if (auto on_gfx_ready = detail::state().events.on_gfx_ready) {
        on_gfx_ready();
    }
    // Comes before the signal, so init_events cannot return with the RSP still not set up.
    rsp::call_init();
    e.gfx_ready.signal();

    detail::GfxAction action;
    while (!exiting()) {
        // The timeout lets an idle thread notice an exit request within about a millisecond.
        if (!gfx_actions().wait_dequeue_timed(action, ns_per_ms)) {
            continue;
        }
        if (auto* sp_task = std::get_if<detail::SpTaskAction>(&action)) {
            const uint32_t data = sp_task->task.command_list;
            // The SP message goes out before the list is processed, so the game can carry on while
            // the renderer works; the DP message has to wait until processing is over. Waiters are
            // found by the command list's address: kind 0 is released before the work, kinds 1 and
            // 2 after it.
            send_sp_message();
            send_event_for_id(data, 0);
            context->process_display_list(sp_task->task);
            send_dp_message();
            send_event_for_id(data, 1);
            send_event_for_id(data, 2);
        } else if (auto* screen = std::get_if<detail::ScreenUpdateAction>(&action)) {
            {
                // Stored before presenting, so get_vi_registers already returns this frame's
                // values during the present. The lock ends first because a call from inside the
                // renderer would otherwise deadlock.
                std::lock_guard lock(e.registers_mutex);
                e.current_registers = screen->registers;
            }
            context->present_vi_frame();
            e.refresh_rate.store(context->get_refresh_rate());
            e.resolution_scale.store(context->get_resolution_factor());
        } else if (std::holds_alternative<detail::UpdateConfigAction>(action)) {
            renderer::GraphicsConfig fresh = renderer::get_graphics_config();
            // When nothing changed, the old record stays the baseline for the next comparison.
            if (context->apply_graphics_config(applied, fresh)) {
                applied = fresh;
            }
        } else if (auto* dummy = std::get_if<detail::DummyWorkloadAction>(&action)) {
            context->run_idle_workload(dummy->framebuffer);
        } else if (auto* prepare = std::get_if<detail::PrepareForGameAction>(&action)) {
            context->on_game_prepare();
            prepare->done->signal();
        }
    }
    if (auto wait_for_shutdown = get_runtime_hooks().wait_for_shutdown) {
        wait_for_shutdown();
    }
    context->stop();
    context.reset();
}

// Runs one task at a time, since all of them share the single DMEM, and posts the SP message only
// after the task has finished.
void task_thread_func(uint8_t* rdram) {
    set_native_thread_name("SP Task Thread");
    set_native_thread_priority(1);
    Events& e = events();
    e.sp_ready.signal();
    for (;;) {
        std::optional<OSTask> task;
        e.sp_tasks.wait_dequeue(task);
        if (!task) {
            return;
        }
        // A failed task ends the process, so the game is never told that it completed.
        if (!rsp::call_run_task(rdram, &*task)) {
            std::fprintf(stderr, "Failed to execute task type: %u\n", task->type);
            exit_with_status("events", 545, "task_thread_func", 1);
        }
        send_sp_message();
    }
}

// The registers of the pending settings, taken from field 0 of its mode.
vi_registers registers_from(const vi_state& s) {
    // The caller must hold the mutex and have checked that the mode is not null.
    vi_registers r;
    r.status = s.control;
    // The mode's origin is an offset into the framebuffer. Idle buffer 0x80700000 becomes physical
    // 0x700000, and the idle mode's 0x280 makes it 0x700280.
    r.origin = virtual_to_physical(s.framebuffer) + mode_word(s.mode, os_vi_mode::origin);
    r.width = mode_word(s.mode, os_vi_mode::width);
    r.burst = mode_word(s.mode, os_vi_mode::burst);
    r.v_sync = mode_word(s.mode, os_vi_mode::v_sync);
    r.h_sync = mode_word(s.mode, os_vi_mode::h_sync);
    r.leap = mode_word(s.mode, os_vi_mode::leap);
    // A zero horizontal range leaves no visible pixels, which blanks the picture while the other
    // registers stay valid.
    r.h_start = (s.flags & vi_flag_black) != 0 ? 0 : mode_word(s.mode, os_vi_mode::h_start);
    r.x_scale = mode_word(s.mode, os_vi_mode::x_scale);
    r.v_start = mode_word(s.mode, os_vi_mode::v_start);
    r.v_burst = mode_word(s.mode, os_vi_mode::v_burst);
    r.v_intr = mode_word(s.mode, os_vi_mode::v_intr);
    r.y_scale = mode_word(s.mode, os_vi_mode::y_scale);
    r.v_current = 0;
    return r;
}

void vi_thread_func() {
    set_native_thread_name("VI Thread");
    set_native_thread_priority(4);
    velkor::platform::TimerResolutionScope fine_sleeps;
    Events& e = events();
    const auto* idle_mode = reinterpret_cast<const uint8_t*>(idle_mode_words);
    uint64_t vi_count = 0;
    // Starting at 1 makes the first tick of a started game post the VI message.
    uint32_t countdown = 1;
    int idle_framebuffer = 0;
    vi_registers registers;
    while (!exiting()) {
        const uint64_t scale = uint64_t(time_scale());
        // Counted from the program's start, so rounding does not add up: tick 1 is due at
        // 16,666,000 ns and tick 60 at exactly one second.
        int64_t target = get_start_time() + int64_t(vi_count * 1'000'000 / (scale * 60) * 1000);
        const int64_t now = get_start_time() + time_since_start();
        const int64_t ahead = target - now;
        // A target already missed, or two seconds or more ahead, is replaced by the present
        // moment, so the tick runs at once.
        if (ahead < 0 || ahead / 1'000'000'000 >= 2) {
            target = now;
        }
        sleep_until(target);
        // The next tick number comes from elapsed time, so ticks missed in a stall are dropped
        // instead of replayed. Waking at 50 ms gives 3 + 1 = 4, due at 66,666,000 ns.
        vi_count = uint64_t(int64_t(scale * 60) * time_since_start() / 1'000'000'000 + 1);

        const bool started = game_started();
        if (!started) {
            const uint32_t framebuffer = idle_framebuffers[idle_framebuffer];
            idle_framebuffer ^= 1;
            {
                std::lock_guard lock(e.mutex);
                // Only mode, control and framebuffer are overwritten, so an event queue registered
                // before the game counts as started is kept.
                vi_state& pending = pending_vi(e);
                pending.mode = idle_mode;
                pending.control = idle_control;
                pending.framebuffer = framebuffer;
            }
            // Queued ahead of this tick's screen update, so the buffer has its workload before it
            // is presented.
            gfx_actions().enqueue(detail::DummyWorkloadAction{framebuffer});
        }
        // The settings made since the last tick are taken over and shown by this tick's screen
        // update: a swap takes effect at the first retrace after the game asked for it.
        {
            std::lock_guard lock(e.mutex);
            // If the game starts before any mode was set, there is nothing to read registers from,
            // and the previous ones are shown again.
            if (pending_vi(e).mode != nullptr) {
                registers = registers_from(pending_vi(e));
                e.vi_index ^= 1;
                // The new pending record starts as a copy, so a setter that changes one field,
                // such as vi_swap_buffer, keeps all the others.
                pending_vi(e) = current_vi(e);
            }
        }
        gfx_actions().enqueue(detail::ScreenUpdateAction{registers});
        if (started) {
            std::lock_guard lock(e.mutex);
            const vi_state& current = current_vi(e);
            if (--countdown == 0) {
                if (current.event_queue != 0) {
                    enqueue_external_message(current.event_queue, current.event_message, false, EventKind::VI);
                }
                // With a retrace count of 2 the message goes out on every second tick. A count
                // changed by vi_set_event is picked up only here, when the running countdown ends.
                countdown = current.retrace_count;
            }
            if (e.ai.queue != 0) {
                enqueue_external_message(e.ai.queue, e.ai.message, false, EventKind::AI);
            }
        }
        // Called with no lock held, so the callback may use the vi_ functions.
        if (auto on_vi = detail::state().events.on_vi) {
            on_vi();
        }
    }
}

std::string setup_error_message(uint32_t result, uint32_t api) {
    const std::string suffix = "\nPlease make sure your GPU drivers and your OS are up to date.";
    switch (result) {
        case 1: return "Failed to load dynamic libraries. Make sure the DLLs are next to the velkor executable.";
        case 2:
            return renderer::get_graphics_api_name(api) +
                   " is not supported on this platform. Please select a different graphics API.";
        case 3: return "Unable to initialize " + renderer::get_graphics_api_name(api) + "." + suffix;
        case 4: return "Unable to find compatible graphics device." + suffix;
        default: return "";
    }
}

} // namespace

void set_event_message(uint8_t*, OSEvent event, uint32_t queue, uint32_t message) {
    Events& e = events();
    std::lock_guard lock(e.mutex);
    switch (event) {
        case OSEvent::SP: e.sp = {queue, message}; break;
        case OSEvent::SI: e.si = {queue, message}; break;
        case OSEvent::AI: e.ai = {queue, message}; break;
        case OSEvent::DP: e.dp = {queue, message}; break;
        // Other events are ignored here; the VI message is registered through vi_set_event.
        default: break;
    }
}

void vi_set_event(uint8_t*, uint32_t queue, uint32_t message, uint32_t retrace_count) {
    Events& e = events();
    std::lock_guard lock(e.mutex);
    vi_state& pending = pending_vi(e);
    pending.event_queue = queue;
    pending.event_message = message;
    pending.retrace_count = retrace_count;
}

void vi_swap_buffer(uint8_t*, uint32_t framebuffer) {
    Events& e = events();
    std::lock_guard lock(e.mutex);
    // Only the last swap before a tick is shown; an earlier one in the same interval is replaced
    // unseen.
    pending_vi(e).framebuffer = framebuffer;
}

void vi_set_mode(uint8_t* rdram, uint32_t mode) {
    Events& e = events();
    std::lock_guard lock(e.mutex);
    vi_state& pending = pending_vi(e);
    // Keeps a pointer into RDRAM, not a copy: the registers are read from the game's record at
    // each tick, so later writes to it show up.
    pending.mode = velkor::rdram_ptr(rdram, mode);
    // Reloading control discards what vi_set_special_features changed before, so features have to
    // be set after the mode.
    pending.control = mode_word(pending.mode, os_vi_mode::control);
}

void vi_black(bool black) {
    Events& e = events();
    std::lock_guard lock(e.mutex);
    vi_state& pending = pending_vi(e);
    pending.flags = black ? (pending.flags | vi_flag_black) : (pending.flags & ~vi_flag_black);
}

void vi_set_special_features(uint32_t features) {
    Events& e = events();
    std::lock_guard lock(e.mutex);
    vi_state& pending = pending_vi(e);
    uint32_t& control = pending.control;
    // Features come in on and off pairs. The off bit is tested second and wins when both are
    // given.
    if (features & 0x01) control |= 0x08;
    if (features & 0x02) control &= ~0x08u;
    if (features & 0x04) control |= 0x04;
    if (features & 0x08) control &= ~0x04u;
    if (features & 0x10) control |= 0x10;
    if (features & 0x20) control &= ~0x10u;
    // With a mode whose control is 0x311E, feature 0x40 turns that value into 0x1301E, and feature
    // 0x80 later brings back 0x311E by taking bits 0x300 from the mode.
    if (features & 0x40) {
        control &= ~0x10300u;
        control |= 0x10000;
    }
    if (features & 0x80) {
        control &= ~0x10000u;
        // Before any mode was set there are no anti-alias bits to restore.
        if (pending.mode != nullptr) {
            control = (control & ~0x300u) | (mode_word(pending.mode, os_vi_mode::control) & 0x300);
        }
    }
}

vi_registers get_vi_registers() {
    Events& e = events();
    std::lock_guard lock(e.registers_mutex);
    return e.current_registers;
}

void submit_rsp_task(uint8_t* rdram, uint32_t task) {
    // The task is copied before it is queued, so the game may reuse its record as soon as this
    // returns.
    OSTask copy;
    std::memcpy(&copy, velkor::rdram_ptr(rdram, task), sizeof(copy));
    if (copy.type == task_type_graphics) {
        gfx_actions().enqueue(detail::SpTaskAction{copy});
    } else {
        events().sp_tasks.enqueue(copy);
    }
}

void send_si_message() {
    Events& e = events();
    std::lock_guard lock(e.mutex);
    enqueue_external_message(e.si.queue, e.si.message, false, EventKind::SI);
}

void send_dp_message() {
    Events& e = events();
    std::lock_guard lock(e.mutex);
    enqueue_external_message(e.dp.queue, e.dp.message, false, EventKind::DP);
}

void init_events(uint8_t* rdram, renderer::WindowHandle window) {
    Events& e = events();
    e.stop = false;
    e.gfx_thread = velkor::platform::start_guarded_thread("Gfx Thread", gfx_thread_func, rdram, window);
    e.sp_thread = velkor::platform::start_guarded_thread("SP Task Thread", task_thread_func, rdram);
    e.gfx_ready.wait();
    e.sp_ready.wait();

    const uint32_t result = e.setup_result.load();
    // The VI Thread starts only with a working renderer, since its screen updates are consumed by
    // the Gfx Thread.
    if (result == 0) {
        e.vi_thread = velkor::platform::start_guarded_thread("VI Thread", vi_thread_func);
        return;
    }
    const std::string message = setup_error_message(result, e.graphics_api.load());
    if (!message.empty()) {
        report_error("An error has been encountered on startup: " + message);
    }
    std::fprintf(stderr, "Failed to initialize the renderer\n");
    exit_with_status("events", __LINE__, "init_events", 1);
}

void join_event_threads() {
    Events& e = events();
    // The Gfx Thread may still block in the wait_for_shutdown hook after seeing this, so its join
    // returns only once the main loop has ended.
    e.stop = true;
    if (e.gfx_thread.joinable()) {
        e.gfx_thread.join();
    }
    if (e.vi_thread.joinable()) {
        e.vi_thread.join();
    }
    if (e.sp_thread.joinable()) {
        // Wakes the thread from its blocking wait; without it the join would never return.
        e.sp_tasks.enqueue(std::nullopt);
        e.sp_thread.join();
    }
}

uint32_t get_graphics_api() { return events().graphics_api.load(); }
int32_t get_display_refresh_rate() { return events().refresh_rate.load(); }
float get_resolution_scale() { return events().resolution_scale.load(); }

} // namespace ostrakern
