// The eight 60-byte records at 0x8033B8D0.
#include "13_101.h"

using namespace gvda;
using namespace gvda::records;
using namespace gvda::main2;

namespace {

namespace g = global;

constexpr uint32_t records_at = g::eight_scene_slot_records;
constexpr uint32_t record_size = 60;
constexpr int32_t record_count = 8;

uint32_t selected(uint8_t* rdram) { return lw(rdram, g::area_record); }
uint32_t request(uint8_t* rdram) { return lw(rdram, g::area_select_record); }

} // namespace

// The warp node of the number in bits 16-23 of object a0's +0x188.
GVDA_FUNC(func_8027AA28) {
    call(rdram, ctx, GVDA_SLOT(func_8027A9C8), {(object::parameter_word::load(rdram, gpr(ctx, reg::a0)) >> 16) & 0xFF});
}

// Clears the selection and all eight records.
GVDA_FUNC(func_8027AB04) {
    sw(rdram, g::area_record, 0);
    sb(rdram, g::finished_byte, 0);
    sb(rdram, g::transition_byte, 0);
    sb(rdram, request(rdram) + 0xC, 255);
    for (int32_t i = 0; i < record_count; ++i) {
        const uint32_t r = records_at + record_size * static_cast<uint32_t>(i);
        sb(rdram, r, static_cast<uint8_t>(i));
        sb(rdram, r + 0x1, 0);
        sh(rdram, r + 0x2, 0);
        for (uint32_t off = 0x4; off <= 0x30; off += 4) {
            sw(rdram, r + off, 0);
        }
        sb(rdram, r + 0x34, 255);
        sb(rdram, r + 0x35, 255);
        sh(rdram, r + 0x36, 0);
        sh(rdram, r + 0x38, 0);
    }
}

// Selects record a0 when none is selected and it is in use, and sets it up.
GVDA_FUNC(func_8027AE44) {
    const int32_t index = gpr_s(ctx, reg::a0);
    // An index outside the eight records selects nothing.
    if (selected(rdram) != 0 || index < 0 || index >= record_count) {
        return;
    }
    const uint32_t s = records_at + record_size * static_cast<uint32_t>(index);
    if (lw(rdram, s + 0x4) == 0) {
        return;
    }
    sw(rdram, g::area_record, s);
    sh(rdram, g::current_area_number, static_cast<uint16_t>(static_cast<int16_t>(lb(rdram, s))));
    if (lw(rdram, s + 0x8) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_803833B8), {static_cast<uint32_t>(index), lw(rdram, s + 0x8), lw(rdram, s + 0xC),
                                                    lw(rdram, s + 0x10)});
    }
    if (lw(rdram, s + 0x20) != 0) {
        call(rdram, ctx, GVDA_SLOT(func_8029CFB0), {0, lw(rdram, s + 0x20)});
    }
    GVDA_CALL(func_8027AA74);
    call(rdram, ctx, GVDA_SLOT(func_8037C360), {lw(rdram, s + 0x4), 3});
}

// Selects the requested record and, when it is the selected one, places the request.
GVDA_FUNC(func_8027AFBC) {
    GVDA_CALL(func_8032171C);
    const uint32_t q = request(rdram);
    call(rdram, ctx, GVDA_SLOT(func_8027AE44), {static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, q + 0xC)))});
    const uint32_t s = selected(rdram);
    // Without a selection there is nothing to compare with.
    if (s != 0 && lb(rdram, q + 0xC) == lb(rdram, s)) {
        sb(rdram, s + 0x1, static_cast<uint8_t>(lbu(rdram, s + 0x1) | 1));
        call(rdram, ctx, GVDA_SLOT(func_8029CFB0), {0, q});
    }
}

// Releases the request's objects from the selected record.
GVDA_FUNC(func_8027B038) {
    const uint32_t s = selected(rdram);
    if (s == 0 || (lb(rdram, s + 0x1) & 1) == 0) {
        return;
    }
    call(rdram, ctx, GVDA_SLOT(func_8029CEDC), {0, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, request(rdram) + 0xD)))});
    sb(rdram, selected(rdram) + 0x1, static_cast<uint8_t>(lbu(rdram, selected(rdram) + 0x1) & ~1u));
    if (lbu(rdram, selected(rdram) + 0x1) == 0) {
        GVDA_CALL(func_8027AF48);
    }
}
