/*
 * Applies a BPS patch to a source image. `apply_rom_patch` reads the header, then runs copy
 * actions that append to `state.output` until the footer is reached. The read position `q`, the
 * output and the two relative offsets live in one `BpsState`, which the helpers advance. The
 * result is 0 on success, 2 when the source has the wrong size and 1 for other refusals; `output`
 * is replaced only on success.
 */
#include "velkor/rom_patch.h"

#include <cstring>

namespace velkor::mods {

namespace {

// The format ends with three 32-bit checksums, which the action loop must not read as actions.
constexpr size_t footer_size = 12;

// A BPS number; false when it runs past the end or needs more than 64 bits.
bool read_number(BpsState& state, uint64_t& value) {
    // 128 bits let a sum pass the 64-bit limit and be refused instead of wrapping.
    unsigned __int128 data = 0;
    unsigned __int128 shift = 1;
    while (true) {
        if (state.q >= state.patch.size()) {
            return false;
        }
        const uint8_t x = state.patch[state.q++];
        data += (x & 0x7F) * shift;
        if (data > UINT64_MAX) {
            return false;
        }
        if ((x & 0x80) != 0) {
            value = static_cast<uint64_t>(data);
            return true;
        }
        shift <<= 7;
        // Each further byte also adds the new place value, so a number has only one encoding: 0xFF
        // is 127, and 0x00 0x80 is 0 + 128 = 128.
        data += shift;
        if (data > UINT64_MAX) {
            return false;
        }
    }
}

// Adds a relative offset (bit 0 the sign) to `offset`; false when the number is bad.
bool read_relative(BpsState& state, int64_t& offset) {
    uint64_t number = 0;
    if (!read_number(state, number)) {
        return false;
    }
    // The number 4 moves the offset by +2 and 5 moves it by -2.
    const __int128 magnitude = number >> 1;
    const __int128 sum = offset + ((number & 1) != 0 ? -magnitude : magnitude);
    if (sum < INT64_MIN || sum > INT64_MAX) {
        return false;
    }
    offset = static_cast<int64_t>(sum);
    return true;
}

// The output may not pass the declared target size.
bool room_for(const BpsState& state, uint64_t length) { return length <= state.target_size - state.output.size(); }

} // namespace

bool bps_source_copy(BpsState& state, uint64_t length) {
    if (!read_relative(state, state.source_relative)) {
        return false;
    }
    const int64_t at = state.source_relative;
    // `length` is checked against the source size before the subtraction, which could otherwise
    // wrap. With 100 source bytes and a length of 20, the last valid start is 80.
    if (at < 0 || length > state.source.size() || uint64_t(at) > state.source.size() - length ||
        !room_for(state, length)) {
        return false;
    }
    state.output.insert(state.output.end(), state.source.begin() + at, state.source.begin() + at + length);
    state.source_relative += static_cast<int64_t>(length);
    return true;
}

bool bps_target_copy(BpsState& state, uint64_t length) {
    if (!read_relative(state, state.target_relative)) {
        return false;
    }
    // Only the start must already exist in the output. From "AB", a copy of length 4 at offset 0
    // reads bytes it has just written and gives "ABABAB".
    if (state.target_relative < 0 || uint64_t(state.target_relative) >= state.output.size() ||
        !room_for(state, length)) {
        return false;
    }
    // One byte at a time: the copy may overlap the bytes it appends.
    for (uint64_t i = 0; i < length; i++) {
        state.output.push_back(state.output[size_t(state.target_relative++)]);
    }
    return true;
}

int apply_rom_patch(std::span<const uint8_t> source, std::span<const uint8_t> patch, std::vector<uint8_t>& output) {
    if (patch.size() < 4 || std::memcmp(patch.data(), "BPS1", 4) != 0) {
        return 1;
    }
    BpsState state;
    state.source = source;
    state.patch = patch;
    state.q = 4;
    uint64_t source_size = 0;
    uint64_t metadata_size = 0;
    for (uint64_t* number : {&source_size, &state.target_size, &metadata_size}) {
        if (!read_number(state, *number) || state.q >= patch.size()) {
            return 1;
        }
    }
    // Refusing equality as well leaves at least one byte after the metadata.
    if (metadata_size >= patch.size() - state.q) {
        return 1;
    }
    state.q += metadata_size;
    if (source_size != source.size()) {
        return 2;
    }
    // The target size is only a capacity hint; a larger one is refused, not reserved.
    if (state.target_size > max_rom_patch_target_size) {
        return 1;
    }
    state.output.reserve(state.target_size);

    // The first test keeps the subtraction from wrapping on a patch shorter than the footer.
    while (patch.size() > footer_size && state.q < patch.size() - footer_size) {
        uint64_t word = 0;
        if (!read_number(state, word)) {
            return 1;
        }
        // The low two bits choose the action and the rest is the length less one: 13 (binary 1101)
        // is action 1 with length 4.
        const uint64_t length = (word >> 2) + 1;
        switch (word & 3) {
        case 0: { // SourceRead
            // This action copies from the source at the position the output has reached, so it
            // needs no offset of its own.
            const uint64_t at = state.output.size();
            if (length > source.size() || at > source.size() - length || !room_for(state, length)) {
                return 1;
            }
            state.output.insert(state.output.end(), source.begin() + at, source.begin() + at + length);
            break;
        }
        case 1: // TargetRead
            if (length > patch.size() - state.q || !room_for(state, length)) {
                return 1;
            }
            state.output.insert(state.output.end(), patch.begin() + state.q, patch.begin() + state.q + length);
            state.q += length;
            break;
        case 2:
            if (!bps_source_copy(state, length)) {
                return 1;
            }
            break;
        default:
            if (!bps_target_copy(state, length)) {
                return 1;
            }
            break;
        }
    }
    // Refuses a patch whose last action ran into the footer.
    if (patch.size() - state.q != footer_size) {
        return 1;
    }
    output = std::move(state.output);
    return 0;
}

} // namespace velkor::mods
