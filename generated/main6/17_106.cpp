// Orientation matrices: look-at, up-vector and ground-aligned.
#include "gvda/game.h"
#include "gvda/records.h"

using namespace gvda;
using namespace gvda::records;

namespace {

// Builds 4x4 float matrices, stored by rows with the translation in elements 12 to 14. The viewing
// matrix is worked out in local Vec values and has its axes in the columns. The two object
// matrices keep their vectors in stack frame slots, because the vector routines they call take
// addresses, and have their axes in the rows. Both start from a yaw direction and an up vector,
// take two cross products to get perpendicular axes, and finish in write_rows.
constexpr uint32_t one_f32 = 0x3F800000;

struct Vec {
    float x, y, z;
};

float square_root(uint8_t* rdram, velkor_context* ctx, float value) {
    set_f32(ctx, 12, value);
    GVDA_CALL(func_80323A50);
    return get_f32(ctx, 0);
}
// Scales by (f32)(1.0 / (f64) sqrt((y y + x x) + z z)).
Vec unit(uint8_t* rdram, velkor_context* ctx, Vec v) {
    // The reciprocal is taken in f64 and then rounded to f32: (0, 3, 4) has length 5, k = 0.2 and
    // becomes (0, 0.6, 0.8). A zero vector gives NaNs, as 0 times infinity.
    const float k = static_cast<float>(1.0 / static_cast<double>(square_root(rdram, ctx, (v.y * v.y + v.x * v.x) + v.z * v.z)));
    return {v.x * k, v.y * k, v.z * k};
}
Vec load(uint8_t* rdram, uint32_t v) { return {lwc1(rdram, v), lwc1(rdram, v + 4), lwc1(rdram, v + 8)}; }

// Arguments left out are written as 0, so a1 to a3 never survive a call. Callers must read their
// own arguments into locals first.
void call(uint8_t* rdram, velkor_context* ctx, fn::Id id, uint32_t a0, uint32_t a1 = 0, uint32_t a2 = 0, uint32_t a3 = 0) {
    set_gpr(ctx, reg::a0, a0);
    set_gpr(ctx, reg::a1, a1);
    set_gpr(ctx, reg::a2, a2);
    set_gpr(ctx, reg::a3, a3);
    callee_slots[id](rdram, ctx);
}
// (sine, 0, cosine) of a yaw into the vector at `dest`.
void forward(uint8_t* rdram, velkor_context* ctx, uint32_t dest, uint32_t yaw) {
    // The components travel as f32 bit patterns, since func_80378840 stores the register words
    // unchanged.
    call(rdram, ctx, fn::func_80378840, dest, f32_to_bits(sine(rdram, yaw)), 0, f32_to_bits(cosine(rdram, yaw)));
}
// dest must be neither a nor b, because func_80378D38 stores each component before reading the
// inputs of the next. Parallel inputs give a zero product, which normalises to NaNs.
void cross_unit(uint8_t* rdram, velkor_context* ctx, uint32_t dest, uint32_t a, uint32_t b) {
    call(rdram, ctx, fn::func_80378D38, dest, a, b);
    call(rdram, ctx, fn::func_80378DC0, dest);
}
// Rows X, Y, Z of a matrix from vectors (word copies), the translation and column 3.
void write_rows(uint8_t* rdram, uint32_t dest, uint32_t x, uint32_t y, uint32_t z, uint32_t t0, uint32_t t1, uint32_t t2) {
    const uint32_t rows[3] = {x, y, z};
    const uint32_t translation[3] = {t0, t1, t2};
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 3; ++c) {
            sw(rdram, dest + 16 * r + 4 * c, lw(rdram, rows[r] + 4 * c));
        }
        sw(rdram, dest + 48 + 4 * r, translation[r]);
    }
    sw(rdram, dest + 12, 0);
    sw(rdram, dest + 28, 0);
    sw(rdram, dest + 44, 0);
    sw(rdram, dest + 60, one_f32);
}

} // namespace

