#include "scene_save.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "gvda/records.h"
#include "velkor/recomp.h"
#include "velkor/save.h"

namespace gvda::boot {

namespace save {

uint16_t checksum(const uint8_t* copy, uint32_t size) {
    uint16_t sum = 0;
    for (uint32_t i = 0; i + 2 < size; ++i) sum = uint16_t(sum + copy[i]);
    return sum;
}

void seal(uint8_t* copy, uint32_t size, uint16_t tag) {
    copy[size - 4] = uint8_t(tag >> 8);
    copy[size - 3] = uint8_t(tag);
    const uint16_t sum = checksum(copy, size);
    copy[size - 2] = uint8_t(sum >> 8);
    copy[size - 1] = uint8_t(sum);
}

bool valid(const uint8_t* copy, uint32_t size, uint16_t tag) {
    const uint16_t stored_tag = uint16_t(copy[size - 4] << 8 | copy[size - 3]);
    const uint16_t stored_sum = uint16_t(copy[size - 2] << 8 | copy[size - 1]);
    return stored_tag == tag && stored_sum == checksum(copy, size);
}

std::vector<uint8_t> image(const std::vector<uint8_t>& entry_flags) {
    std::vector<uint8_t> bytes(image_size, 0);
    uint8_t* file0 = bytes.data();
    file0[flags_offset + 3] = 1;
    std::copy(entry_flags.begin(), entry_flags.end(), file0 + entries_offset);
    for (uint32_t f = 0; f < 4; ++f) {
        for (uint32_t k = 0; k < 2; ++k) {
            uint8_t* copy = bytes.data() + f * file_size + k * copy_size;
            if (k == 1) std::memcpy(copy, copy - copy_size, copy_size);
            seal(copy, copy_size, file_tag);
        }
    }
    const uint32_t first[] = {0x3FFFFFFF, 0x2AAAAAAA, 0x15555555};
    for (uint32_t k = 0; k < 2; ++k) {
        uint8_t* copy = bytes.data() + main_block + k * main_copy_size;
        for (uint32_t w = 0; w < 3; ++w) {
            for (uint32_t b = 0; b < 4; ++b) copy[4 * w + b] = uint8_t(first[w] >> (24 - 8 * b));
        }
        seal(copy, main_copy_size, main_tag);
    }
    return bytes;
}

std::filesystem::path file(const std::filesystem::path& folder) {
    return folder / "saves" / (std::string(boot_game_id) + ".bin");
}

} // namespace save

namespace {

namespace rec = gvda::records;

// The game routines the script calls: the current file's flag word (v0), the setter that ORs
// (a0 | 1) into it and marks the file for writing, and the game's save of the current file.
constexpr uint32_t read_flags = 0x8027A16C;
constexpr uint32_t set_flags = 0x8027A0A8;
constexpr uint32_t save_current = 0x80290168;
/// The script's runs before it sets the flags and saves, and the flag bits it sets.
constexpr int16_t save_run = 100;
constexpr int16_t flag_bits = 0x0A50;
constexpr uint32_t saved_flags = uint32_t(flag_bits) | 1;

Script save_script() {
    using namespace commands;
    Script s = area_setup();
    append(s, set_value(1));
    append(s, value_variable(0, 0)); // the current save file is file 1
    append(s, loop_start(save_run));
    append(s, callback(0, scene::object_update));
    append(s, callback(0, read_flags)); // the value register holds the flag word
    append(s, wait(1));
    append(s, plain(command::loop_end));
    append(s, callback(flag_bits, set_flags));
    append(s, callback(0, save_current));
    append(s, open_loop_start());
    append(s, callback(0, scene::object_update));
    append(s, callback(0, read_flags));
    append(s, wait(1));
    append(s, cond_loop_end(8, 0));
    return s;
}

Image image() { return image_with_script(save_script()); }

std::vector<uint8_t> rdram_image(uint8_t* rdram) {
    std::vector<uint8_t> bytes(save::image_size);
    for (uint32_t i = 0; i < save::image_size; ++i) bytes[i] = velkor::load_u8(rdram, rec::global::save_buffer + i);
    return bytes;
}

// What each pass shows: the value register holds the flag word that the game's reader gave in the
// run before, which is the current file's: 0 on a first boot (the load found an empty EEPROM and
// made every file anew) until the script sets the flags and saves, and the saved word from the
// first pass on when the boot found the save written by an earlier one. At the end of a first boot
// the save file on disk holds the RDRAM image, every copy sealed with its tag and checksum and
// file 1 carrying the saved word; a second boot's image, as the load left it, is that file.
class SaveChecks : public SceneChecks {
public:
    explicit SaveChecks(const std::filesystem::path& folder)
        : path_(save::file(folder)), restored_(std::filesystem::exists(path_)) {
        if (restored_) on_disk_ = read_file();
    }

