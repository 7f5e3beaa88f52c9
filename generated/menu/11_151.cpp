// Matrix core and rotations of the menu segment's maths file.
#include "11_151.h"
#include "gvda/records.h"

#include <initializer_list>

using namespace gvda;
using namespace gvda::menu_maths;

namespace {

constexpr uint32_t angle_divisor_sine = 0x801B8A50;
constexpr uint32_t angle_divisor_cosine = 0x801B8A58;

// M = M x R with R the rotation about `axis` (a 3-float vector in the frame) by `angle`.
void rotate_about(uint8_t* rdram, velkor_context* ctx, uint32_t matrix, uint32_t axis, uint32_t rotation,
                  float angle) {
    const float half = static_cast<float>(static_cast<double>(angle) / 2.0);
    call_words(rdram, ctx, fn::func_80196334, {rotation, axis, f32_to_bits(half)});
    call_words(rdram, ctx, fn::func_80196754, {matrix, rotation, matrix});
}

} // namespace

// Identity matrix at a0.
GVDA_FUNC(func_801963C0) {
    const uint32_t m = gpr(ctx, reg::a0);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            put(rdram, m, r, c, r == c ? 1.0f : 0.0f);
        }
    }
}

// Copies the matrix a0 to a1.
GVDA_FUNC(func_801964A0) {
    const uint32_t from = gpr(ctx, reg::a0);
    const uint32_t to = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 64; i += 4) {
        sw(rdram, to + i, lw(rdram, from + i));
    }
}

// a2 = a0 x a1, through a temporary so that the output may be either input.
GVDA_FUNC(func_80196754) {
    const uint32_t a = gpr(ctx, reg::a0);
    const uint32_t b = gpr(ctx, reg::a1);
    const uint32_t out = gpr(ctx, reg::a2);
    StackFrame frame(ctx, 88);
    const uint32_t temporary = frame.slot(24);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float t = get(rdram, a, i, 0) * get(rdram, b, 0, j);
            t = t + get(rdram, a, i, 1) * get(rdram, b, 1, j);
            t = t + get(rdram, a, i, 2) * get(rdram, b, 2, j);
            t = t + get(rdram, a, i, 3) * get(rdram, b, 3, j);
            put(rdram, temporary, i, j, t);
        }
    }
    call_words(rdram, ctx, fn::func_801964A0, {temporary, out});
}

// Point a0 = a0 x matrix a1, with the translation.
GVDA_FUNC(func_80196570) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t m = gpr(ctx, reg::a1);
    const Vec3 v = load_vec3(rdram, p);
    Vec3 out;
    out.x = ((v.x * get(rdram, m, 0, 0) + v.y * get(rdram, m, 1, 0)) + v.z * get(rdram, m, 2, 0)) + get(rdram, m, 3, 0);
    out.y = ((v.x * get(rdram, m, 0, 1) + v.y * get(rdram, m, 1, 1)) + v.z * get(rdram, m, 2, 1)) + get(rdram, m, 3, 1);
    out.z = ((v.x * get(rdram, m, 0, 2) + v.y * get(rdram, m, 1, 2)) + v.z * get(rdram, m, 2, 2)) + get(rdram, m, 3, 2);
    store_vec3(rdram, p, out);
}

// Vector a0 = a0 x the upper 3x3 of matrix a1.
GVDA_FUNC(func_80196680) {
    const uint32_t p = gpr(ctx, reg::a0);
    const uint32_t m = gpr(ctx, reg::a1);
    const Vec3 v = load_vec3(rdram, p);
    Vec3 out;
    out.x = (v.x * get(rdram, m, 0, 0) + v.y * get(rdram, m, 1, 0)) + v.z * get(rdram, m, 2, 0);
    out.y = (v.x * get(rdram, m, 0, 1) + v.y * get(rdram, m, 1, 1)) + v.z * get(rdram, m, 2, 1);
    out.z = (v.x * get(rdram, m, 0, 2) + v.y * get(rdram, m, 1, 2)) + v.z * get(rdram, m, 2, 2);
    store_vec3(rdram, p, out);
}

