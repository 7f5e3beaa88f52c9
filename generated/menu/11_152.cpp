// Vectors, view matrices, determinants, the adjoint and the orientation-record routines.
#include "11_151.h"
#include "gvda/records.h"

#include <array>
#include <cmath>

using namespace gvda;
using namespace gvda::menu_maths;

namespace {

// These constants are addresses in rdram, not values. The code reads floats through them with
// lwc1, and a double with ldc1 for the angle divisor.
constexpr uint32_t look_distance_bound = 0x801B8A2C;
constexpr uint32_t replaced_lengths = 0x801B8A30; // three floats
constexpr uint32_t roll_factor = 0x801B8A3C;
constexpr uint32_t pair_angle_divisor = 0x801B8A40;

// Toggling bit 31 turns 0.0 into -0.0, which subtracting from zero would not.
float sign_flipped(float value) { return bits_to_f32(f32_to_bits(value) ^ 0x80000000u); }

float length_of(uint8_t* rdram, velkor_context* ctx, Vec3 v) {
    return square_root(rdram, ctx, (v.x * v.x + v.y * v.y) + v.z * v.z);
}

Vec3 scaled(Vec3 v, float k) { return {v.x * k, v.y * k, v.z * k}; }

// The 3x3 determinant routine on nine values (a1 a2 a3 b1 b2 b3 c1 c2 c3).
float det3(uint8_t* rdram, velkor_context* ctx, const std::array<float, 9>& v) {
    // The frame gives room for the five values that do not fit in registers. func_80195984 reads
    // them back as stack words 0 to 4, so v[4] is word 0 and v[8] is word 4.
    StackFrame frame(ctx, 40);
    set_f32(ctx, 12, v[0]);
    set_f32(ctx, 14, v[1]);
    set_gpr(ctx, reg::a2, f32_to_bits(v[2]));
    set_gpr(ctx, reg::a3, f32_to_bits(v[3]));
    for (uint32_t i = 0; i < 5; ++i) {
        swc1(rdram, frame.outgoing_arg(i), v[4 + i]);
    }
    GVDA_CALL(func_80195984);
    return get_f32(ctx, 0);
}

float det2(uint8_t* rdram, velkor_context* ctx, float a, float b, float c, float d) {
    set_f32(ctx, 12, a);
    set_f32(ctx, 14, b);
    set_gpr(ctx, reg::a2, f32_to_bits(c));
    set_gpr(ctx, reg::a3, f32_to_bits(d));
    GVDA_CALL(func_80195A4C);
    return get_f32(ctx, 0);
}

// The minor of `m` without row `skip_row` and column `skip_column`, row by row.
std::array<float, 9> minor_of(const std::array<float, 16>& m, int skip_row, int skip_column) {
    std::array<float, 9> out{};
    int n = 0;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Both skip indices must lie in 0 to 3, so that exactly nine elements pass and fill
            // `out`. Skipping row 0 and column 1 keeps elements 4, 6, 7, 8, 10, 11, 12, 14 and 15.
            if (r != skip_row && c != skip_column) {
                out[n++] = m[4 * r + c];
            }
        }
    }
    return out;
}

// Takes a snapshot, so a caller can write its result over the same matrix while it still computes
// from the old elements.
std::array<float, 16> load_matrix(uint8_t* rdram, uint32_t m) {
    std::array<float, 16> out{};
    for (uint32_t i = 0; i < 16; ++i) {
        out[i] = lwc1(rdram, m + 4 * i);
    }
    return out;
}

// Cycles through the 1-based axes: 1 gives 2, 2 gives 3, 3 gives 1. Element 0 of an orientation
// record is not an axis and is never returned.
int next_axis(int i) { return i == 3 ? 1 : i + 1; }

} // namespace

// f0 = length of the vector a0.
GVDA_FUNC(func_80194CD8) {
    const Vec3 v = load_vec3(rdram, gpr(ctx, reg::a0));
    set_f32(ctx, 0, square_root(rdram, ctx, (v.y * v.y + v.x * v.x) + v.z * v.z));
}

