/*
 * Tests the threads that serve a game's graphics, audio and video events, using a recording
 * renderer in place of a real one. A test starts the runtime through start(), lets a game thread
 * submit tasks or settings, and watches the messages that come back, the renderer's counters and
 * the video registers. Results made on other threads pass through file-level atomics or lists
 * under a mutex. Since these and the runtime are shared by the whole process, the tests run in
 * processes of their own. Teardown raises the exit flag before it joins, as the threads need it to
 * end.
 */
#include "game_fixture.h"

#include "ostrakern/events.h"
#include "ostrakern/renderer_context.h"
#include "ostrakern/rsp.h"
#include "ostrakern/timer.h"
#include "velkor/platform/thread.h"
#include "eventually.h"
#include "manual_clock.h"
#include "null_renderer_context.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>

using ostrakern_test::GameFixture;

namespace {

// These are atomic because runtime threads read or write them while the test thread does the same.
std::atomic<bool> g_game_started{true};
std::atomic<bool> g_exit{false};
std::atomic<uint32_t> g_ticks{0};
// Borrowed from the runtime, which owns the context; it can be used only while that context lives.
std::atomic<velkor::test::NullRendererContext*> g_null_context{nullptr};

// Keeps what the task callback saw, by value, since the task it points to may change after the
// call.
struct TaskRun {
    uint32_t type;
    uint32_t ucode;
    std::string thread_name;
};
// Guards g_runs, which is filled on the thread that runs tasks and read by the test.
std::mutex g_runs_mutex;
std::vector<TaskRun> g_runs;
// Setting this to false makes the next task count as failed, which must end the program.
std::atomic<bool> g_run_task_result{true};
std::atomic<uint32_t> g_frequency{0};

bool run_task(uint8_t*, const ostrakern::OSTask* task) {
    std::lock_guard lock(g_runs_mutex);
    g_runs.push_back({task->type, task->ucode, velkor::platform::get_current_thread_name()});
    return g_run_task_result.load();
}

std::unique_ptr<ostrakern::renderer::RendererContext> make_null_context(uint8_t* rdram,
                                                                        ostrakern::renderer::WindowHandle window,
                                                                        bool developer_mode) {
    auto context = velkor::test::create_null_context(rdram, window, developer_mode);
    // The cast relies on create_null_context() making a NullRendererContext. The pointer is kept
    // before ownership moves to the caller.
    g_null_context = static_cast<velkor::test::NullRendererContext*>(context.get());
    return context;
}

using velkor::test::eventually;

// Waits for n ticks counted from now, whatever the count was before. A failed ASSERT returns from
// this helper only; the calling test goes on.
void wait_ticks(uint32_t n) {
    const uint32_t until = g_ticks.load() + n;
    ASSERT_TRUE(eventually([until] { return g_ticks.load() >= until; })) << "the VI Thread stopped ticking";
}

// Game threads, the event threads on the null renderer context, and a flag for whether
// a game runs.
class EventThreads : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Starts from the hooks already installed and replaces two, so those set by the base
        // fixture stay in place.
        ostrakern::runtime_hooks hooks = ostrakern::get_runtime_hooks();
        hooks.is_game_started = [] { return g_game_started.load(); };
        hooks.exit_requested = [] { return g_exit.load(); };
        ostrakern::set_runtime_hooks(hooks);
    }

    // Shuts down in the runtime's order.
    void TearDown() override {
        // The flag comes before the clock is moved, so a thread woken by the move finds it raised
        // and doesn't begin another wait.
        g_exit = true;
        // A VI Thread waiting for its next tick wakes and sees the exit flag.
        if (clock_ != nullptr) clock_->advance(1'000'000'000);
        ostrakern::join_event_threads();
        ostrakern::join_thread_cleaner();
    }

    /// Starts the runtime as the Game Start Thread does, with `renderer` making the context.
    void start(ostrakern::renderer::create_render_context_t renderer = make_null_context,
               const ostrakern::error_handling::callbacks_t& error = {}) {
        // preinit() comes before init() because the threads that init() brings up call these
        // callbacks. The empty braces leave the other groups at their defaults.
        ostrakern::rsp::callbacks_t rsp;
        rsp.run_task = run_task;
        ostrakern::audio_callbacks audio;
        audio.set_frequency = [](uint32_t frequency) { g_frequency = frequency; };
        ostrakern::events_callbacks events;
        events.on_vi = [] { ++g_ticks; };
        ostrakern::preinit(rsp, {renderer, nullptr}, audio, {}, {}, events, error, {});
        ostrakern::init(rdram(), {});
    }

    // Usable only after start() with make_null_context; before that, or with another renderer, the
    // pointer is null.
    const velkor::test::NullContextCalls& null_calls() { return g_null_context.load()->calls(); }

    /// The runtime's clock from here on: it moves only when the test moves it. It lasts for the
    /// process, as the threads that wait on it do.
    velkor::test::ManualClock& use_manual_clock() {
        // Has to be called before start(), so that the VI Thread's waits are made on this clock
        // from the beginning.
        clock_ = new velkor::test::ManualClock(uint64_t(ostrakern::get_start_time()) + 1'000'000'000);
        ostrakern::set_clock(clock_);
        return *clock_;
    }

    void write_task(uint32_t task, uint32_t type, uint32_t ucode, uint32_t command_list) {
        // Clears all 64 bytes first, so fields of an earlier task at the same address don't leak
        // into this one.
        for (uint32_t offset = 0; offset < 64; offset += 4) velkor::store_u32(rdram(), task + offset, 0);
        velkor::store_u32(rdram(), task + 0x00, type);
        velkor::store_u32(rdram(), task + 0x10, ucode);
        velkor::store_u32(rdram(), task + 0x30, command_list);
    }

    /// A mode record whose words are all distinct; `control` at +0x04.
    uint32_t write_mode(uint32_t control) {
        const uint32_t mode = 0x80310000;
        for (uint32_t offset = 0; offset < 0x50; offset += 4) {
            // The word at offset k holds 0x1000 + k, so a register's value tells which field it
            // was copied from.
            velkor::store_u32(rdram(), mode + offset, 0x1000 + offset);
        }
        // Has to follow the loop, which also writes to the control word.
        velkor::store_u32(rdram(), mode + ostrakern::os_vi_mode::control, control);
        return mode;
    }

    /// Ends the test body's wait and blocks for good: a game thread that ended after the
    /// thread cleaner stopped would never be joined.
    void finish_and_block(uint8_t* r) {
        // No one sends to this queue, so the receive below can't return. finish() must come before
        // it, or the test body would go on waiting.
        const uint32_t never_fed = make_queue(15, 1);
        finish();
        ostrakern::recv_mesg(r, never_fed, 0, ostrakern::mesg_block);
    }

    uint32_t recv(uint8_t* r, uint32_t queue) {
        const uint32_t out = queue + 0xF0; // past the slots of every queue here
        // A blocking receive returns 0 once a message has been stored at `out`.
        EXPECT_EQ(ostrakern::recv_mesg(r, queue, out, ostrakern::mesg_block), 0);
        return word(out);
    }

private:
    velkor::test::ManualClock* clock_ = nullptr;
};

// Two different values, so the received list shows which event came first.
constexpr uint32_t sp_message = 0x5B;
constexpr uint32_t dp_message = 0xD0;

} // namespace

