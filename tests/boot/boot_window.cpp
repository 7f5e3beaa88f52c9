// Boots the recompiled game on the scene's synthetic ROM image through the program's own start-up:
// the renderer on the graphics device in an SDL window, the audio through SDL's device, controller
// 0 from SDL keyboard events through the default keyboard bindings. The run records what reaches
// each end (the presented pictures through the frame dump, the device's samples through SDL's disk
// driver, the scene object's yaw on the game thread) and checks it against the scene:
//
//   gvda_boot_window [--frames N] [--resolution Original|Original2x|Auto] [--aspect Original|Expand]
//                    [--window WxH] [--downsample] [--rate HZ] [--moving] [--steady] [--hold FROM:TO]
//                    [--turn-step S] [--cut present|sound|keys|clear|rate|aspect|placement] [--bench cost|latency]
//
// --aspect Expand widens the picture to the window (640x480 unless --window says otherwise), the
// HUD placement as wide, and checks the scene's triangle and 2-D elements in the widened picture;
// --rate sets a manual frame rate (else the game's own) and checks the pictures of each present
// against the rate of the frame it shows; --moving shows the scene's object, which moves 2.0 a frame,
// in place of the area's triangle, and checks that its pictures follow it (halfway in the
// interpolated ones); --steady moves the runtime's clock one VI tick at a time, once what the last
// tick set going has ended, so that the game keeps its pace on any machine; --hold holds the stick key
// (the default keyboard profile's Right, D) from graphics task FROM to TO, through XTest;
// --turn-step is the yaw step a frame that the recorded run shows for the full stick; --cut breaks one
// part of the path, to show that its check fails (clear: the object's area without the screen clear;
// rate: the renderer left at the game's rate; aspect: the renderer left at the game's aspect;
// placement: the HUD placement left at the game's). With --steady the run also counts the VI ticks
// from each swap the game asks for to the commit of the first present that shows its framebuffer:
// one, the next retrace, as on the console. --bench prints figures instead of checking: "cost" the
// CPU time a frame takes on each stage's threads over N frames and the time of a graphics task,
// "latency" over 100 presses the time from the SDL key event to the pictures (handed to the swap
// chain) of the present that shows the press's own frame: the first graphics task the game made once
// it read the key, matched by its workload to the first present that shows the framebuffer the game
// then swapped to and waits for that workload. Needs an X display (xvfb-run). Ends with status 0 when
// every check passed, 1 naming each failure, 2 for bad arguments or a start that went wrong.
#include <SDL2/SDL.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "boot_scene.h"
#include "boot_window_checks.h"
#include "steady_clock.h"
#include "x_key.h"
#include "gvda/functions.h"
#include "gvda/game.h"
#include "gvda/records.h"
#include "ostrakern/renderer_context.h"
#include "ostrakern/timer.h"
#include "program.h"
#include "velkor/game.h"
#include "velkor/os_replacements.h"
#include "velkor/recomp.h"
#include "velkor/rom.h"
#include "qeld/platform.h"
#include "velkor/runtime.h"
#include "velkorui/qeld_context.h"
#include "velkorui/renderer.h"

