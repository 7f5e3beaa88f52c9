/*
 * Tests cartridge access against a small emulated RDRAM: ROM reads, SRAM transfers through do_dma,
 * EEPROM routines called with a register context, and the thread that writes save data to disk. A
 * test puts bytes at buffer_vram, lets a routine copy them into the save buffer, and then looks at
 * RDRAM, at the recorded hook calls or at the file. start_saving sets the save type and starts the
 * writer, which gathers writes made close together into one file write. join_saving_thread ends
 * the writer after it has written what is pending, so tests call it before they rely on the final
 * file or start saving again.
 */
#include "velkor/game.h"
#include "velkor/os_replacements.h"
#include "velkor/pi.h"
#include "velkor/runtime.h"
#include "velkor/save.h"

#include <gtest/gtest.h>

#include "eventually.h"
#include "manual_clock.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A cached-segment address for physical 0x1000, which is the form the DMA hook reports. In the 64
// KiB of RDRAM it leaves 0xF000 bytes for a transfer.
constexpr uint32_t buffer_vram = 0x80001000;

// The hooks are plain functions without a context argument, so they record into globals, which
// SetUp clears.
std::vector<std::pair<int32_t, uint32_t>> posted_messages;
std::vector<uint32_t> dma_hook_addresses;

void record_message(int32_t queue, uint32_t message) { posted_messages.emplace_back(queue, message); }
void record_dma(uint32_t address) { dma_hook_addresses.push_back(address); }

