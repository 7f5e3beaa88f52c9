/*
 * Builds audio command lists and runs them on a simulated memory. Commands collect in the list as
 * pairs of words; task() copies them into RDRAM and describes them, and run() hands that task to
 * the runner, after which results can be read back from RDRAM or DMEM. RDRAM belongs to the
 * fixture, but DMEM lies outside it and is cleared by the constructor, so a new fixture wipes what
 * an earlier one left there.
 */
#pragma once
// A synthetic RDRAM with the audio microcode's data image, command lists built as the
// game's audio code builds them, and readers of DMEM and RDRAM written plainly here.
#include <cstdint>
#include <cstring>
#include <vector>

#include "app_callbacks.h"
#include "audio_data_image.h"
#include "gvda/rsp/aspMain.h"
#include "ostrakern/rsp.h"

namespace rsp_test {

constexpr uint32_t k_image_address = 0x100000;
constexpr uint32_t k_list_address = 0x200000;
constexpr uint32_t k_rdram_size = 0x1000000 + 0x10000;

struct AudioFixture {
    std::vector<uint8_t> rdram = std::vector<uint8_t>(k_rdram_size, 0);
    std::vector<uint32_t> list;

    AudioFixture() {
        std::memset(ostrakern::rsp::dmem(), 0, ostrakern::rsp::dmem_size);
        for (uint32_t n = 0; n < COMMAND_COUNT; n++) {
            put16(k_image_address + k_command_table_offset + 2 * n, k_entries[n]);
        }
        // Default resampler taps: four equal taps summing to one.
        set_resample_taps([](uint32_t, int16_t taps[4]) {
            for (int k = 0; k < 4; k++) taps[k] = 0x2000;
        });
    }

    // A row takes 8 bytes, so tap 3 of row 2 lies 22 bytes into the table. The callback must set
    // all four taps, as the array starts uninitialised.
    template <typename F> void set_resample_taps(F row) {
        for (uint32_t f = 0; f < k_resample_rows; f++) {
            int16_t taps[4];
            row(f, taps);
            for (uint32_t k = 0; k < 4; k++) {
                put16(k_image_address + k_resample_taps_offset + f * 8 + k * 2, uint16_t(taps[k]));
            }
        }
    }

    // RDRAM bytes through the byte-lane convention.
    void put8(uint32_t address, uint8_t value) { rdram[address ^ 3] = value; }
    uint8_t get8(uint32_t address) const { return rdram[address ^ 3]; }
    // The high byte goes to the lower address: 0x1234 at 0x100 lands as 0x12 in index 0x103 and
    // 0x34 in 0x102, so a little-endian host reads aligned 32-bit words in native order.
    void put16(uint32_t address, uint16_t value) {
        put8(address, uint8_t(value >> 8));
        put8(address + 1, uint8_t(value));
    }
    uint16_t get16(uint32_t address) const { return uint16_t((get8(address) << 8) | get8(address + 1)); }
    void put32(uint32_t address, uint32_t value) {
        put16(address, uint16_t(value >> 16));
        put16(address + 2, uint16_t(value));
    }

    // DMEM bytes through the same convention.
    static uint8_t d8(uint32_t address) { return ostrakern::rsp::dmem()[(address & 0xFFF) ^ 3]; }
    // Addresses wrap at 4 KiB, so 0x1000 means byte 0.
    static void set_d8(uint32_t address, uint8_t v) { ostrakern::rsp::dmem()[(address & 0xFFF) ^ 3] = v; }
    static int16_t d16(uint32_t address) { return int16_t((d8(address) << 8) | d8(address + 1)); }
    static void set_d16(uint32_t address, int16_t v) {
        set_d8(address, uint8_t(uint16_t(v) >> 8));
        set_d8(address + 1, uint8_t(v));
    }

    void command(Command n, uint32_t w0_rest, uint32_t w1) {
        list.push_back((uint32_t(n) << 24) | (w0_rest & 0xFFFFFF));
        list.push_back(w1);
    }
    void set_buffers(uint16_t in, uint16_t out, uint16_t count) { command(SETBUFF, in, (uint32_t(out) << 16) | count); }
    // The base is not masked, so it must stay below 0x1000000 or it would alter the segment
    // number.
    void set_segment(uint8_t segment, uint32_t base) { command(SEGMENT, 0, (uint32_t(segment) << 24) | base); }

    ostrakern::OSTask task(uint32_t type = 2) {
        for (size_t i = 0; i < list.size(); i++) {
            // The list is copied here, so commands added later need another call; nothing clears
            // it, and the next task repeats the earlier commands.
            put32(k_list_address + uint32_t(i) * 4, list[i]);
        }
        ostrakern::OSTask t{};
        t.type = type;
        t.ucode_dmem_image = k_image_address;
        t.command_list = k_list_address;
        t.command_list_size = uint32_t(list.size() * 4);
        return t;
    }

    // Runs the list through the runner with the application's lookup.
    bool run() {
        ostrakern::rsp::set_ucode_lookup_callback(&gvda::get_rsp_microcode);
        ostrakern::OSTask t = task();
        return ostrakern::rsp::run_task(rdram.data(), &t);
    }
};

} // namespace rsp_test
