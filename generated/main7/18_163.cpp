// Audio helpers: list insertion, note array reset, a rescaling step and a stream number reader.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t note_size = 0xC0;
constexpr uint32_t note_buffer_size = 400;

void clear_bits(uint8_t* rdram, uint32_t address, uint8_t bit) {
    sb(rdram, address, static_cast<uint8_t>(lbu(rdram, address) & ~bit));
}

} // namespace

// Links node a1 right after the list head a0, unless it is already in a list.
GVDA_FUNC(func_8031A5D0) {
    const uint32_t head = gpr(ctx, reg::a0);
    const uint32_t node = gpr(ctx, reg::a1);
    if (lw(rdram, node) != 0) {
        return;
    }
    sw(rdram, node, head);
    const uint32_t first = lw(rdram, head + 4);
    sw(rdram, node + 4, first);
    sw(rdram, first, node);
    sw(rdram, head + 4, node);
    sw(rdram, head + 8, lw(rdram, head + 8) + 1);
    sw(rdram, node + 0x0C, lw(rdram, head + 0x0C));
}

// Resets every note record and gives each a 400-byte buffer from the audio engine heap.
GVDA_FUNC(func_8031ADAC) {
    for (int32_t i = 0; i < lw_s(rdram, global::note_count); ++i) {
        const uint32_t n = lw(rdram, global::note_array) + note_size * static_cast<uint32_t>(i);
        sb(rdram, n + 0x04, 0);
        sw(rdram, n + 0x2C, 0xFFFFFFFF);
        clear_bits(rdram, n, 0x80);
        clear_bits(rdram, n, 0x04);
        clear_bits(rdram, n, 0x02);
        clear_bits(rdram, n, 0x01);
        sw(rdram, n + 0x30, 0xFFFFFFFF);
        sw(rdram, n + 0x28, 0xFFFFFFFF);
        sb(rdram, n + 0x40, 0);
        sb(rdram, n + 0x01, 0);
        sb(rdram, n + 0x05, 0);
        sb(rdram, n + 0x06, 0);
        sh(rdram, n + 0x3C, 0);
        sh(rdram, n + 0x3E, 0);
        swc1(rdram, n + 0x38, 0.0f);
        sb(rdram, n + 0x41, 63);
        swc1(rdram, n + 0x4C, 0.0f);
        sh(rdram, n + 0x08, 0);
        sb(rdram, n + 0x55, 0);
        sb(rdram, n + 0x54, 0);
        sb(rdram, n + 0x90, 0);
        swc1(rdram, n + 0x78, 0.0f);
        swc1(rdram, n + 0x7C, 0.0f);
        set_gpr(ctx, reg::a0, global::audio_engine_heap);
        set_gpr(ctx, reg::a1, note_buffer_size);
        GVDA_CALL(func_80317040);
        sw(rdram, n + 0x34, gpr(ctx, reg::v0));
    }
}

// Rescales the record's +0x14 by the integer ratio of its new and old +0x05 bytes.
GVDA_FUNC(func_8031A1D0) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t old = lbu(rdram, record + 0x05);
    GVDA_CALL(func_80319FA4);
    if (old == 0) {
        sw(rdram, record + 0x14, 0);
        return;
    }
    const uint32_t ratio = div32(static_cast<int32_t>(lbu(rdram, record + 0x05)), static_cast<int32_t>(old)).lo;
    sw(rdram, record + 0x14, multu32(ratio, lw(rdram, record + 0x14)).lo);
}

// Reads a number of one byte, or of two when the first has bit 7 set, from the stream a0.
GVDA_FUNC(func_8031C080) {
    const uint32_t position = gpr(ctx, reg::a0);
    const uint32_t at = lw(rdram, position);
    uint32_t value = lbu(rdram, at);
    sw(rdram, position, at + 1);
    if ((value & 0x80) != 0) {
        const uint32_t low = lbu(rdram, at + 1);
        sw(rdram, position, at + 2);
        value = ((value & 0x7F) << 8) | low;
    }
    set_gpr(ctx, reg::v0, value);
}

GVDA_FUNC(func_8031AEE0) {}