// Normalises the vector a0 in place; v0 = 1, or 0 when its length is zero.
GVDA_FUNC(func_80194D34) {
    const uint32_t at = gpr(ctx, reg::a0);
    const Vec3 v = load_vec3(rdram, at);
    const float n = (v.y * v.y + v.x * v.x) + v.z * v.z;
    // The squared length is tested, so a vector like (1e-30, 0, 0), whose square underflows to
    // zero, also ends here. The vector keeps its old components on this path, while the zero-root
    // path below clears them.
    if (n == 0.0f) {
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    const float l = square_root(rdram, ctx, n);
    if (l == 0.0f) {
        store_vec3(rdram, at, {0.0f, 0.0f, 0.0f});
        set_gpr(ctx, reg::v0, 0);
        return;
    }
    store_vec3(rdram, at, {v.x / l, v.y / l, v.z / l});
    set_gpr(ctx, reg::v0, 1);
}

// a2 = a0 x a1 (cross product).
GVDA_FUNC(func_80194E54) {
    // Both inputs are loaded before the store, so a2 may be the same address as a0 or a1. For (1,
    // 0, 0) and (0, 1, 0) the result is (0, 0, 1).
    const Vec3 a = load_vec3(rdram, gpr(ctx, reg::a0));
    const Vec3 b = load_vec3(rdram, gpr(ctx, reg::a1));
    store_vec3(rdram, gpr(ctx, reg::a2),
               {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y});
}

// f0 = f12 clamped to [-f14, f14].
GVDA_FUNC(func_80194868) {
    const float v = get_f32(ctx, 12);
    const float limit = get_f32(ctx, 14);
    // The limit is expected to be zero or more: with 2, an input of 5 gives 2 and -3 gives -2. A
    // NaN fails both comparisons and passes through.
    set_f32(ctx, 0, v > limit ? limit : (v < -limit ? -limit : v));
}

// Clamps each component of the vector a0 to [-a1, a1].
GVDA_FUNC(func_801948B0) {
    const uint32_t at = gpr(ctx, reg::a0);
    const float limit = bits_to_f32(gpr(ctx, reg::a1));
    for (uint32_t i = 0; i < 3; ++i) {
        const float v = lwc1(rdram, at + 4 * i);
        // Each component is clamped on its own, so the direction can change: with limit 1, (3,
        // 0.5, 0) becomes (1, 0.5, 0).
        swc1(rdram, at + 4 * i, v > limit ? limit : (v < -limit ? -limit : v));
    }
}

// Rotates the pair (*a1, *a2) by the angle f12.
GVDA_FUNC(func_801949C0) {
    // The angle has to be read first, because segment_cosine and segment_sine put their own
    // argument in f12.
    const float angle = get_f32(ctx, 12);
    const uint32_t p_at = gpr(ctx, reg::a1);
    const uint32_t q_at = gpr(ctx, reg::a2);
    const float a = static_cast<float>(static_cast<double>(angle) / ldc1(rdram, pair_angle_divisor));
    const double p = lwc1(rdram, p_at);
    const double q = lwc1(rdram, q_at);
    const double c1 = segment_cosine(rdram, ctx, a);
    const double s1 = segment_sine(rdram, ctx, a);
    // p and q stay at their old values until both results are ready, so the new p does not leak
    // into the new q. The pair (1, 0) becomes (cosine, sine).
    const float p_new = static_cast<float>(p * c1 - q * s1);
    const double s2 = segment_sine(rdram, ctx, a);
    const double c2 = segment_cosine(rdram, ctx, a);
    const float q_new = static_cast<float>(p * s2 + q * c2);
    swc1(rdram, p_at, p_new);
    swc1(rdram, q_at, q_new);
}

// Look-at matrix a0 from the eye (a1-a3), the target (stack words 0-2) and up (3-5).
GVDA_FUNC(func_80193CA8) {
    const uint32_t m = gpr(ctx, reg::a0);
    const Vec3 eye{bits_to_f32(gpr(ctx, reg::a1)), bits_to_f32(gpr(ctx, reg::a2)), bits_to_f32(gpr(ctx, reg::a3))};
    // The six stack words are read before the StackFrame below is opened, while the stack is still
    // as the caller left it.
    const Vec3 target{bits_to_f32(stack_arg(rdram, ctx, 0)), bits_to_f32(stack_arg(rdram, ctx, 1)),
                      bits_to_f32(stack_arg(rdram, ctx, 2))};
    const Vec3 up{bits_to_f32(stack_arg(rdram, ctx, 3)), bits_to_f32(stack_arg(rdram, ctx, 4)),
                  bits_to_f32(stack_arg(rdram, ctx, 5))};
    StackFrame frame(ctx, 64);
    // The identity supplies column 3 as (0, 0, 0, 1); the loop at the end writes only columns 0 to
    // 2.
    call_words(rdram, ctx, fn::func_801963C0, {m});

    Vec3 l{target.x - eye.x, target.y - eye.y, target.z - eye.z};
    const float s = (std::fabs(l.x) + std::fabs(l.y)) + std::fabs(l.z);
    // The distance measure is the sum of absolute components, not the length: (3, 4, 2) gives 9
    // and is replaced, (3, 4, 5) gives 12 and passes the lower bound.
    if (s > lwc1(rdram, look_distance_bound) || s < 10.0f) {
        const uint32_t copy = frame.slot(24);
        store_vec3(rdram, copy, l);
        call_words(rdram, ctx, fn::func_80194D34, {copy});
        const Vec3 unit = load_vec3(rdram, copy);
        // Each component has its own factor, so unequal factors would also turn the direction. The
        // length set here is normalised away again below.
        l = {unit.x * lwc1(rdram, replaced_lengths), unit.y * lwc1(rdram, replaced_lengths + 4),
             unit.z * lwc1(rdram, replaced_lengths + 8)};
    }
    // The negative factor makes l a unit vector pointing from the target back to the eye: (0, 0,
    // -100) becomes (0, 0, 1).
    l = scaled(l, static_cast<float>(-1.0 / static_cast<double>(length_of(rdram, ctx, l))));
    // r is up x l. The up vector need not be perpendicular to the view direction or of unit
    // length, but it must not be parallel to it, as r would then have no length to divide by.
    Vec3 r{up.y * l.z - up.z * l.y, l.x * up.z - l.z * up.x, l.y * up.x - l.x * up.y};
    r = scaled(r, static_cast<float>(1.0 / static_cast<double>(length_of(rdram, ctx, r))));
    // u is l x r, an up direction square to both. With l = (0, 0, 1) and up = (0, 1, 0), r is (1,
    // 0, 0) and u is (0, 1, 0).
    Vec3 u{l.y * r.z - l.z * r.y, r.x * l.z - r.z * l.x, r.y * l.x - r.x * l.y};
    u = scaled(u, static_cast<float>(1.0 / static_cast<double>(length_of(rdram, ctx, u))));

    const Vec3 columns[3] = {r, u, l};
    for (int c = 0; c < 3; ++c) {
        const Vec3& v = columns[c];
        put(rdram, m, 0, c, v.x);
        put(rdram, m, 1, c, v.y);
        put(rdram, m, 2, c, v.z);
        // Points are row vectors, so the axes fill columns and row 3 moves the eye to the origin.
        // For eye (0, 0, 100) and axis (0, 0, 1) this is -100, which cancels the eye's own 100.
        put(rdram, m, 3, c, -((eye.y * v.y + eye.x * v.x) + eye.z * v.z));
    }
}

// Orientation matrix a0 from the direction a1 and the roll angle a2.
GVDA_FUNC(func_80194498) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t direction = gpr(ctx, reg::a1);
    const float roll = bits_to_f32(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 48);
    const uint32_t copy = frame.slot(24);
    // Normalising works in place, so it is done on a copy and the caller's direction stays
    // unchanged.
    store_vec3(rdram, copy, load_vec3(rdram, direction));
    call_words(rdram, ctx, fn::func_80194D34, {copy});
    const Vec3 d = load_vec3(rdram, copy);
    const float h = square_root(rdram, ctx, d.x * d.x + d.z * d.z);
    const float r = roll * lwc1(rdram, roll_factor);
    const float sr = segment_sine(rdram, ctx, r);
    const float cr = segment_cosine(rdram, ctx, r);
    call_words(rdram, ctx, fn::func_801963C0, {m});
    if (h != 0.0f) {
        const float i = 1.0f / h;
        // Row 2 is the negated direction; the roll turns rows 0 and 1 about it. With no roll and d
        // = (0, 0, -1), h is 1 and the three rows form the identity.
        put(rdram, m, 0, 0, i * (-d.z * cr - d.x * (d.y * sr)));
        put(rdram, m, 0, 1, h * sr);
        put(rdram, m, 0, 2, i * (d.x * cr - d.z * (d.y * sr)));
        put(rdram, m, 1, 0, i * (d.z * sr - d.x * (d.y * cr)));
        put(rdram, m, 1, 1, h * cr);
        put(rdram, m, 1, 2, i * (-d.x * sr - d.z * (d.y * cr)));
        put(rdram, m, 2, 0, -d.x);
        put(rdram, m, 2, 1, -d.y);
        put(rdram, m, 2, 2, -d.z);
    } else {
        // A direction along y, or a zero vector, has h = 0 and 1 / h cannot be used. This fixed
        // set of axes takes over, and the roll does not enter into it.
        const float rows[3][3] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
        for (int row = 0; row < 3; ++row) {
            for (int c = 0; c < 3; ++c) {
                put(rdram, m, row, c, rows[row][c]);
            }
        }
    }
}

