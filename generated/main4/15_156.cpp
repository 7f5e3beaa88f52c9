// Tiled background and textured quad display lists.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

constexpr uint32_t tile_tables = global::data_80330f00; // per background kind, segmented
constexpr uint32_t layers = 0x803612CC;                 // 16-byte records, first word the top-left tile
constexpr uint32_t layer_size = 16;
constexpr int32_t tiles_per_row = 10;
constexpr uint32_t physical = 0x1FFFFFFF;

// The 28-byte water quad element.
namespace water_quad {
using mode = Field<int16_t, 0x00>;
using alpha = Field<uint8_t, 0x03>;
using texture = Field<int16_t, 0x04>;
constexpr uint32_t corners = 0x06; // four (x, z) pairs of s16
using angle = Field<int16_t, 0x16>;
using speed = Field<int16_t, 0x18>;
using scale = Field<int16_t, 0x1A>;
} // namespace water_quad
constexpr uint32_t quad_textures = 0x80330F44; // a texture address per texture number
constexpr uint32_t loaded_texture = global::data_803612e0; // s16, the last texture number loaded
constexpr int16_t corner_turns[2][4] = {{0, 0x4000, -0x8000, -0x4000}, {0, -0x4000, -0x8000, 0x4000}};

// Appends (w0, w1) at the pointer whose address is `cursor`.
void append(uint8_t* rdram, uint32_t cursor, uint32_t w0, uint32_t w1) {
    const uint32_t at = lw(rdram, cursor);
    sw(rdram, cursor, at + 8);
    sw(rdram, at, w0);
    sw(rdram, at + 4, w1);
}

} // namespace

// Appends, at the pointer whose address is a0, the 3x3 tiles of layer a2 of background kind a1,
// their vertices made with the byte a3.
GVDA_FUNC(func_802CFA2C) {
    const uint32_t cursor = gpr(ctx, reg::a0);
    const uint32_t kind = static_cast<uint8_t>(gpr(ctx, reg::a1));
    const uint32_t layer = static_cast<uint8_t>(gpr(ctx, reg::a2));
    const uint32_t shade = static_cast<uint8_t>(gpr(ctx, reg::a3));
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            const int32_t n = lw_s(rdram, layers + layer * layer_size) + i * tiles_per_row + j;
            set_gpr(ctx, reg::a0, lw(rdram, tile_tables + kind * 4));
            GVDA_CALL(func_80277F50);
            const uint32_t tex = lw(rdram, gpr(ctx, reg::v0) + static_cast<uint32_t>(n) * 4);
            set_gpr(ctx, reg::a0, static_cast<uint32_t>(n));
            set_gpr(ctx, reg::a1, shade);
            GVDA_CALL(func_802CF804);
            const uint32_t v = gpr(ctx, reg::v0);
            append(rdram, cursor, 0xFD100000, tex);
            append(rdram, cursor, 0xE8000000, 0);
            append(rdram, cursor, 0xF5100000, 0x07000000);
            append(rdram, cursor, 0xE6000000, 0);
            append(rdram, cursor, 0xF3000000, 0x073FF100);
            append(rdram, cursor, 0x04300040, v & physical);
            append(rdram, cursor, 0x06000000, 0x02017350);
        }
    }
}

