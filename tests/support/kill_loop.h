#pragma once
// Kills a process that saves a file over and over, at random moments inside its saves, and
// checks after each kill that the file and its backup are each an old or the new version,
// and whole. The saved contents are self-checking: a version number, a body made from it and
// a closing line, so that a file cut short or mixed from two versions is seen.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace velkor::test {

/// The content of `version`: `size` bytes (at least 64).
inline std::string versioned_content(uint64_t version, size_t size) {
    const std::string head = "version " + std::to_string(version) + "\n";
    const std::string tail = "end of version " + std::to_string(version) + "\n";
    std::string text = head;
    text.reserve(size);
    for (uint64_t i = 0; text.size() + tail.size() < size; i++) {
        text.push_back(char('a' + (version * 7 + i) % 26));
    }
    return text + tail;
}

/// The version a whole content of `size` bytes holds; nothing for anything else.
inline std::optional<uint64_t> version_of_content(const std::string& text, size_t size) {
    if (text.rfind("version ", 0) != 0) return std::nullopt;
    const uint64_t version = std::strtoull(text.c_str() + 8, nullptr, 10);
    if (text != versioned_content(version, size)) return std::nullopt;
    return version;
}

struct KillLoopFigures {
    int kills = 0;
    int file_was_new = 0;    ///< kills after which the file held the version being saved
    int backup_was_file = 0; ///< kills after which the backup held what the file held
    uint64_t saves = 0;      ///< saves acknowledged by the killed processes
};

/// Runs `save(version)` (true when saved) in child processes for versions 1, 2, ... and kills
/// them `kills` times with SIGKILL: each child is killed after two of its saves, at a random
/// moment within the time a save took it. After each kill `file` and `backup` are read: the
/// file must hold the last acknowledged version or the next, the backup the version before
/// the file's or the file's own. Failures are added to the running test.
inline KillLoopFigures run_kill_loop(const std::function<bool(uint64_t)>& save, const std::filesystem::path& file,
                                     const std::filesystem::path& backup, size_t size, int kills) {
    KillLoopFigures figures;
    std::mt19937_64 random(20240611);
    uint64_t next = 1;
    const auto read = [](const std::filesystem::path& path) -> std::optional<std::string> {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int round = 0; round < kills && !::testing::Test::HasFailure(); round++) {
        int acks[2];
        if (::pipe(acks) != 0) {
            ADD_FAILURE() << "pipe failed";
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(acks[0]);
            for (uint64_t version = next;; version++) {
                if (!save(version)) ::_exit(2);
                if (::write(acks[1], &version, sizeof(version)) != sizeof(version)) ::_exit(3);
            }
        }
        ::close(acks[1]);
        uint64_t acked = next - 1;
        const auto take_ack = [&] {
            uint64_t version = 0;
            if (::read(acks[0], &version, sizeof(version)) != sizeof(version)) return false;
            acked = version;
            figures.saves++;
            return true;
        };
        bool alive = take_ack();
        const auto first = std::chrono::steady_clock::now();
        alive = alive && take_ack();
        const auto interval = std::chrono::steady_clock::now() - first;
        if (alive) {
            std::uniform_int_distribution<int64_t> pick(0, std::chrono::nanoseconds(interval).count());
            std::this_thread::sleep_for(std::chrono::nanoseconds(pick(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (take_ack()) {
        }
        ::close(acks[0]);
        if (!alive) {
            ADD_FAILURE() << "the saving process ended by itself (status " << status << ")";
            break;
        }
        figures.kills++;

        const std::optional<std::string> file_text = read(file);
        const std::optional<uint64_t> in_file = file_text ? version_of_content(*file_text, size) : std::nullopt;
        if (!in_file || (*in_file != acked && *in_file != acked + 1)) {
            ADD_FAILURE() << "kill " << round << ": " << file << " is not whole or not version " << acked << " or "
                          << acked + 1 << " (" << (file_text ? file_text->size() : 0) << " bytes)";
            break;
        }
        const std::optional<std::string> backup_text = read(backup);
        const std::optional<uint64_t> in_backup =
            backup_text ? version_of_content(*backup_text, size) : std::nullopt;
        if (!in_backup || (*in_backup != *in_file && *in_backup + 1 != *in_file)) {
            ADD_FAILURE() << "kill " << round << ": " << backup << " is not whole or not version " << *in_file - 1
                          << " or " << *in_file << " (" << (backup_text ? backup_text->size() : 0) << " bytes)";
            break;
        }
        figures.file_was_new += *in_file == acked + 1;
        figures.backup_was_file += *in_backup == *in_file;
        next = *in_file + 1;
    }
    std::printf("%d kills during %llu saves: the file new after %d, the backup equal to the file after %d%s\n",
                figures.kills, static_cast<unsigned long long>(figures.saves), figures.file_was_new,
                figures.backup_was_file, ::testing::Test::HasFailure() ? "" : "; every file and backup whole");
    return figures;
}

} // namespace velkor::test