namespace {

namespace fs = std::filesystem;
using namespace gvda::boot;
using Clock = std::chrono::steady_clock;

constexpr const char* game_id = "gvda.boot.window";

struct Options {
    uint32_t frames = 240;
    std::string resolution = "Original";
    std::string aspect = "Original";
    uint32_t window_width = 640, window_height = 480;
    uint32_t rate = 0;
    uint32_t hold_from = 0, hold_to = 0;
    int32_t turn_step = 0;
    std::string cut;
    bool moving = false; // the scene's object drawn in place of the area's triangle
    std::string bench; // "cost" or "latency": figures, no checks
    uint32_t downsample = 0;
    bool steady = false; // the runtime's clock moved by the run, one VI tick once the last one's work ended
};

// One measured press: the steps in ms (key event to the controller read, to its graphics task, the
// task, task end to the swap request, to the commit of its present, to its first picture, first to
// last picture) and the VI ticks from the swap request to the commit.
struct Press {
    std::array<double, 7> steps{};
    double to_first = 0.0, to_last = 0.0;
    int64_t ticks = 0;
};

// What the run saw, by the thread that saw it.
struct Run {
    Options options;
    fs::path folder;
    std::atomic<uint8_t*> rdram{nullptr};
    std::atomic<uint32_t> tasks{0}; // graphics tasks the renderer took
    std::mutex mutex;
    std::vector<GameFrame> game_frames; // one per controller read, on the game thread
    std::vector<GfxEvent> gfx_events;   // on the Gfx Thread
    int64_t music_offset = -1;          // bytes of the device's file when the music was asked for
    // Benchmarks: the Gfx Thread's id, the thread times at the warm-up's end, the presses.
    std::atomic<pid_t> gfx_thread{0};
    std::map<pid_t, ThreadTime> warm_times;
    std::atomic<uint32_t> warm_task{0};
    size_t warm_swaps = 0;
    Clock::time_point warm_at;
    // The press being measured, each step's time (0 until it happened): the SDL key event, the first
    // controller read that showed it, the graphics task the game submitted after it (its number,
    // its start and end on the Gfx Thread, the workload it ended with), the swap the game asked
    // for after it (the framebuffer and the VI tick), the commit of the first present that shows
    // that framebuffer and waits for the workload (its id and VI tick), its first and last pictures.
    std::atomic<int64_t> key_ns{0}, read_ns{0}, task_ns{0}, task_end_ns{0}, swap_ns{0}, commit_ns{0};
    std::atomic<int64_t> picture_ns{0}, last_picture_ns{0};
    std::atomic<uint32_t> press_task{0}, press_framebuffer{0};
    std::atomic<uint64_t> press_workload{0}, press_present{0};
    std::atomic<int64_t> swap_tick{0}, commit_tick{0};
    std::atomic<uint32_t> submitted{0}; // graphics tasks the game submitted
    std::vector<Press> presses;
    std::vector<double> task_ms; // each graphics task after the warm-up
    // On the VI Thread's clock: the game's swaps and the renderer's commits.
    std::vector<SwapRequest> swaps;
    std::vector<Commit> commits;
};

int64_t now_ns() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// The VI tick at `since_start_ns` on the runtime's clock: the last one the VI Thread's pacing puts
// at or before it (tick k at k/60 s, in whole microseconds).
int64_t vi_tick_at(int64_t since_start_ns) {
    int64_t k = since_start_ns * 60 / 1'000'000'000 + 1;
    while (k > 0 && k * 1'000'000 / 60 * 1000 > since_start_ns) --k;
    return k;
}

Run& run() {
    static Run* instance = new Run(); // the game's threads outlive main
    return *instance;
}

fs::path dump_folder() { return run().folder / "dump"; }
fs::path audio_file() { return run().folder / "audio.f32"; }

// --- the steady clock: the renderer's part -----------------------------------------------------
//
// With --steady the runtime's clock and the renderer's frame budget move only once what the last
// tick set going has ended (steady_clock.h), the renderer's part included: it has drawn every
// frame of the workloads handed to it and shown the last present.

struct RendererMarks {
    std::atomic<QELD::Application*> app{nullptr};
    std::atomic<uint64_t> handed_workload{0}, committed_present{0}; // the state's counters after each call
};

RendererMarks& marks() {
    static RendererMarks* instance = new RendererMarks(); // the game's threads outlive main
    return *instance;
}

void start_steady_clock() {
    steady::RendererWork renderer;
    // Both counters only grow: their sum changes with either.
    renderer.handed = [] { return marks().handed_workload.load() + marks().committed_present.load(); };
    renderer.finish = [] {
        if (QELD::Application* app = marks().app.load()) {
            app->workloadQueue->waitForAllFrames(marks().handed_workload.load());
            app->presentQueue->waitForPresentId(marks().committed_present.load());
        }
    };
    steady::start("boot window", std::move(renderer));
}

// --- the renderer context: the program's own, watched -----------------------------------------

class WatchedContext final : public ostrakern::renderer::RendererContext {
public:
    WatchedContext(std::unique_ptr<velkorui::renderer::QELDContext> inner, bool present)
        : inner_(std::move(inner)), present_(present) {}

