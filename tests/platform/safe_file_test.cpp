/*
 * Tests saving a file so that a failure at any step leaves the old contents readable. New data
 * goes to a ".temp" file beside the target, the former contents are kept as ".bak", and the new
 * file then takes the target's name; reading falls back to the backup when the target is gone. The
 * tests put folders, links and a full device in the way, kill a process during saves, and then
 * look at all the names involved. The last part covers files that could not be read, which are
 * moved aside under a free name and reported.
 */
#include "velkor/platform/safe_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "kill_loop.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

class SafeFile : public testing::Test {
protected:
    void SetUp() override { file_ = dir_ / "settings.json"; }

    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next step looks at it.
    static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    fs::path with(const char* suffix) const { return velkor::path_with_suffix(file_, suffix); }

    // Has to stay declared before dir_, which is a reference into it: members are initialised in
    // the order of their declaration.
    velkor::test::TempFolder folder_{"safe_file"};
    const fs::path& dir_ = folder_.path();
    fs::path file_;
};

} // namespace

TEST_F(SafeFile, FirstWriteMakesNoBackupAndLeavesNoTemp) {
    ASSERT_TRUE(velkor::write_file_with_backup(file_, "one"));
    EXPECT_EQ(contents(file_), "one");
    EXPECT_FALSE(fs::exists(with(".bak")));
    EXPECT_FALSE(fs::exists(with(".temp")));
}

TEST_F(SafeFile, SecondWriteKeepsTheFirstAsBackup) {
    ASSERT_TRUE(velkor::write_file_with_backup(file_, "one"));
    ASSERT_TRUE(velkor::write_file_with_backup(file_, "two"));
    EXPECT_EQ(contents(file_), "two");
    EXPECT_EQ(contents(with(".bak")), "one");
    EXPECT_FALSE(fs::exists(with(".temp")));
}

TEST_F(SafeFile, StreamInterfaceGoesThroughTheSameScheme) {
    // Written directly, without the backup scheme, so the ".bak" checked below can only come from
    // finalizing.
    put(file_, "old");
    {
        // The inner block closes the stream before the finalize call; text still in its buffer
        // would otherwise be missing from the file that is put in place.
        std::ofstream out = velkor::open_output_file_with_backup(file_);
        ASSERT_TRUE(out.good());
        out << "new";
    }
    ASSERT_TRUE(velkor::finalize_output_file_with_backup(file_));
    EXPECT_EQ(contents(file_), "new");
    EXPECT_EQ(contents(with(".bak")), "old");
    EXPECT_FALSE(fs::exists(with(".temp")));
}

// After two saves the backup holds "one", so with the main file removed the reader gets the older
// version and not "two".
TEST_F(SafeFile, ReadingFallsBackToTheBackup) {
    ASSERT_TRUE(velkor::write_file_with_backup(file_, "one"));
    ASSERT_TRUE(velkor::write_file_with_backup(file_, "two"));
    fs::remove(file_);
    std::string text;
    ASSERT_TRUE(velkor::read_file_with_backup(file_, text));
    EXPECT_EQ(text, "one");
    std::ifstream in = velkor::open_input_file_with_backup(file_);
    EXPECT_TRUE(in.good());
}

TEST_F(SafeFile, ReadingNothingFailsWithoutThrowing) {
    std::string text = "untouched";
    EXPECT_FALSE(velkor::read_file_with_backup(file_, text));
    // A failed read leaves the caller's string as it was, so defaults put there beforehand
    // survive.
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(velkor::open_input_file_with_backup(file_).good());
}

// A folder with something in it cannot be replaced by a file. The save must fail without touching
// the folder or the existing backup, and it must take its temp file away again.
TEST_F(SafeFile, FolderInPlaceOfTheFileFailsAndChangesNothing) {
    fs::create_directory(file_);
    put(file_ / "inside", "kept");
    put(with(".bak"), "backup");
    EXPECT_FALSE(velkor::write_file_with_backup(file_, "new"));
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_EQ(contents(file_ / "inside"), "kept");
    EXPECT_EQ(contents(with(".bak")), "backup");
    EXPECT_FALSE(fs::exists(with(".temp")));
}

// Here the temp file itself cannot be opened. The failure comes before any data is written, so the
// current file and its backup must be as they were, and the folder stays.
TEST_F(SafeFile, FolderInPlaceOfTheTempFileFailsAndChangesNothing) {
    put(file_, "current");
    put(with(".bak"), "backup");
    fs::create_directory(with(".temp"));
    EXPECT_FALSE(velkor::write_file_with_backup(file_, "new"));
    EXPECT_EQ(contents(file_), "current");
    EXPECT_EQ(contents(with(".bak")), "backup");
    EXPECT_TRUE(fs::is_directory(with(".temp")));
}

