// The conversion record of the formatted output and the game data it reads.
#pragma once
#include "gvda/game.h"
#include "gvda/records.h"

namespace gvda::format {

using records::Field;

// Conversion record (0x38 bytes, on the driver's frame).
namespace conv {
constexpr uint32_t size = 0x38;
constexpr uint32_t value = 0x00; // 8 bytes
using text = Field<uint32_t, 0x08>;
using prefix_length = Field<int32_t, 0x0C>;
using lead_zeros = Field<int32_t, 0x10>;
using body_length = Field<int32_t, 0x14>;
using body_zeros = Field<int32_t, 0x18>;
using tail_length = Field<int32_t, 0x1C>;
using tail_zeros = Field<int32_t, 0x20>;
using precision = Field<int32_t, 0x24>;
using width = Field<int32_t, 0x28>;
using count = Field<int32_t, 0x2C>;
using flags = Field<uint32_t, 0x30>;
using qualifier = Field<uint8_t, 0x34>;
} // namespace conv

constexpr uint32_t flag_space = 1, flag_plus = 2, flag_left = 4, flag_alternate = 8, flag_zero = 16;

/// Appends `count` bytes from `from` to the record's text (body length grows) with func_803273F0.
inline void append(uint8_t* rdram, velkor_context* ctx, uint32_t record, uint32_t from, int32_t count) {
    const int32_t length = conv::body_length::load(rdram, record);
    set_gpr(ctx, reg::a0, conv::text::load(rdram, record) + static_cast<uint32_t>(length));
    set_gpr(ctx, reg::a1, from);
    set_gpr(ctx, reg::a2, static_cast<uint32_t>(count));
    GVDA_CALL(func_803273F0);
    conv::body_length::store(rdram, record, length + count);
}

/// Appends one character to the record's text.
inline void append_char(uint8_t* rdram, uint32_t record, uint8_t c) {
    const int32_t length = conv::body_length::load(rdram, record);
    sb(rdram, conv::text::load(rdram, record) + static_cast<uint32_t>(length), c);
    conv::body_length::store(rdram, record, length + 1);
}

} // namespace gvda::format