// A file that cannot be opened gives an empty vector, so callers that need a whole save check the
// size or compare the contents.
std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::vector<uint8_t>& data) {
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

class Cartridge : public testing::Test {
protected:
    void SetUp() override {
        // A death test's child runs SetUp again and exits without TearDown: it works in the
        // parent's folder, so that none is left behind.
        if (const char* parent = getenv(kRootVariable)) {
            root_ = parent;
        } else {
            std::string tmpl = (fs::temp_directory_path() / "velkor_save_XXXXXX").string();
            ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
            root_ = tmpl;
            owns_root_ = true;
            // The threadsafe death test style runs the program again for the child, which inherits
            // the environment and so finds the folder here.
            setenv(kRootVariable, root_.c_str(), 1);
        }
        velkor::set_config_path(root_);
        // The fill value differs from zero, so a test can tell bytes that were set to zero from
        // bytes that were not touched.
        rdram_.assign(0x10000, 0xAA);
        posted_messages.clear();
        dma_hook_addresses.clear();
        velkor::set_pi_hooks({record_dma, record_message});
    }
    void TearDown() override {
        // A batch a failed test left gathering on the test's clock ends.
        clock_.advance(1'000'000'000);
        velkor::join_saving_thread();
        velkor::set_save_clock(nullptr);
        if (owns_root_) {
            unsetenv(kRootVariable);
            fs::remove_all(root_);
        }
    }

    uint8_t* rdram() { return rdram_.data(); }
    fs::path save_path() const { return root_ / "saves" / "test.game.bin"; }

    void start_saving(velkor::SaveType type) {
        // init_saving is not given the type, so it has to be set first.
        velkor::set_save_type(type);
        velkor::init_saving(rdram(), "test.game");
    }

    // Puts `bytes` at buffer_vram and calls an EEPROM routine on `block`.
    void eeprom(velkor_func_t* fn, uint32_t block, uint32_t count = 8) {
        velkor_context ctx;
        velkor::init_context(&ctx);
        ctx.gpr[velkor::reg::a1] = block;
        // Registers are 64 bits wide and hold a 32-bit address sign-extended: 0x80001000 becomes
        // 0xFFFFFFFF80001000.
        ctx.gpr[velkor::reg::a2] = velkor::sign_extend(buffer_vram);
        ctx.gpr[velkor::reg::a3] = count;
        // A value other than the expected result, so the check below proves that the routine
        // itself stored zero in v0.
        ctx.gpr[velkor::reg::v0] = 77;
        fn(rdram(), &ctx);
        EXPECT_EQ(ctx.gpr[velkor::reg::v0], 0u);
    }
    // Goes through store_u8 rather than copying into rdram_, because RDRAM keeps each word in the
    // host's order: on a little-endian host a plain copy would put the bytes of a word in the
    // wrong places. get_bytes reads back the same way.
    void put_bytes(const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            velkor::store_u8(rdram(), buffer_vram + i, bytes[i]);
        }
    }
    std::vector<uint8_t> get_bytes(size_t count) {
        std::vector<uint8_t> out(count);
        for (size_t i = 0; i < count; ++i) {
            out[i] = velkor::load_u8(rdram(), buffer_vram + i);
        }
        return out;
    }

    bool wait_for_file(const fs::path& path) {
        return velkor::test::eventually([&] { return fs::exists(path); });
    }

    /// The writer's clock from here on: a batch ends only when the test moves it.
    velkor::test::ManualClock& use_manual_clock() {
        velkor::set_save_clock(&clock_);
        return clock_;
    }

    // Ten milliseconds. It has to equal the writer's own gathering time, since a test waits for
    // exactly this deadline.
    static constexpr uint64_t gathering_ns = 10'000'000;
    static constexpr const char* kRootVariable = "VELKOR_TEST_SAVE_ROOT";
    fs::path root_;
    // Stays false in a death test's child, which must not remove the folder its parent still uses.
    bool owns_root_ = false;
    velkor::test::ManualClock clock_;
    std::vector<uint8_t> rdram_;
};

std::vector<uint8_t> counting_rom(size_t size) {
    std::vector<uint8_t> rom(size);
    for (size_t i = 0; i < size; ++i) {
        // Gives 1, 8, 15, 22 and so on. Neighbouring bytes differ, so a wrong offset shows, and
        // the first zero comes only at index 73, so in a shorter ROM a zero cannot be mistaken for
        // ROM data.
        rom[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    return rom;
}

} // namespace

TEST_F(Cartridge, RomReadKeepsTheConsoleByteOrder) {
    velkor::set_rom_contents(counting_rom(64));
    // ROM begins at physical 0x10000000, so this address is offset 4 and the eight bytes are
    // rom[4] to rom[11]. The last argument, 0, means from cartridge to RDRAM.
    velkor::do_dma(rdram(), 0x80200000, buffer_vram, 0x10000004, 8, 0);
    const std::vector<uint8_t> rom = counting_rom(64);
    EXPECT_EQ(get_bytes(8), std::vector<uint8_t>(rom.begin() + 4, rom.begin() + 12));
    // The host word at the address holds the big-endian word natively.
    const uint32_t word = (uint32_t{rom[4]} << 24) | (uint32_t{rom[5]} << 16) | (uint32_t{rom[6]} << 8) | rom[7];
    EXPECT_EQ(velkor::load_u32(rdram(), buffer_vram), word);
    EXPECT_EQ(dma_hook_addresses, std::vector<uint32_t>{0x00001000});
    ASSERT_EQ(posted_messages.size(), 1u);
    EXPECT_EQ(posted_messages[0], (std::pair<int32_t, uint32_t>{static_cast<int32_t>(0x80200000), 0}));
}

TEST_F(Cartridge, PiStartDmaTakesItsArgumentsFromRegistersAndStack) {
    velkor::set_rom_contents(counting_rom(0x200));
    constexpr uint32_t sp = 0x80008000;
    // In the MIPS calling convention used here the first four arguments travel in registers, and
    // the fifth and later ones lie on the stack from sp + 16.
    velkor::store_u32(rdram(), sp + 16, buffer_vram); // vram
    velkor::store_u32(rdram(), sp + 20, 4);           // size
    velkor::store_u32(rdram(), sp + 24, 0x80300000);  // queue
    velkor_context ctx;
    velkor::init_context(&ctx);
    ctx.gpr[velkor::reg::sp] = velkor::sign_extend(sp);
    ctx.gpr[velkor::reg::a2] = 0;                                 // cartridge to RDRAM
    // The uncached address stands for physical 0x10000100, which is offset 0x100 in the ROM.
    ctx.gpr[velkor::reg::a3] = velkor::sign_extend(0xB0000100); // cartridge address, uncached
    ctx.gpr[velkor::reg::v0] = 77;
    osPiStartDma_velkor(rdram(), &ctx);
    EXPECT_EQ(ctx.gpr[velkor::reg::v0], 0u);
    const std::vector<uint8_t> rom = counting_rom(0x200);
    EXPECT_EQ(get_bytes(4), std::vector<uint8_t>(rom.begin() + 0x100, rom.begin() + 0x104));
    // The byte just after the transfer keeps its fill, so the size of 4 was really taken from the
    // stack.
    EXPECT_EQ(velkor::load_u8(rdram(), buffer_vram + 4), 0xAA);
    ASSERT_EQ(posted_messages.size(), 1u);
    EXPECT_EQ(posted_messages[0].first, static_cast<int32_t>(0x80300000));
}

TEST_F(Cartridge, ReadPastTheRomsEndGivesZerosAndOneWarning) {
    velkor::set_rom_contents(counting_rom(16));
    testing::internal::CaptureStderr();
    // From offset 8 a 16-byte ROM has 8 bytes left, so the other 24 of the 32 must be zeros.
    velkor::do_rom_read(rdram(), buffer_vram, 0x10000008, 32);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::vector<uint8_t> rom = counting_rom(16);
    std::vector<uint8_t> expected(rom.begin() + 8, rom.end());
    expected.resize(32, 0);
    EXPECT_EQ(get_bytes(32), expected);
    EXPECT_EQ(velkor::load_u8(rdram(), buffer_vram + 32), 0xAA); // nothing beyond the transfer
    size_t warnings = 0;
    // Counts the warnings, since the transfer as a whole should give one and not one for each
    // missing byte.
    for (size_t at = err.find("[WARN]"); at != std::string::npos; at = err.find("[WARN]", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << err;

    // Wholly past the end: zeros as well.
    velkor::do_rom_read(rdram(), buffer_vram, 0x1FFFFFF0, 8);
    EXPECT_EQ(get_bytes(8), std::vector<uint8_t>(8, 0));
}

TEST_F(Cartridge, UnknownRegionsAndRomWrites) {
    velkor::set_rom_contents(counting_rom(16));
    testing::internal::CaptureStderr();
    velkor::do_dma(rdram(), 1, buffer_vram, 0x04000000, 8, 0);
    velkor::do_dma(rdram(), 1, buffer_vram, 0x04000000, 8, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[WARN] PI DMA read from unknown region, phys address 0x04000000\n"), std::string::npos);
    EXPECT_NE(err.find("[WARN] PI DMA write to unknown region, phys address 0x04000000\n"), std::string::npos);
    // A transfer with an unknown region posts no completion message. A write to ROM is treated
    // differently: it throws.
    EXPECT_TRUE(posted_messages.empty());
    EXPECT_THROW(velkor::do_dma(rdram(), 1, buffer_vram, 0x10000000, 8, 1), std::runtime_error);
}

TEST_F(Cartridge, SramDmaGoesThroughTheSaveBuffer) {
    start_saving(velkor::SaveType::Sram);
    put_bytes({1, 2, 3, 4, 5, 6});
    velkor::do_dma(rdram(), 1, buffer_vram, 0x08000010, 6, 1);
    put_bytes({0, 0, 0, 0, 0, 0});
    // The read starts two bytes before the data written at 0x10, so two zeros come first and then
    // 1 to 6.
    velkor::do_dma(rdram(), 1, buffer_vram, 0x0800000E, 8, 0);
    EXPECT_EQ(get_bytes(8), (std::vector<uint8_t>{0, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(posted_messages.size(), 2u);

    // Past the 32 KiB: the write keeps what fits, the read gives zeros beyond.
    testing::internal::CaptureStderr();
    put_bytes({9, 9, 9, 9});
    // Offset 0x7FFE leaves two bytes before the end at 0x8000, so only two of the four nines are
    // stored. RDRAM still holds all four when the read begins, so the two zeros must come from the
    // read.
    velkor::do_dma(rdram(), 1, buffer_vram, 0x08007FFE, 4, 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[WARN]"), std::string::npos);
    velkor::do_dma(rdram(), 1, buffer_vram, 0x08007FFE, 4, 0);
    EXPECT_EQ(get_bytes(4), (std::vector<uint8_t>{9, 9, 0, 0}));
}

TEST_F(Cartridge, EepromBlocksBeyondTheBufferTouchNothing) {
    start_saving(velkor::SaveType::Eep4k);
    put_bytes({1, 2, 3, 4, 5, 6, 7, 8});
    testing::internal::CaptureStderr();
    eeprom(osEepromWrite_velkor, 255);
    // The 4 Kbit EEPROM has 512 bytes, 64 blocks of 8. Block 63 starts at byte 504, so the first 8
    // bytes fit and the other 8 fall outside, while block 255 lies wholly outside.
    eeprom(osEepromLongWrite_velkor, 63, 16); // the second block is past the end
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[WARN]"), std::string::npos);
    // Overwrites the buffer so that the zeros checked below can only have come from the reads.
    put_bytes(std::vector<uint8_t>(16, 0xEE));
    eeprom(osEepromRead_velkor, 255);
    EXPECT_EQ(get_bytes(8), std::vector<uint8_t>(8, 0));
    eeprom(osEepromLongRead_velkor, 63, 16);
    EXPECT_EQ(get_bytes(16), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Cartridge, WrongSaveTypeIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    velkor::set_save_type(velkor::SaveType::Eep4k);
    // The read and the write name different places in their messages, so the pattern also shows
    // which of the two branches stopped the process. Only the save type is set in this test; no
    // writer is started.
    EXPECT_EXIT(velkor::do_dma(rdram(), 1, buffer_vram, 0x08000000, 8, 0), testing::ExitedWithCode(1),
                "Attempted to use SRAM saving with other save type\n(.|\n)*Function do_dma, at file pi:284");
    EXPECT_EXIT(velkor::do_dma(rdram(), 1, buffer_vram, 0x08000000, 8, 1), testing::ExitedWithCode(1),
                "Attempted to use SRAM saving with other save type\n(.|\n)*Function do_dma, at file pi:301");

    velkor::set_save_type(velkor::SaveType::Sram);
    const std::pair<velkor_func_t*, const char*> routines[] = {
        {osEepromWrite_velkor, "osEepromWrite_velkor, at file eep:29"},
        {osEepromLongWrite_velkor, "osEepromLongWrite_velkor, at file eep:44"},
        {osEepromRead_velkor, "osEepromRead_velkor, at file eep:61"},
        {osEepromLongRead_velkor, "osEepromLongRead_velkor, at file eep:76"},
    };
    for (const auto& [fn, place] : routines) {
        // Each call ends its own child process, so the loop goes on in the parent with the next
        // routine.
        EXPECT_EXIT(eeprom(fn, 0), testing::ExitedWithCode(1),
                    std::string("Attempted to use EEPROM saving with other save type\n(.|\n)*Function ") + place);
    }
}

TEST_F(Cartridge, MissingSaveFileGivesZerosAndShortFileFillsItsLength) {
    start_saving(velkor::SaveType::Eep4k);
    EXPECT_TRUE(fs::is_directory(root_ / "saves"));
    EXPECT_FALSE(fs::exists(save_path()));
    eeprom(osEepromLongRead_velkor, 0, 512);
    EXPECT_EQ(get_bytes(512), std::vector<uint8_t>(512, 0));
    // The first writer has to be gone before the test puts its own file in place and starts saving
    // a second time.
    velkor::join_saving_thread();

    write_file(save_path(), {1, 2, 3});
    start_saving(velkor::SaveType::Eep4k);
    eeprom(osEepromRead_velkor, 0);
    EXPECT_EQ(get_bytes(8), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));
}

TEST_F(Cartridge, WritesCloseTogetherBecomeOneFileWrite) {
    velkor::test::ManualClock& clock = use_manual_clock();
    start_saving(velkor::SaveType::Eep4k);
    for (uint8_t i = 0; i < 10; ++i) {
        // Block i is filled with i + 1, so byte 17 of the file, in block 2, must be 3.
        put_bytes(std::vector<uint8_t>(8, static_cast<uint8_t>(i + 1)));
        eeprom(osEepromWrite_velkor, i);
    }
    // The batch lasts a gathering time past its last write.
    const uint64_t last_write = clock.now_ns();
    // Makes sure the writer is already waiting for this deadline. Without it, the check that no
    // file exists could pass merely because the writer had not started on the batch.
    ASSERT_TRUE(clock.waits_for(last_write + gathering_ns)) << "the writer never gathered the writes";
    EXPECT_FALSE(fs::exists(save_path())) << "written before the burst ended";
    clock.set(last_write + gathering_ns);
    ASSERT_TRUE(wait_for_file(save_path())) << "the batch was never written";
    // The writer writes what it still has before it ends: a second file write would keep the
    // first as ".bak".
    velkor::join_saving_thread();
    EXPECT_FALSE(fs::exists(fs::path(save_path().string() + ".bak")));
    const std::vector<uint8_t> file = read_file(save_path());
    // The file holds the whole EEPROM, although only the first 80 bytes were written.
    ASSERT_EQ(file.size(), 512u);
    for (size_t i = 0; i < 80; ++i) {
        EXPECT_EQ(file[i], i / 8 + 1) << i;
    }
    EXPECT_EQ(file[80], 0);
}

TEST_F(Cartridge, SecondWriteKeepsThePreviousFileAsBackup) {
    start_saving(velkor::SaveType::Eep4k);
    put_bytes(std::vector<uint8_t>(8, 0x11));
    eeprom(osEepromWrite_velkor, 0);
    // Waiting for the file keeps the two writes in separate batches; if they were gathered into
    // one there would be no earlier file to back up.
    ASSERT_TRUE(wait_for_file(save_path())) << "the first write never reached the file";
    const std::vector<uint8_t> first = read_file(save_path());
    put_bytes(std::vector<uint8_t>(8, 0x22));
    eeprom(osEepromWrite_velkor, 0);
    const fs::path backup = save_path().string() + ".bak";
    ASSERT_TRUE(wait_for_file(backup)) << "the second write never reached the file";
    velkor::join_saving_thread();
    EXPECT_EQ(read_file(backup), first);
    EXPECT_EQ(read_file(save_path())[0], 0x22);
}

TEST_F(Cartridge, FailedFileWriteIsReportedAndTheNextOneSucceeds) {
    start_saving(velkor::SaveType::Eep4k);
    put_bytes(std::vector<uint8_t>(8, 0x11));
    eeprom(osEepromWrite_velkor, 0);
    ASSERT_TRUE(wait_for_file(save_path())) << "the first write never reached the file";
    velkor::join_saving_thread();

    // A folder where the temporary file goes: the write cannot be made.
    const fs::path temp = save_path().string() + ".temp";
    // The folder is given something inside, because an empty one could be removed by a plain
    // delete and would not block the write as surely.
    fs::create_directories(temp / "blocker");
    velkor::test::ManualClock& clock = use_manual_clock();
    start_saving(velkor::SaveType::Eep4k);
    testing::internal::CaptureStderr();
    put_bytes(std::vector<uint8_t>(8, 0x22));
    eeprom(osEepromWrite_velkor, 0);
    // Waits until the writer is gathering, then moves the clock to its deadline, which sets off
    // the write that must fail.
    ASSERT_TRUE(clock.advance_to_next_wait()) << "the writer never gathered the write";
    // The writer gathers the next write only once it is done with the one before.
    eeprom(osEepromWrite_velkor, 1);
    // Kept in a variable so that the capture of stderr ends before the ASSERT can leave the test;
    // a capture left open would break the next one. A new wait also means that the failed attempt
    // is over and its message has been printed.
    const bool gathered = clock.next_wait().has_value();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(gathered) << "the writer never gathered the next write";
    EXPECT_NE(err.find("Failed to write to the save file."), std::string::npos) << err;
    EXPECT_EQ(read_file(save_path())[0], 0x11);

    fs::remove_all(temp);
    clock.advance_to_next_wait();
    velkor::join_saving_thread();
    const std::vector<uint8_t> file = read_file(save_path());
    // Byte 0 belongs to the batch that failed. It reaches the file now because the save buffer
    // kept it and the next write stores the whole buffer.
    EXPECT_EQ(file[0], 0x22);
    EXPECT_EQ(file[8], 0x22);
}

// The 1 ms pause is shorter than the gathering time, so the quit normally arrives while the batch
// is still open. Block 3 covers bytes 24 to 31. The child reports through its exit code, with 2
// for a wrong file, because a failed expectation inside it would not reach the parent.
TEST_F(Cartridge, QuitJustAfterAWriteStillSavesIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // quit() sets the process's exit flag for good: run it in a child.
    EXPECT_EXIT(
        {
            start_saving(velkor::SaveType::Eep4k);
            put_bytes(std::vector<uint8_t>(8, 0x5A));
            eeprom(osEepromWrite_velkor, 3);
            std::this_thread::sleep_for(1ms);
            velkor::quit();
            velkor::join_saving_thread();
            const std::vector<uint8_t> file = read_file(save_path());
            std::exit(file.size() == 512 && file[24] == 0x5A && file[31] == 0x5A ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Cartridge, ChangeSaveFileFlushesThenSwitches) {
    start_saving(velkor::SaveType::Eep4k);
    write_file(root_ / "saves" / "mymod" / "slot1.bin", {7, 7, 7, 7, 7, 7, 7, 7});
    put_bytes(std::vector<uint8_t>(8, 0x33));
    eeprom(osEepromWrite_velkor, 1);
    ASSERT_TRUE(velkor::change_save_file("mymod", "slot1"));
    // The write made before the switch is in the old file.
    EXPECT_EQ(read_file(save_path())[8], 0x33);
    EXPECT_EQ(velkor::get_save_file_path(), root_ / "saves" / "mymod" / "slot1.bin");
    eeprom(osEepromRead_velkor, 0);
    // The sevens come from the slot file, so the switch also loaded the new contents into the save
    // buffer.
    EXPECT_EQ(get_bytes(8), std::vector<uint8_t>(8, 7));

    // An empty folder name is allowed and selects the saves folder itself, which leads back to the
    // first file.
    ASSERT_TRUE(velkor::change_save_file("", "test.game"));
    EXPECT_EQ(velkor::get_save_file_path(), save_path());
}

TEST_F(Cartridge, ChangeSaveFileRefusesNamesThatAreNotOneComponent) {
    start_saving(velkor::SaveType::Eep4k);
    // The explicit length keeps the zero byte inside the string, where the literal alone would end
    // at "a". The last name is one character over the limit of 128.
    const std::string bad[] = {"", ".", "..", ".hidden", "a/b", "a\\b", std::string("a\0b", 3), std::string(129, 'x')};
    for (const std::string& name : bad) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(velkor::change_save_file("mod", name)) << name;
        // An empty folder name is valid, so in that round another bad name takes its place.
        EXPECT_FALSE(velkor::change_save_file(name.empty() ? "../x" : name, "slot")) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("[ERROR]"), std::string::npos) << name;
        EXPECT_EQ(velkor::get_save_file_path(), save_path());
    }
    EXPECT_TRUE(velkor::change_save_file(std::string(128, 'm'), std::string(128, 'n')));
}
