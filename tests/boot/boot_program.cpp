// Boots the recompiled game on a synthetic ROM image, the whole program path: the ROM store, the
// runtime and the console OS runtime with their threads, the game's entry, the RSP task runner
// with the audio microcode, and the display-list interpreter on every graphics task. Prints one
// line per graphics task and one per object pass (the game's state is checked on the game's own
// thread at the end of each pass) and ends with status 0 once the frames asked for have run
// their pass; the game's own fatal paths end it with their message and status 1.
//
//   gvda_boot_run [--image scene|zero|overrun|menus|save|title] [--frames N] [--input FRAME:BUTTONS:X:Y]...
//                 [--lose-voice-setup] [--retrace-in-task N] [--probe] [--folder DIR]
//
// --folder DIR uses DIR as the application folder (kept), so that a second boot finds what the
// first saved; the menus and save scenes bring their own checks (boot_scenes.h).
//
// --lose-voice-setup loses the first audio task that sets a voice up, as when the signal
// processor falls behind and the game's scheduler replaces the audio task still pending: the
// scene's sound must come back with its next note.
// --retrace-in-task N holds the renderer's thread once the Nth graphics task's list ran, while the
// clock moves, until the game's next graphics task has started and a retrace has come: the game's
// frame step finds that task running, and with an audio task current it asks it to yield (its
// state word 2), which the run checks; the renderer then goes on, and the game with it.
// --probe goes on past each unwritten game function (with 0 in v0) and names it once: the road
// from the entry that a run takes, while game units are still open. A probe run proves nothing
// about the frames.

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app_callbacks.h"
#include "boot_scene.h"
#include "boot_scenes.h"
#include "scene_pelbo.h"
#include "steady_clock.h"
#include "game_code.h"
#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "ostrakern/controller.h"
#include "recording_context.h"
#include "temp_folder.h"
#include "velkor/game.h"
#include "velkor/os_replacements.h"
#include "velkor/platform/unchecked_reads.h"
#include "velkor/pi.h"
#include "velkor/recomp.h"
#include "velkor/rom.h"
#include "velkor/runtime.h"


