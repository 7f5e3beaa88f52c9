/*
 * Answers size, DXGI and depth questions about render formats, and collects descriptor ranges into
 * a pipeline layout description made of raw pointers. PipelineLayoutSetup keeps the ranges of its
 * sets in one flat array, and setFirstRange marks where each set starts; getDescription() cuts the
 * array back into one view per set. The order is begin(), then the sets and other members, then
 * getDescription(). The description points into the setup's own vectors, so it holds only while
 * the setup is alive and unchanged.
 */
#include "vlarn/render_types.h"

#include <array>

namespace vlarn {

namespace {

// Rows must stand in the enum's order, since the enum value is the index. The array length comes
// from RenderFormat::COUNT: a surplus row fails to compile, but a forgotten one is silently filled
// with zeros.
struct FormatInfo {
    // Bytes per texel, or per 4x4 block for the BC formats: BC1 has 8 for 16 texels, half a byte
    // each.
    uint8_t size;
    uint8_t dxgi;
};

// Indexed by RenderFormat.
constexpr std::array<FormatInfo, size_t(RenderFormat::COUNT)> FormatTable = {{
    {1, 0},                                                  // UNKNOWN
    {16, 1}, {16, 2}, {16, 3}, {16, 4},                      // R32G32B32A32
    {12, 5}, {12, 6}, {12, 7}, {12, 8},                      // R32G32B32
    {8, 9}, {8, 10}, {8, 11}, {8, 12}, {8, 13}, {8, 14},     // R16G16B16A16
    {8, 15}, {8, 16}, {8, 17}, {8, 18},                      // R32G32
    {4, 27}, {4, 28}, {4, 30}, {4, 31}, {4, 32},             // R8G8B8A8
    {4, 87},                                                 // B8G8R8A8_UNORM
    {4, 33}, {4, 34}, {4, 35}, {4, 36}, {4, 37}, {4, 38},    // R16G16
    {4, 39},                                                 // R32_TYPELESS
    {4, 40},                                                 // D32_FLOAT
    {8, 19},                                                 // D32_FLOAT_S8_UINT (R32G8X24_TYPELESS)
    {4, 41}, {4, 42}, {4, 43},                               // R32_FLOAT, _UINT, _SINT
    {2, 48}, {2, 49}, {2, 50}, {2, 51}, {2, 52},             // R8G8
    {2, 53}, {2, 54},                                        // R16_TYPELESS, R16_FLOAT
    {2, 55},                                                 // D16_UNORM
    {2, 56}, {2, 57}, {2, 58}, {2, 59},                      // R16_UNORM.._SINT
    {1, 60}, {1, 61}, {1, 62}, {1, 63}, {1, 64},             // R8
    {8, 70}, {8, 71}, {8, 72},                               // BC1
    {16, 73}, {16, 74}, {16, 75},                            // BC2
    {16, 76}, {16, 77}, {16, 78},                            // BC3
    {8, 79}, {8, 80}, {8, 81},                               // BC4
    {16, 82}, {16, 83}, {16, 84},                            // BC5
    {16, 94}, {16, 95}, {16, 96},                            // BC6H
    {16, 97}, {16, 98}, {16, 99},                            // BC7
}};

} // namespace

uint32_t RenderFormatSize(RenderFormat format) {
    const auto index = uint32_t(format);
    // A value past the table gets 1, the same as UNKNOWN.
    return index < FormatTable.size() ? FormatTable[index].size : 1;
}

uint32_t toDXGI(RenderFormat format) {
    const auto index = uint32_t(format);
    // Table entries are one byte wide, so this marker cannot be mistaken for a real entry; UNKNOWN
    // gives 0 instead.
    return index < FormatTable.size() ? FormatTable[index].dxgi : 0xFFFFFFFFu;
}

// Typeless formats such as R32_TYPELESS give false, even where their texels are the size of a
// depth format's.
bool isDepthFormat(RenderFormat format) {
    return format == RenderFormat::D32_FLOAT || format == RenderFormat::D32_FLOAT_S8_UINT ||
           format == RenderFormat::D16_UNORM;
}

// Returns the index of the first new descriptor within the set: with 3 descriptors present, adding
// 2 samplers returns 3 and leaves a total of 5.
uint32_t DescriptorSetSetup::addImmutableSamplers(uint32_t binding, const RenderSampler* const* samplers,
                                                  uint32_t count) {
    // Copying frees the caller from keeping its array. Inserting at the front leaves earlier
    // copies where they are, so the pointers already stored in ranges stay valid.
    samplerCopies.emplace_front(samplers, samplers + count);
    ranges.push_back({RenderDescriptorRange::SamplerType, count, binding, samplerCopies.front().data()});
    rangeCount++;
    const uint32_t first = descriptorTotal;
    descriptorTotal += count;
    return first;
}

// Empties the setup for reuse. This drops the arrays that an earlier description points to, so
// that description must no longer be used.
void PipelineLayoutSetup::begin(bool isLocalLayout, bool allowInputLayoutFlag) {
    sets.clear();
    ranges.clear();
    setFirstRange.clear();
    samplerCopies.clear();
    pushConstantRanges.clear();
    rootDescriptors.clear();
    setBoundless.clear();
    setDescriptions.clear();
    isLocal = isLocalLayout;
    allowInputLayout = allowInputLayoutFlag;
    open = true;
}

namespace {

// Copies ranges to the end of the flat array together with their immutable sampler arrays, so the
// layout does not depend on how long the source set lives.
void appendRanges(PipelineLayoutSetup& layout, const RenderDescriptorRange* first, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        const RenderDescriptorRange& range = first[i];
        layout.ranges.push_back(range);
        if (range.immutableSamplers != nullptr) {
            layout.samplerCopies.emplace_front(range.immutableSamplers, range.immutableSamplers + range.count);
            // The pushed range still holds the source's pointer, so it is redirected to the copy.
            layout.ranges.back().immutableSamplers = layout.samplerCopies.front().data();
        }
    }
}

} // namespace