// A viewing matrix from the eye a1 toward the target a2 with the roll a3.
GVDA_FUNC(func_80378F84) {
    const uint32_t dest = gpr(ctx, reg::a0);
    const Vec eye = load(rdram, gpr(ctx, reg::a1));
    const Vec target = load(rdram, gpr(ctx, reg::a2));
    const uint32_t roll = gpr(ctx, reg::a3);
    float dx = target.x - eye.x;
    float dz = target.z - eye.z;
    const float h = square_root(rdram, ctx, dz * dz + dx * dx);
    // The negative factor turns (dx, dz) into the level unit direction from target back to eye.
    // The two points must differ in x or z, or h is 0 and the result NaN.
    float k = static_cast<float>(-1.0 / static_cast<double>(h));
    dx = dx * k;
    dz = dz * k;
    const float c = cosine(rdram, roll);
    const float s = sine(rdram, roll);
    // The up vector tilted by the roll, at right angles to the level view direction; a roll of 0
    // gives (0, 1, 0).
    const Vec u{dz * s, c, dx * (-s)};
    Vec d{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    const float n = square_root(rdram, ctx, (d.y * d.y + d.x * d.x) + d.z * d.z);
    k = static_cast<float>(-1.0 / static_cast<double>(n));
    d = {d.x * k, d.y * k, d.z * k};
    // x is u cross d and y is d cross x, so y is square to both even when the view slopes and u is
    // not square to d.
    const Vec x = unit(rdram, ctx, {d.z * u.y - d.y * u.z, d.x * u.z - d.z * u.x, d.y * u.x - d.x * u.y});
    const Vec y = unit(rdram, ctx, {x.z * d.y - x.y * d.z, x.x * d.z - x.z * d.x, x.y * d.x - x.x * d.y});
    const Vec columns[3] = {x, y, d};
    for (uint32_t col = 0; col < 3; ++col) {
        const Vec& v = columns[col];
        swc1(rdram, dest + 4 * col, v.x);
        swc1(rdram, dest + 16 + 4 * col, v.y);
        swc1(rdram, dest + 32 + 4 * col, v.z);
        // Minus the eye's dot product with each axis, which brings the eye to the origin. An eye
        // at (0, 0, 10) looking at the origin without roll gives the unit axes and the translation
        // (0, 0, -10).
        swc1(rdram, dest + 48 + 4 * col, -((v.y * eye.y + v.x * eye.x) + v.z * eye.z));
    }
    sw(rdram, dest + 12, 0);
    sw(rdram, dest + 28, 0);
    sw(rdram, dest + 44, 0);
    sw(rdram, dest + 60, one_f32);
}

// An object matrix from the up vector a1 (normalised in place), the position a2 and the yaw a3.
GVDA_FUNC(func_80379918) {
    StackFrame frame(ctx, 0x40);
    sw(rdram, frame.slot(0x14), gpr(ctx, reg::ra));
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t up = gpr(ctx, reg::a1);
    const uint32_t position = gpr(ctx, reg::a2);
    const uint32_t yaw = gpr(ctx, reg::a3);
    const uint32_t f = frame.slot(0x34), x = frame.slot(0x28), z = frame.slot(0x1C);
    forward(rdram, ctx, f, yaw);
    // Must come before the cross products and write_rows, which copies this same vector as the
    // middle row.
    call(rdram, ctx, fn::func_80378DC0, up);
    cross_unit(rdram, ctx, x, up, f);
    // z is the yaw direction leaned to be square to up; for up (0, 1, 0) it is the yaw direction
    // itself.
    cross_unit(rdram, ctx, z, x, up);
    write_rows(rdram, dest, x, up, z, lw(rdram, position), lw(rdram, position + 4), lw(rdram, position + 8));
}

// An object matrix at the position a1 with the yaw a2 whose up axis follows the ground under
// three probes at distance a3 (f32 bits).
GVDA_FUNC(func_80379AA4) {
    StackFrame frame(ctx, 0x78);
    sw(rdram, frame.slot(0x14), gpr(ctx, reg::ra));
    const uint32_t dest = gpr(ctx, reg::a0);
    const uint32_t position = gpr(ctx, reg::a1);
    const uint32_t yaw = gpr(ctx, reg::a2);
    const float r = bits_to_f32(gpr(ctx, reg::a3));
    const uint32_t limit = frame.slot(0x18), average = frame.slot(0x1C);
    const uint32_t probes[3] = {frame.slot(0x68), frame.slot(0x5C), frame.slot(0x50)};
    // Three directions a third of a turn apart: yaw 0 gives 0x2AAA, 0x8000 and 0xD555. Taken in
    // this order they make the normal of flat ground point up; swapping two would turn it down.
    const uint32_t angles[3] = {(yaw + 0x2AAA) & 0xFFFF, (yaw + 0x8000) & 0xFFFF, (yaw - 0x2AAB) & 0xFFFF};
    swc1(rdram, limit, (-r) * 3.0f);
    const Vec pos = load(rdram, position);
    for (int i = 0; i < 3; ++i) {
        swc1(rdram, probes[i], pos.x + r * sine(rdram, angles[i]));
        swc1(rdram, probes[i] + 8, pos.z + r * cosine(rdram, angles[i]));
    }
    for (uint32_t p : probes) {
        set_f32(ctx, 12, lwc1(rdram, p));
        // The height query starts 150 above the position, and its f0 result becomes the probe's y.
        set_f32(ctx, 14, lwc1(rdram, position + 4) + 150.0f);
        set_gpr(ctx, reg::a2, lw(rdram, p + 8));
        set_gpr(ctx, reg::a3, frame.slot(0x74));
        GVDA_CALL(func_80381900);
        swc1(rdram, p + 4, get_f32(ctx, 0));
    }
    for (uint32_t p : probes) {
        // A probe whose ground lies more than 3r below the position takes the position's height,
        // so a ledge does not tip the object. With r = 50, a drop of 150 is kept and 151 is
        // replaced.
        if (lwc1(rdram, limit) > lwc1(rdram, p + 4) - lwc1(rdram, position + 4)) {
            sw(rdram, p + 4, lw(rdram, position + 4));
        }
    }
    swc1(rdram, average, (lwc1(rdram, probes[2] + 4) + (lwc1(rdram, probes[1] + 4) + lwc1(rdram, probes[0] + 4))) / 3.0f);
    const uint32_t f = frame.slot(0x44), n = frame.slot(0x2C), x = frame.slot(0x38), z = frame.slot(0x20);
    forward(rdram, ctx, f, yaw);
    // r must not be 0, or the three probes coincide and the normal has no length.
    call(rdram, ctx, fn::func_80378C50, n, probes[0], probes[1], probes[2]);
    call(rdram, ctx, fn::func_80378DC0, n);
    cross_unit(rdram, ctx, x, n, f);
    cross_unit(rdram, ctx, z, x, n);
    // The larger of the two heights, so the object is never placed below its position: at height
    // 100, probes at 130, 100 and 100 lift it to 110.
    const float height = lwc1(rdram, average) >= lwc1(rdram, position + 4) ? lwc1(rdram, average) : lwc1(rdram, position + 4);
    write_rows(rdram, dest, x, n, z, lw(rdram, position), f32_to_bits(height), lw(rdram, position + 8));
}