namespace {

namespace fs = std::filesystem;
using namespace gvda::boot;

constexpr const char* game_id = gvda::boot::boot_game_id;
constexpr uint32_t frame_counter = gvda::records::global::frame_counter;

struct InputStep {
    uint32_t frame; // from this controller poll on
    uint16_t buttons;
    float x, y;
};

struct Run {
    uint32_t frames_wanted = 600;
    std::vector<InputStep> input;
    std::atomic<uint32_t> polls{0};
    std::atomic<uint32_t> audio_tasks{0};
    std::atomic<uint32_t> peak{0};       // of every sample queued so far
    std::atomic<uint32_t> pass_peak{0};  // since the last object pass took it
    std::atomic<uint32_t> first_drawn{0}; // the first frame with draw calls
    std::atomic<uint32_t> failures{0};
    // Failures by their form (the text with its numbers taken out), under `print`.
    struct Form {
        uint32_t count = 0;
        std::string first;
    };
    std::map<std::string, Form> forms;
    std::vector<uint32_t> step_read; // per input step: the first controller read that showed it
    bool lose_voice_setup = false;
    std::atomic<bool> voice_setup_lost{false};
    uint32_t retrace_in_task = 0;
    std::atomic<uint32_t> retrace_task_state{0}; // the running task's state word after that retrace
    std::atomic<bool> retrace_landed{false};
    bool probe = false;
    bool pelbo = false;
    const SceneEntry* own = nullptr;           // a scene with its own checks
    std::unique_ptr<SceneChecks> own_checks;
    velkor_func_t* pass_original = nullptr;    // the game function a pass ends with
    std::string folder;
    std::set<std::string> unwritten; // reached in a probe run
    std::mutex print;
};

Run& run() {
    static Run* instance = new Run(); // the game's threads outlive main
    return *instance;
}

void say(const char* format, auto... values) {
    std::lock_guard lock(run().print);
    std::printf(format, values...);
    std::fflush(stdout);
}

// --- probe: unwritten functions named, and passed --------------------------------------------

void probe_unwritten(uint8_t*, velkor_context* ctx, const char* name) {
    bool first = false;
    {
        std::lock_guard lock(run().print);
        first = run().unwritten.insert(name).second;
    }
    if (first) say("boot: unwritten %s reached\n", name);
    gvda::set_gpr(ctx, gvda::reg::v0, 0);
}

// --- input: the scripted steps, by controller poll --------------------------------------------

void poll_input() { run().polls.fetch_add(1); }

// The scripted step in force at controller poll `poll`: the last one from that poll or before,
// or none (-1) before the first.
int step_at(uint32_t poll) {
    int at = -1;
    for (size_t i = 0; i < run().input.size(); ++i) {
        if (run().input[i].frame <= poll) at = int(i);
    }
    return at;
}

bool get_input(uint32_t port, uint16_t* buttons, float* x, float* y) {
    if (port != 0) return false;
    const int step = step_at(run().polls.load());
    *buttons = step < 0 ? 0 : run().input[size_t(step)].buttons;
    *x = step < 0 ? 0.0f : run().input[size_t(step)].x;
    *y = step < 0 ? 0.0f : run().input[size_t(step)].y;
    return true;
}

uint64_t connected(uint32_t port) { return port == 0 ? 1 : 0; }

// --- audio: the recompiled microcode, counted; the samples' peak -----------------------------

// Both run on the signal processor's thread, the lookup just before the task it looks up.
ostrakern::rsp::ucode_func_t* audio_microcode = nullptr;
uint32_t audio_commands = 0, audio_commands_size = 0; // the task's command list

// Whether the task's command list sets a voice's volumes up: an envelope command (0x03) with
// its set-up flag.
bool sets_a_voice_up(uint8_t* rdram) {
    // Read as the microcode's own transfers read it: the game goes on writing its audio buffers
    // while a task runs, by its own timing, without waiting for the task.
    const velkor::platform::UncheckedReads command_list;
    for (uint32_t at = 0; at + 8 <= audio_commands_size; at += 8) {
        const uint32_t w0 = velkor::load_u32(rdram, 0x80000000u | ((audio_commands + at) & 0x1FFFFFFF));
        if (w0 >> 24 == 0x03 && (w0 >> 16 & 1) != 0) return true;
    }
    return false;
}

int counted_audio(uint8_t* rdram, uint32_t ucode) {
    const uint32_t task = run().audio_tasks.fetch_add(1) + 1;
    if (run().lose_voice_setup && !run().voice_setup_lost.load() && sets_a_voice_up(rdram)) {
        run().voice_setup_lost.store(true);
        say("boot: audio task %u, the first that sets a voice up, is lost\n", task);
        return 1; // it ends as if it had run
    }
    return audio_microcode(rdram, ucode);
}

ostrakern::rsp::ucode_func_t* microcode_for(const ostrakern::OSTask* task) {
    audio_microcode = gvda::get_rsp_microcode(task);
    audio_commands = task->command_list;
    audio_commands_size = task->command_list_size;
    return audio_microcode != nullptr ? counted_audio : nullptr;
}

void raise_to(std::atomic<uint32_t>& value, uint32_t to) {
    uint32_t now = value.load();
    while (now < to && !value.compare_exchange_weak(now, to)) {
    }
}

// The game hands each sample buffer over on one of its threads, so in the order of its passes.
void queue_samples(int16_t* samples, uint32_t count) {
    uint32_t peak = 0;
    for (uint32_t i = 0; i < count; ++i) peak = std::max<uint32_t>(peak, uint32_t(std::abs(int32_t(samples[i]))));
    raise_to(run().peak, peak);
    raise_to(run().pass_peak, peak);
}
uint32_t frames_remaining() { return 0; }
void set_frequency(uint32_t) {}

// A failure's form: its text with every number (decimal or hexadecimal) taken out, so that the
// failures of one check in many passes count as one.
std::string form_of(const std::string& text) {
    std::string form;
    for (size_t i = 0; i < text.size();) {
        const bool hex = text.compare(i, 2, "0x") == 0 && i + 2 < text.size() && std::isxdigit(uint8_t(text[i + 2]));
        if (hex || std::isdigit(uint8_t(text[i]))) {
            i += hex ? 2 : 0;
            while (i < text.size() && (hex ? std::isxdigit(uint8_t(text[i])) : std::isdigit(uint8_t(text[i])))) ++i;
            form += '#';
        } else {
            form += text[i++];
        }
    }
    return form;
}

// Every failure is counted; the first `shown_per_form` of each form are printed, and the end of the
// run prints how many each form had in all.
constexpr uint32_t shown_per_form = 3;

void fail(const char* format, auto... values) {
    const int n = std::snprintf(nullptr, 0, format, values...);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) std::snprintf(text.data(), text.size() + 1, format, values...);
    run().failures.fetch_add(1);
    std::lock_guard lock(run().print);
    Run::Form& form = run().forms[form_of(text)];
    if (form.count++ == 0) form.first = text;
    if (form.count <= shown_per_form) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
}