// a1 = adjoint (transposed cofactors) of the 4x4 matrix a0; a1 may be a0.
GVDA_FUNC(func_801950D0) {
    const std::array<float, 16> in = load_matrix(rdram, gpr(ctx, reg::a0));
    const uint32_t out = gpr(ctx, reg::a1);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Passing c as the row and r as the column does the transposing. There is no division
            // by the determinant: for twice the identity the diagonal comes out as 8, and dividing
            // by func_801956B8's 16 would give the inverse's 0.5.
            float value = det3(rdram, ctx, minor_of(in, c, r));
            if (((r + c) & 1) != 0) {
                value = sign_flipped(value);
            }
            put(rdram, out, r, c, value);
        }
    }
}

// f0 = determinant of the 4x4 matrix a0, expanded along row 0.
GVDA_FUNC(func_801956B8) {
    const std::array<float, 16> in = load_matrix(rdram, gpr(ctx, reg::a0));
    float terms[4];
    for (int j = 0; j < 4; ++j) {
        terms[j] = in[j] * det3(rdram, ctx, minor_of(in, 0, j));
    }
    // The alternating cofactor signs are applied here, since the terms hold plain minors.
    set_f32(ctx, 0, ((terms[0] - terms[1]) + terms[2]) - terms[3]);
}

