/*
 * Builds the multisampling description for a sample count, copying in a fixed table of sample
 * positions for counts of 2, 4 and 8.
 */
#include "qeld/fb/multisampling.h"

#include <algorithm>

namespace QELD {

namespace {

// Entry i becomes the location of sample i, so reordering a table moves samples. Each table must
// have exactly as many entries as its count, because the copy below reads that many.
constexpr vlarn::RenderMultisamplingLocation Positions2[] = {{2, 2}, {6, 6}};
constexpr vlarn::RenderMultisamplingLocation Positions4[] = {{3, 1}, {7, 3}, {1, 5}, {5, 7}};
constexpr vlarn::RenderMultisamplingLocation Positions8[] = {{4, 2}, {3, 5}, {6, 4}, {2, 1},
                                                             {1, 6}, {0, 3}, {5, 7}, {7, 0}};

} // namespace

vlarn::RenderMultisampling makeMultisampling(uint32_t sampleCount, bool sampleLocationsSupported) {
    vlarn::RenderMultisampling multisampling;
    if (!sampleLocationsSupported) return multisampling;
    // A record of no samples could make no pipeline.
    multisampling.sampleCount = std::max<uint32_t>(sampleCount, 1);
    multisampling.sampleLocationsEnabled = multisampling.sampleCount >= 2;
    const vlarn::RenderMultisamplingLocation* positions = nullptr;
    switch (sampleCount) {
    case 2: positions = Positions2; break;
    case 4: positions = Positions4; break;
    case 8: positions = Positions8; break;
    // Counts 0 and 1 leave here as a single sample with sample locations off.
    default: return multisampling;
    }
    std::copy(positions, positions + sampleCount, multisampling.sampleLocations);
    return multisampling;
}

} // namespace QELD