    bool is_ready() override { return inner_->is_ready(); }
    uint32_t get_setup_result() override { return inner_->get_setup_result(); }
    uint32_t get_graphics_api() override { return inner_->get_graphics_api(); }
    bool apply_graphics_config(const ostrakern::renderer::GraphicsConfig& old_config,
                               const ostrakern::renderer::GraphicsConfig& new_config) override {
        const steady::ContextCall call;
        return inner_->apply_graphics_config(old_config, new_config);
    }
    void set_instant_present() override { inner_->set_instant_present(); }
    void process_display_list(const ostrakern::OSTask& task) override {
        const steady::ContextCall call;
        run().gfx_thread.store(pid_t(syscall(SYS_gettid)));
        const int64_t start = now_ns();
        inner_->process_display_list(task);
        const int64_t end = now_ns();
        // Tasks are taken in the order the game submitted them.
        const uint32_t number = run().tasks.fetch_add(1) + 1;
        if (number == run().press_task.load()) {
            if (QELD::Application* app = inner_->app.get(); app != nullptr && app->state != nullptr) {
                run().press_workload.store(app->state->workloadCounter);
            }
            run().task_ns.store(start);
            run().task_end_ns.store(end);
        }
        if (!run().options.bench.empty() && run().warm_task != 0) {
            std::lock_guard lock(run().mutex);
            run().task_ms.push_back(double(end - start) / 1e6);
        }
        published();
    }
    void run_idle_workload(uint32_t framebuffer) override {
        const steady::ContextCall call;
        inner_->run_idle_workload(framebuffer);
        published();
    }
    // Cut: a context that presents nothing.
    void present_vi_frame() override {
        const steady::ContextCall call;
        run().gfx_thread.store(pid_t(syscall(SYS_gettid)));
        screen_update();
        if (present_) inner_->present_vi_frame();
        published();
    }
    void stop() override { inner_->stop(); }
    int32_t get_refresh_rate() override { return inner_->get_refresh_rate(); }
    float get_resolution_factor() override { return inner_->get_resolution_factor(); }
    void on_game_prepare() override { inner_->on_game_prepare(); }

private:
    // What the renderer's state handed on in the call: a workload, a present (with the workload it
    // names); the steady clock waits for both.
    void published() {
        QELD::Application* app = inner_->app.get();
        if (app == nullptr || app->state == nullptr) return;
        const uint64_t workload = app->state->workloadCounter, present = app->state->presentCounter;
        {
            std::lock_guard lock(run().mutex);
            if (workload != marks().handed_workload.load()) {
                run().gfx_events.push_back({GfxEvent::Workload, false, false, workload, 0});
            }
            if (present != marks().committed_present.load() && app->presentQueue != nullptr) {
                const QELD::PresentQueue::Present& slot = app->presentQueue->slot(app->presentQueue->latestPresentIndex());
                run().gfx_events.push_back({GfxEvent::Present, false, false, slot.waitWorkloadId, present});
                committed(slot);
            }
        }
        marks().handed_workload.store(workload);
        marks().committed_present.store(present);
    }
    // A present committed: the press's once it shows the framebuffer of the press's swap and waits
    // for the press's workload.
    void committed(const QELD::PresentQueue::Present& slot) {
        const Commit commit{vi_tick_at(ostrakern::time_since_start()), slot.vi.framebufferAddress(), slot.presentId,
                            slot.waitWorkloadId};
        run().commits.push_back(commit);
        const uint32_t framebuffer = run().press_framebuffer.load();
        const uint64_t workload = run().press_workload.load();
        if (framebuffer != 0 && workload != 0 && run().press_present.load() == 0 &&
            commit.framebuffer == ostrakern::virtual_to_physical(framebuffer) && commit.workload >= workload) {
            run().commit_ns.store(now_ns());
            run().commit_tick.store(commit.tick);
            run().press_present.store(commit.present);
        }
    }
    // The screen update of a VI tick: the registers the runtime hands the renderer.
    void screen_update() {
        const ostrakern::vi_registers vi = ostrakern::get_vi_registers();
        const bool displaying = ((vi.h_start >> 16) & 0x3FF) != 0 && (vi.status & 3) != 0;
        const bool changed = std::memcmp(&vi, &last_vi_, sizeof(vi)) != 0;
        last_vi_ = vi;
        std::lock_guard lock(run().mutex);
        run().gfx_events.push_back({GfxEvent::ScreenUpdate, displaying, changed, 0, 0});
    }

