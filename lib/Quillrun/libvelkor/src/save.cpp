/*
 * Keeps the game's save memory in a buffer and writes it to a file from a background thread.
 * `save_write_ptr` changes the buffer and signals the writer, which gathers a burst of writes into
 * one rewrite of the whole file. `change_save_file` has pending writes flushed through a counted
 * request before it switches path and buffer. The save type must be set before `init_saving`,
 * which sizes the buffer, loads the file and starts the writer. `join_saving_thread` stops it
 * after a last write if one is pending.
 */
#include "velkor/save.h"

#include "velkor/recomp.h"
#include "velkor/runtime.h"

#include "ostrakern/error_handling.h"
#include "velkor/platform/clock.h"
#include "velkor/platform/path_component.h"
#include "velkor/platform/safe_file.h"
#include "velkor/platform/semaphore.h"
#include "velkor/platform/thread.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace velkor {

namespace {

constexpr uint64_t write_gather_timeout_ns = 10'000'000; // 10 ms
// Bounds a batch, so a game that writes without pause still gets its file written.
constexpr int max_gathered_signals = 128;
constexpr size_t max_save_name_length = 128;

struct SaveState {
    // Guards buffer and path.
    std::mutex mutex;
    std::vector<uint8_t> buffer;
    fs::path path;

    std::atomic<uint32_t> save_type{0};
    // Writes and flushes come in the game's own time: their waits block at once.
    platform::LightweightSemaphore write_sem{0, platform::LightweightSemaphore::no_spin};
    platform::LightweightSemaphore flushed_sem{0, platform::LightweightSemaphore::no_spin};
    // The clock a batch of writes gathers on.
    std::atomic<platform::Clock*> clock{&platform::monotonic_clock()};
    // Requests not yet answered. Each is removed once, either by the writer, which then signals
    // `flushed_sem`, or by the requester when the writer has ended.
    std::atomic<int64_t> flush_requests{0};

    // Owned by the thread that calls init_saving and join_saving_thread.
    std::thread writer;
    std::atomic<bool> writer_running{false};
    std::atomic<bool> stop_writer{false};
};

SaveState& save_state() {
    static SaveState instance;
    return instance;
}

bool writer_should_stop() { return save_state().stop_writer.load() || exit_requested(); }

void answer_flush_request() {
    SaveState& s = save_state();
    int64_t requests = s.flush_requests.load();
    while (requests > 0) {
        // The requester may take its request back at the same moment, so the signal is sent only
        // if this exchange removed it. A failed exchange reloads `requests`, and at zero there is
        // nothing left to answer.
        if (s.flush_requests.compare_exchange_weak(requests, requests - 1)) {
            s.flushed_sem.signal();
            return;
        }
    }
}

void writer_thread() {
    platform::set_current_thread_name("Save Writer");
    SaveState& s = save_state();
    while (!writer_should_stop()) {
        // A write starts a batch; without one the wait ends to see the stop flag and flush requests.
        if (s.write_sem.wait_for(write_gather_timeout_ns)) {
            // Each write that follows the one before within the gathering time joins the batch.
            platform::Clock& clock = *s.clock.load();
            int taken = 1;
            // The deadline is counted anew from each write, so writes 8 ms apart stay in one batch
            // although together they take longer than 10 ms.
            while (taken <= max_gathered_signals &&
                   clock.wait_until(s.write_sem, clock.now_ns() + write_gather_timeout_ns)) {
                ++taken;
            }
            write_save_file();
        }
        if (s.flush_requests.load() > 0) {
            // A write signalled since the round ended belongs to the file being flushed.
            bool late = false;
            while (s.write_sem.try_wait()) {
                late = true;
            }
            if (late) {
                write_save_file();
            }
            answer_flush_request();
        }
    }
    // A write signalled after the last round is written before the writer ends.
    bool pending = false;
    while (s.write_sem.try_wait()) {
        pending = true;
    }
    if (pending) {
        write_save_file();
    }
    // Cleared before the last requests are answered: one counted by then is answered below, and a
    // later one finds the flag false and is taken back by its requester.
    s.writer_running.store(false);
    while (s.flush_requests.load() > 0) {
        answer_flush_request();
    }
}

bool is_valid_save_name(const std::string& name) {
    return platform::is_single_path_component(name, max_save_name_length);
}

// Fills `buffer` from the file (or its ".bak"), zeros where it has no bytes.
void fill_from_file(const fs::path& path, std::vector<uint8_t>& buffer) {
    // A missing or short file thus leaves zeros, and no bytes of the previous save remain.
    std::fill(buffer.begin(), buffer.end(), 0);
    std::ifstream file = open_input_file_with_backup(path);
    if (file.good()) {
        file.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    }
}

} // namespace

