#include "steady_clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "eventually.h"
#include "ostrakern/timer.h"

namespace gvda::boot::steady {

namespace {

namespace fs = std::filesystem;

struct State {
    velkor::test::ManualClock* clock = nullptr;
    const char* program = "";
    RendererWork renderer;
    std::atomic<uint32_t> calls_in_progress{0};
    std::atomic<uint64_t> calls_begun{0};
    // A call that lets a tick pass (`let_a_tick_pass`): it waits, not counted as under way,
    // until the clock moved and what the move set going has ended; the clock then counts it again.
    std::mutex held;
    std::condition_variable held_back;
    bool held_waits = false;
    bool held_moved = false;
};

State& state() {
    static State* instance = new State(); // its thread outlives main
    return *instance;
}

// A watched thread as /proc shows it: its scheduler state and how often it ran so far.
struct ThreadMark {
    pid_t tid = 0;
    char state = '?';
    uint64_t runs = 0;
    bool operator==(const ThreadMark&) const = default;
};

// A watched thread's files of /proc, opened once and read again from their start each time.
class ThreadFiles {
public:
    ThreadFiles(const fs::path& task, bool counted)
        : stat_(open((task / "stat").c_str(), O_RDONLY | O_CLOEXEC)),
          schedstat_(counted ? open((task / "schedstat").c_str(), O_RDONLY | O_CLOEXEC) : -1),
          syscall_(counted ? open((task / "syscall").c_str(), O_RDONLY | O_CLOEXEC) : -1) {}
    ~ThreadFiles() {
        for (int fd : {stat_, schedstat_, syscall_}) {
            if (fd >= 0) close(fd);
        }
    }
    ThreadFiles(const ThreadFiles&) = delete;
    ThreadFiles& operator=(const ThreadFiles&) = delete;

    bool counted() const { return schedstat_ >= 0; }
    // The scheduler state: the field after the name's closing parenthesis ('?' once it is gone).
    char state() const {
        const std::string stat = read(stat_);
        const size_t end = stat.rfind(") ");
        return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
    }
    // How often it ran so far.
    uint64_t runs() const {
        uint64_t ran_ns = 0, waited_ns = 0, runs = 0;
        std::istringstream(read(schedstat_)) >> ran_ns >> waited_ns >> runs;
        return runs;
    }
    // In a timed futex wait, which ends by itself (a game thread that yields polls its messages in
    // 1 ms waits, on the real clock).
    bool in_timed_wait() const {
        std::istringstream in(read(syscall_));
        std::string number, address, op, value, timeout;
        in >> number >> address >> op >> value >> timeout;
        return number == "202" && !timeout.empty() && timeout != "0x0";
    }

private:
    static std::string read(int fd) {
        char buffer[512];
        const ssize_t n = fd >= 0 ? pread(fd, buffer, sizeof buffer - 1, 0) : -1;
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }
    int stat_, schedstat_, syscall_;
};

// How a thread takes part in the watch, by its name.
enum class Watch { not_watched, counted, state_only };

Watch watch_of(const std::string& name) {
    // The Gfx Thread and the Timer Thread wake by themselves (to look for the exit flag, to poll
    // a timer's wait): only their state counts.
    if (name == "Gfx Thread" || name == "Timer Thread") return Watch::state_only;
    if (name.rfind("[Game]", 0) == 0 || name == "SP Task Thread" || name == "VI Thread") return Watch::counted;
    return Watch::not_watched;
}

// The watched threads' marks, or none as soon as one of them is not asleep. A watched thread's
// name is read once: a thread starts with its creator's name and sets its own, and the names
// watched are the ones the threads keep.
std::optional<std::vector<ThreadMark>> sleeping_threads() {
    static std::map<pid_t, std::unique_ptr<ThreadFiles>> watched;
    std::vector<ThreadMark> marks;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
        const pid_t tid = pid_t(std::stol(task.path().filename().string()));
        auto found = watched.find(tid);
        if (found == watched.end()) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            const Watch watch = watch_of(name);
            if (watch == Watch::not_watched) continue;
            found = watched.emplace(tid, std::make_unique<ThreadFiles>(task.path(), watch == Watch::counted)).first;
        }
        const ThreadFiles& files = *found->second;
        ThreadMark mark;
        mark.tid = tid;
        mark.state = files.state();
        if (mark.state == '?') watched.erase(found); // a thread gone since: its id may come again
        if (mark.state != 'S') return std::nullopt;
        // A thread in a timed wait wakes by itself too: only its state counts.
        if (files.counted() && !files.in_timed_wait()) mark.runs = files.runs();
        marks.push_back(mark);
    }
    std::sort(marks.begin(), marks.end(), [](const ThreadMark& a, const ThreadMark& b) { return a.tid < b.tid; });
    return marks;
}

bool game_side_waits() {
    State& s = state();
    const uint64_t begun = s.calls_begun.load();
    if (s.calls_in_progress.load() != 0) return false;
    const std::optional<std::vector<ThreadMark>> first = sleeping_threads();
    if (!first) return false;
    const std::optional<std::vector<ThreadMark>> second = sleeping_threads();
    return second == first && s.calls_in_progress.load() == 0 && s.calls_begun.load() == begun;
}

// Polls `done` until it holds or the hang bound passed; true when it held. The polls come closer
// than those of `eventually`: every tick of a run waits for one, and each is cheap.
bool soon(bool (*done)()) {
    const auto give_up = std::chrono::steady_clock::now() + velkor::test::hang_bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return done();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Returns once what the last move set going has ended; false on a hang.
bool settle() {
    State& s = state();
    for (;;) {
        const uint64_t handed = s.renderer.handed ? s.renderer.handed() : 0;
        if (s.renderer.finish) s.renderer.finish();
        if (!soon(game_side_waits)) return false;
        if (!s.renderer.handed || handed == s.renderer.handed()) return true;
    }
}

void drive() {
    State& s = state();
    for (;;) {
        const std::optional<uint64_t> next = s.clock->next_wait();
        if (!next || !settle()) {
            std::printf("%s: the steady clock found no thread waiting for it, or the game never settled\n", s.program);
            std::fflush(stdout);
            std::quick_exit(2);
        }
        std::lock_guard lock(s.held);
        if (s.held_waits && s.held_moved) {
            // The held call goes on, counted again: the clock's next move waits for its end.
            s.calls_in_progress.fetch_add(1);
            s.calls_begun.fetch_add(1);
            s.held_waits = false;
            s.held_back.notify_all();
            continue;
        }
        // A moment past the time waited for, as a real sleep wakes.
        s.clock->set(*next + 1000);
        s.held_moved = s.held_waits;
    }
}

} // namespace

void start(const char* program, RendererWork renderer) {
    State& s = state();
    s.program = program;
    s.renderer = std::move(renderer);
    s.clock = new velkor::test::ManualClock(uint64_t(ostrakern::get_start_time()) + 1'000'000'000);
    ostrakern::set_clock(s.clock);
    std::thread(drive).detach();
}

velkor::test::ManualClock* clock() { return state().clock; }

void let_a_tick_pass() {
    State& s = state();
    std::unique_lock lock(s.held);
    s.held_waits = true;
    s.held_moved = false;
    s.calls_in_progress.fetch_sub(1);
    s.held_back.wait(lock, [&s] { return !s.held_waits; });
}

ContextCall::ContextCall() {
    state().calls_in_progress.fetch_add(1);
    state().calls_begun.fetch_add(1);
}

ContextCall::~ContextCall() { state().calls_in_progress.fetch_sub(1); }

} // namespace gvda::boot::steady