// v0 = a display list that draws the tiles of layer a0, background kind a1 (vertex byte a2)
// under the layer's matrix, or 0 when the graphics pool is exhausted.
GVDA_FUNC(func_802CFD88) {
    const uint32_t layer = static_cast<uint8_t>(gpr(ctx, reg::a0));
    const uint32_t kind = static_cast<uint8_t>(gpr(ctx, reg::a1));
    const uint32_t shade = static_cast<uint8_t>(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 0x28);
    set_gpr(ctx, reg::a0, 68 * 8);
    GVDA_CALL(func_80278F2C);
    const uint32_t list = gpr(ctx, reg::v0);
    if (list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const uint32_t cursor = frame.slot(0x24);
    sw(rdram, cursor, list);
    set_gpr(ctx, reg::a0, layer);
    GVDA_CALL(func_802CFC68);
    const uint32_t matrix = gpr(ctx, reg::v0);
    append(rdram, cursor, 0x06000000, 0x02017568);
    append(rdram, cursor, 0x01010040, matrix & physical);
    append(rdram, cursor, 0x06000000, 0x02017598);
    set_gpr(ctx, reg::a0, cursor);
    set_gpr(ctx, reg::a1, kind);
    set_gpr(ctx, reg::a2, layer);
    set_gpr(ctx, reg::a3, shade);
    GVDA_CALL(func_802CFA2C);
    append(rdram, cursor, 0x06000000, 0x020175C8);
    append(rdram, cursor, 0xB8000000, 0);
    set_gpr(ctx, reg::v0, list);
}

// Keeps a1 and a2 in their home words; the expected counter value becomes the previous one
// (a0 = 1) or the counter less one, and the previous one the counter; v0 = 0.
GVDA_FUNC(func_802D01E0) {
    const uint32_t sp = gpr(ctx, reg::sp);
    sw(rdram, sp + 4, gpr(ctx, reg::a1));
    sw(rdram, sp + 8, gpr(ctx, reg::a2));
    const int16_t counter = lh(rdram, global::tick_counter);
    if (gpr_s(ctx, reg::a0) == 1) {
        sh(rdram, global::data_80330f34, lhu(rdram, global::data_80330f30));
    } else {
        sh(rdram, global::data_80330f34, static_cast<uint16_t>(counter - 1));
    }
    sh(rdram, global::data_80330f30, lhu(rdram, global::tick_counter));
    set_gpr(ctx, reg::v0, 0);
}

// v0 = the display list of the water quad element a1 at height a0 (its texture loaded only when
// it is not the last one loaded), or 0 when the graphics pool is exhausted.
GVDA_FUNC(func_802D0484) {
    const int16_t height = static_cast<int16_t>(gpr(ctx, reg::a0));
    const uint32_t element = gpr(ctx, reg::a1);
    const int16_t texture = water_quad::texture::load(rdram, element);
    const bool loaded = texture == lh(rdram, loaded_texture);
    StackFrame frame(ctx, 0x38);
    set_gpr(ctx, reg::a0, 64);
    GVDA_CALL(func_80278F2C);
    const uint32_t vertices = gpr(ctx, reg::v0);
    set_gpr(ctx, reg::a0, loaded ? 24 : 64);
    GVDA_CALL(func_80278F2C);
    const uint32_t list = gpr(ctx, reg::v0);
    if (vertices == 0 || list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    if (lh(rdram, global::data_80330f34) != lh(rdram, global::data_80330f30)) {
        water_quad::angle::store(rdram, element, static_cast<int16_t>(water_quad::angle::load(rdram, element) +
                                                                      water_quad::speed::load(rdram, element)));
    }
    const int16_t* turns = corner_turns[water_quad::mode::load(rdram, element) != 0 ? 1 : 0];
    for (uint32_t k = 0; k < 4; ++k) {
        sw(rdram, frame.outgoing_arg(0), static_cast<uint32_t>(lh(rdram, element + water_quad::corners + 4 * k + 2)));
        sw(rdram, frame.outgoing_arg(1), static_cast<uint32_t>(water_quad::angle::load(rdram, element)));
        sw(rdram, frame.outgoing_arg(2), static_cast<uint32_t>(turns[k]));
        sw(rdram, frame.outgoing_arg(3), f32_to_bits(static_cast<float>(water_quad::scale::load(rdram, element))));
        sw(rdram, frame.outgoing_arg(4), water_quad::alpha::load(rdram, element));
        set_gpr(ctx, reg::a0, vertices);
        set_gpr(ctx, reg::a1, k);
        set_gpr(ctx, reg::a2, static_cast<uint32_t>(lh(rdram, element + water_quad::corners + 4 * k)));
        set_gpr(ctx, reg::a3, static_cast<uint32_t>(height));
        GVDA_CALL(func_802D0254);
    }
    const uint32_t cursor = frame.slot(0x30);
    sw(rdram, cursor, list);
    if (!loaded) {
        const bool intensity = texture == 1;
        append(rdram, cursor, intensity ? 0xFD700000 : 0xFD100000,
               lw(rdram, quad_textures + 4 * static_cast<uint32_t>(static_cast<int32_t>(texture))));
        append(rdram, cursor, 0xE8000000, 0);
        append(rdram, cursor, intensity ? 0xF5700000 : 0xF5100000, 0x07000000);
        append(rdram, cursor, 0xE6000000, 0);
        append(rdram, cursor, 0xF3000000, 0x073FF100);
        sh(rdram, loaded_texture, static_cast<uint16_t>(texture));
    }
    append(rdram, cursor, 0x04300040, vertices & physical);
    append(rdram, cursor, 0x06000000, 0x02017350);
    append(rdram, cursor, 0xB8000000, 0);
    set_gpr(ctx, reg::v0, list);
}