// The chip sizes are in bits: 4 Kbit is 512 bytes, 16 Kbit is 2048, 256 Kbit is 32768 and 1 Mbit
// is 131072. AllowAll takes the largest. Other types get 0, so writes are dropped and reads return
// zeros.
size_t save_buffer_size(SaveType type) {
    switch (type) {
    case SaveType::Eep4k:
        return 512;
    case SaveType::Eep16k:
        return 2048;
    case SaveType::Sram:
        return 32768;
    case SaveType::Flashram:
    case SaveType::AllowAll:
        return 131072;
    default:
        return 0;
    }
}

bool save_type_allows_eeprom(SaveType type) {
    return type == SaveType::Eep4k || type == SaveType::Eep16k || type == SaveType::AllowAll;
}

bool save_type_allows_sram(SaveType type) { return type == SaveType::Sram || type == SaveType::AllowAll; }

void set_save_type(SaveType type) { save_state().save_type.store(static_cast<uint32_t>(type)); }
SaveType get_save_type() { return static_cast<SaveType>(save_state().save_type.load()); }

void init_saving(uint8_t*, const std::string& game_id) {
    SaveState& s = save_state();
    // Assigning over a joinable `std::thread` would call `std::terminate`, so this case ends with
    // a message instead.
    if (s.writer.joinable()) {
        std::fprintf(stderr, "The save writer was started while one is still running\n");
        OSTRAKERN_EXIT_WITH_STATUS(1);
    }
    {
        std::lock_guard lock(s.mutex);
        s.path = get_config_path() / "saves" / (game_id + ".bin");
        s.buffer.resize(save_buffer_size(get_save_type()), 0);
    }
    read_save_file();
    if (exit_requested()) {
        return;
    }
    // Both flags are set before the thread exists. Set afterwards, they could undo a stop request
    // or overwrite the false that a quickly ending writer stores.
    s.stop_writer.store(false);
    s.writer_running.store(true);
    s.writer = platform::start_guarded_thread("Save Writer", writer_thread);
}

void save_write_ptr(uint8_t* rdram, int32_t vram, uint32_t offset, uint32_t count) {
    SaveState& s = save_state();
    {
        std::lock_guard lock(s.mutex);
        const uint64_t size = s.buffer.size();
        // Added in 64 bits so that a large offset cannot wrap. In a 512-byte buffer, 20 bytes at
        // offset 500 end at 520: 12 are copied and 8 dropped.
        const uint64_t end = static_cast<uint64_t>(offset) + count;
        const uint64_t copied = end <= size ? count : (offset < size ? size - offset : 0);
        if (copied < count) {
            std::fprintf(stderr,
                         "[WARN] Save write of %u bytes at offset 0x%X runs past the end of the %llu-byte save "
                         "memory; %llu bytes dropped\n",
                         count, offset, static_cast<unsigned long long>(size),
                         static_cast<unsigned long long>(count - copied));
        }
        for (uint64_t i = 0; i < copied; ++i) {
            s.buffer[offset + i] = load_u8(rdram, static_cast<uint32_t>(vram) + i);
        }
    }
    // Signalled after the lock is released, so the woken writer does not block on it at once.
    s.write_sem.signal();
}

void save_read(uint8_t* rdram, int32_t vram, uint32_t offset, uint32_t count) {
    SaveState& s = save_state();
    std::lock_guard lock(s.mutex);
    const uint64_t size = s.buffer.size();
    for (uint64_t i = 0; i < count; ++i) {
        // Bytes past the end of the save memory read as zero, and the whole `count` is always
        // stored.
        const uint64_t at = static_cast<uint64_t>(offset) + i;
        store_u8(rdram, static_cast<uint32_t>(vram) + i, at < size ? s.buffer[at] : 0);
    }
}

