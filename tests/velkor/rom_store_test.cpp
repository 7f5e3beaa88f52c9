/*
 * Checks the way of a ROM from the chosen file into the config folder and back into memory.
 * Selecting converts a file to big-endian and stores it only if its hash is the game's; loading
 * and the start check hash the stored copy again and drop a wrong one. The config path and the
 * registered games are state of the whole process, so the fixture sets a new folder and a new game
 * for each test.
 */
#include "velkor/game.h"
#include "velkor/pi.h"
#include "velkor/rom.h"
#include "velkor/platform/safe_file.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using velkor::RomValidationError;

namespace {

// A multiple of four, so the byte-order conversion adds no padding and the stored file can equal
// the source exactly.
constexpr size_t rom_size = 3 * 1024 * 1024;

// A big-endian ROM: the header word, an internal name at 0x20 and noise.
std::vector<uint8_t> make_rom(const std::string& name, uint32_t seed) {
    std::vector<uint8_t> rom(rom_size);
    // A fixed seed gives the same sequence everywhere, so the hash of an image is the same in each
    // run.
    std::mt19937 rng(seed);
    for (uint8_t& b : rom) {
        b = static_cast<uint8_t>(rng());
    }
    const uint8_t header[] = {0x80, 0x37, 0x12, 0x40};
    std::copy(std::begin(header), std::end(header), rom.begin());
    // Clears the 20 bytes of the name field, so that spaces and not noise follow a short name. A
    // name must fit in these 20 bytes.
    std::fill(rom.begin() + 0x20, rom.begin() + 0x34, ' ');
    std::copy(name.begin(), name.end(), rom.begin() + 0x20);
    return rom;
}

// Turns the header 80 37 12 40 into 37 80 40 12.
std::vector<uint8_t> byte_swapped(std::vector<uint8_t> rom) {
    for (size_t i = 0; i + 1 < rom.size(); i += 2) {
        std::swap(rom[i], rom[i + 1]);
    }
    return rom;
}

// Reverses each word, so the header 80 37 12 40 becomes 40 12 37 80.
std::vector<uint8_t> little_endian(std::vector<uint8_t> rom) {
    for (size_t i = 0; i + 3 < rom.size(); i += 4) {
        std::swap(rom[i], rom[i + 3]);
        std::swap(rom[i + 1], rom[i + 2]);
    }
    return rom;
}

void write_file(const fs::path& path, const std::vector<uint8_t>& data) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Gives each test a temporary folder with a config folder in it and one registered game whose ROM
// is good_. Nothing is stored at the start.
class RomStore : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "velkor_rom_XXXXXX").string();
        // mkdtemp creates the folder and writes its final name into tmpl, which becomes the root.
        // If it fails, the assertion keeps the test body from running.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "config");
        velkor::set_config_path(root_ / "config");

        good_ = make_rom("TESTGAME", 1);
        // Each run of a test registers a game of its own: the valid-ROM set only grows.
        static int games = 0;
        // The counter keeps rising over all tests in the process, so a repeated test gets a new id
        // too. Hash and internal name are the same for each game.
        game_id_ = std::string("test.") + testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
                   std::to_string(++games);
        velkor::GameEntry entry;
        entry.rom_hash = XXH3_64bits(good_.data(), good_.size());
        entry.internal_name = "TESTGAME";
        entry.display_name = "Test Game";
        entry.game_id = game_id_;
        velkor::register_game(entry);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Goes through a real file, as a user's choice does. The name is reused, so a later call
    // replaces the earlier file.
    RomValidationError select(const std::vector<uint8_t>& data, const std::string& file = "pick.rom") {
        write_file(root_ / file, data);
        return velkor::select_rom(root_ / file, game_id_);
    }

    fs::path root_;
    std::vector<uint8_t> good_;
    std::string game_id_;
};

} // namespace

TEST_F(RomStore, AllThreeByteOrdersStoreTheSameBigEndianFile) {
    const std::vector<uint8_t> dumps[] = {good_, byte_swapped(good_), little_endian(good_)};
    for (const std::vector<uint8_t>& dump : dumps) {
        // Without this the second and third dump could pass on the file the first one stored.
        fs::remove(velkor::stored_rom_path(game_id_));
        ASSERT_EQ(select(dump), RomValidationError::Good);
        EXPECT_EQ(read_file(root_ / "config" / (game_id_ + ".z64")), good_);
    }
    EXPECT_TRUE(velkor::is_rom_valid(game_id_));
    EXPECT_TRUE(velkor::load_stored_rom(game_id_));
    const auto rom = velkor::get_rom();
    // The form with four iterators compares the lengths as well, so a ROM that is too short or too
    // long fails.
    EXPECT_TRUE(std::equal(rom.begin(), rom.end(), good_.begin(), good_.end()));
}

