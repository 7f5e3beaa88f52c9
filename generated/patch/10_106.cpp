// Widescreen backgrounds and culling.
#include "10_101.h"
#include "gvda/game.h"
#include "gvda/records.h"

#include <cmath>

using namespace gvda;
using namespace gvda::records;
using namespace gvda::patch;

namespace {

// Sky background.
constexpr uint32_t sky_records = 0x803612C0; // 16 bytes per viewer
constexpr uint32_t sky_tables = 0x80330F00;  // segmented table address per background
constexpr uint32_t sky_colours = 0x80330F28; // two records of three bytes
constexpr uint32_t sky_colour_selector = 0x8032DDF4;
// Signed number of full turns added to the scroll. Together with sky_last_x it persists between
// calls and is shared by all viewers.
constexpr uint32_t sky_wrap_count = 0x80812D7C;
constexpr uint32_t sky_last_x = 0x80812D80;
// One turn is 8 tile columns of 160 units, matching the column mask used for textures.
constexpr int32_t sky_wrap = 1280;
// Half a turn: a larger step between two calls is taken for a wrap and not for real motion.
constexpr float sky_jump = 640.0f;

// Menu background tiles: x and y floats per tile.
constexpr uint32_t tile_x = 0x801A7C80;

// Node visibility.
constexpr uint32_t view_record = 0x8032DEF8;

// Truncation rounds towards zero, hence the correction for negatives: -1.5 gives -2. A negative
// whole number comes out one lower, so -2.0 gives -3, which the spare columns of func_80802364
// absorb.
int32_t floor_of(float v) { return trunc_w(v) - (v < 0.0f ? 1 : 0); }

uint32_t vector_angle(uint8_t* rdram, velkor_context* ctx, float a, float b) {
    set_f32(ctx, 12, a);
    set_f32(ctx, 14, b);
    GVDA_CALL(func_8037A9A8);
    return gpr(ctx, reg::v0);
}

uint32_t sky_scroll(uint8_t* rdram, velkor_context* ctx, int32_t viewer, bool vertical) {
    set_gpr(ctx, reg::a0, static_cast<uint32_t>(viewer));
    // With an integer as first argument, the calling convention passes this float in an integer
    // register, as raw bits.
    set_gpr(ctx, reg::a1, f32_to_bits(90.0f));
    if (vertical) {
        GVDA_CALL(func_802CF69C);
    } else {
        GVDA_CALL(func_802CF5B0);
    }
    return gpr(ctx, reg::v0);
}

uint32_t menu_tile(uint8_t* rdram, velkor_context* ctx, uint32_t tile, uint32_t background) {
    set_gpr(ctx, reg::a0, tile);
    set_gpr(ctx, reg::a1, background);
    GVDA_CALL(func_8016FBB0);
    return gpr(ctx, reg::v0);
}

} // namespace

// f0 = the aspect ratio to draw at, for the game's 4/3.
GVDA_FUNC(func_80802340) {
    set_f32(ctx, 0, target_aspect_ratio(rdram, ctx));
}

// The columns of 160 units that the widened view shows at scroll position f12: the first
// (one left of the view) at a1, v0 the count (one past the view on the right).
GVDA_FUNC(func_80802364) {
    // The centre of a 320-unit view lies at x + 160, and half of the 240 height times the aspect
    // ratio gives the half width. For x = 0 at 16:9 the view runs from about -53 to 373, so left
    // is -1 and right is 2. The result is first = -2 and count = 6, covering columns -2 to 3.
    const float x = get_f32(ctx, 12);
    const uint32_t first_word = gpr(ctx, reg::a1);
    const float c = x + 160.0f;
    const float h = 120.0f * target_aspect_ratio(rdram, ctx);
    const int32_t left = floor_of((c - h) / 160.0f);
    const int32_t right = floor_of((c + h) / 160.0f);
    sw(rdram, first_word, static_cast<uint32_t>(left - 1));
    set_gpr(ctx, reg::v0, static_cast<uint32_t>(right - left + 3));
}

