#include "box_geometry.h"

#include <algorithm>
#include <cmath>

namespace docui::detail {

namespace {
constexpr float kPi = 3.14159265358979f;

int ArcSegments(float radius) {
    // Even, so that the corner's middle point (where two border colours meet) is a sample.
    const int n = static_cast<int>(std::ceil(radius * kPi / 2 / 3.0f));
    return std::clamp(n + (n & 1), 2, 32);
}
} // namespace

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

    // Each corner: outer arc centre and radius, inner (elliptical) arc centre and radii, start angle.
    struct Corner {
        float ocx, ocy, orad;
        float icx, icy, irx, iry;
        float start;
    };
    const Corner corners[4] = {
        {x0 + r[0], y0 + r[0], r[0], x0 + std::max(r[0], bl), y0 + std::max(r[0], bt), std::max(0.0f, r[0] - bl),
         std::max(0.0f, r[0] - bt), kPi},
        {x0 + w - r[1], y0 + r[1], r[1], x0 + w - std::max(r[1], br), y0 + std::max(r[1], bt),
         std::max(0.0f, r[1] - br), std::max(0.0f, r[1] - bt), 1.5f * kPi},
        {x0 + w - r[2], y0 + h - r[2], r[2], x0 + w - std::max(r[2], br), y0 + h - std::max(r[2], bb),
         std::max(0.0f, r[2] - br), std::max(0.0f, r[2] - bb), 0},
        {x0 + r[3], y0 + h - r[3], r[3], x0 + std::max(r[3], bl), y0 + h - std::max(r[3], bb),
         std::max(0.0f, r[3] - bl), std::max(0.0f, r[3] - bb), 0.5f * kPi},
    };
    // Corner i runs from side before(i) to side after(i): top-left from left to top, and so on.
    const int side_before[4] = {3, 0, 1, 2}, side_after[4] = {0, 1, 2, 3};

    struct Sample {
        Vector2f outer, inner;
        int side;
    };
    std::vector<Sample> ring;
    for (int c = 0; c < 4; ++c) {
        const Corner& k = corners[c];
        const int n = ArcSegments(k.orad);
        for (int s = 0; s <= n; ++s) {
            const float a = k.start + 0.5f * kPi * s / n;
            const float ca = std::cos(a), sa = std::sin(a);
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
    const auto n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const Sample& a = ring[i];
        const Sample& b = ring[(i + 1) % n];
        // Only the segment between the two copies of a corner's middle sample joins two sides;
        // it has no area.
        const int side = a.side;
        const float width = box.border_width[side];
        const Colourb colour = box.border_colour[side];
        if (colour.alpha == 0 || !(width > 0)) continue;
        const auto first = static_cast<uint32_t>(vertices.size());
        vertices.push_back({a.outer, colour, {0, 0}});
        vertices.push_back({b.outer, colour, {0, 0}});
        vertices.push_back({b.inner, colour, {0, 0}});
        vertices.push_back({a.inner, colour, {0, 0}});
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(first + k);
    }
}

} // namespace docui::detail
