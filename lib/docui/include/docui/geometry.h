#pragma once
#include <docui/types.h>

#include <cstdint>
#include <string>

namespace docui {

/// A 2D affine map: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Matrix2D Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Matrix2D Scale(float x, float y) { return {x, 0, 0, y, 0, 0}; }
    static Matrix2D Rotate(float degrees);

    /// This map after other: (A * B)(p) = A(B(p)).
    Matrix2D operator*(const Matrix2D& other) const;
    Vector2f Apply(Vector2f p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    /// False (and out unchanged) when the map is singular.
    bool Invert(Matrix2D& out) const;
    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    /// The same map as a column-major 4x4 matrix, as render interfaces take it.
    void ToColumnMajor(float out[16]) const;
    friend bool operator==(const Matrix2D&, const Matrix2D&) = default;
};

/// An axis-aligned rectangle: top-left corner and size.
struct Rectangle {
    Vector2f position;
    Vector2f size;
    float Left() const { return position.x; }
    float Top() const { return position.y; }
    float Right() const { return position.x + size.x; }
    float Bottom() const { return position.y + size.y; }
    bool Contains(Vector2f p) const { return p.x >= Left() && p.x < Right() && p.y >= Top() && p.y < Bottom(); }
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

enum class ScrollAlignment : uint8_t { Start, Center, End, Nearest };
enum class ScrollBehaviour : uint8_t { Instant, Smooth };

struct ScrollIntoViewOptions {
    ScrollAlignment vertical = ScrollAlignment::Start;
    ScrollAlignment horizontal = ScrollAlignment::Nearest;
    ScrollBehaviour behaviour = ScrollBehaviour::Instant;
};

/// One line's piece of a text node, as layout placed it.
struct TextFragment {
    std::string text;      ///< after white-space processing and text-transform
    Vector2f position;     ///< top-left of the font's em box, relative to the text node's border box
    float width = 0;       ///< advance width, justification included
    float baseline = 0;    ///< from position.y down to the baseline
    float space_extra = 0; ///< width justification adds after every space character
};

} // namespace docui