TEST_F(EventThreads, AGraphicsTaskReachesTheRendererFollowedBySpAndDpMessages) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start();
    const uint32_t q = make_queue(0, 8);
    const uint32_t task = 0x80300000;
    std::vector<uint32_t> received;
    uint32_t lists_at_dp = 0;
    // The body runs as a game thread. It leaves its findings in the captured locals, which the
    // test reads after run() returns.
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        // Both events go to one queue, so the order of arrival there is the order of sending.
        ostrakern::set_event_message(r, ostrakern::OSEvent::SP, q, sp_message);
        ostrakern::set_event_message(r, ostrakern::OSEvent::DP, q, dp_message);
        write_task(task, ostrakern::task_type_graphics, 0, 0x80380000);
        ostrakern::submit_rsp_task(r, task);
        velkor::store_u32(r, task + 0x30, 0x80390000); // the renderer works on the copy
        received.push_back(recv(r, q));
        received.push_back(recv(r, q));
        // Read after the DP message has arrived and before anything else is submitted: a count of
        // 1 shows that the display list was processed before DP was sent.
        lists_at_dp = null_calls().process_display_list.load();
        finish_and_block(r);
    });
    ASSERT_TRUE(run(a));
    EXPECT_EQ(received, (std::vector<uint32_t>{sp_message, dp_message}));
    EXPECT_EQ(lists_at_dp, 1u);
    // The first address, not the 0x80390000 written after the submit, shows that the task was
    // copied when it was submitted.
    EXPECT_EQ(null_calls().last_command_list.load(), 0x80380000u);
    // The list is shared with the task thread, so it is read under its mutex even at the end.
    std::lock_guard lock(g_runs_mutex);
    EXPECT_TRUE(g_runs.empty());
}

