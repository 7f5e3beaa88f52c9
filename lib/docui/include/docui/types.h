#pragma once
#include <cstdint>

namespace docui {

/// Straight-alpha colour of four bytes, red first.
struct Colourb {
    uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    friend bool operator==(const Colourb&, const Colourb&) = default;
};

struct Vector2f {
    float x = 0, y = 0;
    friend bool operator==(const Vector2f&, const Vector2f&) = default;
};

struct Vector2i {
    int x = 0, y = 0;
    friend bool operator==(const Vector2i&, const Vector2i&) = default;
};

} // namespace docui