// The failures of each form that printed only its first few.
void count_forms() {
    std::lock_guard lock(run().print);
    for (const auto& [key, form] : run().forms) {
        if (form.count <= shown_per_form) continue;
        std::string first = form.first;
        if (!first.empty() && first.back() == '\n') first.pop_back();
        std::printf("boot: FAIL %u failures in all (%u not printed) like: %s\n", form.count, form.count - shown_per_form,
                    first.c_str());
    }
    std::fflush(stdout);
}

// --- frames: each graphics task's list, on the renderer's thread ------------------------------

// Every list walked without a fault, with the microcode named, and draw calls on every frame once
// the area is shown.
void on_frame(const FrameRecord& frame) {
    say("boot: frame %u list 0x%08X draw calls %u fault %d\n", frame.index, frame.list, frame.draw_calls,
        frame.fault ? 1 : 0);
    if (frame.fault) fail("boot: FAIL frame %u: the display list 0x%08X faulted\n", frame.index, frame.list);
    if (!frame.microcode) fail("boot: FAIL frame %u: the task names no microcode\n", frame.index);
    const uint32_t first_drawn = run().first_drawn.load();
    if (first_drawn == 0 && frame.draw_calls > 0) run().first_drawn.store(frame.index);
    if (first_drawn != 0 && frame.draw_calls == 0) {
        fail("boot: FAIL frame %u: no draw call once the area is shown (from frame %u)\n", frame.index, first_drawn);
    }
}

// --retrace-in-task: the renderer's thread, in the screen update after the task's list, waits
// while the clock moves tick by tick until the game has started its next graphics task (which
// waits behind the held update to be taken, so the game finds it running) and a retrace has come
// since; that task's state word is then what the game's frame step left in it. A game that
// starts none within `retrace_ticks` ticks ends the hold.
constexpr uint32_t retrace_ticks = 600;
void retrace_in_task(uint8_t* rdram, uint32_t index) {
    namespace rec = gvda::records;
    uint32_t task = 0, retraces = 0;
    for (uint32_t tick = 0; tick < retrace_ticks; ++tick) {
        steady::let_a_tick_pass();
        const uint32_t running = velkor::load_u32(rdram, rec::global::running_task);
        const uint32_t count = velkor::load_u32(rdram, rec::global::retrace_count);
        if (task != 0 && count != retraces) {
            const uint32_t state = rec::task::state::load(rdram, task);
            run().retrace_task_state.store(state);
            run().retrace_landed.store(true);
            say("boot: a retrace while graphics task %u waits: running task 0x%08X, state word %u\n", index + 1,
                task, state);
            return;
        }
        if (task == 0 && running != 0 && rec::task::type::load(rdram, running) == 1) {
            task = running;
            retraces = count;
        }
    }
}

// The recording context, its calls held for the steady clock.
class HeldContext final : public ostrakern::renderer::RendererContext {
public:
    explicit HeldContext(uint8_t* rdram)
        : rdram_(rdram), inner_(rdram, uint32_t(velkor::rdram_commit_size), on_frame) {}

    bool is_ready() override { return inner_.is_ready(); }
    uint32_t get_setup_result() override { return inner_.get_setup_result(); }
    uint32_t get_graphics_api() override { return inner_.get_graphics_api(); }
    bool apply_graphics_config(const ostrakern::renderer::GraphicsConfig& old_config,
                               const ostrakern::renderer::GraphicsConfig& new_config) override {
        const steady::ContextCall call;
        return inner_.apply_graphics_config(old_config, new_config);
    }
    void set_instant_present() override { inner_.set_instant_present(); }
    void process_display_list(const ostrakern::OSTask& task) override {
        const steady::ContextCall call;
        inner_.process_display_list(task);
        hold_next_screen_ = ++graphics_tasks_ == run().retrace_in_task;
    }
    void run_idle_workload(uint32_t framebuffer) override {
        const steady::ContextCall call;
        inner_.run_idle_workload(framebuffer);
    }
    void present_vi_frame() override {
        const steady::ContextCall call;
        if (hold_next_screen_) retrace_in_task(rdram_, graphics_tasks_);
        hold_next_screen_ = false;
        inner_.present_vi_frame();
    }
    void stop() override { inner_.stop(); }
    int32_t get_refresh_rate() override { return inner_.get_refresh_rate(); }
    float get_resolution_factor() override { return inner_.get_resolution_factor(); }
    void on_game_prepare() override { inner_.on_game_prepare(); }

private:
    uint8_t* rdram_;
    uint32_t graphics_tasks_ = 0; // the calls run on the renderer's thread, one at a time
    bool hold_next_screen_ = false;
    RecordingContext inner_;
};