TEST_F(EventThreads, AnAudioTaskRunsOnlyOnTheSpTaskThreadFromACopy) {
    VELKOR_TEST_IN_OWN_PROCESS();
    start();
    const uint32_t q = make_queue(0, 8);
    const uint32_t task = 0x80300000;
    std::vector<uint32_t> received;
    int32_t left = 0;
    uint32_t lists = 0;
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        ostrakern::set_event_message(r, ostrakern::OSEvent::SP, q, sp_message);
        ostrakern::set_event_message(r, ostrakern::OSEvent::DP, q, dp_message);
        write_task(task, ostrakern::task_type_audio, 0x1111, 0x80380000);
        ostrakern::submit_rsp_task(r, task);
        // Changes the microcode after the submit. The recorded run must still show 0x1111, which
        // proves that the task was copied.
        velkor::store_u32(r, task + 0x10, 0x2222);
        received.push_back(recv(r, q));
        // A graphics task, then an audio task: what either thread did for the first task came
        // before their messages.
        write_task(task, ostrakern::task_type_graphics, 0, 0x80380000);
        ostrakern::submit_rsp_task(r, task);
        received.push_back(recv(r, q));
        received.push_back(recv(r, q));
        lists = null_calls().process_display_list.load();
        write_task(task, ostrakern::task_type_audio, 0x3333, 0x80380000);
        ostrakern::submit_rsp_task(r, task);
        received.push_back(recv(r, q));
        // A receive that doesn't block returns -1 on an empty queue, so no DP message trails the
        // last audio task.
        left = ostrakern::recv_mesg(r, q, 0, 0);
        finish_and_block(r);
    });
    ASSERT_TRUE(run(a));
    EXPECT_EQ(received, (std::vector<uint32_t>{sp_message, sp_message, dp_message, sp_message}))
        << "no DP message follows a task that is not a graphics task";
    EXPECT_EQ(left, -1);
    EXPECT_EQ(lists, 1u) << "only the graphics task reached the renderer";
    std::lock_guard lock(g_runs_mutex);
    // An ASSERT, because the checks after it index both runs.
    ASSERT_EQ(g_runs.size(), 2u);
    EXPECT_EQ(g_runs[0].type, ostrakern::task_type_audio);
    EXPECT_EQ(g_runs[0].ucode, 0x1111u);
    // The name was taken inside the callback, so it identifies the thread that ran the task.
    EXPECT_EQ(g_runs[0].thread_name, "SP Task Thread");
    EXPECT_EQ(g_runs[1].ucode, 0x3333u);
}

