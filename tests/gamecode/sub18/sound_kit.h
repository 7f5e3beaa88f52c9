// Sound slot banks of the sound-request tests, planted by the tests' own byte arithmetic.
#pragma once

#include "game_test_kit.h"

#include <cmath>
#include <vector>

namespace gvda::testing {

constexpr uint32_t sound_banks = 0x80361FB8;
constexpr uint32_t bank_tail = 0x803331B4;
constexpr uint32_t bank_free = 0x803331C0;
constexpr uint32_t bank_id_limit = 0x803331E4;
constexpr uint32_t bank_disabled = 0x80333208;
constexpr uint32_t bank_channels = 0x803331D8;
constexpr uint32_t bank_walked = 0x803331CC;
constexpr uint32_t bank_channels_copy = 0x80361F98;
constexpr uint32_t bank_channel_slot = 0x80361FA8;
constexpr uint32_t ducking_mask = 0x80333220;
constexpr uint32_t empty_list_marks = 0x80364B78;
constexpr Range all_banks{sound_banks, 10 * 0x460};

constexpr uint32_t slot_address(uint32_t bank, uint32_t slot) { return sound_banks + bank * 0x460 + slot * 28; }

// A sound that an emitter plays, as a slot holds it.
struct PlantedSound {
    uint32_t slot;
    uint32_t position; // emitter's coordinates
    uint32_t word;
    uint8_t state;
    uint8_t countdown;
};

// Bank `bank` with `active` linked in order after slot 0 and the other slots 1..39 on the
// free list in increasing order.
inline void plant_bank(Rdram& rdram, uint32_t bank, const std::vector<PlantedSound>& active) {
    std::vector<bool> used(40, false);
    uint32_t previous = 0;
    for (const PlantedSound& s : active) {
        const uint32_t a = slot_address(bank, s.slot);
        rdram.write_words(a, {s.position, s.position + 4, s.position + 8, 0, 0x0BADBAD0, s.word});
        rdram.write(a + 0x18, {s.state, s.countdown, static_cast<uint8_t>(previous), 0xFF});
        rdram.write(slot_address(bank, previous) + 0x1B, {static_cast<uint8_t>(s.slot)});
        used[s.slot] = true;
        previous = s.slot;
    }
    rdram.write(slot_address(bank, 0) + 0x1A, {0xFF});
    if (active.empty()) {
        rdram.write(slot_address(bank, 0) + 0x1B, {0xFF});
    }
    rdram.write(bank_tail + bank, {static_cast<uint8_t>(previous)});
    uint32_t last_free = 0xFF;
    for (uint32_t i = 1; i < 40; ++i) {
        if (used[i]) {
            continue;
        }
        if (last_free == 0xFF) {
            rdram.write(bank_free + bank, {static_cast<uint8_t>(i)});
        } else {
            rdram.write(slot_address(bank, last_free) + 0x1B, {static_cast<uint8_t>(i)});
        }
        rdram.write(slot_address(bank, i) + 0x1A, {static_cast<uint8_t>(last_free), 0xFF});
        last_free = i;
    }
}

// The slot numbers of the bank's active list, from slot 0's next link on.
inline std::vector<uint32_t> active_list(const Rdram& rdram, uint32_t bank) {
    std::vector<uint32_t> list;
    uint32_t slot = rdram.byte(slot_address(bank, 0) + 0x1B);
    while (slot != 0xFF && list.size() < 40) {
        list.push_back(slot);
        slot = rdram.byte(slot_address(bank, slot) + 0x1B);
    }
    return list;
}

// Square root, as its service entry states.
struct SquareRoot {
    Fake<fn::func_80323A50> fake{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); }};
};

} // namespace gvda::testing
