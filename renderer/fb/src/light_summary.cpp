/*
 * Collects the lights of a scene into weighted directions and ambient sums, then reduces the
 * directions to one light. The add functions accumulate into a summary that starts from reset, and
 * dominantLight reads the direction with the greatest weight out of it. Colour is stored
 * multiplied by its weight, so it has to be divided by that weight before use.
 */
#include "qeld/fb/light_summary.h"

#include <bit>
#include <cmath>

namespace QELD {

namespace {

// XOR with 3 reverses the bytes within each 32-bit word: offset 0 reads stored byte 3 and offset 8
// reads stored byte 11.
uint8_t lightByte(const RSPLightArray& lights, uint32_t index, uint32_t offset) { return lights[index][offset ^ 3]; }

} // namespace

void LightSummary::reset() {
    directions.clear();
    pointLights.clear();
    ambient[0] = ambient[1] = ambient[2] = 0.0f;
    ambientCount = 0;
    counters[0] = counters[1] = 0;
}

void LightSummary::addDirectional(const RSPLightArray& lights, uint32_t index, bool pointLighting) {
    if (index >= 8) return;
    if (pointLighting && lightByte(lights, index, 3) != 0) return;
    const float c[3] = {lightByte(lights, index, 0) / 255.0f, lightByte(lights, index, 1) / 255.0f,
                        lightByte(lights, index, 2) / 255.0f};
    // Squared colour length, so bright lights outweigh dim ones. Red 1.0 and red 0.5 in one
    // direction weigh 1 and 0.25; the sum 1.125 over 1.25 gives red 0.9.
    const float w = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    const float d[3] = {int8_t(lightByte(lights, index, 8)) / 127.0f, int8_t(lightByte(lights, index, 9)) / 127.0f,
                        int8_t(lightByte(lights, index, 10)) / 127.0f};
    for (Direction& e : directions) {
        if (e.x == d[0] && e.y == d[1] && e.z == d[2]) {
            e.r += c[0] * w, e.g += c[1] * w, e.b += c[2] * w;
            e.weight += w;
            return;
        }
    }
    directions.push_back({d[0], d[1], d[2], c[0] * w, c[1] * w, c[2] * w, w});
}

void LightSummary::addAmbient(const RSPLightArray& lights, uint32_t index) {
    if (index >= 8) return;
    for (uint32_t i = 0; i < 3; i++) ambient[i] += lightByte(lights, index, i) / 255.0f;
    ambientCount++;
}

SceneLight LightSummary::dominantLight(const LightSummary& summary, float intensity, float distance) {
    float color[3] = {0.8f, 0.7f, 0.6f};
    float direction[3] = {0.5f, 1.0f, 0.0f};
    const Direction* best = nullptr;
    for (const Direction& e : summary.directions) {
        // The strict comparison keeps the earlier of two equal weights.
        if (best == nullptr || e.weight > best->weight) best = &e;
    }
    // Only a positive weight gives a colour (several black lights would divide by 0).
    if (best != nullptr && best->weight > 0.0f) {
        color[0] = best->r / best->weight, color[1] = best->g / best->weight, color[2] = best->b / best->weight;
        // A direction of length 0 has no way to point: the default one stands.
        if (best->x != 0.0f || best->y != 0.0f || best->z != 0.0f) {
            direction[0] = best->x, direction[1] = best->y, direction[2] = best->z;
        }
    }
    // Not 0, since a zero direction was kept out above, so the division below holds. Only the
    // position is normalised; the direction keeps its raw length.
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    SceneLight light;
    for (int i = 0; i < 3; i++) {
        light.position[i] = direction[i] / length * distance;
        light.direction[i] = direction[i];
        light.color[i] = color[i] * intensity;
        light.specularColor[i] = color[i] * intensity * 0.5f;
    }
    light.range = std::bit_cast<float>(0x51BA43B7u);
    light.size = distance * 0.01f;
    light.one[0] = light.one[1] = 1.0f;
    light.zero = 0.0f;
    light.intensityOne = 1.0f;
    light.kind = 0;
    light.count = 1;
    return light;
}

} // namespace QELD