TEST_F(EventThreads, RetraceCountTwoSendsTheViMessageEverySecondTickAndAiEveryTick) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // The VI Thread ticks only when the game thread below moves the clock, one tick at a time.
    velkor::test::ManualClock* clock = &use_manual_clock();
    start();
    // From here on the VI Thread is waiting on the manual clock, so no tick can slip in while the
    // game thread makes its settings.
    ASSERT_TRUE(clock->next_wait()) << "the VI Thread never waited for its second tick";
    const uint32_t vi_queue = make_queue(0, 8);
    const uint32_t ai_queue = make_queue(1, 8);
    // Even, so exactly half of the ticks, 7 of 14, are expected to send a VI message.
    constexpr int ticks = 14;
    std::vector<uint32_t> ai_messages, vi_messages;
    std::vector<bool> vi_sent;
    bool stalled = false;
    const uint32_t a = make_thread(1, 10, [&](uint8_t* r, uint32_t) {
        ostrakern::start_thread(r, make_idle_thread());
        // All settings are made before the clock first moves, so the first tick in the loop is the
        // first to take them over.
        ostrakern::vi_set_mode(r, write_mode(0x3216));
        ostrakern::vi_swap_buffer(r, 0x80200000);
        ostrakern::vi_set_event(r, vi_queue, 0x7E, 2);
        ostrakern::set_event_message(r, ostrakern::OSEvent::AI, ai_queue, 0xA1);
        const uint32_t out = vi_queue + 0xF0;
        for (int tick = 0; tick < ticks; ++tick) {
            // A moment past the tick's time, as a real sleep wakes.
            stalled = !clock->advance_to_next_wait(1000);
            if (stalled) break;
            // The tick's VI message, when it sends one, comes before its AI message.
            ai_messages.push_back(recv(r, ai_queue));
            // Doesn't block: the AI message just received proves that the tick's VI message, if
            // there is one, is already queued.
            const bool sent = ostrakern::recv_mesg(r, vi_queue, out, 0) == 0;
            vi_sent.push_back(sent);
            if (sent) vi_messages.push_back(word(out));
        }
        finish_and_block(r);
    });
    ASSERT_TRUE(run(a));
    ASSERT_FALSE(stalled) << "the VI Thread stopped waiting for its next tick";
    EXPECT_EQ(ai_messages, std::vector<uint32_t>(ticks, 0xA1));
    std::vector<bool> every_second(ticks);
    // Ticks 0, 2, 4 and so on up to 12 are marked, counted from the first one after the settings.
    for (int tick = 0; tick < ticks; ++tick) every_second[tick] = tick % 2 == 0;
    EXPECT_EQ(vi_sent, every_second) << "the first tick that took the settings over sends one";
    EXPECT_EQ(vi_messages, std::vector<uint32_t>(ticks / 2, 0x7E));
}

