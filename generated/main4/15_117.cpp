// Save data: load and repair of the EEPROM image, save-file fields.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t image = global::save_buffer;
constexpr uint32_t image_size = 512;
constexpr uint32_t file_count = 4;
constexpr uint32_t file_stride = 112;
constexpr uint32_t file_copy_size = 56;
constexpr uint32_t file_tag = 0x4441;
constexpr uint32_t main_block = global::data_802078c0;
constexpr uint32_t main_copy_size = 32;
constexpr uint32_t main_tag = 0x4849;

constexpr uint32_t file_flags = 0x08;  // u32: bit 0 in use, bits 24-30 the value of index -1
constexpr uint32_t file_values = 0x0C; // u8 per index
constexpr uint32_t file_bytes = 0x25;  // u8 per index

uint32_t file_base(uint32_t file) { return image + file_stride * file; }

uint32_t valid(uint8_t* rdram, velkor_context* ctx, uint32_t copy, uint32_t size, uint32_t tag) {
    set_gpr(ctx, reg::a0, copy);
    set_gpr(ctx, reg::a1, size);
    set_gpr(ctx, reg::a2, tag);
    GVDA_CALL(func_80279314);
    return gpr(ctx, reg::v0);
}

} // namespace

// Loads the save image and repairs every pair of copies whose validity differs.
GVDA_FUNC(func_802799DC) {
    sb(rdram, global::main_block_dirty, 0);
    sb(rdram, global::save_dirty, 0);
    set_gpr(ctx, reg::a0, image);
    set_gpr(ctx, reg::a1, image_size);
    GVDA_CALL(func_80324570);
    set_gpr(ctx, reg::a0, image);
    set_gpr(ctx, reg::a1, image_size);
    GVDA_CALL(func_80279174);

    uint32_t s = valid(rdram, ctx, main_block, main_copy_size, main_tag);
    s += 2 * valid(rdram, ctx, main_block + main_copy_size, main_copy_size, main_tag);
    if (s == 0) {
        GVDA_CALL(func_8027951C);
    } else if (s == 1 || s == 2) {
        set_gpr(ctx, reg::a0, s - 1); // the valid copy
        GVDA_CALL(func_802793FC);
    }

    for (uint32_t f = 0; f < file_count; ++f) {
        s = valid(rdram, ctx, file_base(f), file_copy_size, file_tag);
        s += 2 * valid(rdram, ctx, file_base(f) + file_copy_size, file_copy_size, file_tag);
        if (s == 0) {
            set_gpr(ctx, reg::a0, f);
            GVDA_CALL(func_802798FC);
        } else if (s == 1 || s == 2) {
            set_gpr(ctx, reg::a0, f);
            set_gpr(ctx, reg::a1, s - 1);
            GVDA_CALL(func_80279748);
        }
    }
    GVDA_CALL(func_80279160);
}

// v0 = the number of bits set in the 7-bit value of file a0, index a1.
GVDA_FUNC(func_80279F80) {
    GVDA_CALL(func_8027A1C8);
    const uint32_t value = gpr(ctx, reg::v0);
    uint32_t count = 0;
    for (uint32_t bit = 0; bit < 7; ++bit) {
        count += (value >> bit) & 1;
    }
    set_gpr(ctx, reg::v0, count);
}

// v0 = the 7-bit value of file a0, index a1 (-1: the one in the flag word).
GVDA_FUNC(func_8027A1C8) {
    const uint32_t base = file_base(gpr(ctx, reg::a0));
    const int32_t index = gpr_s(ctx, reg::a1);
    uint32_t value;
    if (index == -1) {
        value = (lw(rdram, base + file_flags) >> 24) & 0x7F;
    } else {
        value = lbu(rdram, base + file_values + static_cast<uint32_t>(index)) & 0x7F;
    }
    set_gpr(ctx, reg::v0, value);
}

// Sets the bits a2 in the value of file a0, index a1, and marks the file in use and for writing.
GVDA_FUNC(func_8027A23C) {
    const uint32_t base = file_base(gpr(ctx, reg::a0));
    const int32_t index = gpr_s(ctx, reg::a1);
    const uint32_t bits = gpr(ctx, reg::a2);
    if (index == -1) {
        sw(rdram, base + file_flags, lw(rdram, base + file_flags) | (bits << 24));
    } else {
        const uint32_t at = base + file_values + static_cast<uint32_t>(index);
        sb(rdram, at, static_cast<uint8_t>(lbu(rdram, at) | bits));
    }
    sw(rdram, base + file_flags, lw(rdram, base + file_flags) | 1);
    sb(rdram, global::save_dirty, 1);
}

// v0 = the byte of file a0, index a1.
GVDA_FUNC(func_8027A310) {
    set_gpr(ctx, reg::v0, lbu(rdram, file_base(gpr(ctx, reg::a0)) + file_bytes + gpr(ctx, reg::a1)));
}
