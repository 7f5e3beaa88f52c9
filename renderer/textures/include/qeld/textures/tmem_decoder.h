#pragma once
// CPU decoding of TMEM texels to RGBA8, as the upload shader decodes them.
#include <qeld/textures/tile_descriptor.h>

#include <cstdint>

namespace QELD {

enum class TMEMDecodeResult : uint32_t { Ok, UnsupportedFormat, Count };

/// Decodes width x height texels of `tile` from the 4096 TMEM bytes into `rgba` (4 bytes per texel,
/// rows packed). RGBA16, RGBA32, YUV16, IA4/8/16, I4/8 and CI4/8; CI textures use the RGBA16 palette
/// when `tlut` is 0x8000 and the IA16 palette when it is 0xC000 (without a TLUT the index reads as an
/// intensity). YUV16 keeps each texel pair as U, Y0, V, Y1 (as loaded from RDRAM) and decodes to
/// (U, V, Y, Y), or, given the SETCONVERT constants K0-K3 in `convert`, to `convertYUVTexel` of it.
/// Other format and size pairs give UnsupportedFormat and leave `rgba` untouched.
TMEMDecodeResult decodeTMEM(const uint8_t* tmem, const TileDescriptor& tile, uint32_t width, uint32_t height,
                            uint32_t tlut, uint8_t* rgba, const int32_t* convert = nullptr);

/// The texture filter's conversion of a YUV texel (U, V, Y, Y) to RGBA with K0-K3 as SETCONVERT
/// gives them (9-bit two's complement): each K weighs 2K + 1 in 256ths of U - 128 or V - 128,
/// R = Y + K0 V, G = Y + K1 U + K2 V, B = Y + K3 U (each sum rounded), clamped to 0-255; alpha is Y.
void convertYUVTexel(const uint8_t yuv[4], const int32_t convert[4], uint8_t rgba[4]);

} // namespace QELD
