// Time-stamp records and their display switch.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Two 200-byte records of console times: fixed slots from +0x30, then up to eight
// appended stamps from +0x88 counted by the s16 at +0x2.
constexpr uint32_t record_size = 200;
constexpr uint32_t fixed_slots = 0x30;
constexpr uint32_t fixed_slot_count = (0x88 - 0x30) / 8;
constexpr uint32_t appended = 0x88;
constexpr int16_t appended_count = 8;
using stamp_count = Field<int16_t, 0x2>;

uint32_t current_record(uint8_t* rdram) {
    return global::timing_banks + record_size * static_cast<uint32_t>(lh(rdram, global::data_8032df18));
}

// Stores the 64-bit time of osGetTime_velkor at `at`, high word first.
void store_time(uint8_t* rdram, velkor_context* ctx, uint32_t at) {
    sw(rdram, at, gpr(ctx, reg::v0));
    sw(rdram, at + 4, gpr(ctx, reg::v1));
}

} // namespace

// Stamps the console time into fixed slot a0 of the current record; slot 0 first
// switches to the other record and clears its appended stamps.
GVDA_FUNC(func_8027E520) {
    const uint32_t slot = gpr(ctx, reg::a0);
    if (slot == 0) {
        sh(rdram, global::data_8032df18, static_cast<uint16_t>(lh(rdram, global::data_8032df18) ^ 1));
        stamp_count::store(rdram, current_record(rdram), 0);
    }
    GVDA_CALL(osGetTime_velkor);
    if (slot < fixed_slot_count) { // the game has no range test
        store_time(rdram, ctx, current_record(rdram) + fixed_slots + 8 * slot);
    }
}

// Appends a stamp to the current record while it holds fewer than eight.
GVDA_FUNC(func_8027E5CC) {
    const uint32_t record = current_record(rdram);
    const int16_t count = stamp_count::load(rdram, record);
    if (count < appended_count) {
        GVDA_CALL(osGetTime_velkor);
        store_time(rdram, ctx, record + appended + 8 * static_cast<uint32_t>(count));
        stamp_count::store(rdram, record, static_cast<int16_t>(count + 1));
    }
}

// Button 0x20 toggles the display switch; then draws the stamps in the chosen style.
GVDA_FUNC(func_8027F460) {
    if ((controller::buttons_pressed::load(rdram, lw(rdram, global::main_controller)) & 0x20) != 0) {
        sh(rdram, global::data_8032df10, static_cast<uint16_t>(lh(rdram, global::data_8032df10) ^ 1));
    }
    if (lh(rdram, global::data_8032df10) != 0) {
        GVDA_CALL(func_8027EBCC);
    } else {
        GVDA_CALL(func_8027EEAC);
    }
}