void read_save_file() {
    SaveState& s = save_state();
    std::lock_guard lock(s.mutex);
    if (s.path.has_parent_path()) {
        fs::create_directories(s.path.parent_path());
    }
    fill_from_file(s.path, s.buffer);
}

void write_save_file() {
    SaveState& s = save_state();
    bool written = false;
    fs::path path;
    {
        // The lock covers the path and the buffer together, so the bytes go to the file they
        // belong to. Finishing works on the copied path and does not hold up the game's reads and
        // writes.
        std::lock_guard lock(s.mutex);
        path = s.path;
        std::ofstream file = open_output_file_with_backup(path);
        if (file.is_open()) {
            file.write(reinterpret_cast<const char*>(s.buffer.data()), static_cast<std::streamsize>(s.buffer.size()));
            // Closed before the test, because an error in buffered data may only show when it is
            // flushed.
            file.close();
            written = !file.fail();
        }
    }
    if (written) {
        written = finalize_output_file_with_backup(path);
    } else {
        discard_output_file_with_backup(path);
    }
    if (!written) {
        ostrakern::report_error("Failed to write to the save file. Check your file permissions and whether the save "
                                "folder has been moved to Dropbox or similar, as this can cause issues.");
    }
}

bool change_save_file(const std::string& mod_id, const std::string& name) {
    if (!is_valid_save_name(name) || (!mod_id.empty() && !is_valid_save_name(mod_id))) {
        std::fprintf(stderr,
                     "[ERROR] Refused save file \"%s\" of mod \"%s\": each must be one file or folder name of at most "
                     "%zu bytes, without '/', '\\' or a leading '.'\n",
                     name.c_str(), mod_id.c_str(), max_save_name_length);
        return false;
    }
    SaveState& s = save_state();
    if (s.writer_running.load()) {
        // The buffer is about to be replaced, so writes still waiting must first reach the old
        // file. Without a running writer nobody could answer, and the step is skipped.
        s.flush_requests.fetch_add(1);
        // The wait is short and repeated in order to notice a writer that ends without answering.
        while (!s.flushed_sem.wait_for(write_gather_timeout_ns)) {
            if (s.writer_running.load()) {
                continue;
            }
            // The writer ended: take the request back unless it was answered meanwhile.
            int64_t requests = s.flush_requests.load();
            while (requests > 0 && !s.flush_requests.compare_exchange_weak(requests, requests - 1)) {
            }
            // A count still above zero means the request was taken back. At zero the writer has
            // answered, so the loop waits again to use up that signal; left over, it would end a
            // later flush too early.
            if (requests > 0) {
                break;
            }
        }
    }
    fs::path folder = get_config_path() / "saves";
    if (!mod_id.empty()) {
        folder /= mod_id;
    }
    // The folder comes first: a failure leaves the old path and buffer in place.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        ostrakern::report_error("Failed to create the save folder \"" + folder.string() + "\": " + ec.message());
        return false;
    }
    const fs::path path = folder / (name + ".bin");
    std::vector<uint8_t> buffer;
    {
        std::lock_guard lock(s.mutex);
        // Keeps the size chosen by the save type. The file is then read into this separate buffer
        // without the lock, so the game's save access is not held up by the disk.
        buffer.resize(s.buffer.size());
    }
    fill_from_file(path, buffer);
    std::lock_guard lock(s.mutex);
    s.path = path;
    s.buffer = std::move(buffer);
    return true;
}

fs::path get_save_file_path() {
    SaveState& s = save_state();
    std::lock_guard lock(s.mutex);
    return s.path;
}

// Null restores the monotonic clock. The pointer is kept, so a clock passed in must outlive its
// use by the writer.
void set_save_clock(platform::Clock* clock) {
    save_state().clock.store(clock != nullptr ? clock : &platform::monotonic_clock());
}

void join_saving_thread() {
    SaveState& s = save_state();
    // Does nothing if no writer was started. After the join the thread is no longer joinable, so
    // `init_saving` may be called again.
    if (s.writer.joinable()) {
        s.stop_writer.store(true);
        s.writer.join();
    }
}

} // namespace velkor
