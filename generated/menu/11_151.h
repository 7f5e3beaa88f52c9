#pragma once
// Matrices (16 singles, row-major, points as row vectors) and vectors (3 singles) of the
// menu segment's maths file, with the sine, cosine and square root it calls.
#include "11_161.h"
#include "gvda/game.h"

#include <initializer_list>

namespace gvda::menu_maths {

inline uint32_t element(uint32_t matrix, int row, int column) {
    return matrix + 16 * static_cast<uint32_t>(row) + 4 * static_cast<uint32_t>(column);
}
inline float get(uint8_t* rdram, uint32_t matrix, int row, int column) {
    return lwc1(rdram, element(matrix, row, column));
}
inline void put(uint8_t* rdram, uint32_t matrix, int row, int column, float value) {
    swc1(rdram, element(matrix, row, column), value);
}

struct Vec3 {
    float x, y, z;
};
inline Vec3 load_vec3(uint8_t* rdram, uint32_t at) { return {lwc1(rdram, at), lwc1(rdram, at + 4), lwc1(rdram, at + 8)}; }
inline void store_vec3(uint8_t* rdram, uint32_t at, Vec3 v) {
    swc1(rdram, at, v.x);
    swc1(rdram, at + 4, v.y);
    swc1(rdram, at + 8, v.z);
}

/// The segment's sine and cosine: the single argument goes widened to f12:f13, the double result
/// in f0:f1 comes back rounded to single.
inline float segment_sine(uint8_t* rdram, velkor_context* ctx, float a) {
    set_f64(ctx, 12, static_cast<double>(a));
    GVDA_CALL(func_8019B41C);
    return static_cast<float>(get_f64(ctx, 0));
}
inline float segment_cosine(uint8_t* rdram, velkor_context* ctx, float a) {
    set_f64(ctx, 12, static_cast<double>(a));
    GVDA_CALL(func_8019B45C);
    return static_cast<float>(get_f64(ctx, 0));
}
/// Single square root through the neighbouring stretch's routine.
inline float square_root(uint8_t* rdram, velkor_context* ctx, float value) {
    set_f32(ctx, 12, value);
    GVDA_CALL(func_80193C70);
    return get_f32(ctx, 0);
}

/// Calls a maths routine with word arguments a0.. (float bits where the routine takes floats).
inline void call_words(uint8_t* rdram, velkor_context* ctx, fn::Id callee, std::initializer_list<uint32_t> args) {
    menu::call_with(rdram, ctx, callee, args);
}

} // namespace gvda::menu_maths