std::unique_ptr<ostrakern::renderer::RendererContext> make_context(uint8_t* rdram, ostrakern::renderer::WindowHandle,
                                                                   bool) {
    return std::make_unique<HeldContext>(rdram);
}

// --- object passes: the scene's state, read on the game thread at the end of each pass --------

namespace rec = gvda::records;

// What the passes must show, each read when the pass is over and before the game goes on: the
// game's frame counter one up on each pass; controller 0's record holding the scripted step of
// the poll the frame read; the scene's object in its list, turning by 5 x the stick's raw x each
// frame past the dead zone and only then; the ender in the list and in contact with the scene's
// object up to the pass in which it ends, and its record free from that same pass on; segment 2
// holding the display lists the game calls; silence in every pass before the scene asks for its
// music, then its sound within `sound_within` passes and still in the run's last `sound_kept`.
// A run that breaks one ends with status 1 naming it, after the frames asked for.
struct PassChecks {
    uint32_t pass = 0;
    uint32_t last_counter = 0;
    uint32_t last_yaw = 0;
    std::vector<uint32_t> peak;       // per pass, from 1: the peak of the samples queued since the pass before
    uint32_t music_asked = 0;         // the first pass that saw the music's sequence on player 0
};

// The sound checks: a peak of an eighth of full scale is sound, 0 is silence.
constexpr uint32_t audible_peak = 4096;
constexpr uint32_t sound_within = 60;
constexpr uint32_t sound_kept = 60;

// Whether `record` is in the circular list of head `head`, or in the free list.
bool in_list(uint8_t* rdram, uint32_t head, uint32_t record) {
    uint32_t n = rec::object::next::load(rdram, head);
    for (uint32_t steps = 0; n != head && n != 0 && steps <= rec::object::pool_count; ++steps) {
        if (n == record) return true;
        n = rec::object::next::load(rdram, n);
    }
    return false;
}
bool is_free(uint8_t* rdram, uint32_t record) {
    uint32_t n = velkor::load_u32(rdram, rec::global::free_object_list);
    for (uint32_t steps = 0; n != 0 && steps <= rec::object::pool_count; ++steps) {
        if (n == record) return true;
        n = rec::object::next::load(rdram, n);
    }
    return false;
}

void check_shared_lists(uint8_t* rdram) {
    const uint32_t base = velkor::load_u32(rdram, rec::global::segment_table + 4 * uint32_t(shared::segment));
    for (uint32_t list : shared::display_lists()) {
        const uint32_t at = 0x80000000u | (base + (list & 0xFFFFFF));
        if (base == 0 || velkor::load_u32(rdram, at) != 0xB8000000u || velkor::load_u32(rdram, at + 4) != 0) {
            fail("boot: FAIL segment 2 (at 0x%08X) holds no display list that ends at once at 0x%08X\n", base, list);
            return;
        }
    }
}

// Controller 0's record against the scripted step of the poll its frame read.
void check_input(PassChecks& checks, uint8_t* rdram) {
    namespace controller = rec::controller;
    const uint32_t poll = run().polls.load();
    const int step = step_at(poll);
    const InputStep none{};
    const InputStep& want = step < 0 ? none : run().input[size_t(step)];
    int8_t x = 0, y = 0;
    ostrakern::map_stick_to_gate(want.x, want.y, x, y);
    const uint16_t held = controller::buttons_held::load(rdram, controller::address);
    const int16_t raw_x = controller::stick_x::load(rdram, controller::address);
    const int16_t raw_y = controller::stick_y::load(rdram, controller::address);
    if (held != want.buttons || raw_x != x || raw_y != y) {
        fail("boot: FAIL pass %u: controller 0 holds buttons 0x%04X stick %d %d, not 0x%04X %d %d of poll %u\n",
             checks.pass, unsigned(held), raw_x, raw_y, unsigned(want.buttons), x, y, poll);
    }
}

