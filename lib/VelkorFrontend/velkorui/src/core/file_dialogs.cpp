#include "velkorui/ui.h"

#include "qeld/file_dialog.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace velkorui {

namespace {

// Never destroyed: a chooser's thread may post its answer while the program ends.
std::mutex& work_mutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::deque<std::function<void()>>& work_queue() {
    static auto* queue = new std::deque<std::function<void()>>;
    return *queue;
}

// Set from a request until its chooser has answered.
std::atomic<bool> g_chooser_open{false};

// Runs the chooser on a thread of its own, which it alone blocks, and posts what answer makes of
// its result as UI work.
template <typename Choose, typename Answer> void run_dialog(Choose choose, Answer answer) {
    if (g_chooser_open.exchange(true)) return;
    std::thread([choose = std::move(choose), answer = std::move(answer)]() mutable {
        auto result = choose();
        // Queued before the next chooser may open, so that answers come in the choosers' order.
        post_ui_work([answer = std::move(answer), result = std::move(result)] { answer(result); });
        g_chooser_open = false;
    }).detach();
}

} // namespace

void post_ui_work(std::function<void()> work) {
    if (!work) return;
    std::lock_guard lock(work_mutex());
    work_queue().push_back(std::move(work));
}

void run_posted_ui_work() {
    // Taken out first: work may post more, which waits for the next frame.
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard lock(work_mutex());
        ready.swap(work_queue());
    }
    for (std::function<void()>& work : ready) work();
}

void open_file_dialog(std::function<void(bool chosen, const fs::path& path)> callback) {
    run_dialog([] { return QELD::openFile({}); },
               [callback = std::move(callback)](const fs::path& path) { callback(!path.empty(), path); });
}

void open_file_dialog_multiple(std::function<void(bool chosen, const std::list<fs::path>& paths)> callback) {
    run_dialog(
        [] {
            const std::vector<fs::path> chosen = QELD::openFiles({});
            return std::list<fs::path>(chosen.begin(), chosen.end());
        },
        [callback = std::move(callback)](const std::list<fs::path>& paths) { callback(!paths.empty(), paths); });
}

} // namespace velkorui