// Rotation matrix a0 about the unit axis a1 from sine a2 and cosine a3.
GVDA_FUNC(func_80196114) {
    const uint32_t m = gpr(ctx, reg::a0);
    const Vec3 axis = load_vec3(rdram, gpr(ctx, reg::a1));
    const float s = bits_to_f32(gpr(ctx, reg::a2));
    const float c = bits_to_f32(gpr(ctx, reg::a3));
    const float x = axis.x, y = axis.y, z = axis.z;
    const float t = static_cast<float>(1.0 - static_cast<double>(c));
    put(rdram, m, 0, 0, (t * x) * x + c);
    put(rdram, m, 0, 1, (x * t) * y + z * s);
    put(rdram, m, 0, 2, (x * t) * z - y * s);
    put(rdram, m, 1, 0, (x * t) * y - z * s);
    put(rdram, m, 1, 1, (t * y) * y + c);
    put(rdram, m, 1, 2, (y * t) * z + x * s);
    put(rdram, m, 2, 0, (x * t) * z + y * s);
    put(rdram, m, 2, 1, (y * t) * z - x * s);
    put(rdram, m, 2, 2, (t * z) * z + c);
    put(rdram, m, 0, 3, 0.0f);
    put(rdram, m, 1, 3, 0.0f);
    put(rdram, m, 2, 3, 0.0f);
    put(rdram, m, 3, 0, 0.0f);
    put(rdram, m, 3, 1, 0.0f);
    put(rdram, m, 3, 2, 0.0f);
    put(rdram, m, 3, 3, 1.0f);
}

// Rotation matrix a0 about the unit axis a1 by the angle a2.
GVDA_FUNC(func_80196334) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t axis = gpr(ctx, reg::a1);
    const double angle = static_cast<double>(bits_to_f32(gpr(ctx, reg::a2)));
    const float s = segment_sine(rdram, ctx, static_cast<float>(angle / ldc1(rdram, angle_divisor_sine)));
    const float c = segment_cosine(rdram, ctx, static_cast<float>(angle / ldc1(rdram, angle_divisor_cosine)));
    call_words(rdram, ctx, fn::func_80196114, {m, axis, f32_to_bits(s), f32_to_bits(c)});
}

// M = M x rotation about coordinate axis a1 (0, 1 or 2) by the angle a2.
GVDA_FUNC(func_80194B94) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t index = gpr(ctx, reg::a1);
    const float angle = bits_to_f32(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 104);
    const uint32_t axis = frame.slot(24);
    const uint32_t rotation = frame.slot(40);
    switch (index) {
    case 0:
        store_vec3(rdram, axis, {1.0f, 0.0f, 0.0f});
        break;
    case 1:
        store_vec3(rdram, axis, {0.0f, 1.0f, 0.0f});
        break;
    case 2:
        store_vec3(rdram, axis, {0.0f, 0.0f, 1.0f});
        break;
    default:
        call_words(rdram, ctx, fn::func_8018D298, {0x801B8970});
        return;
    }
    rotate_about(rdram, ctx, m, axis, rotation, angle);
}

// Applies the non-zero angles of the three at a1 about x, then y, then z.
GVDA_FUNC(func_80194360) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t angles = gpr(ctx, reg::a1);
    for (uint32_t k = 0; k < 3; ++k) {
        const float angle = lwc1(rdram, angles + 4 * k);
        if (angle != 0.0f) {
            call_words(rdram, ctx, fn::func_80194B94, {m, k, f32_to_bits(angle)});
        }
    }
}

// M = M x rotation about the matrix's own row a1 by the angle a2.
GVDA_FUNC(func_80194ACC) {
    const uint32_t m = gpr(ctx, reg::a0);
    const int row = gpr_s(ctx, reg::a1);
    const float angle = bits_to_f32(gpr(ctx, reg::a2));
    StackFrame frame(ctx, 104);
    const uint32_t axis = frame.slot(24);
    const uint32_t rotation = frame.slot(40);
    store_vec3(rdram, axis, {get(rdram, m, row, 0), get(rdram, m, row, 1), get(rdram, m, row, 2)});
    rotate_about(rdram, ctx, m, axis, rotation, angle);
}

// Scales row r (columns 0-2) of matrix a0 by s[r] of the vector a1; f0 = the last product.
GVDA_FUNC(func_8019429C) {
    const uint32_t m = gpr(ctx, reg::a0);
    const uint32_t s = gpr(ctx, reg::a1);
    float last = 0.0f;
    for (int r = 0; r < 3; ++r) {
        const float factor = lwc1(rdram, s + 4 * static_cast<uint32_t>(r));
        for (int c = 0; c < 3; ++c) {
            last = get(rdram, m, r, c) * factor;
            put(rdram, m, r, c, last);
        }
    }
    set_f32(ctx, 0, last);
}

