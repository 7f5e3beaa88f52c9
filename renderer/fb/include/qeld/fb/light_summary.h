#pragma once
// The RSP lights a frame's draws used, gathered into one dominant directional light.
#include <cstdint>
#include <vector>

#include "qeld/interpolation_records.h"

namespace QELD {

/// The RSP state's lights: 16 bytes each in RDRAM word order (console byte k at k ^ 3).
using RSPLightArray = uint8_t[8][16];

struct LightSummary {
    struct Direction {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float r = 0.0f, g = 0.0f, b = 0.0f;
        float weight = 0.0f;
    };
    std::vector<Direction> directions;
    /// Reset with the summary; nothing else uses it yet.
    std::vector<Direction> pointLights;
    float ambient[3] = {};
    uint32_t ambientCount = 0;
    uint64_t counters[2] = {};

    void reset();
    /// Accumulates light `index`, weighted by its squared brightness; point lights (with point
    /// lighting active) and indices of 8 or more are ignored.
    void addDirectional(const RSPLightArray& lights, uint32_t index, bool pointLighting);
    /// Adds the colour of light `index` (the ambient light) to the ambient sum.
    void addAmbient(const RSPLightArray& lights, uint32_t index);
    /// The heaviest direction's light, or the default warm white from (0.5, 1, 0).
    static SceneLight dominantLight(const LightSummary& summary, float intensity, float distance);
};

} // namespace QELD
