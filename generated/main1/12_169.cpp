// Surface-query wrappers.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Wall-test record on the frame.
using wall_x = Field<float, 0x00>;
using wall_offset = Field<float, 0x0C>;
using wall_radius = Field<float, 0x10>;
using wall_count = Field<int16_t, 0x16>;

// f0 = the floor search at (x, y, z) given as float bits, the surface stored at `found`.
void floor_search(uint8_t* rdram, velkor_context* ctx, uint32_t x, uint32_t y, uint32_t z, uint32_t found) {
    set_fpr_bits(ctx, 12, x);
    set_fpr_bits(ctx, 14, y);
    set_gpr(ctx, reg::a2, z);
    set_gpr(ctx, reg::a3, found);
    GVDA_CALL(func_80381900);
}

} // namespace

// Wall test on the floats at a0, a1, a2 with offset a3 and radius stack word 0; v0 =
// the walls met.
GVDA_FUNC(func_80380DE8) {
    const uint32_t px = gpr(ctx, reg::a0), py = gpr(ctx, reg::a1), pz = gpr(ctx, reg::a2);
    const uint32_t offset = gpr(ctx, reg::a3), radius = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 0x40);
    const uint32_t record = frame.slot(0x18);
    sw(rdram, record + 0, lw(rdram, px));
    sw(rdram, record + 4, lw(rdram, py));
    sw(rdram, record + 8, lw(rdram, pz));
    sw(rdram, wall_offset::at(record), offset);
    sw(rdram, wall_radius::at(record), radius);
    wall_count::store(rdram, record, 0);
    set_gpr(ctx, reg::a0, record);
    GVDA_CALL(func_80380E8C);
    sw(rdram, px, lw(rdram, wall_x::at(record) + 0));
    sw(rdram, py, lw(rdram, wall_x::at(record) + 4));
    sw(rdram, pz, lw(rdram, wall_x::at(record) + 8));
}

// f0 = the height of the floor below object a0.
GVDA_FUNC(func_80381470) {
    const uint32_t obj = gpr(ctx, reg::a0);
    StackFrame frame(ctx, 0x20);
    floor_search(rdram, ctx, lw(rdram, obj + 0xA0), lw(rdram, obj + 0xA4), lw(rdram, obj + 0xA8), frame.slot(0x1C));
}

// f0 = the floor height below (f12, f14, a2); *a3 = the summary record (its +0x10 ..
// +0x1C receive the floor's plane) when a floor was found, else 0.
GVDA_FUNC(func_803814B8) {
    const uint32_t out = gpr(ctx, reg::a3);
    StackFrame frame(ctx, 0x20);
    const uint32_t found = frame.slot(0x1C);
    floor_search(rdram, ctx, get_fpr_bits(ctx, 12), get_fpr_bits(ctx, 14), gpr(ctx, reg::a2), found);
    const float height = get_f32(ctx, 0);
    sw(rdram, out, 0);
    const uint32_t surface = lw(rdram, found);
    if (surface != 0) {
        for (uint32_t k = 0; k < 4; ++k) {
            sw(rdram, global::static_record + 0x10 + 4 * k, lw(rdram, surface::normal_x::at(surface) + 4 * k));
        }
        sw(rdram, out, global::static_record);
    }
    set_f32(ctx, 0, height);
}

// Pushes the point at a1, a2, a3 out to radius stack word 0 from the surface of search
// a0; v0 = 1 moved, 0 not moved, -1 no surface.
GVDA_FUNC(func_80382294) {
    const uint32_t selector = gpr(ctx, reg::a0);
    const uint32_t px = gpr(ctx, reg::a1), py = gpr(ctx, reg::a2), pz = gpr(ctx, reg::a3);
    const float r = bits_to_f32(stack_arg(rdram, ctx, 0));
    const uint32_t found = stack_arg(rdram, ctx, 1), height = stack_arg(rdram, ctx, 2);
    const float x = lwc1(rdram, px), y = lwc1(rdram, py), z = lwc1(rdram, pz);
    sw(rdram, found, 0);
    set_fpr_bits(ctx, 12, f32_to_bits(x));
    set_fpr_bits(ctx, 14, f32_to_bits(y));
    set_gpr(ctx, reg::a2, f32_to_bits(z));
    set_gpr(ctx, reg::a3, found);
    if (selector != 0) {
        GVDA_CALL(func_80381264);
    } else {
        GVDA_CALL(func_80381900);
    }
    swc1(rdram, height, get_f32(ctx, 0));
    const uint32_t s = lw(rdram, found);
    if (s == 0) {
        set_gpr(ctx, reg::v0, 0xFFFFFFFF);
        return;
    }
    const float nx = surface::normal_x::load(rdram, s), ny = surface::normal_y::load(rdram, s);
    const float nz = surface::normal_z::load(rdram, s);
    const float d = ((y * ny + x * nx) + z * nz) + surface::plane_offset::load(rdram, s);
    const float magnitude = d < 0.0f ? -d : d;
    if (magnitude < r) {
        swc1(rdram, px, lwc1(rdram, px) + nx * (r - d));
        swc1(rdram, py, lwc1(rdram, py) + ny * (r - d));
        swc1(rdram, pz, lwc1(rdram, pz) + nz * (r - d));
        set_gpr(ctx, reg::v0, 1);
        return;
    }
    set_gpr(ctx, reg::v0, 0);
}