TEST_F(SafeFile, FullDiskFailsAndChangesNothing) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    put(file_, "current");
    put(with(".bak"), "backup");
    // Every write to /dev/full fails with "no space left on device".
    fs::create_symlink("/dev/full", with(".temp"));
    EXPECT_FALSE(velkor::write_file_with_backup(file_, std::string(1 << 16, 'x')));
    EXPECT_EQ(contents(file_), "current");
    EXPECT_EQ(contents(with(".bak")), "backup");
    // Asks about the link itself and not about /dev/full, which it points to: the failed save must
    // have removed the link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(with(".temp"))));
}

// With no temp file there is nothing to put in place. The current file must not be moved to the
// backup first, or its own name would be left empty.
TEST_F(SafeFile, FinalizeWithoutATempFileFails) {
    put(file_, "current");
    EXPECT_FALSE(velkor::finalize_output_file_with_backup(file_));
    EXPECT_EQ(contents(file_), "current");
    EXPECT_FALSE(fs::exists(with(".bak")));
}

// Each round puts a new file at the same path and has it moved aside. The first goes to
// ".invalid", and as that name is then taken, the next two go to ".invalid.1" and ".invalid.2".
TEST_F(SafeFile, EachUnreadableFileIsKeptUnderAFreeNameAndNamedInTheWarning) {
    const std::pair<const char*, const char*> kept[] = {{"first", ".invalid"}, {"second", ".invalid.1"},
                                                       {"third", ".invalid.2"}};
    for (const auto& [text, suffix] : kept) {
        put(file_, text);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(velkor::keep_unreadable_file(file_, "Config file"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[WARN] Config file \"" + file_.string() + "\" could not be read; it was kept as \"" +
                      with(suffix).string() + "\" and the defaults are used\n");
        EXPECT_FALSE(fs::exists(file_));
    }
    // Looked at only after all three rounds, so a later file that overwrote an earlier one would
    // show.
    for (const auto& [text, suffix] : kept) {
        EXPECT_EQ(contents(with(suffix)), text) << suffix;
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(velkor::keep_unreadable_file(file_, "Config file")) << "no file, nothing to keep";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Saves one version after another, each 1 MiB long, so that a kill can land in the middle of a
// write. The loop is given the file and its backup to check, with the size their contents should
// have.
TEST_F(SafeFile, AKillDuringASaveLeavesTheFileAndItsBackupWhole) {
    constexpr size_t size = size_t(1) << 20;
    const velkor::test::KillLoopFigures figures = velkor::test::run_kill_loop(
        [this](uint64_t version) {
            return velkor::write_file_with_backup(file_, velkor::test::versioned_content(version, size));
        },
        file_, with(".bak"), size, 100);
    EXPECT_EQ(figures.kills, 100);
}

TEST_F(SafeFile, ABackupLinkedBeforeAKillIsReplacedOnTheNextSave) {
    // A kill after the backup was linked and before the rename leaves both names on one file.
    put(file_, "one");
    // The file and its backup are now one file under two names. Writing into it in place would
    // change the backup too, so the save has to bring in "two" as a new file for "one" to survive.
    fs::create_hard_link(file_, with(".bak"));
    // Left by the same kind of kill; the next save must cope with the name being taken and clear
    // it away.
    fs::create_hard_link(file_, with(".bak.temp"));
    ASSERT_TRUE(velkor::write_file_with_backup(file_, "two"));
    EXPECT_EQ(contents(file_), "two");
    EXPECT_EQ(contents(with(".bak")), "one");
    EXPECT_FALSE(fs::exists(with(".bak.temp")));
    EXPECT_FALSE(fs::exists(with(".temp")));
}

TEST_F(SafeFile, EachKeptFileIsToldOnceWithWhereItWent) {
    // The list belongs to the whole process, so it is emptied here to make the count of 2 below
    // hold whichever tests ran before.
    velkor::take_unreadable_files(); // what earlier tests kept
    const fs::path other = dir_ / "controls.json";
    put(file_, "{ broken");
    put(other, "[ broken");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(velkor::keep_unreadable_file(file_, "Config file"));
    ASSERT_TRUE(velkor::keep_unreadable_file(other, "Controls file"));
    ASSERT_FALSE(velkor::keep_unreadable_file(dir_ / "absent.json", "Config file"));
    testing::internal::GetCapturedStderr();
    const std::vector<velkor::UnreadableFile> told = velkor::take_unreadable_files();
    ASSERT_EQ(told.size(), 2u) << "a missing file is no unreadable one";
    EXPECT_EQ(told[0].path, file_);
    EXPECT_EQ(told[0].kept, with(".invalid"));
    EXPECT_EQ(told[1].path, other);
    EXPECT_EQ(told[1].kept, velkor::path_with_suffix(other, ".invalid"));
    EXPECT_TRUE(told[1].error.empty());
    // Taking the list also empties it, which is what keeps a file from being reported twice.
    EXPECT_TRUE(velkor::take_unreadable_files().empty()) << "told twice";
}
