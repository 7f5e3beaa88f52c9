#include "qeld/fb/multisampling.h"

namespace QELD {

namespace {

// The standard positions of 2, 4 and 8 samples, in 1/16 pixel from the centre.
constexpr vlarn::RenderMultisamplingLocation Positions2[] = {{4, 4}, {-4, -4}};
constexpr vlarn::RenderMultisamplingLocation Positions4[] = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
constexpr vlarn::RenderMultisamplingLocation Positions8[] = {{1, -3}, {-1, 3}, {5, 1},  {-3, -5},
                                                             {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};

} // namespace

vlarn::RenderMultisampling makeMultisampling(uint32_t sampleCount, bool sampleLocationsSupported) {
    vlarn::RenderMultisampling multisampling;
    const vlarn::RenderMultisamplingLocation* positions = nullptr;
    switch (sampleCount) {
    case 2: positions = Positions2; break;
    case 4: positions = Positions4; break;
    case 8: positions = Positions8; break;
    default: return multisampling;
    }
    multisampling.sampleCount = sampleCount;
    for (uint32_t i = 0; i < sampleCount; i++) multisampling.sampleLocations[i] = positions[i];
    multisampling.sampleLocationsEnabled = sampleLocationsSupported;
    return multisampling;
}

} // namespace QELD