// Adds the vector a1 to the translation row of matrix a0.
GVDA_FUNC(func_80194424) {
    const uint32_t m = gpr(ctx, reg::a0);
    const Vec3 v = load_vec3(rdram, gpr(ctx, reg::a1));
    put(rdram, m, 3, 0, get(rdram, m, 3, 0) + v.x);
    put(rdram, m, 3, 1, get(rdram, m, 3, 1) + v.y);
    put(rdram, m, 3, 2, get(rdram, m, 3, 2) + v.z);
}

// a1[i][j] = 1 / a0[i][j].
GVDA_FUNC(func_80194F3C) {
    const uint32_t from = gpr(ctx, reg::a0);
    const uint32_t to = gpr(ctx, reg::a1);
    for (uint32_t i = 0; i < 64; i += 4) {
        swc1(rdram, to + i, 1.0f / lwc1(rdram, from + i));
    }
}

// Tilt of matrix a0 towards (a1, a2, a3); stack word 0 set: replace, else compose.
GVDA_FUNC(func_80197230) {
    const uint32_t m = gpr(ctx, reg::a0);
    const float x = bits_to_f32(gpr(ctx, reg::a1));
    const float y = bits_to_f32(gpr(ctx, reg::a2));
    const float z = bits_to_f32(gpr(ctx, reg::a3));
    const uint32_t replace = stack_arg(rdram, ctx, 0);
    StackFrame frame(ctx, 112);
    const uint32_t axis = frame.slot(24);
    const uint32_t rotation = frame.slot(40);
    const float len = square_root(rdram, ctx, (x * x + y * y) + z * z);
    if (len != 0.0f) {
        const float h = square_root(rdram, ctx, len * len + 100.0f * 100.0f);
        const float s = len / h;
        const float c = 100.0f / h;
        store_vec3(rdram, axis, {-y / len, -x / len, -z / len});
        call_words(rdram, ctx, fn::func_80196114, {rotation, axis, f32_to_bits(s), f32_to_bits(c)});
        if (replace != 0) {
            call_words(rdram, ctx, fn::func_801964A0, {rotation, m});
        } else {
            call_words(rdram, ctx, fn::func_80196754, {m, rotation, m});
        }
    } else if (replace != 0) {
        call_words(rdram, ctx, fn::func_801963C0, {m});
    }
}

// Prints the 16 elements of matrix a0, a row at a time.
GVDA_FUNC(func_80197104) {
    const uint32_t m = gpr(ctx, reg::a0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double value = static_cast<double>(get(rdram, m, i, j));
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof(bits));
            call_words(rdram, ctx, fn::func_8019B53C,
                       {0x801B8A1C, 0, static_cast<uint32_t>(bits >> 32), static_cast<uint32_t>(bits)});
        }
        call_words(rdram, ctx, fn::func_8019B53C, {0x801B8A20});
    }
}

// Prints the label a0, then the four floats at a1 as doubles.
GVDA_FUNC(func_801971A8) {
    const uint32_t label = gpr(ctx, reg::a0);
    const uint32_t values = gpr(ctx, reg::a1);
    call_words(rdram, ctx, fn::func_8019B53C, {label});
    StackFrame frame(ctx, 48);
    uint64_t bits[4];
    for (uint32_t i = 0; i < 4; ++i) {
        const double value = static_cast<double>(lwc1(rdram, values + 4 * i));
        std::memcpy(&bits[i], &value, sizeof(bits[i]));
    }
    for (uint32_t i = 1; i < 4; ++i) {
        sd(rdram, frame.outgoing_arg(2 * (i - 1)), bits[i]);
    }
    call_words(rdram, ctx, fn::func_8019B53C,
               {0x801B8A24, 0, static_cast<uint32_t>(bits[0] >> 32), static_cast<uint32_t>(bits[0])});
    call_words(rdram, ctx, fn::func_8019B53C, {0x801B8A28});
}

// Empty trace stub.
GVDA_FUNC(func_801970CC) {}