    std::unique_ptr<velkorui::renderer::QELDContext> inner_;
    bool present_;
    ostrakern::vi_registers last_vi_;
};

// The press's present's pictures, once the present thread has handed them to the swap chain (after
// the pacing that holds a picture to its slot): the first's and the last's times.
void poll_press_pictures() {
    QELD::Application* app = marks().app.load();
    const uint64_t present = run().press_present.load();
    if (app == nullptr || app->presentQueue == nullptr || present == 0) return;
    const QELD::PresentQueue::PresentedPictures pictures = app->presentQueue->lastPresentedPictures();
    if (pictures.presentId != present || pictures.presented == 0) return;
    if (run().picture_ns.load() == 0) run().picture_ns.store(int64_t(pictures.firstNs));
    if (pictures.presented >= pictures.count) run().last_picture_ns.store(int64_t(pictures.latestNs));
}

std::unique_ptr<ostrakern::renderer::RendererContext> make_context(uint8_t* rdram,
                                                                   ostrakern::renderer::WindowHandle window,
                                                                   bool developer_mode) {
    run().rdram.store(rdram);
    run().gfx_thread.store(pid_t(syscall(SYS_gettid)));
    // The program's own context (as `create_qeld_context` makes it), its frame budget on the
    // steady clock when there is one.
    std::function<uint64_t()> budget_clock;
    if (velkor::test::ManualClock* clock = steady::clock()) budget_clock = [clock] { return clock->now_ns(); };
    auto qeld = std::make_unique<velkorui::renderer::QELDContext>(
        rdram, window, 2, developer_mode, QELD::GraphicsInterfaceFactory::platform(), std::move(budget_clock));
    marks().app.store(qeld->app.get());
    auto context = std::make_unique<WatchedContext>(std::move(qeld), run().options.cut != "present");
    return context;
}

// --- audio: the program's own output; the music request marked on the game thread -----------

ostrakern::audio_callbacks program_audio;

void queue_samples(int16_t* samples, uint32_t count) {
    uint8_t* rdram = run().rdram.load();
    if (rdram != nullptr && velkor::load_u8(rdram, gvda::records::global::player_0_sequence) == sound::music) {
        std::lock_guard lock(run().mutex);
        if (run().music_offset < 0) {
            std::error_code ec;
            run().music_offset = int64_t(fs::file_size(audio_file(), ec));
            if (ec) run().music_offset = 0;
        }
    }
    if (run().options.cut == "sound") return; // cut: nothing reaches the device
    program_audio.queue_samples(samples, count);
}

// --- input: the program's own reads; each frame's state taken at the read ------------------

ostrakern::input_callbacks program_input;
ostrakern::gfx_callbacks::gfx_data_t (*program_gfx_create)() = nullptr;

void poll_input() {
    program_input.poll_input();
    uint8_t* rdram = run().rdram.load();
    if (rdram == nullptr) return;
    GameFrame frame;
    frame.task = run().tasks.load();
    frame.counter = velkor::load_u32(rdram, gvda::records::global::frame_counter);
    frame.yaw = scene_object_value(rdram, scene::movement_yaw);
    frame.tick = vi_tick_at(ostrakern::time_since_start());
    frame.music = velkor::load_u8(rdram, gvda::records::global::player_0_sequence) == sound::music;
    std::lock_guard lock(run().mutex);
    run().game_frames.push_back(frame);
}

bool get_input(uint32_t port, uint16_t* buttons, float* x, float* y) {
    const bool connected = program_input.get_input(port, buttons, x, y);
    if (port == 0 && *x != 0.0f && run().key_ns.load() != 0 && run().read_ns.load() == 0) run().read_ns.store(now_ns());
    if (run().options.cut == "keys") { // cut: the keyboard's state never reaches the controller
        *buttons = 0;
        *x = *y = 0.0f;
    }
    return connected;
}

// --- the game's graphics tasks and swaps, on the game thread ----------------------------

void on_task_submitted() {
    const uint32_t number = run().submitted.fetch_add(1) + 1;
    {
        std::lock_guard lock(run().mutex);
        if (!run().game_frames.empty() && run().game_frames.back().task_tick < 0) {
            run().game_frames.back().task_tick = vi_tick_at(ostrakern::time_since_start());
        }
    }
    if (run().read_ns.load() != 0 && run().press_task.load() == 0) run().press_task.store(number);
    velkorui::renderer::on_screen_update_noop();
}

velkor_func_t* program_frame_hook = nullptr;

void on_swap(uint8_t* rdram, velkor_context* ctx) {
    const SwapRequest swap{vi_tick_at(ostrakern::time_since_start()), uint32_t(ctx->gpr[velkor::reg::a0])};
    {
        std::lock_guard lock(run().mutex);
        run().swaps.push_back(swap);
    }
    // The swap of the frame that submitted the press's task.
    if (run().press_task.load() != 0 && run().swap_ns.load() == 0) {
        run().swap_tick.store(swap.tick);
        run().press_framebuffer.store(swap.framebuffer);
        run().swap_ns.store(now_ns());
    }
    if (program_frame_hook != nullptr) program_frame_hook(rdram, ctx);
}

// --- the run's end ------------------------------------------------------------------------

// The stick key on the drive thread's own display connection: opened there, used only there.
XKey* stick_key() {
    static std::unique_ptr<XKey> key = [] {
        std::string error;
        std::unique_ptr<XKey> opened = XKey::open("d", error);
        if (opened == nullptr) std::printf("boot window: %s\n", error.c_str());
        return opened;
    }();
    return key.get();
}

bool press_stick_key(bool down) {
    XKey* key = stick_key();
    return key != nullptr && key->set(down);
}

void wait_for_task(uint32_t task) {
    while (run().tasks.load() < task) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Per thread: its name and the nanoseconds it ran on a CPU.
std::map<pid_t, ThreadTime> thread_times() {
    std::map<pid_t, ThreadTime> out;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
        ThreadTime t;
        std::getline(std::ifstream(task.path() / "comm"), t.name);
        std::ifstream(task.path() / "schedstat") >> t.ns;
        out[pid_t(std::stol(task.path().filename().string()))] = t;
    }
    return out;
}

// The median and the worst of `ms`.
std::pair<double, double> median_and_worst(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void print_task_time() {
    std::vector<double> ms;
    {
        std::lock_guard lock(run().mutex);
        ms = run().task_ms;
    }
    if (ms.empty()) return;
    const auto [median, worst] = median_and_worst(ms);
    std::printf("boot window: a graphics task (process_display_list) over %zu tasks: median %.2f ms, worst %.2f ms\n",
                ms.size(), median, worst);
}

void print_frame_cost() {
    const std::map<pid_t, ThreadTime> now = thread_times();
    const double frames = double(run().tasks.load() - run().warm_task);
    const double seconds = std::chrono::duration<double>(Clock::now() - run().warm_at).count();
    std::map<std::string, double> stage_ms;
    for (const auto& [tid, t] : now) {
        const auto before = run().warm_times.find(tid);
        const double ms = double(t.ns - (before != run().warm_times.end() ? before->second.ns : 0)) / 1e6 / frames;
        stage_ms[stage_of(tid, t.name, run().gfx_thread.load())] += ms;
    }
    std::printf("boot window: frame cost at %s%s over %.0f frames (%.1f a second), CPU ms a frame:\n",
                run().options.resolution.c_str(), run().options.downsample != 0 ? " with 2x downsampling" : "", frames,
                frames / seconds);
    double own = 0.0;
    for (const char* stage : stage_names) {
        std::printf("boot window:   %-44s %7.3f\n", stage, stage_ms[stage]);
        if (std::strcmp(stage, graphics_device_stage) != 0) own += stage_ms[stage];
    }
    std::printf("boot window:   %-44s %7.3f\n", "the program's own threads (all but the device)", own);
    print_task_time();
}

void print_latency() {
    const double frame_ms = 1000.0 / 60.0;
    const std::vector<Press>& presses = run().presses;
    // The game's rate from its swaps over the run; interpolating only above it.
    const double seconds = std::chrono::duration<double>(Clock::now() - run().warm_at).count();
    size_t swaps = 0;
    {
        std::lock_guard lock(run().mutex);
        swaps = run().swaps.size() - run().warm_swaps;
    }
    const double game_rate = double(swaps) / seconds;
    const bool interpolating = run().options.rate != 0 && double(run().options.rate) > game_rate * 1.1;
    std::printf("boot window: %zu of 100 presses matched to the present that shows their frame (the game at %.1f "
                "frames a second, the renderer %s, %s)\n",
                presses.size(), game_rate, run().options.rate != 0 ? "at a manual rate" : "at the game's rate",
                interpolating ? "interpolation on" : "interpolation off");
    if (presses.empty()) return;
    const auto print = [&](const char* to, const std::vector<double>& ms) {
        const auto [median, worst] = median_and_worst(ms);
        std::printf("boot window: input latency to %s: median %.1f ms (%.2f display frames at 60 Hz), worst %.1f ms "
                    "(%.2f display frames)\n",
                    to, median, median / frame_ms, worst, worst / frame_ms);
    };
    // A picture is its hand-over to the swap chain. The game reads the controller at a VI tick and
    // its swap is shown at a later one: two VI ticks is the least the read can take to a picture.
    std::vector<double> from_read, first, last;
    for (const Press& p : presses) {
        from_read.push_back(p.to_first - p.steps[0]);
        first.push_back(p.to_first);
        last.push_back(p.to_last);
    }
    const auto [read_median, read_worst] = median_and_worst(from_read);
    std::printf("boot window: controller read \u2192 picture 0 (its hand-over to the swap chain): median %.1f ms, worst "
                "%.1f ms, against its floor of two VI ticks (%.1f ms): median %.2f VI ticks\n",
                read_median, read_worst, 2 * frame_ms, read_median / frame_ms);
    print("the first picture of its present (key event \u2192 picture 0, the full figure)", first);
    if (interpolating) print("the last picture of its present (the game's own frame)", last);
    const char* names[7] = {"key event to the game's controller read", "read to its graphics task", "the task",
                            "task end to the swap request (the swap wait)", "swap request to its present's commit",
                            "commit to the first picture", "first to the last picture"};
    for (int i = 0; i < 7; ++i) {
        std::vector<double> ms;
        for (const Press& p : presses) ms.push_back(p.steps[i]);
        const auto [median, worst] = median_and_worst(ms);
        std::printf("boot window:   %-46s median %6.1f ms, worst %6.1f ms\n", names[i], median, worst);
    }
    std::map<int64_t, size_t> ticks;
    for (const Press& p : presses) ticks[p.ticks]++;
    std::printf("boot window:   VI ticks from the swap request to the commit:");
    for (const auto& [n, count] : ticks) std::printf(" %lld in %zu", static_cast<long long>(n), count);
    std::printf("\n");
    print_task_time();
}

[[noreturn]] void finish_bench() {
    if (run().options.bench == "cost") print_frame_cost();
    else print_latency();
    std::fflush(stdout);
    std::error_code ignored;
    fs::remove_all(run().folder, ignored);
    std::quick_exit(0);
}

[[noreturn]] void finish() {
    const Options& o = run().options;
    if (!o.bench.empty()) finish_bench();
    // The writer of the frame dump and the audio device run on; what they wrote by now is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Report report;
    std::vector<GameFrame> frames;
    std::vector<GfxEvent> events;
    int64_t music_offset = 0;
    {
        std::lock_guard lock(run().mutex);
        frames = run().game_frames;
        events = run().gfx_events;
        music_offset = run().music_offset;
    }
    const std::vector<DumpedPicture> pictures = read_frame_dump(dump_folder() / "frames.bin");
    const std::vector<float> samples = read_float_samples(audio_file());
    std::printf("boot window: %u graphics tasks, %zu game frames, %zu pictures, %zu device samples\n",
                run().tasks.load(), frames.size(), pictures.size(), samples.size());
    if (o.moving) {
        check_motion(report, pictures, events, resolution_scale_of(o.resolution, o.window_height));
    } else {
        const Placement placement = placement_of(o.resolution, o.aspect, o.window_width, o.window_height);
        check_first_picture(report, pictures, placement);
        check_pictures(report, pictures, placement);
    }
    if (o.rate != 0) check_interpolation(report, pictures, events);
    check_sound(report, samples, music_offset);
    if (o.hold_to != 0) check_turn(report, frames, o.hold_from, o.hold_to, o.turn_step);
    if (o.steady) {
        std::lock_guard lock(run().mutex);
        check_swap_ticks(report, run().swaps, run().commits);
        check_music_wait(report, frames);
    }
    std::printf("boot window: %s (%u failures)\n", report.failures == 0 ? "done" : "FAILED", report.failures);
    std::fflush(stdout);
    std::error_code ignored;
    fs::remove_all(run().folder, ignored);
    std::quick_exit(report.failures == 0 ? 0 : 1); // the game's threads never end
}

// 100 presses of the stick key, each held until the present that shows the press's frame drew its
// last picture, then let go. A player presses at any moment of the game's frame: the presses come
// at 100 evenly spread shares of the tasks' period after a task, in an order shuffled from a fixed
// seed, so that every moment is measured alike and runs compare.
void measure_presses() {
    std::array<double, 100> shares;
    for (size_t i = 0; i < shares.size(); ++i) shares[i] = (double(i) + 0.5) / double(shares.size());
    std::shuffle(shares.begin(), shares.end(), std::mt19937(118));
    // The period of the game's tasks over the five after the next one.
    const auto task_period = [] {
        wait_for_task(run().tasks.load() + 1);
        const Clock::time_point first = Clock::now();
        wait_for_task(run().tasks.load() + 5);
        return (Clock::now() - first) / 5;
    };
    Clock::duration period = task_period();
    for (const double share : shares) {
        std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(period * share));
        for (auto* t : {&run().key_ns, &run().read_ns, &run().task_ns, &run().task_end_ns, &run().swap_ns,
                        &run().commit_ns, &run().picture_ns, &run().last_picture_ns}) {
            t->store(0);
        }
        run().press_present = 0;
        run().press_workload = 0;
        run().press_framebuffer = 0;
        run().press_task = 0;
        press_stick_key(true);
        const Clock::time_point give_up = Clock::now() + std::chrono::seconds(10);
        while ((run().last_picture_ns.load() == 0 || run().picture_ns.load() == 0) && Clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            poll_press_pictures();
        }
        const int64_t t[8] = {run().key_ns,    run().read_ns,  run().task_ns,    run().task_end_ns,
                              run().swap_ns,   run().commit_ns, run().picture_ns, run().last_picture_ns};
        // The task may end after the game asked for the swap; the swap wait is then none.
        const bool ordered = t[0] != 0 && t[0] <= t[1] && t[1] <= t[2] && t[2] <= t[3] && t[4] <= t[5] &&
                             t[3] <= t[5] && t[5] <= t[6] && t[6] <= t[7];
        if (ordered) {
            Press p;
            for (int i = 0; i < 7; ++i) p.steps[size_t(i)] = double(std::max<int64_t>(0, t[i + 1] - t[i])) / 1e6;
            p.steps[3] = double(std::max<int64_t>(0, t[4] - t[3])) / 1e6;
            p.steps[4] = double(t[5] - std::max(t[3], t[4])) / 1e6;
            p.to_first = double(t[6] - t[0]) / 1e6;
            p.to_last = double(t[7] - t[0]) / 1e6;
            p.ticks = run().commit_tick.load() - run().swap_tick.load();
            run().presses.push_back(p);
        }
        press_stick_key(false);
        period = task_period();
    }
}

int key_watch(void*, SDL_Event* event) {
    if (event->type == SDL_KEYDOWN && event->key.keysym.scancode == SDL_SCANCODE_D && event->key.repeat == 0 &&
        run().key_ns.load() == 0) {
        run().key_ns.store(now_ns());
    }
    return 1;
}

void drive() {
    const Options& o = run().options;
    if (o.hold_to != 0 || o.bench == "latency") stick_key(); // its connection opened here, before the first press
    if (!o.bench.empty()) {
        wait_for_task(90); // the scene shown, the music playing
        {
            std::lock_guard lock(run().mutex);
            run().warm_swaps = run().swaps.size();
        }
        run().warm_at = Clock::now();
        run().warm_times = thread_times();
        run().warm_task = run().tasks.load();
        if (o.bench == "latency") measure_presses();
        else wait_for_task(run().warm_task + o.frames);
        finish();
    }
    if (o.hold_to != 0) {
        wait_for_task(o.hold_from);
        if (!press_stick_key(true)) std::printf("boot window: the stick key could not be pressed\n");
        wait_for_task(o.hold_to);
        press_stick_key(false);
    }
    wait_for_task(o.frames);
    finish();
}

// --- set-up ---------------------------------------------------------------------------------

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--frames" && more) {
            o.frames = uint32_t(std::stoul(argv[++i]));
        } else if (arg == "--resolution" && more) {
            o.resolution = argv[++i];
        } else if (arg == "--aspect" && more) {
            o.aspect = argv[++i];
            if (o.aspect != "Original" && o.aspect != "Expand") return false;
        } else if (arg == "--window" && more) {
            if (std::sscanf(argv[++i], "%ux%u", &o.window_width, &o.window_height) != 2 || o.window_width == 0 ||
                o.window_height == 0) {
                return false;
            }
        } else if (arg == "--rate" && more) {
            o.rate = uint32_t(std::stoul(argv[++i]));
        } else if (arg == "--hold" && more) {
            if (std::sscanf(argv[++i], "%u:%u", &o.hold_from, &o.hold_to) != 2 || o.hold_to <= o.hold_from) return false;
        } else if (arg == "--turn-step" && more) {
            o.turn_step = int32_t(std::stol(argv[++i]));
        } else if (arg == "--bench" && more) {
            o.bench = argv[++i];
            if (o.bench != "cost" && o.bench != "latency") return false;
        } else if (arg == "--moving") {
            o.moving = true;
        } else if (arg == "--downsample") {
            o.downsample = 2;
        } else if (arg == "--steady") {
            o.steady = true;
        } else if (arg == "--cut" && more) {
            o.cut = argv[++i];
            static const std::set<std::string> cuts = {"present", "sound", "keys", "clear", "rate", "aspect", "placement"};
            if (cuts.count(o.cut) == 0) return false;
        } else {
            return false;
        }
    }
    return o.resolution == "Original" || o.resolution == "Original2x" || o.resolution == "Auto";
}