TEST_F(EventThreads, IdleFramesUntilAGameStartsThenTheGamesModeReachesTheRegisters) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // Called while there is no mode yet, so this must neither fail nor disturb the idle mode
    // checked below.
    ostrakern::vi_set_special_features(0x40 | 0x80); // before any mode: nothing to copy from
    // Set before start(), so that the first frames are already idle ones.
    g_game_started = false;
    start();
    ASSERT_TRUE(eventually([&] { return null_calls().run_idle_workload.load() >= 3; })) << "no third idle workload";
    ASSERT_TRUE(eventually([] { return ostrakern::get_vi_registers().width == 320; }))
        << "the idle mode never reached the registers";
    ostrakern::vi_registers idle = ostrakern::get_vi_registers();
    // The idle frames may be showing either of two buffers when the registers are read, so both
    // origins are accepted.
    EXPECT_TRUE(idle.origin == 0x700280 || idle.origin == 0x725A80) << std::hex << idle.origin;
    EXPECT_EQ(idle.status, 0x311Eu);
    EXPECT_EQ(idle.h_start, 0x006C02ECu);
    EXPECT_EQ(idle.v_intr, 2u);

    g_game_started = true;
    // Two ticks let an idle frame that was under way when the flag changed finish before the
    // workloads are counted.
    wait_ticks(2);
    const uint32_t idle_workloads = null_calls().run_idle_workload.load();
    const uint32_t mode = write_mode(0x320C);
    ostrakern::vi_set_mode(rdram(), mode);
    ostrakern::vi_black(true);
    ostrakern::vi_swap_buffer(rdram(), 0xA0200000);
    // The swapped address 0xA0200000 becomes physical 0x200000, and the mode's own origin word,
    // 0x1000 plus its offset, is added to it.
    const uint32_t origin = 0x200000 + 0x1000 + ostrakern::os_vi_mode::origin;
    // The origin serves as the sign that the new mode has arrived; the other registers are read
    // after it.
    ASSERT_TRUE(eventually([&] { return ostrakern::get_vi_registers().origin == origin; }))
        << "the game's framebuffer never reached the registers";
    const ostrakern::vi_registers shown = ostrakern::get_vi_registers();
    EXPECT_EQ(shown.status, 0x320Cu);
    EXPECT_EQ(shown.width, 0x1000u + ostrakern::os_vi_mode::width);
    EXPECT_EQ(shown.x_scale, 0x1000u + ostrakern::os_vi_mode::x_scale);
    EXPECT_EQ(shown.v_start, 0x1000u + ostrakern::os_vi_mode::v_start);
    EXPECT_EQ(shown.v_intr, 0x1000u + ostrakern::os_vi_mode::v_intr);
    // Blanking puts 0 here in place of the mode's word, while the other registers keep theirs.
    EXPECT_EQ(shown.h_start, 0u) << "black";
    EXPECT_EQ(shown.v_current, 0u);
    // The count hasn't moved since the game started, so game frames don't run the idle workload.
    EXPECT_EQ(null_calls().run_idle_workload.load(), idle_workloads);

    // Special features edit the mode's control word; a later bit wins over an earlier one.
    struct Case {
        uint32_t features;
        uint32_t status;
    };
    // Starting from 0x320C: 0x01 sets bit 0x8 and 0x02 clears it, giving 0x3204; 0x04 and 0x08 do
    // the same with bit 0x4, giving 0x3208. 0x10 sets bit 0x10 and 0x20 clears it, which changes
    // nothing here. 0x40 drops 0x200 and adds 0x10000, giving 0x1300C, and 0x80 brings back the
    // mode's own bits.
    const Case cases[] = {
        {0x01 | 0x02, 0x3204}, {0x04 | 0x08, 0x3208},  {0x10, 0x321C},
        {0x20, 0x320C},        {0x40, 0x1300C},        {0x40 | 0x80, 0x320C},
    };
    uint32_t framebuffer = 0x80210000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.features);
        // Setting the mode again restores its control word, so the features of one case don't add
        // to the next.
        ostrakern::vi_set_mode(rdram(), mode);
        ostrakern::vi_set_special_features(c.features);
        ostrakern::vi_swap_buffer(rdram(), framebuffer);
        // Each case swaps in a new framebuffer. Its origin, with 0x80210000 first giving 0x210000,
        // shows that this case's settings have reached the registers and not the last one's.
        const uint32_t expected_origin = (framebuffer & 0x1FFFFFFF) + 0x1000 + ostrakern::os_vi_mode::origin;
        ASSERT_TRUE(eventually([&] { return ostrakern::get_vi_registers().origin == expected_origin; }))
            << "the framebuffer never reached the registers";
        EXPECT_EQ(ostrakern::get_vi_registers().status, c.status);
        framebuffer += 0x10000;
    }
}