    void pass(uint8_t* rdram, uint32_t pass) override {
        if (pass == 1) {
            if (velkor::load_u8(rdram, 0x8033B079) == 0) fail("save: the game found no EEPROM");
            if (restored_ && rdram_image(rdram) != on_disk_) {
                fail("save: the loaded RDRAM image differs from the save file on disk");
            }
        }
        // The value of the last run's read: runs 1 to save_run read before the save; the run that
        // saves holds the save routine's result when its pass comes.
        if (pass < 2 || pass == uint32_t(save_run) + 1) return;
        const uint32_t value = velkor::load_u32(rdram, rec::global::value_register);
        const bool saved = restored_ || pass > uint32_t(save_run) + 1;
        const uint32_t want = saved ? saved_flags : 0;
        if (value != want) {
            fail("save: pass %u: the game's flag reader gave 0x%08X, not 0x%08X", pass, value, want);
        } else if (restored_ && !shown_) {
            shown_ = true;
            note("save: restored flag word 0x%08X shown in pass %u", value, pass);
        }
    }

    void finish(uint8_t* rdram, uint32_t) override {
        velkor::join_saving_thread(); // every write the game made is on disk
        const std::vector<uint8_t> disk = read_file();
        if (disk.size() != save::image_size) {
            fail("save: the save file %s holds %zu bytes, not %u", path_.c_str(), disk.size(), save::image_size);
            return;
        }
        if (disk != rdram_image(rdram)) fail("save: the save file differs from the game's RDRAM image");
        for (uint32_t f = 0; f < 4; ++f) {
            for (uint32_t k = 0; k < 2; ++k) {
                const uint32_t at = f * save::file_size + k * save::copy_size;
                if (!save::valid(disk.data() + at, save::copy_size, save::file_tag)) {
                    fail("save: file %u copy %u: tag 0x%02X%02X checksum 0x%02X%02X, want 0x%04X and 0x%04X", f + 1,
                         k, disk[at + 52], disk[at + 53], disk[at + 54], disk[at + 55], save::file_tag,
                         save::checksum(disk.data() + at, save::copy_size));
                }
            }
        }
        for (uint32_t k = 0; k < 2; ++k) {
            if (!save::valid(disk.data() + save::main_block + k * save::main_copy_size, save::main_copy_size,
                             save::main_tag)) {
                fail("save: main block copy %u is not sealed", k);
            }
        }
        const uint32_t flags = uint32_t(disk[8]) << 24 | uint32_t(disk[9]) << 16 | uint32_t(disk[10]) << 8 | disk[11];
        if (flags != saved_flags) fail("save: file 1 on disk carries flags 0x%08X, not 0x%08X", flags, saved_flags);
        if (restored_ && !shown_) fail("save: the restored value never showed");
        note(restored_ ? "save: restored from %s" : "save: written to %s", path_.c_str());
    }

private:
    std::vector<uint8_t> read_file() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path path_;
    bool restored_;
    bool shown_ = false;
    std::vector<uint8_t> on_disk_;
};

std::unique_ptr<SceneChecks> start(const std::filesystem::path& folder) { return std::make_unique<SaveChecks>(folder); }

} // namespace

const SceneEntry& save_scene() {
    static const SceneEntry entry{"save", image, fn::func_8029D690, start};
    return entry;
}

} // namespace gvda::boot
