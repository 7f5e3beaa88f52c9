#pragma once
// The moving test pattern of the present demo; the frame-dump test recomputes it.
#include <cstdint>

namespace QELD {

/// RGBA bytes of pixel (x, y) of picture `frame`.
inline void testPatternPixel(uint32_t x, uint32_t y, uint64_t frame, uint8_t rgba[4]) {
    rgba[0] = uint8_t(x * 3 + frame * 5);
    rgba[1] = uint8_t(y * 7 + (x >> 3));
    rgba[2] = uint8_t((x ^ y) + frame);
    rgba[3] = 255;
}

} // namespace QELD