// f0 = 3x3 determinant of (f12 f14 a2 / a3 w5 w6 / w7 w8 w9).
GVDA_FUNC(func_80195984) {
    // All nine values go into locals first, because det2 reuses f12, f14, a2 and a3 for its own
    // arguments.
    const float a1 = get_f32(ctx, 12);
    const float a2 = get_f32(ctx, 14);
    const float a3 = bits_to_f32(gpr(ctx, reg::a2));
    const float b1 = bits_to_f32(gpr(ctx, reg::a3));
    const float b2 = bits_to_f32(stack_arg(rdram, ctx, 0));
    const float b3 = bits_to_f32(stack_arg(rdram, ctx, 1));
    const float c1 = bits_to_f32(stack_arg(rdram, ctx, 2));
    const float c2 = bits_to_f32(stack_arg(rdram, ctx, 3));
    const float c3 = bits_to_f32(stack_arg(rdram, ctx, 4));
    // The expansion runs down the first column (a1, b1, c1), each times the 2x2 determinant left
    // without its row.
    const float first = a1 * det2(rdram, ctx, b2, b3, c2, c3);
    const float second = b1 * det2(rdram, ctx, a2, a3, c2, c3);
    const float third = c1 * det2(rdram, ctx, a2, a3, b2, b3);
    set_f32(ctx, 0, (first - second) + third);
}

// f0 = a·d - b·c of (f12 a, f14 b, a2 c, a3 d), evaluated d·a - c·b.
GVDA_FUNC(func_80195A4C) {
    const float a = get_f32(ctx, 12);
    const float b = get_f32(ctx, 14);
    const float c = bits_to_f32(gpr(ctx, reg::a2));
    const float d = bits_to_f32(gpr(ctx, reg::a3));
    set_f32(ctx, 0, d * a - c * b);
}

// Record a0 = (1, 0, 0, 0); vector a1 = -(a2, a3, stack word 0).
GVDA_FUNC(func_80195A90) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t vector = gpr(ctx, reg::a1);
    const float x = bits_to_f32(gpr(ctx, reg::a2));
    const float y = bits_to_f32(gpr(ctx, reg::a3));
    const float z = bits_to_f32(stack_arg(rdram, ctx, 0));
    // This is the record for no rotation: func_80195ED8 turns it into an identity 3x3 part.
    swc1(rdram, record + 0, 1.0f);
    swc1(rdram, record + 4, 0.0f);
    swc1(rdram, record + 8, 0.0f);
    swc1(rdram, record + 12, 0.0f);
    store_vec3(rdram, vector, {-x, -y, -z});
}