TEST_F(RomStore, RejectedFilesGiveTheirCodesAndStoreNothing) {
    std::vector<uint8_t> other_version = good_;
    // One changed byte outside the header and the name alters just the hash. The name still
    // matches, so the answer is the wrong version and not the wrong game.
    other_version[0x1000] ^= 0xFF;
    const std::vector<uint8_t> other_game = make_rom("OTHERGAME", 2);
    std::vector<uint8_t> bad_second_byte = good_;
    // The first byte is still right, which shows that more of the header word than its start is
    // compared.
    bad_second_byte[1] = 0x38;

    EXPECT_EQ(select(other_game), RomValidationError::IncorrectRom);
    // The name in this file is in swapped order, so it can only be recognised after the
    // conversion.
    EXPECT_EQ(select(little_endian(other_version)), RomValidationError::IncorrectVersion);
    EXPECT_EQ(select({}), RomValidationError::EmptyFile);
    EXPECT_EQ(select({0x80, 0x37, 0x12}), RomValidationError::NotARom);
    EXPECT_EQ(select(bad_second_byte), RomValidationError::NotARom);
    EXPECT_EQ(velkor::select_rom(root_ / "missing.rom", game_id_), RomValidationError::FailedToOpen);
    EXPECT_EQ(velkor::select_rom(root_, game_id_), RomValidationError::FailedToOpen); // a folder
    // The file is missing as well, yet the answer is not FailedToOpen: an unknown game is found
    // out before the file is opened.
    EXPECT_EQ(velkor::select_rom(root_ / "missing.rom", "unknown.game"), RomValidationError::OtherError);
    EXPECT_FALSE(fs::exists(velkor::stored_rom_path(game_id_)));
    EXPECT_FALSE(velkor::is_rom_valid(game_id_));
    EXPECT_EQ(velkor::rom_validation_message(RomValidationError::IncorrectRom), "This ROM is not the correct game.");
    EXPECT_EQ(velkor::rom_validation_message(RomValidationError::EmptyFile), "This ROM file is empty.");
}

TEST_F(RomStore, OversizedFileIsRefusedUnread) {
    // Sparse, and read it would be the right game's header with another hash (5).
    const fs::path big = root_ / "big.rom";
    write_file(big, std::vector<uint8_t>(good_.begin(), good_.begin() + 0x100));
    // The added part reads as zeros and takes almost no disk space. At 65 MiB the file is over the
    // size limit.
    fs::resize_file(big, 65ull * 1024 * 1024);
    EXPECT_EQ(velkor::select_rom(big, game_id_), RomValidationError::NotARom);
}

TEST_F(RomStore, FailedStoreIsAnErrorNamingThePath) {
    // The config folder is a file: nothing can be written beneath it.
    write_file(root_ / "blocked", {1});
    // Replaces the folder set in SetUp for this test only; the next SetUp sets the path anew.
    velkor::set_config_path(root_ / "blocked");
    testing::internal::CaptureStderr();
    // The ROM itself is the right one, so only the store can be the cause of the error.
    EXPECT_EQ(select(good_), RomValidationError::OtherError);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((root_ / "blocked" / (game_id_ + ".z64")).string()), std::string::npos) << err;
    // A ROM that matches but could not be stored must not count as valid.
    EXPECT_FALSE(velkor::is_rom_valid(game_id_));
}

// The write's own error reaches the log and the text for the user: "the disk is full", not an
// unknown error.
TEST_F(RomStore, AStoreOnAFullDiskSaysTheDiskIsFull) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const fs::path stored = velkor::stored_rom_path(game_id_);
    // Every write of the temporary file fails as on a full disk.
    fs::create_symlink("/dev/full", velkor::path_with_suffix(stored, ".temp"));
    write_file(root_ / "pick.rom", good_);
    std::string failure;
    testing::internal::CaptureStderr();
    // The third argument receives the text meant for the user, which is worded differently from
    // the log entry.
    EXPECT_EQ(velkor::select_rom(root_ / "pick.rom", game_id_, &failure), RomValidationError::OtherError);
    const std::string err = testing::internal::GetCapturedStderr();
    // Compares the whole output, so the failure has to be reported exactly once.
    EXPECT_EQ(err, "[ERROR] Failed to store the ROM at \"" + stored.string() + "\": the disk is full\n");
    EXPECT_EQ(failure, "The ROM could not be stored as \"" + stored.string() + "\": the disk is full.");
    EXPECT_FALSE(fs::exists(stored));
    // symlink_status looks at the link itself and not at the device it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(velkor::path_with_suffix(stored, ".temp")))) << "the temporary goes";
    EXPECT_FALSE(velkor::is_rom_valid(game_id_));
}

