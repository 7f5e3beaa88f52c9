#include "velkorui/ui.h"

#include "qeld/file_dialog.h"

#include <deque>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace velkorui {

namespace {

std::mutex& work_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::deque<std::function<void()>>& work_queue() {
    static std::deque<std::function<void()>> queue;
    return queue;
}

// The chooser blocks its own thread only; the answer reaches the UI thread as posted work.
template <typename Choose> void run_dialog(Choose choose) { std::thread(std::move(choose)).detach(); }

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
    run_dialog([callback = std::move(callback)]() mutable {
        fs::path path = QELD::openFile({});
        post_ui_work([callback = std::move(callback), path = std::move(path)] { callback(!path.empty(), path); });
    });
}

void open_file_dialog_multiple(std::function<void(bool chosen, const std::list<fs::path>& paths)> callback) {
    run_dialog([callback = std::move(callback)]() mutable {
        const std::vector<fs::path> chosen = QELD::openFiles({});
        std::list<fs::path> paths(chosen.begin(), chosen.end());
        post_ui_work(
            [callback = std::move(callback), paths = std::move(paths)] { callback(!paths.empty(), paths); });
    });
}

} // namespace velkorui
