#pragma once
// Conversions of the console's colour and depth encodings, the split of a loaded projection
// matrix, and the camera's rotation matrices. Pure functions.
#include <cstdint>

#include "qeld/math_types.h"

namespace QELD {

/// Red in bits 15-11, green 10-6, blue 5-1, alpha bit 0; each channel widened to 8 bits.
float4 rgba5551ToFloat4(uint16_t color);
/// R << 24 | G << 16 | B << 8 | A, each byte over 255.
float4 rgba8ToFloat4(uint32_t color);
/// Packs a colour as R << 24 | G << 16 | B << 8 | A; channels are clamped (NaN gives 255) and
/// exactly one half rounds down.
uint32_t float4ToRGBA8(const float4& color);
/// The console's compressed 16-bit depth (3-bit exponent, 11-bit mantissa) on 0..1.
float decodeDepth16(uint16_t depth);
/// Splits a projection matrix into a view part and a perspective part; when the split gives a
/// value that is not finite, view is identity and projection is `m`.
void splitProjectionMatrix(const mat4& m, mat4& view, mat4& projection);
mat4 translationMatrix(const float3& translation);
mat3 rotationMatrixY(float angle);
mat3 rotationMatrixX(float angle);

} // namespace QELD