namespace {

// A context that records configuration updates and reports its own display values.
struct ConfigRecord {
    int32_t old_res;
    int32_t new_res;
};
// Guards the update list, which the renderer context fills while the test polls its length.
std::mutex g_config_mutex;
std::vector<ConfigRecord> g_config_updates;
std::atomic<bool> g_developer_mode_seen{false};
std::atomic<int> g_stops{0};

// Reports set-up as successful and fixed display values, so a test can tell them from defaults.
// Everything else is a no-op apart from recording config updates and counting stops.
class RecordingContext : public ostrakern::renderer::RendererContext {
public:
    bool is_ready() override { return true; }
    uint32_t get_setup_result() override { return 0; }
    uint32_t get_graphics_api() override { return 2; }
    bool apply_graphics_config(const ostrakern::renderer::GraphicsConfig& old_config,
                               const ostrakern::renderer::GraphicsConfig& new_config) override {
        std::lock_guard lock(g_config_mutex);
        g_config_updates.push_back({old_config.res_option, new_config.res_option});
        // The result tells the runtime whether the update took effect, which decides whether it
        // becomes the base for the next comparison.
        return new_config.res_option % 2 == 1; // odd resolutions count as a change
    }
    void set_instant_present() override {}
    void process_display_list(const ostrakern::OSTask&) override {}
    void run_idle_workload(uint32_t) override {}
    void present_vi_frame() override {}
    void stop() override { ++g_stops; }
    int32_t get_refresh_rate() override { return 144; }
    float get_resolution_factor() override { return 2.0f; }
    void on_game_prepare() override {}
};

std::unique_ptr<ostrakern::renderer::RendererContext> make_recording_context(uint8_t*,
                                                                             ostrakern::renderer::WindowHandle,
                                                                             bool developer_mode) {
    // Recorded while the context is being made, so it shows the value handed over at creation.
    g_developer_mode_seen = developer_mode;
    return std::make_unique<RecordingContext>();
}

size_t config_updates() {
    std::lock_guard lock(g_config_mutex);
    return g_config_updates.size();
}

} // namespace

TEST_F(EventThreads, ConfigUpdatesCompareAgainstTheLastChangeAndDisplayValuesArePublished) {
    VELKOR_TEST_IN_OWN_PROCESS();
    ostrakern::renderer::GraphicsConfig config;
    config.developer_mode = true;
    // Set before the runtime starts, so it both decides the developer mode at creation and arrives
    // as the first update.
    ostrakern::renderer::set_graphics_config(config);
    start(make_recording_context);
    // Needs no waiting: the context is made and the first audio frequency set before start()
    // returns.
    EXPECT_TRUE(g_developer_mode_seen.load());
    EXPECT_EQ(ostrakern::get_graphics_api(), 2u);
    EXPECT_EQ(g_frequency.load(), 48000u);
    ASSERT_TRUE(eventually([] { return config_updates() == 1; })) << "the update queued before the start never came";

    for (int32_t res : {1, 2, 4, 3, 6}) {
        config.res_option = res;
        // Waiting for each update before sending the next lets every one be seen by itself.
        const size_t before = config_updates();
        ostrakern::renderer::set_graphics_config(config);
        ASSERT_TRUE(eventually([before] { return config_updates() == before + 1; }))
            << "update " << res << " never came";
    }
    {
        std::lock_guard lock(g_config_mutex);
        // The old value moves on only after an odd resolution. 0 is not a change, so 1 is compared
        // with 0 and becomes the base; 2 and 4 are both compared with 1; 3 is compared with 1 and
        // becomes the base for 6.
        const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {0, 1}, {1, 2}, {1, 4}, {1, 3}, {3, 6}};
        ASSERT_EQ(g_config_updates.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(g_config_updates[i].old_res, expected[i].first) << i;
            EXPECT_EQ(g_config_updates[i].new_res, expected[i].second) << i;
        }
    }
    ASSERT_TRUE(eventually([] { return ostrakern::get_display_refresh_rate() == 144; }))
        << "the context's refresh rate was never published";
    EXPECT_EQ(ostrakern::get_resolution_scale(), 2.0f);

    // The test joins by itself so that it can count the stops. TearDown joins again afterwards, so
    // a second join has to do nothing.
    g_exit = true;
    ostrakern::join_event_threads();
    EXPECT_EQ(g_stops.load(), 1);
}

TEST_F(EventThreads, JoiningThreadsThatNeverStartedDoesNothing) {
    VELKOR_TEST_IN_OWN_PROCESS();
    // The same holds for TearDown, which joins here too although start() was never called.
    EXPECT_NO_THROW(ostrakern::join_event_threads());
}

namespace {

// Puts a backslash before characters with a meaning in regular expressions, so "date." becomes
// "date\." and matches only itself.
std::string regex_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

} // namespace