// Whether controller 0's record holds input step `step` (-1: no step, nothing held).
bool shows_step(uint8_t* rdram, int step) {
    namespace controller = rec::controller;
    const InputStep none{};
    const InputStep& want = step < 0 ? none : run().input[size_t(step)];
    int8_t x = 0, y = 0;
    ostrakern::map_stick_to_gate(want.x, want.y, x, y);
    return controller::buttons_held::load(rdram, controller::address) == want.buttons &&
           controller::stick_x::load(rdram, controller::address) == x &&
           controller::stick_y::load(rdram, controller::address) == y;
}

// The game's controller read: an input step is shown once a read puts it into controller 0's
// record, whether a pass follows (a paused level reads the controller and runs no object pass).
velkor_func_t* controller_read_original = nullptr;
uint32_t controller_reads = 0;
void controller_read(uint8_t* rdram, velkor_context* ctx) {
    controller_read_original(rdram, ctx);
    ++controller_reads;
    const int step = step_at(run().polls.load());
    if (step < 0) return;
    run().step_read.resize(run().input.size(), 0);
    if (run().step_read[size_t(step)] == 0 && shows_step(rdram, step)) run().step_read[size_t(step)] = controller_reads;
}


void check_objects(PassChecks& checks, uint8_t* rdram) {
    const uint32_t list = rec::global::list_heads + 0x68 * uint32_t(scene::object_list);
    const uint32_t mover = scene::object_record(rdram, scene::behaviour_offset);
    const uint32_t ender = scene::object_record(rdram, scene::ender_behaviour_offset);
    if (mover == 0 || ender == 0) {
        fail("boot: FAIL pass %u: the scene's object (0x%08X) or the ender (0x%08X) is not in the object pool\n",
             checks.pass, mover, ender);
        return;
    }
    if (!in_list(rdram, list, mover)) {
        fail("boot: FAIL pass %u: the scene's object 0x%08X is not in object list %u\n", checks.pass, mover,
             unsigned(scene::object_list));
    }
    // The turn: 5 x the raw x of the controller copy that the frame's behaviour read.
    const uint32_t yaw = velkor::load_u32(rdram, mover + scene::movement_yaw);
    const int32_t raw_x = rec::controller::stick_x::load(rdram, velkor::load_u32(rdram, rec::global::controller_copy));
    const int32_t turn = std::abs(raw_x) > scene::stick_dead_zone ? -5 * raw_x : 0;
    if (checks.pass > 1 && int32_t(yaw - checks.last_yaw) != turn) {
        fail("boot: FAIL pass %u: the scene's object turned by %d with the stick's raw x %d (%d expected)\n",
             checks.pass, int32_t(yaw - checks.last_yaw), raw_x, turn);
    }
    checks.last_yaw = yaw;

    // The ender: its record freed by the release walk of the pass in which it ends.
    const bool ended = checks.pass >= scene::ender_end_pass;
    const bool free = is_free(rdram, ender), listed = in_list(rdram, list, ender);
    const int16_t active = rec::object::active::load(rdram, ender);
    if (ended != free || listed == ended || (active == 0) != ended) {
        fail("boot: FAIL pass %u: the ender 0x%08X is %s, %s object list %u and %s (it ends in pass %u)\n",
             checks.pass, ender, free ? "free" : "not free", listed ? "in" : "not in", unsigned(scene::object_list),
             active != 0 ? "active" : "inactive", scene::ender_end_pass);
    }
    const int16_t contacts = rec::object::contact_count::load(rdram, mover);
    const uint32_t partner = rec::object::contacts::load(rdram, mover);
    // Each pass tests the overlaps before it runs the behaviours, which let the objects take part
    // in their first frame: the pass after it is the first to find the contact.
    const bool touching = checks.pass >= 2 && checks.pass <= scene::ender_end_pass;
    if (contacts != (touching ? 1 : 0) || (touching && partner != ender)) {
        fail("boot: FAIL pass %u: the scene's object has %d contacts (the first 0x%08X), not %d with the ender\n",
             checks.pass, contacts, partner, touching ? 1 : 0);
    }
}