// Builds the sky background list for viewer a0 and background a1 with as many tile
// columns as the widened view needs; the horizontal scroll stays continuous.
GVDA_FUNC(func_802CFEF4) {
    StackFrame frame(ctx, 0x60);
    const int32_t viewer = static_cast<int8_t>(gpr(ctx, reg::a0));
    const uint32_t background = gpr(ctx, reg::a1);
    // Once the frame is pushed, the caller's stack arguments lie beyond the frame and the 16 bytes
    // reserved for a0 to a3.
    const uint32_t caller_args = gpr(ctx, reg::sp) + frame.size() + 16;
    const float px = bits_to_f32(gpr(ctx, reg::a3));
    const float py = lwc1(rdram, caller_args);
    const float pz = lwc1(rdram, caller_args + 4);
    const float dx = lwc1(rdram, caller_args + 8) - px;
    const float dy = lwc1(rdram, caller_args + 12) - py;
    const float dz = lwc1(rdram, caller_args + 16) - pz;
    const uint32_t record = sky_records + 16u * static_cast<uint32_t>(viewer);

    // The two angles are stored before sky_scroll runs. It is passed the viewer number and not the
    // angles, so keep this order.
    sh(rdram, record, static_cast<uint16_t>(vector_angle(rdram, ctx, dz, dx)));
    sh(rdram, record + 2, static_cast<uint16_t>(vector_angle(rdram, ctx, std::sqrt(dx * dx + dz * dz), dy)));
    const int32_t scroll_x = static_cast<int32_t>(sky_scroll(rdram, ctx, viewer, false));
    sw(rdram, record + 4, static_cast<uint32_t>(scroll_x));
    const int32_t y0 = static_cast<int32_t>(sky_scroll(rdram, ctx, viewer, true));
    sw(rdram, record + 8, static_cast<uint32_t>(y0));

    // The second colour record is the default. Background 8 picks one of the two, and the mask
    // with 1 keeps the choice within them.
    uint32_t colour = sky_colours + 3;
    if (background == 8) {
        set_gpr(ctx, reg::a0, static_cast<uint32_t>(static_cast<int32_t>(lh(rdram, sky_colour_selector)) - 1));
        set_gpr(ctx, reg::a1, 2);
        GVDA_CALL(func_8027A1C8);
        colour = sky_colours + 3 * (gpr(ctx, reg::v0) & 1);
    }

    int32_t wraps = lw_s(rdram, sky_wrap_count);
    // Undoes the wrap of the raw scroll. If the last x was 1270 and the scroll is now 10, the drop
    // of 1260 exceeds 640, so wraps becomes 1 and x becomes 1290.
    int32_t x = wraps * sky_wrap + scroll_x;
    const float last = lwc1(rdram, sky_last_x);
    if (static_cast<float>(x) - last > sky_jump) {
        --wraps;
        x -= sky_wrap;
    } else if (last - static_cast<float>(x) > sky_jump) {
        ++wraps;
        x += sky_wrap;
    }
    // Keeps x bounded. Going past four turns either way falls back to the raw scroll, which makes
    // x jump, and camera_epoch is advanced along with it.
    if (wraps < -4 || wraps > 4) {
        sw(rdram, var::camera_epoch, lw(rdram, var::camera_epoch) + 1);
        wraps = 0;
        x = scroll_x;
    }
    sw(rdram, sky_wrap_count, static_cast<uint32_t>(wraps));
    swc1(rdram, sky_last_x, static_cast<float>(x));

    // A stack slot receives the first column, since func_80802364 returns the count in v0 and the
    // column through a pointer.
    const uint32_t first_word = frame.slot(0x4C);
    set_f32(ctx, 12, static_cast<float>(x));
    set_gpr(ctx, reg::a1, first_word);
    GVDA_CALL(func_80802364);
    const uint32_t count = gpr(ctx, reg::v0);
    const int32_t first = lw_s(rdram, first_word);

    set_gpr(ctx, reg::v0, 0);
    // Each column needs 5 rows of 7 commands at 8 bytes, which is 280. The other 40 bytes hold the
    // three commands before the tiles and the two after. Adding a command means changing these
    // sizes.
    const uint32_t list = take_frame_memory(rdram, ctx, 280 * count + 40);
    const uint32_t matrix = take_frame_memory(rdram, ctx, 64);
    if (list == 0 || matrix == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const float left = static_cast<float>(x);
    set_gpr(ctx, reg::a0, matrix);
    // The projection window stays 320 by 240 with its top at y0. The additional columns lie
    // outside it on either side.
    set_gpr(ctx, reg::a1, f32_to_bits(left));
    set_gpr(ctx, reg::a2, f32_to_bits(left + 320.0f));
    set_gpr(ctx, reg::a3, f32_to_bits(static_cast<float>(y0 - 240)));
    sw(rdram, frame.outgoing_arg(0), f32_to_bits(static_cast<float>(y0)));
    sw(rdram, frame.outgoing_arg(1), f32_to_bits(0.0f));
    sw(rdram, frame.outgoing_arg(2), f32_to_bits(3.0f));
    sw(rdram, frame.outgoing_arg(3), f32_to_bits(1.0f));
    GVDA_CALL(func_80324D74);

    uint32_t at = list;
    at = put_command(rdram, at, 0x06000000, 0x02017568);
    at = put_command(rdram, at, 0x01010040, matrix & 0x1FFFFFFF);
    at = put_command(rdram, at, 0x06000000, 0x02017598);

    set_gpr(ctx, reg::a0, lw(rdram, sky_tables + 4 * background));
    GVDA_CALL(func_80277F50);
    const uint32_t textures = gpr(ctx, reg::v0);
    // The row containing the top edge: y0 = 500 gives 460 / 120 = 3, which spans 600 to 480. One
    // row above and three below are drawn as well, and rows outside 0 to 7 are skipped.
    const int32_t r0 = div32(960 - y0, 120).lo;
    for (int32_t r = r0 - 1; r <= r0 + 3; ++r) {
        if (r < 0 || r >= 8) {
            continue;
        }
        for (int32_t c = first; c < first + static_cast<int32_t>(count); ++c) {
            const uint32_t vertices = take_frame_memory(rdram, ctx, 64);
            // Without vertex memory the tile is left out. The write position has not moved yet, so
            // the list stays well formed.
            if (vertices == 0) {
                continue;
            }
            const int32_t left_x = 160 * c, top = 960 - 120 * r, bottom = 840 - 120 * r;
            const uint32_t red = lbu(rdram, colour), green = lbu(rdram, colour + 1), blue = lbu(rdram, colour + 2);
            // Corners go top left, bottom left, bottom right, top right, all in the same colour.
            write_vertex(rdram, ctx, frame, vertices, 0, {left_x, top, 0, 0}, red, green, blue, 0xFF);
            write_vertex(rdram, ctx, frame, vertices, 1, {left_x, bottom, 0, 0x3E0}, red, green, blue, 0xFF);
            write_vertex(rdram, ctx, frame, vertices, 2, {left_x + 160, bottom, 0x3E0, 0x3E0}, red, green, blue, 0xFF);
            write_vertex(rdram, ctx, frame, vertices, 3, {left_x + 160, top, 0x3E0, 0}, red, green, blue, 0xFF);
            // A texture row spans 40 bytes, of which the first eight words are used. The mask
            // repeats the columns in both directions, so column -1 uses texture 7 and column 8
            // uses texture 0.
            const uint32_t texture = lw(rdram, textures + 40u * static_cast<uint32_t>(r) + 4u * (static_cast<uint32_t>(c) & 7));
            at = put_command(rdram, at, 0xFD100000, texture);
            at = put_command(rdram, at, 0xE8000000, 0);
            at = put_command(rdram, at, 0xF5100000, 0x07000000);
            at = put_command(rdram, at, 0xE6000000, 0);
            at = put_command(rdram, at, 0xF3000000, 0x073FF100);
            at = put_command(rdram, at, 0x04300040, vertices & 0x1FFFFFFF);
            at = put_command(rdram, at, 0x06000000, 0x02017350);
        }
    }
    at = put_command(rdram, at, 0x06000000, 0x020175C8);
    put_command(rdram, at, 0xB8000000, 0);
    set_gpr(ctx, reg::v0, list);
}

// v0 = 1 when the node at position record a1 lies in the view, its horizontal range
// widened by the aspect ratio drawn at.
GVDA_FUNC(func_8027D518) {
    const uint32_t node = gpr(ctx, reg::a0);
    const uint32_t position = gpr(ctx, reg::a1);
    const float r = target_aspect_ratio(rdram, ctx);
    // The factor is 1 up to 4:3 and the ratio itself above that, so 16:9 gives about 1.78.
    const float w = r <= four_thirds() ? 1.0f : r;
    // Preset for the early returns, after the aspect ratio call because that shares the registers.
    set_gpr(ctx, reg::v0, 0);
    if ((lbu(rdram, node + 0x03) & 0x10) != 0) {
        return;
    }
    const uint32_t shape = lw(rdram, node + 0x14);
    // Shapes whose first halfword is 0x2F carry their own radius. All others, and nodes without a
    // shape, use 300.
    const float radius = shape != 0 && lhu(rdram, shape) == 0x2F ? static_cast<float>(lh(rdram, shape + 0x14)) : 300.0f;
    const float z = lwc1(rdram, position + 0x38);
    // Points ahead have negative z. A radius of 300 accepts z from -20300 to 200. The negated
    // compares also reject a NaN.
    if (!(z <= radius - 100.0f) || !(z >= -20000.0f - radius)) {
        return;
    }
    const float fov = lwc1(rdram, lw(rdram, view_record) + 0x1C);
    // Half the field of view plus one degree of margin, in units of 65536 per turn. A view of 45
    // degrees gives 23.5 degrees, or 4278. The tables have one float per 16 units, so the masked
    // 4272 >> 2 is byte offset 1068.
    const uint32_t angle = static_cast<uint32_t>(trunc_w((fov * 0.5f + 1.0f) * 32768.0f / 180.0f + 0.5f));
    const float s = lwc1(rdram, sine_table + ((angle & 0xFFF0) >> 2));
    const float c = lwc1(rdram, cosine_table + ((angle & 0xFFF0) >> 2));
    // The half width of the view at this depth: the tangent times the distance, widened by w.
    const float e = w * (s * -z / c);
    const float x = lwc1(rdram, position + 0x30);
    // Widening by the radius keeps a node whose centre is outside while its edge still reaches in.
    set_gpr(ctx, reg::v0, -e - radius <= x && x <= e + radius ? 1 : 0);
}

// Builds the menu background list for background record a0, with extra tile columns on
// both sides of a widened picture.
GVDA_FUNC(func_80802424) {
    const uint32_t background = gpr(ctx, reg::a0);
    const float r = target_aspect_ratio(rdram, ctx);
    // Additional 80-unit columns per side beyond the normal half width of 160. At 16:9 the half
    // width is about 213, and 53 / 80 truncates to 0, plus 1 gives one column. At 2.4 it is 288,
    // which gives two.
    const uint32_t n = r > four_thirds() ? static_cast<uint32_t>(trunc_w((120.0f * r - 160.0f) / 80.0f) + 1) : 0;
    // Twenty fixed commands take 160 bytes, and each step of n adds six tiles of 8 bytes.
    const uint32_t list = take_frame_memory(rdram, ctx, 48 * n + 160);
    if (list == 0) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    uint32_t at = list;
    at = put_command(rdram, at, 0xE7000000, 0);
    at = put_command(rdram, at, 0xB6000000, 0x00020000);
    at = put_command(rdram, at, 0x01030040, data::menu_projection & 0x1FFFFFF8);
    at = put_command(rdram, at, 0x01020040, data::fixed_identity & 0x1FFFFFF8);
    at = put_command(rdram, at, 0xB4000000, 0x0000FFFF);
    at = put_command(rdram, at, 0x06000000, 0x0A000100);
    for (uint32_t i = 0; i < 12; ++i) {
        at = put_command(rdram, at, 0x06000000, menu_tile(rdram, ctx, i, background));
    }
    // Tiles lie four to a row, so these are the outer tiles of the three rows. Repeating them
    // continues the picture sideways.
    constexpr uint32_t edge_tiles[] = {0, 3, 4, 7, 8, 11};
    for (uint32_t k = 1; k <= n; ++k) {
        for (const uint32_t tile : edge_tiles) {
            const uint32_t x_word = tile_x + 4 * tile;
            const uint32_t saved = lw(rdram, x_word);
            const bool left_side = tile % 4 == 0;
            // The tile's x is patched before menu_tile runs. For k = 1 the copies go to -80 and
            // 320, directly beside the normal picture.
            swc1(rdram, x_word, left_side ? -80.0f * static_cast<float>(k) : 240.0f + 80.0f * static_cast<float>(k));
            at = put_command(rdram, at, 0x06000000, menu_tile(rdram, ctx, tile, background));
            // Puts the shared position back, otherwise the next build would draw its regular tiles
            // at the moved places.
            sw(rdram, x_word, saved);
        }
    }
    at = put_command(rdram, at, 0x06000000, 0x0A000190);
    put_command(rdram, at, 0xB8000000, 0);
    set_gpr(ctx, reg::v0, list);
}
