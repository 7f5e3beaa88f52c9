// The 112-byte records at 0x80207700.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

constexpr uint32_t record_size = 112;
constexpr uint32_t half_size = 56;
constexpr uint32_t work_block = g::data_802078c0; // 32 bytes
constexpr uint32_t saved_block = g::data_802078e0;
constexpr uint32_t sound_mode = g::data_802078d0; // s16
constexpr uint32_t course_of_star = g::data_8032dd97; // s8 per star number 0..127

// Record n (the s16 at 0x8032DDF4, from 1).
uint32_t current_record(uint8_t* rdram) {
    return g::save_buffer + static_cast<uint32_t>(record_size * (lh(rdram, g::save_file_number) - 1));
}
uint32_t flag_byte(uint8_t* rdram) {
    return current_record(rdram) + 0xC + static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, g::selector_word)));
}
void set_flags(uint8_t* rdram, velkor_context* ctx, uint32_t bits) { call(rdram, ctx, GVDA_SLOT(func_8027A0A8), {bits}); }

} // namespace

// Copies the record's saved half over the first, the saved block over the work block.
GVDA_FUNC(func_80279BC8) {
    call(rdram, ctx, GVDA_SLOT(func_80324910), {current_record(rdram) + half_size, current_record(rdram), half_size});
    call(rdram, ctx, GVDA_SLOT(func_80324910), {saved_block, work_block, 32});
    sb(rdram, g::main_block_dirty, 0);
    sb(rdram, g::save_dirty, 0);
}

// Bit 7 of the byte of index m.
GVDA_FUNC(func_8027A340) { result(ctx, lbu(rdram, flag_byte(rdram)) >> 7); }

// Sets bit 7 of the byte of index m and marks the record.
GVDA_FUNC(func_8027A390) {
    const uint32_t at = flag_byte(rdram);
    sb(rdram, at, static_cast<uint8_t>(lbu(rdram, at) | 0x80));
    const uint32_t word = current_record(rdram) + 0x8;
    sw(rdram, word, lw(rdram, word) | 1);
    sb(rdram, g::save_dirty, 1);
}

// Stores the level, the area and the three s16 values a0-a2.
GVDA_FUNC(func_8027A418) {
    const uint32_t v1 = gpr(ctx, reg::a0), v2 = gpr(ctx, reg::a1), v3 = gpr(ctx, reg::a2);
    const uint32_t r = current_record(rdram);
    sb(rdram, r, static_cast<uint8_t>(lh(rdram, g::level_number)));
    sb(rdram, r + 0x1, static_cast<uint8_t>(lh(rdram, g::current_area_number)));
    call(rdram, ctx, GVDA_SLOT(func_8037897C),
         {r + 2, s16_arg(static_cast<int16_t>(v1)), s16_arg(static_cast<int16_t>(v2)), s16_arg(static_cast<int16_t>(v3))});
    set_flags(rdram, ctx, 0x10000);
}

// Sets sound mode a0 (u16) and keeps it.
GVDA_FUNC(func_8027A564) {
    const uint16_t mode = static_cast<uint16_t>(gpr(ctx, reg::a0));
    call(rdram, ctx, GVDA_SLOT(func_80248E08), {mode});
    sh(rdram, sound_mode, mode);
    sb(rdram, g::main_block_dirty, 1);
    GVDA_CALL(func_802794A0);
}

// When flag 0x10000 is set, moves it to the flag of the record's kind.
GVDA_FUNC(func_8027A5D4) {
    if ((call(rdram, ctx, GVDA_SLOT(func_8027A16C), {}) & 0x10000) == 0) {
        return;
    }
    switch (lbu(rdram, current_record(rdram))) {
    case 8:
        set_flags(rdram, ctx, 0x20000);
        break;
    case 10:
        set_flags(rdram, ctx, 0x80000);
        break;
    case 36:
        set_flags(rdram, ctx, 0x40000);
        break;
    default:
        break;
    }
    call(rdram, ctx, GVDA_SLOT(func_8027A0F4), {0x10000});
}

// Serves the 4-byte request at a0 with the three values kept for it; v0 1 when served.
GVDA_FUNC(func_8027A718) {
    const uint32_t request = gpr(ctx, reg::a0);
    const uint32_t k = lbu(rdram, request + 1) & 0x7F;
    const int16_t e = lb(rdram, course_of_star + k);
    if (lbu(rdram, g::pending_byte) != 0 && lh(rdram, g::transition_flag) == e &&
        lh(rdram, g::area_selector) == lbu(rdram, g::request_record)) {
        sb(rdram, request + 1, lbu(rdram, g::data_8033b4a2));
        sb(rdram, request + 2, lbu(rdram, g::data_8033b4a3));
        sb(rdram, request + 3, lbu(rdram, g::request_record_8033b4a4));
        result(ctx, 1);
        return;
    }
    sb(rdram, g::pending_byte, 0);
    result(ctx, 0);
}