// Silence in every pass before the music was asked for, sound within `sound_within` passes of it
// and in the last `sound_kept` passes; gives the first pass with sound (0 for none).
// With `ends` (a scene that leaves its music behind in that pass), the sound is held to the
// `sound_kept` passes before it, and the run's last `sound_kept` passes to silence.
uint32_t check_sound(const PassChecks& checks, uint32_t ends = 0) {
    const uint32_t asked = checks.music_asked, last = checks.pass;
    if (asked == 0) {
        fail("boot: FAIL the scene never asked for its music\n");
        return 0;
    }
    if (asked <= uint32_t(scene::quiet_runs)) {
        fail("boot: FAIL the music was asked for in pass %u, before the %d quiet passes ended\n", asked,
             int(scene::quiet_runs));
    }
    for (uint32_t p = 1; p < asked; ++p) {
        if (checks.peak[p] != 0) {
            fail("boot: FAIL sound (peak %u) in pass %u, before the music was asked for in pass %u\n", checks.peak[p],
                 p, asked);
            break;
        }
    }
    uint32_t first = 0;
    for (uint32_t p = asked; p <= last && first == 0; ++p) {
        if (checks.peak[p] >= audible_peak) first = p;
    }
    if (first == 0 || first > asked + sound_within) {
        fail("boot: FAIL no sound (peak %u or more) within %u passes of the music asked for in pass %u\n",
             audible_peak, sound_within, asked);
    }
    const uint32_t kept_to = ends != 0 ? std::min(ends - 1, last) : last;
    uint32_t kept = 0;
    for (uint32_t p = kept_to > sound_kept ? kept_to - sound_kept + 1 : 1; p <= kept_to; ++p) {
        kept = std::max(kept, checks.peak[p]);
    }
    if (first != 0 && kept < audible_peak) {
        fail("boot: FAIL the sound stopped: peak %u over the %u passes up to pass %u\n", kept, sound_kept, kept_to);
    }
    if (ends != 0) {
        uint32_t after = 0;
        for (uint32_t p = last > sound_kept ? last - sound_kept + 1 : 1; p <= last; ++p) after = std::max(after, checks.peak[p]);
        if (ends + sound_kept > last || after != 0) {
            fail("boot: FAIL the music left behind in pass %u still sounds: peak %u over the last %u passes\n", ends, after,
                 sound_kept);
        }
    }
    return first;
}

// The checks of the Pelbo scene, on the game's thread.
gvda::boot::pelbo::Checks& pelbo_checks() {
    static gvda::boot::pelbo::Checks checks([](const std::string& message) { fail("%s", message.c_str()); });
    return checks;
}

// A scene's own checks' failures and notes, printed and counted.
void drain_own_checks() {
    SceneChecks& own = *run().own_checks;
    for (const std::string& line : own.failures) fail("boot: FAIL %s\n", line.c_str());
    for (const std::string& line : own.notes) say("boot: %s\n", line.c_str());
    own.failures.clear();
    own.notes.clear();
}

[[noreturn]] void finish(PassChecks& checks, uint8_t* rdram) {
    if (run().pelbo) pelbo_checks().finish();
    const uint32_t audio = run().audio_tasks.load(), first_drawn = run().first_drawn.load();
    if (first_drawn == 0) fail("boot: FAIL no frame drew anything\n");
    // The tasks run on the signal processor's thread: the last frames' may still be on their way.
    if (audio + 2 < checks.pass) fail("boot: FAIL %u audio tasks for %u frames\n", audio, checks.pass);
    run().step_read.resize(run().input.size(), 0);
    for (size_t i = 0; i < run().input.size(); ++i) {
        const InputStep& step = run().input[i];
        if (run().step_read[i] == 0) {
            fail("boot: FAIL no controller read showed the input from poll %u (buttons 0x%04X, stick %g %g)\n",
                 step.frame, unsigned(step.buttons), double(step.x), double(step.y));
        }
    }
    if (run().lose_voice_setup && !run().voice_setup_lost.load()) fail("boot: FAIL no audio task set a voice up\n");
    // The frame step asks a running graphics task to yield when an audio task is current (2).
    if (run().retrace_in_task != 0 && !run().retrace_landed.load()) {
        fail("boot: FAIL no retrace came while a graphics task waited behind graphics task %u\n",
             run().retrace_in_task);
    } else if (run().retrace_in_task != 0 && run().retrace_task_state.load() != 2) {
        fail("boot: FAIL the retrace behind graphics task %u left the running task's state word at %u, not 2: no "
             "yield asked for\n",
             run().retrace_in_task, run().retrace_task_state.load());
    }
    uint32_t first_sound = 0;
    if (run().own != nullptr) {
        run().own_checks->finish(rdram, checks.pass);
        drain_own_checks();
        if (run().own_checks->sound_check) first_sound = check_sound(checks, run().own_checks->sound_ends);
    } else if (!run().pelbo) {
        first_sound = check_sound(checks);
    }
    count_forms();
    const uint32_t failures = run().failures.load();
    say("boot: %s after %u frames (drawn from frame %u, %u audio tasks, music asked in pass %u, sound from pass %u, "
        "peak %u, %u failures)\n",
        failures == 0 ? "done" : "FAILED", checks.pass, first_drawn, audio, checks.music_asked, first_sound,
        run().peak.load(), failures);
    std::quick_exit(failures == 0 ? 0 : 1); // the game's threads never end
}

