/*
 * Formats the message for an oversized file and lets a test make file operations fail through one
 * process-wide hook.
 */
#include "velkor/platform/file_access.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace velkor {

std::string too_large_text(const std::string& name, uint64_t size, uint64_t cap, const std::string& what) {
    return name + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(cap) + " a " + what +
           " may hold";
}

namespace platform {
namespace {

struct Faults {
    std::atomic<bool> set{false};
    std::mutex mutex;
    FileFault fault;
};

Faults& faults() {
    static Faults instance;
    return instance;
}

} // namespace

int injected_file_error(FileOperation operation, const std::filesystem::path& path) {
    Faults& state = faults();
    if (!state.set.load(std::memory_order_acquire)) {
        return 0;
    }
    // The fault is tested again under the lock, since it may have been cleared after the flag was
    // read. It runs with the mutex held, so it must not call either of these functions itself.
    std::lock_guard lock(state.mutex);
    return state.fault ? state.fault(operation, path) : 0;
}

void set_file_faults_for_testing(FileFault fault) {
    Faults& state = faults();
    std::lock_guard lock(state.mutex);
    state.set.store(bool(fault), std::memory_order_release);
    state.fault = std::move(fault);
}

} // namespace platform
} // namespace velkor
