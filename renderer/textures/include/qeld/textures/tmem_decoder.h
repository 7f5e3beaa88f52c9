#pragma once
// CPU decoding of TMEM texels to RGBA8, as the upload shader decodes them.
#include <qeld/textures/tile_descriptor.h>

#include <cstdint>

namespace QELD {

enum class TMEMDecodeResult : uint32_t { Ok, UnsupportedFormat, Count };

/// Decodes width x height texels of `tile` from the 4096 TMEM bytes into `rgba` (4 bytes per texel,
/// rows packed). RGBA16, RGBA32, IA4/8/16, I4/8 and CI4/8; CI textures use the RGBA16 palette when
/// `tlut` is 0x8000 and the IA16 palette when it is 0xC000 (without a TLUT the index reads as an
/// intensity). Other format and size pairs give UnsupportedFormat and leave `rgba` untouched.
TMEMDecodeResult decodeTMEM(const uint8_t* tmem, const TileDescriptor& tile, uint32_t width, uint32_t height,
                            uint32_t tlut, uint8_t* rgba);

} // namespace QELD