// The passes' checks, which the frame's end reads too.
PassChecks& pass_checks() {
    static PassChecks checks;
    return checks;
}
uint32_t frames_since_pass = 0;

// The game's object pass, then the checks of the frame.
void object_pass(uint8_t* rdram, velkor_context* ctx) {
    run().pass_original(rdram, ctx);
    PassChecks& checks = pass_checks();
    frames_since_pass = 0;
    ++checks.pass;
    const uint32_t counter = velkor::load_u32(rdram, frame_counter);
    const uint32_t peak = run().pass_peak.exchange(0);
    checks.peak.resize(checks.pass + 1, 0);
    checks.peak[checks.pass] = peak;
    // While a warp's transition runs the game's frames skip the object pass: a scene with warps
    // sees its counter rise by more than one there.
    const bool skips = run().own != nullptr && run().own->frames_without_pass;
    if (checks.pass > 1 && (skips ? counter <= checks.last_counter : counter != checks.last_counter + 1)) {
        fail("boot: FAIL pass %u: frame counter %u after %u\n", checks.pass, counter, checks.last_counter);
    }
    checks.last_counter = counter;
    if (checks.pass == 1) check_shared_lists(rdram);
    if (run().pelbo) {
        pelbo_checks().pass(rdram);
    } else if (run().own != nullptr) {
        check_input(checks, rdram);
        run().own_checks->pass(rdram, checks.pass);
        drain_own_checks();
    } else {
        check_input(checks, rdram);
        check_objects(checks, rdram);
    }
    if (checks.music_asked == 0 && velkor::load_u8(rdram, rec::global::player_0_sequence) == sound::music) {
        checks.music_asked = checks.pass;
    }
    say("boot: pass %u counter %u polls %u yaw %d peak %u\n", checks.pass, counter, run().polls.load(),
        int32_t(checks.last_yaw), peak);
    if (checks.pass == run().frames_wanted) finish(checks, rdram);
}

// The frame's end, once its display list is built: a list whose head lies past its pool's end
// has written over whatever follows the pool. A game that goes on making frames without an object
// pass for `stalled_frames` (a transition or a pause that never ends) ends the run there, with the
// checks' findings so far.
constexpr uint32_t stalled_frames = 600;
velkor_func_t* frame_end_original = nullptr;
void frame_end(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t head = velkor::load_u32(rdram, rec::global::display_list_head);
    const uint32_t end = velkor::load_u32(rdram, rec::global::display_list_end);
    if (head > end) {
        fail("boot: FAIL frame %u: the display list runs past its pool: its head 0x%08X lies 0x%X bytes past the "
             "pool's end 0x%08X\n",
             velkor::load_u32(rdram, frame_counter), head, head - end, end);
    }
    if (++frames_since_pass == stalled_frames) {
        fail("boot: FAIL %u frames ran after pass %u without an object pass\n", stalled_frames, pass_checks().pass);
        finish(pass_checks(), rdram);
    }
    frame_end_original(rdram, ctx);
}

// --- set-up -----------------------------------------------------------------------------------