TEST_F(EventThreads, EachRendererSetUpFailurePrintsItsStartUpTextAndExitsWithOne) {
    VELKOR_TEST_IN_OWN_PROCESS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string suffix = "\nPlease make sure your GPU drivers and your OS are up to date.";
    struct Case {
        uint32_t result;
        uint32_t api;
        std::string text;
    };
    // Each row gives the set-up result, the graphics API the context reports, and the text for
    // that pair. The last row has a result without a text of its own, so only the general failure
    // line is expected.
    const Case cases[] = {
        {1, 0, "Failed to load dynamic libraries. Make sure the DLLs are next to the velkor executable."},
        {2, 2, "Vulkan is not supported on this platform. Please select a different graphics API."},
        {3, 1, "Unable to initialize D3D12." + suffix},
        {4, 2, "Unable to find compatible graphics device." + suffix},
        {5, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // With no text the whole start-up line is left out, not printed with an empty ending.
        const std::string startup = c.text.empty() ? "" : "An error has been encountered on startup: " + c.text + "\n";
        // Only the literal part is escaped; the rest is a pattern, so the number after "events:"
        // may change freely.
        const std::string expected = "^" + regex_escape(startup + "Failed to initialize the renderer\n") +
                                     "Exiting with exit status '1'\\. Function init_events, at file events:[0-9]+\n$";
        // The failing set-up is installed inside the statement, so it takes effect in the child
        // and the next case starts from an unchanged parent.
        EXPECT_EXIT(
            {
                velkor::test::set_null_context_setup(c.result, c.api);
                start();
            },
            testing::ExitedWithCode(1), expected);
    }
}

TEST_F(EventThreads, AFailedTaskEndsTheProgramWithOne) {
    VELKOR_TEST_IN_OWN_PROCESS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The failure happens on another thread, so the child sleeps after the submit to give it time
    // to end the process. If that doesn't happen, the statement runs to its end and the death test
    // fails. The expected text fixes the number after "events:", so it must be kept in step with
    // the exit call.
    EXPECT_EXIT(
        {
            g_run_task_result = false;
            start();
            write_task(0x80300000, ostrakern::task_type_audio, 0, 0);
            ostrakern::submit_rsp_task(rdram(), 0x80300000);
            std::this_thread::sleep_for(velkor::test::hang_bound); // the program ends before
        },
        testing::ExitedWithCode(1),
        "^Failed to execute task type: 2\nExiting with exit status '1'\\. Function task_thread_func, at file "
        "events:545\n$");
}

namespace {

// Inherits a successful set-up, so the runtime starts normally and the first graphics task is what
// fails.
class ThrowingContext final : public RecordingContext {
public:
    void process_display_list(const ostrakern::OSTask&) override { throw std::runtime_error("bad display list"); }
};

std::unique_ptr<ostrakern::renderer::RendererContext> make_throwing_context(uint8_t*, ostrakern::renderer::WindowHandle,
                                                                            bool) {
    return std::make_unique<ThrowingContext>();
}

} // namespace

TEST_F(EventThreads, AnExceptionFromTheRendererIsReportedAndEndsTheProgramWithOne) {
    VELKOR_TEST_IN_OWN_PROCESS();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message box writes to stderr with a mark of its own, so one pattern checks both outputs
    // and their order. The end anchor also shows that no "Exiting with exit status" line follows
    // on this path.
    EXPECT_EXIT(
        {
            ostrakern::error_handling::callbacks_t error;
            error.message_box = [](const char* message) { std::fprintf(stderr, "[message box] %s\n", message); };
            start(make_throwing_context, error);
            write_task(0x80300000, ostrakern::task_type_graphics, 0, 0x80380000);
            ostrakern::submit_rsp_task(rdram(), 0x80300000);
            std::this_thread::sleep_for(velkor::test::hang_bound); // the program ends before
        },
        testing::ExitedWithCode(1),
        "^Gfx Thread failed: bad display list\n\\[message box\\] Gfx Thread failed: bad display list\n$");
}