// Composes a rotation about axis i (stack word 0) with cosine a2, sine a3 and weight w
// (stack word 1) into the orientation record a0.
GVDA_FUNC(func_80195C44) {
    const uint32_t record = gpr(ctx, reg::a0);
    const float c = bits_to_f32(gpr(ctx, reg::a2));
    const float s = bits_to_f32(gpr(ctx, reg::a3));
    const int i = static_cast<int>(stack_arg(rdram, ctx, 0));
    const float w = bits_to_f32(stack_arg(rdram, ctx, 1));
    // The axis must be 1, 2 or 3, as element 0 holds the scalar part. Axis 2 gives j = 3 and k =
    // 1.
    const int j = next_axis(i);
    const int k = next_axis(j);
    auto at = [&](int n) { return record + 4 * static_cast<uint32_t>(n); };
    const float old_i = lwc1(rdram, at(i));
    const float old_j = lwc1(rdram, at(j));
    const float e0 = lwc1(rdram, at(0));
    // The weight scales the sine only in the pair (i, 0), not in (j, k). From (1, 0, 0, 0) with
    // axis 1, c = 0.8, s = 0.6 and w = 1, the record becomes (0.8, 0.6, 0, 0).
    swc1(rdram, at(i), c * old_i + e0 * (s * w));
    swc1(rdram, at(0), c * e0 - old_i * (s * w));
    // Element k is still the old one here, so this store must come before the next, which
    // overwrites it.
    swc1(rdram, at(j), c * old_j + s * lwc1(rdram, at(k)));
    swc1(rdram, at(k), c * lwc1(rdram, at(k)) - s * old_j);
}

// Rotation matrix a2 of the orientation record a0 (built in the 1-based layout, then repacked).
GVDA_FUNC(func_80195ED8) {
    const uint32_t record = gpr(ctx, reg::a0);
    const uint32_t m = gpr(ctx, reg::a2);
    float e[4], q[4];
    for (int n = 0; n < 4; ++n) {
        e[n] = lwc1(rdram, record + 4 * static_cast<uint32_t>(n));
        q[n] = e[n] * e[n];
    }
    auto doubled = [](float x, float y) { return static_cast<float>(2.0 * static_cast<double>(x) * static_cast<double>(y)); };
    for (int i = 1; i <= 3; ++i) {
        const int j = next_axis(i);
        const int k = next_axis(j);
        // Nothing is divided by the record's squared length, so a record that is not of unit
        // length also scales the matrix. The record (0.8, 0.6, 0, 0) gives 0.64 - 0.36 = 0.28 at
        // (2, 2) and 0.96 at (2, 3).
        put(rdram, m, i, i, ((q[0] + q[i]) - q[j]) - q[k]);
        put(rdram, m, i, j, doubled(e[i], e[j]) + doubled(e[k], e[0]));
        put(rdram, m, j, i, doubled(e[i], e[j]) - doubled(e[k], e[0]));
        put(rdram, m, i, 0, 0.0f);
    }
    put(rdram, m, 0, 0, 1.0f);
    // Elements (0, 1) to (0, 3) of the output are not set above. The repacking moves whatever they
    // held into the translation row, so the caller's values there matter.
    call_words(rdram, ctx, fn::func_80195DB8, {m});
}

// Repacks the 1-based layout of matrix a0 into the standard layout, in place.
GVDA_FUNC(func_80195DB8) {
    const uint32_t m = gpr(ctx, reg::a0);
    // Saved first, because the loop and the column clearing overwrite these three places before
    // they are needed for row 3.
    const float saved[3] = {get(rdram, m, 0, 1), get(rdram, m, 0, 2), get(rdram, m, 0, 3)};
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            // Ascending order makes the in-place shift work: each element is read before a later
            // step writes over it.
            put(rdram, m, r - 1, c - 1, get(rdram, m, r, c));
        }
    }
    put(rdram, m, 0, 3, 0.0f);
    put(rdram, m, 1, 3, 0.0f);
    put(rdram, m, 2, 3, 0.0f);
    put(rdram, m, 3, 3, 1.0f);
    put(rdram, m, 3, 0, saved[0]);
    put(rdram, m, 3, 1, saved[1]);
    put(rdram, m, 3, 2, saved[2]);
}