bool parse(int argc, char** argv, std::string& image) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--image" && i + 1 < argc) {
            image = argv[++i];
        } else if (arg == "--frames" && i + 1 < argc) {
            run().frames_wanted = uint32_t(std::stoul(argv[++i]));
        } else if (arg == "--probe") {
            run().probe = true;
        } else if (arg == "--folder" && i + 1 < argc) {
            run().folder = argv[++i];
        } else if (arg == "--lose-voice-setup") {
            run().lose_voice_setup = true;
        } else if (arg == "--retrace-in-task" && i + 1 < argc) {
            run().retrace_in_task = uint32_t(std::stoul(argv[++i]));
        } else if (arg == "--input" && i + 1 < argc) {
            InputStep step{};
            unsigned buttons = 0;
            if (std::sscanf(argv[++i], "%u:%x:%f:%f", &step.frame, &buttons, &step.x, &step.y) != 4) return false;
            step.buttons = uint16_t(buttons);
            run().input.push_back(step);
        } else {
            return false;
        }
    }
    run().pelbo = image == "pelbo";
    run().own = find_scene(image);
    return image == "scene" || image == "zero" || image == "overrun" || run().pelbo || run().own != nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::string which = "scene";
    if (!parse(argc, argv, which)) {
        std::fprintf(stderr, "usage: gvda_boot_run [--image scene|pelbo|zero|overrun|menus|save|title|objects] [--frames N] "
                             "[--input FRAME:BUTTONS:X:Y]... [--lose-voice-setup] [--retrace-in-task N] [--probe] "
                             "[--folder DIR]\n");
        return 2;
    }
    const Image image = run().own != nullptr ? run().own->image()
                        : which == "zero"     ? zero_image()
                        : which == "overrun"  ? overrun_image()
                        : which == "pelbo"    ? gvda::boot::pelbo::image()
                                              : scene_image();

    // The application folder holds the stored ROM and the saves: a temporary folder unless
    // --folder names one. The process ends without unwinding (by quick_exit, on the checks' end
    // and on the game's fatal paths alike), so the temporary folder goes in an exit handler.
    static velkor::test::TempFolder* folder = new velkor::test::TempFolder("gvda_boot");
    const auto remove_folder = [] {
        std::error_code ignored;
        fs::remove_all(folder->path(), ignored);
    };
    std::at_quick_exit(remove_folder);
    std::atexit(remove_folder);
    const fs::path application = run().folder.empty() ? folder->path() : fs::path(run().folder);
    fs::create_directories(application);
    velkor::set_config_path(application);

    if (!register_and_store(image, folder->path(), game_id, "boot")) return 2;

    gvda::register_overlays();
    gvda::register_patches();
    velkor::set_pi_hooks({nullptr, velkor::post_pi_completion});
    // Every game access must lie inside the committed RDRAM: one outside is named and fatal.
    gvda::set_checked_rdram_size(velkor::rdram_commit_size);
    if (run().probe) gvda::set_unwritten_hook(probe_unwritten);

    velkor::StartConfig config;
    config.argc = 1;
    config.argv = argv;
    (void)velkor::Version::from_string("0.0.0-boot", config.project_version);
    config.rsp_ucode_lookup = microcode_for;
    config.renderer_callbacks.create_render_context = make_context;
    // The checks run at the end of each pass.
    const gvda::fn::Id pass_function = run().own != nullptr ? run().own->pass_function : gvda::fn::func_8029D690;
    if (run().own != nullptr) run().own_checks = run().own->start(application);
    run().pass_original = gvda::callee_slots[pass_function];
    gvda::callee_slots[pass_function] = object_pass;
    controller_read_original = gvda::callee_slots[gvda::fn::func_80248638];
    gvda::callee_slots[gvda::fn::func_80248638] = controller_read;
    frame_end_original = gvda::callee_slots[gvda::fn::func_80248090];
    gvda::callee_slots[gvda::fn::func_80248090] = frame_end;
    config.audio_callbacks = {queue_samples, frames_remaining, set_frequency};
    config.input_callbacks = {poll_input, get_input, nullptr, connected};
    ostrakern::set_input_callbacks(config.input_callbacks);
    config.threads_callbacks.get_game_thread_name = gvda::get_game_thread_name;

    // The runtime's clock moves one wait at a time, once what the last move set going has ended: a
    // scene's frames take the VI ticks the game asks for, however slow the machine, and the run
    // takes the CPU time of its work.
    steady::start("boot");
    say("boot: starting the %s image\n", which.c_str());
    velkor::start_game(game_id, "");
    return velkor::start(config);
}