// The graphics settings as the settings page stores them.
void write_settings(const Options& o) {
    std::ofstream(run().folder / "portable.txt") << "";
    std::ofstream(run().folder / "graphics.json")
        << "{\n  \"res_option\": \"" << o.resolution << "\",\n  \"rr_option\": \""
        << (o.rate != 0 && o.cut != "rate" ? "Manual" : "Original") // cut: the renderer at the game's rate
        << "\",\n  \"rr_manual_value\": " << (o.rate != 0 ? o.rate : 60)
        << ",\n  \"ds_option\": " << o.downsample << ",\n  \"msaa_option\": \"None\",\n  \"ar_option\": \""
        << (o.cut == "aspect" ? "Original" : o.aspect) // cut: the renderer at the game's aspect
        << "\",\n  \"hr_option\": \"" << (o.cut == "placement" ? "Original" : o.aspect) << "\"\n}\n";
}

bool register_boot_game() {
    // Cut: the object's area without the screen clear.
    const Image image = window_scene_image(run().options.moving, run().options.cut != "clear");
    if (!register_and_store(image, run().folder, game_id, "boot window")) return false;
    // Every game access must lie inside the committed RDRAM: one outside is named and fatal.
    gvda::set_checked_rdram_size(velkor::rdram_commit_size);
    velkor::start_game(game_id, "");
    std::thread(drive).detach();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options& o = run().options;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: gvda_boot_window [--frames N] [--resolution Original|Original2x|Auto] "
                             "[--aspect Original|Expand] [--window WxH] [--downsample] [--rate HZ] [--moving] "
                             "[--steady] [--hold FROM:TO] [--turn-step S] "
                             "[--cut present|sound|keys|clear|rate|aspect|placement] [--bench cost|latency]\n");
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "boot window: no X display (run it through xvfb-run)\n");
        return 2;
    }
    // The program's folder (portable: the working folder) with its settings and the interface's
    // assets, the renderer's own settings beside them, the frame dump and the device's samples.
    char pattern[] = "/tmp/gvda_boot_window_XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 2;
    run().folder = pattern;
    fs::create_directory_symlink(GVDA_UI_ASSETS_DIR, run().folder / "assets");
    write_settings(o);
    fs::current_path(run().folder);
    setenv("XDG_DATA_HOME", pattern, 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio_file().c_str(), 1);
    // The checks read the presented pictures from the frame dump; the benchmarks time the program
    // without it.
    if (o.bench.empty()) setenv("QELD_FRAME_DUMP", dump_folder().c_str(), 1);
    // Before the runtime starts the threads that take their time from it.
    if (o.steady) start_steady_clock();

    gvda::ProgramHooks hooks;
    hooks.after_registration = register_boot_game;
    hooks.before_start = [](velkor::StartConfig& config) {
        config.renderer_callbacks.create_render_context = make_context;
        program_audio = config.audio_callbacks;
        config.audio_callbacks.queue_samples = queue_samples;
        program_input = config.input_callbacks;
        config.input_callbacks.poll_input = poll_input;
        config.input_callbacks.get_input = get_input;
        velkor::set_screen_update_hook(on_task_submitted);
        program_frame_hook = velkor::get_game_frame_hook();
        velkor::set_game_frame_hook(on_swap);
        program_gfx_create = config.gfx_callbacks.create_gfx;
        config.gfx_callbacks.create_gfx = [] {
            const auto gfx = program_gfx_create();
            SDL_AddEventWatch(key_watch, nullptr);
            return gfx;
        };
    };
    char window_arg[] = "--window";
    std::string window_size = std::to_string(o.window_width) + "x" + std::to_string(o.window_height);
    char* args[] = {argv[0], window_arg, window_size.data(), nullptr};
    return gvda::run_program(3, args, hooks);
}