uint32_t PipelineLayoutSetup::addDescriptorSet(const DescriptorSetSetup& set) {
    const auto index = uint32_t(setFirstRange.size());
    // Noted before the ranges are appended: sets of 2 and 3 ranges give the starts 0 and 2.
    setFirstRange.push_back(uint32_t(ranges.size()));
    sets.push_back(set);
    setBoundless.emplace_back(false, 0);
    appendRanges(*this, set.ranges.data(), uint32_t(set.ranges.size()));
    return index;
}

// Unlike the other overload this adds nothing to sets, so set indices are counted by
// setFirstRange, which both extend.
uint32_t PipelineLayoutSetup::addDescriptorSet(const RenderDescriptorSetDescription& set) {
    const auto index = uint32_t(setFirstRange.size());
    setFirstRange.push_back(uint32_t(ranges.size()));
    setBoundless.emplace_back(set.lastRangeIsBoundless, set.boundlessRangeSize);
    appendRanges(*this, set.descriptorRanges, set.descriptorRangesCount);
    return index;
}

RenderPipelineLayoutDescription PipelineLayoutSetup::getDescription() {
    // Rebuilt on each call, because adding ranges may have moved their storage and left older
    // pointers dangling.
    setDescriptions.clear();
    for (size_t i = 0; i < setFirstRange.size(); i++) {
        const uint32_t first = setFirstRange[i];
        // A set ends where the next one starts, and the last at the end of the array: starts 0 and
        // 2 with 5 ranges give [0, 2) and [2, 5).
        const uint32_t end = i + 1 < setFirstRange.size() ? setFirstRange[i + 1] : uint32_t(ranges.size());
        RenderDescriptorSetDescription set;
        set.descriptorRanges = end > first ? ranges.data() + first : nullptr;
        set.descriptorRangesCount = end - first;
        set.lastRangeIsBoundless = setBoundless[i].first;
        set.boundlessRangeSize = setBoundless[i].second;
        setDescriptions.push_back(set);
    }
    RenderPipelineLayoutDescription description;
    description.pushConstantRanges = pushConstantRanges.data();
    description.pushConstantRangesCount = uint32_t(pushConstantRanges.size());
    description.descriptorSetDescs = setDescriptions.data();
    description.descriptorSetDescsCount = uint32_t(setDescriptions.size());
    description.rootDescriptorDescs = rootDescriptors.data();
    description.rootDescriptorDescsCount = uint32_t(rootDescriptors.size());
    description.isLocal = isLocal;
    description.allowInputLayout = allowInputLayout;
    return description;
}

} // namespace vlarn