TEST_F(RomStore, StoredRomsAreCheckedAgain) {
    ASSERT_EQ(select(good_), RomValidationError::Good);
    const velkor::GameEntry entry = *velkor::get_game_entry(game_id_);
    const fs::path stored = velkor::stored_rom_path(game_id_);
    EXPECT_EQ(velkor::check_stored_rom(entry), velkor::StoredRomState::Good);

    // Truncated by one byte: fully read, wrong hash, deleted with a line saying why.
    fs::resize_file(stored, good_.size() - 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(velkor::check_stored_rom(entry), velkor::StoredRomState::WrongHash);
    std::string removed = testing::internal::GetCapturedStderr();
    EXPECT_NE(removed.find("[WARN] The stored ROM \"" + stored.string() + "\" is not the ROM of " +
                           entry.display_name + " (its contents differ); it is removed."),
              std::string::npos)
        << removed;
    EXPECT_FALSE(fs::exists(stored));
    // The file is gone since the check before, so the same call now reports it as missing.
    EXPECT_EQ(velkor::check_stored_rom(entry), velkor::StoredRomState::Missing);

    // Larger than any ROM (sparse): refused unread and deleted, naming its size.
    write_file(stored, good_);
    // One byte over the limit is the smallest size that must be refused.
    fs::resize_file(stored, velkor::max_rom_file_size + 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(velkor::check_stored_rom(entry), velkor::StoredRomState::TooLarge);
    removed = testing::internal::GetCapturedStderr();
    EXPECT_NE(removed.find("(" + std::to_string(velkor::max_rom_file_size + 1) +
                           " bytes, larger than any ROM (at most " + std::to_string(velkor::max_rom_file_size) +
                           " bytes)); it is removed."),
              std::string::npos)
        << removed;
    EXPECT_FALSE(fs::exists(stored));

    // Unreadable: kept and reported.
    fs::create_directory(stored);
    testing::internal::CaptureStderr();
    // A folder in place of the file cannot be read, which says nothing about its contents. It is
    // therefore left where it is, unlike a file with a wrong hash.
    EXPECT_EQ(velkor::check_stored_rom(entry), velkor::StoredRomState::Unreadable);
    EXPECT_FALSE(velkor::load_stored_rom(game_id_));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(stored.string()), std::string::npos) << err;
    EXPECT_TRUE(fs::is_directory(stored));
}

TEST_F(RomStore, LoadingAWrongStoredRomDeletesIt) {
    std::vector<uint8_t> changed = good_;
    // Flips one bit far from the header and the name. The file is then written straight into the
    // store, since select_rom would refuse it.
    changed[0x2000] ^= 1;
    write_file(velkor::stored_rom_path(game_id_), changed);
    EXPECT_FALSE(velkor::load_stored_rom(game_id_));
    EXPECT_FALSE(fs::exists(velkor::stored_rom_path(game_id_)));
    EXPECT_FALSE(velkor::load_stored_rom("unknown.game"));
}

TEST_F(RomStore, StartCheckMarksGoodStoredRomsAndDropsTruncatedOnes) {
    const fs::path stored = velkor::stored_rom_path(game_id_);
    // Leaves out the last byte, as if the copy had been cut off.
    write_file(stored, std::vector<uint8_t>(good_.begin(), good_.end() - 1));
    // Goes through the registered games, which may include those of earlier tests; they have no
    // file in this config folder.
    velkor::check_all_stored_roms();
    EXPECT_FALSE(fs::exists(stored));
    EXPECT_FALSE(velkor::is_rom_valid(game_id_));

    write_file(stored, good_);
    velkor::check_all_stored_roms();
    // The start check alone makes the ROM valid, with no select_rom or load_stored_rom before it.
    EXPECT_TRUE(velkor::is_rom_valid(game_id_));
}
