#include "box_geometry.h"

#include <algorithm>
#include <cmath>

namespace docui::detail {

namespace {
constexpr float kPi = 3.14159265358979f;

constexpr int kMaxSegments = 32;

int ArcSegments(float radius) {
    // Chords stay within a quarter pixel of the arc. Even, so that the corner's middle point
    // (where two border colours meet) is a sample.
    if (radius <= 0.25f) return 2;
    const float step = 2 * std::acos(1 - 0.25f / radius);
    const int n = static_cast<int>(std::ceil(0.5f * kPi / step));
    return std::clamp(n + (n & 1), 2, kMaxSegments);
}

// cos and sin of s/n of a quarter turn, for every even n.
struct QuarterTable {
    float cos[kMaxSegments / 2 + 1][kMaxSegments + 1];
    float sin[kMaxSegments / 2 + 1][kMaxSegments + 1];
    QuarterTable() {
        for (int h = 1; h <= kMaxSegments / 2; ++h)
            for (int s = 0; s <= 2 * h; ++s) {
                const float a = 0.5f * kPi * s / (2 * h);
                cos[h][s] = std::cos(a);
                sin[h][s] = std::sin(a);
            }
    }
};
const QuarterTable& Quarter() {
    static const QuarterTable table;
    return table;
}
} // namespace

void SnapToPixels(BoxPaint& box) {
    const auto snap = [](float& start, float& size) {
        if (!(size > 0)) return;
        const float first = std::round(start);
        const float last = std::max(std::round(start + size), first + 1);
        start = first;
        size = last - first;
    };
    snap(box.position.x, box.size.x);
    snap(box.position.y, box.size.y);
    for (float& width : box.border_width) {
        if (width > 0) width = std::max(1.0f, std::round(width));
    }
}

void GenerateBoxGeometry(const BoxPaint& box, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    const float w = box.size.x, h = box.size.y;
    if (!(w > 0) || !(h > 0)) return;
    const float x0 = box.position.x, y0 = box.position.y;
    float r[4];
    for (int i = 0; i < 4; ++i) r[i] = std::max(0.0f, box.radius[i]);
    float scale = 1;
    const auto limit = [&](float sum, float room) {
        if (sum > room) scale = std::min(scale, room / sum);
    };
    limit(r[0] + r[1], w);
    limit(r[3] + r[2], w);
    limit(r[0] + r[3], h);
    limit(r[1] + r[2], h);
    for (float& radius : r) radius *= scale;
    // Border widths at most the box's size.
    const float bt = std::clamp(box.border_width[0], 0.0f, h), bb = std::clamp(box.border_width[2], 0.0f, h - bt);
    const float bl = std::clamp(box.border_width[3], 0.0f, w), br = std::clamp(box.border_width[1], 0.0f, w - bl);

    // Each corner: outer arc centre and radius, inner (elliptical) arc centre and radii.
    struct Corner {
        float ocx, ocy, orad;
        float icx, icy, irx, iry;
    };
    const Corner corners[4] = {
        {x0 + r[0], y0 + r[0], r[0], x0 + std::max(r[0], bl), y0 + std::max(r[0], bt), std::max(0.0f, r[0] - bl),
         std::max(0.0f, r[0] - bt)},
        {x0 + w - r[1], y0 + r[1], r[1], x0 + w - std::max(r[1], br), y0 + std::max(r[1], bt),
         std::max(0.0f, r[1] - br), std::max(0.0f, r[1] - bt)},
        {x0 + w - r[2], y0 + h - r[2], r[2], x0 + w - std::max(r[2], br), y0 + h - std::max(r[2], bb),
         std::max(0.0f, r[2] - br), std::max(0.0f, r[2] - bb)},
        {x0 + r[3], y0 + h - r[3], r[3], x0 + std::max(r[3], bl), y0 + h - std::max(r[3], bb),
         std::max(0.0f, r[3] - bl), std::max(0.0f, r[3] - bb)},
    };
    // Corner i runs from side before(i) to side after(i): top-left from left to top, and so on.
    const int side_before[4] = {3, 0, 1, 2}, side_after[4] = {0, 1, 2, 3};

    struct Sample {
        Vector2f outer, inner;
        int side;
    };
    thread_local std::vector<Sample> ring;
    ring.clear();
    const QuarterTable& quarter = Quarter();
    for (int c = 0; c < 4; ++c) {
        const Corner& k = corners[c];
        const int n = ArcSegments(k.orad);
        for (int s = 0; s <= n; ++s) {
            // The corners start at a half, three quarters, none and a quarter of a turn.
            const float qc = quarter.cos[n / 2][s], qs = quarter.sin[n / 2][s];
            const float ca = c == 0 ? -qc : c == 1 ? qs : c == 2 ? qc : -qs;
            const float sa = c == 0 ? -qs : c == 1 ? -qc : c == 2 ? qs : qc;
            const Vector2f outer{k.ocx + ca * k.orad, k.ocy + sa * k.orad};
            const Vector2f inner{k.icx + ca * k.irx, k.icy + sa * k.iry};
            // The middle sample is there twice: the two sides' colours meet on it.
            if (s * 2 <= n) ring.push_back({outer, inner, side_before[c]});
            if (s * 2 >= n) ring.push_back({outer, inner, side_after[c]});
        }
    }

    if (box.background.alpha > 0) {
        const auto centre = static_cast<uint32_t>(vertices.size());
        vertices.push_back({{x0 + w / 2, y0 + h / 2}, box.background, {0, 0}});
        for (const Sample& s : ring) vertices.push_back({s.outer, box.background, {0, 0}});
        const auto n = static_cast<uint32_t>(ring.size());
        for (uint32_t i = 0; i < n; ++i) {
            indices.push_back(centre);
            indices.push_back(centre + 1 + i);
            indices.push_back(centre + 1 + (i + 1) % n);
        }
    }

    if (bt + br + bb + bl <= 0) return;
    // A strip of outer and inner points in the colour of their side. Only the step between the
    // two copies of a corner's middle sample joins two sides; it has no area and is left out.
    const auto drawn = [&](int side) { return box.border_colour[side].alpha > 0 && box.border_width[side] > 0; };
    if (!drawn(0) && !drawn(1) && !drawn(2) && !drawn(3)) return;
    const auto n = static_cast<uint32_t>(ring.size());
    const auto first = static_cast<uint32_t>(vertices.size());
    for (const Sample& s : ring) {
        const Colourb colour = box.border_colour[s.side];
        vertices.push_back({s.outer, colour, {0, 0}});
        vertices.push_back({s.inner, colour, {0, 0}});
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t j = (i + 1) % n;
        if (ring[i].side != ring[j].side || !drawn(ring[i].side)) continue;
        const uint32_t a = first + 2 * i, b = first + 2 * j;
        for (uint32_t k : {a, b, b + 1, a, b + 1, a + 1}) indices.push_back(k);
    }
}

} // namespace docui::detail
