#pragma once
// The audio microcode's data image as the tests lay it out: its command table maps each command
// number of the game's audio lists to the microcode's entry point for it, and its resampler tap
// table follows. The numbers are those the game's list builder emits.
#include <cstdint>

namespace rsp_test {

enum Command : uint8_t {
    NOOP = 0,
    ADPCM = 1,
    CLEARBUFF = 2,
    ENVMIXER = 3,
    LOADBUFF = 4,
    RESAMPLE = 5,
    SAVEBUFF = 6,
    SEGMENT = 7,
    SETBUFF = 8,
    SETVOL = 9,
    DMEMMOVE = 10,
    LOADADPCM = 11,
    MIXER = 12,
    INTERLEAVE = 13,
    POLEF = 14,
    SETLOOP = 15,
    BADJUMP = 16, // an entry the microcode does not have
    COMMAND_COUNT
};

constexpr uint16_t k_entries[COMMAND_COUNT] = {0x1118, 0x1470, 0x11DC, 0x1B38, 0x1214, 0x187C, 0x1254, 0x12D0, 0x12EC,
                                              0x1328, 0x140C, 0x1294, 0x1E24, 0x138C, 0x170C, 0x144C, 0x1FF0};

/// Offsets in the data image: the command table (one u16 per command) and the resampler's
/// 64 rows of four s16 taps.
constexpr uint32_t k_command_table_offset = 0x010;
constexpr uint32_t k_resample_taps_offset = 0x0C0;
constexpr uint32_t k_resample_rows = 64;

} // namespace rsp_test
