/*
 * Holds the parts of the D3D12 backend that can be worked out without a device: it translates
 * renderer descriptions into D3D12 structures, states and flags. The functions are mostly free of
 * state; the descriptor run allocator is the exception and guards its maps with a mutex. Values
 * with no D3D12 counterpart come back as an empty optional, or as false with an error text, and
 * larger builders check these before using them. Some results hold pointers into vectors stored
 * beside them, so those vectors must stay put while the result is in use.
 */
#include "vlarn_d3d12/d3d12_logic.h"

#include <algorithm>
#include <climits>

namespace vlarn {

// ---- Descriptor runs ----------------------------------------------------------------------

D3D12DescriptorRuns::D3D12DescriptorRuns(uint32_t size) : size_(size), freeCount_(size) {
    // A run of length 0 is never stored, so an allocator of size 0 starts with empty maps and
    // refuses all requests.
    if (size > 0) {
        insertRun(0, size);
    }
}

// Each free run is kept twice: sizes_ orders runs by length to find a fit, offsets_ orders them by
// start to find neighbours. The offsets_ entry also keeps the iterator of its sizes_ twin, so
// eraseRun can remove exactly that one among runs of equal length. The two maps must change
// together, with mutex_ held once the object is shared.
void D3D12DescriptorRuns::insertRun(uint32_t start, uint32_t length) {
    const auto sizeEntry = sizes_.emplace(length, start);
    offsets_.emplace(start, std::make_pair(length, sizeEntry));
}

// The sizes_ entry goes first, because its iterator is stored inside the offsets_ entry that is
// erased next.
void D3D12DescriptorRuns::eraseRun(OffsetMap::iterator run) {
    sizes_.erase(run->second.second);
    offsets_.erase(run);
}

// Best-fit allocation from the front of the chosen run. With free runs of 10 at offset 0 and 4 at
// offset 20, a request for 3 takes the shorter run, returns 20 and leaves 1 free at 23. The result
// is -1 for a count of 0 or when no single run is long enough.
int64_t D3D12DescriptorRuns::allocate(uint32_t count) {
    std::lock_guard lock(mutex_);
    // A quick refusal only: enough descriptors may be free in total and still be split over runs
    // that are too short.
    if (count == 0 || freeCount_ < count) {
        return -1;
    }
    // The shortest run that fits; equal lengths keep insertion order in the multimap.
    const auto best = sizes_.lower_bound(count);
    if (best == sizes_.end()) {
        return -1;
    }
    // Both values are copied out before eraseRun, which invalidates best.
    const uint32_t start = best->second;
    const uint32_t length = best->first;
    eraseRun(offsets_.find(start));
    if (length > count) {
        insertRun(start + count, length - count);
    }
    freeCount_ -= count;
    // The wider signed return type keeps -1 distinct from all 32-bit offsets.
    return start;
}

// Gives a run back and merges it with free neighbours on both sides, so that touching free runs
// never stay separate. For size 16 with 0..3 and 8..15 free, returning 4 descriptors at 4 leaves
// one run of 16 at 0. Returns false and changes nothing when the count is 0, the run leaves the
// heap or part of it is already free.
bool D3D12DescriptorRuns::free(uint32_t start, uint32_t count) {
    std::lock_guard lock(mutex_);
    // The end is tested by subtraction because start + count could overflow; start >= size_ is
    // tested first so that the subtraction cannot wrap.
    if (count == 0 || start >= size_ || count > size_ - start) {
        return false;
    }
    // The first free run that begins strictly after start. A free run beginning at start itself
    // therefore counts as the predecessor, and the overlap test on that side catches it.
    auto successor = offsets_.upper_bound(start);
    // A run returned twice, or overlapping a free run, would break the maps: ignore it.
    if (successor != offsets_.end() && successor->first < start + count) {
        return false;
    }
    // end() stands for no predecessor, since stepping back from begin() is not allowed.
    auto predecessor = successor == offsets_.begin() ? offsets_.end() : std::prev(successor);
    if (predecessor != offsets_.end() && predecessor->first + predecessor->second.first > start) {
        return false;
    }
    // All checks are done by now; from here on the count and both maps change together.
    freeCount_ += count;
    uint32_t runStart = start;
    uint32_t runLength = count;
    // A predecessor that ends exactly at start is absorbed, which moves the start of the merged
    // run back to its own.
    if (predecessor != offsets_.end() && predecessor->first + predecessor->second.first == start) {
        runStart = predecessor->first;
        runLength += predecessor->second.first;
        eraseRun(predecessor);
    }
    if (successor != offsets_.end() && successor->first == start + count) {
        runLength += successor->second.first;
        eraseRun(successor);
    }
    insertRun(runStart, runLength);
    return true;
}

// The total over all runs, so an allocation of this many can still fail when the free space is
// split.
uint32_t D3D12DescriptorRuns::freeCount() const {
    std::lock_guard lock(mutex_);
    return freeCount_;
}

// Returns a copy of (start, length) pairs in ascending order of start, so the caller can read it
// without the lock.
std::vector<std::pair<uint32_t, uint32_t>> D3D12DescriptorRuns::freeRuns() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (const auto& [start, entry] : offsets_) {
        runs.emplace_back(start, entry.first);
    }
    return runs;
}

// ---- Descriptor sets ----------------------------------------------------------------------

D3D12SetLayout buildD3D12SetLayout(const RenderDescriptorSetDescription& description) {
    // Flattens the ranges to one entry per descriptor in the parallel vectors types, inSamplerHeap
    // and heapIndices. Two textures, one sampler and a boundless texture range of size 100 give
    // heap indices 0, 1, 0, 2, a viewCount of 102, a samplerCount of 1 and a lastBindingIndex of
    // 3. Views and samplers are counted apart because they live in different D3D12 heaps.
    D3D12SetLayout layout;
    uint32_t rangeCount = description.descriptorRangesCount;
    // A null range pointer is treated as an empty set, whatever the count says.
    if (description.descriptorRanges == nullptr) {
        rangeCount = 0;
    }
    layout.boundless = description.lastRangeIsBoundless && rangeCount > 0;
    const uint32_t boundedCount = layout.boundless ? rangeCount - 1 : rangeCount;
    auto append = [&layout](const RenderDescriptorRange& range) {
        const bool sampler = range.type == D3D12RangeType::SAMPLER && range.immutableSamplers == nullptr;
        layout.types.push_back(range.type);
        layout.inSamplerHeap.push_back(sampler);
        // The counter is read before the caller raises it, so the first descriptor of each heap
        // gets index 0.
        layout.heapIndices.push_back(sampler ? layout.samplerCount : layout.viewCount);
        return sampler;
    };
    for (uint32_t r = 0; r < boundedCount; r++) {
        const RenderDescriptorRange& range = description.descriptorRanges[r];
        for (uint32_t i = 0; i < range.count; i++) {
            if (append(range)) {
                layout.samplerCount++;
            } else {
                layout.viewCount++;
            }
        }
    }
    // A boundless range adds a single entry for its first descriptor but reserves
    // boundlessRangeSize places in its heap. locateD3D12Descriptor works out the later ones from
    // that entry. It has to be the last range, since nothing after it could be given a fixed
    // index.
    if (layout.boundless) {
        const bool sampler = append(description.descriptorRanges[rangeCount - 1]);
        (sampler ? layout.samplerCount : layout.viewCount) += description.boundlessRangeSize;
    }
    // An empty layout and a layout with one descriptor both give 0 here, which is why lookups test
    // types for emptiness as well.
    layout.lastBindingIndex = layout.types.empty() ? 0 : uint32_t(layout.types.size() - 1);
    return layout;
}

// Maps a flat descriptor index to its type, heap and place inside the set's run. In a boundless
// layout, indices past the last entry continue from it: with lastBindingIndex 3 at heap index 2,
// index 50 lands on 2 + 47 = 49. The result is empty if the index is beyond a bounded layout or
// beyond the run the set holds.
std::optional<D3D12DescriptorSlot> locateD3D12Descriptor(const D3D12SetLayout& layout, uint32_t index,
                                                         uint32_t viewRunLength, uint32_t samplerRunLength) {
    if (layout.types.empty() || (!layout.boundless && index > layout.lastBindingIndex)) {
        return std::nullopt;
    }
    const uint32_t m = std::min(index, layout.lastBindingIndex);
    const bool sampler = layout.inSamplerHeap[m];
    // Added in 64 bits so that a very large index cannot wrap round and pass the length check
    // below.
    const uint64_t runIndex = uint64_t(layout.heapIndices[m]) + (index - m);
    // A run length of 0 rejects all indices of that heap.
    if (runIndex >= (sampler ? samplerRunLength : viewRunLength)) {
        return std::nullopt;
    }
    return D3D12DescriptorSlot{layout.types[m], sampler, uint32_t(runIndex)};
}

std::optional<D3D12_SHADER_RESOURCE_VIEW_DESC> d3d12AccelerationStructureViewDesc(uint32_t rangeType,
                                                                                  uint64_t location) {
    // The other range types need a different kind of view, so the caller gets nothing to write for
    // them.
    if (rangeType != D3D12RangeType::ACCELERATION_STRUCTURE) {
        return std::nullopt;
    }
    D3D12_SHADER_RESOURCE_VIEW_DESC srv{};
    srv.Format = DXGI_FORMAT_UNKNOWN;
    srv.ViewDimension = D3D12_SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE;
    srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    // The structure is named by its GPU address within the view; D3D12 expects a null resource
    // when such a view is created.
    srv.RaytracingAccelerationStructure.Location = location;
    return srv;
}

// Fills one of the three view descriptions, cbv, srv or uav, and kind tells the caller which one
// to use. The address matters for constant buffers alone; the other kinds are expressed in
// elements. On failure the result is empty and error holds the reason; on success error is left
// untouched.
std::optional<D3D12BufferView> d3d12BufferViewDesc(uint32_t rangeType, uint64_t address, uint64_t size,
                                                   const RenderBufferStructuredView* structuredView,
                                                   const RenderFormat* formattedViewFormat, std::string& error) {
    D3D12BufferView view{};
    view.srv.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
    view.srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
    const bool readWrite = rangeType == D3D12RangeType::READ_WRITE_FORMATTED_BUFFER ||
                           rangeType == D3D12RangeType::READ_WRITE_STRUCTURED_BUFFER ||
                           rangeType == D3D12RangeType::READ_WRITE_BYTE_ADDRESS_BUFFER;
    view.kind = readWrite ? D3D12BufferView::Kind::UNORDERED_ACCESS : D3D12BufferView::Kind::SHADER_RESOURCE;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    UINT64 firstElement = 0;
    UINT elements = 0;
    UINT stride = 0;
    bool raw = false;
    switch (rangeType) {
    case D3D12RangeType::CONSTANT_BUFFER:
        view.kind = D3D12BufferView::Kind::CONSTANT_BUFFER;
        view.cbv.BufferLocation = address;
        // D3D12 wants constant buffer views in multiples of 256 bytes, so a size of 100 becomes
        // 256.
        view.cbv.SizeInBytes = UINT(d3d12ConstantBufferSize(size));
        return view;
    case D3D12RangeType::FORMATTED_BUFFER:
    case D3D12RangeType::READ_WRITE_FORMATTED_BUFFER:
        // The element format cannot be derived from the buffer, so a missing one is an error
        // rather than a default.
        if (formattedViewFormat == nullptr) {
            error = "a formatted buffer descriptor needs a formatted view";
            return std::nullopt;
        }
        format = DXGI_FORMAT(toDXGI(*formattedViewFormat));
        // Whole elements only: 100 bytes of a 16-byte format give 6 elements, and the last 4 bytes
        // stay out of the view.
        elements = UINT(size / RenderFormatSize(*formattedViewFormat));
        break;
    case D3D12RangeType::STRUCTURED_BUFFER:
    case D3D12RangeType::READ_WRITE_STRUCTURED_BUFFER:
        // The stride is the divisor for the element count, so 0 has to be refused along with a
        // missing view.
        if (structuredView == nullptr || structuredView->structureByteStride == 0) {
            error = "a structured buffer descriptor needs a structured view with a stride";
            return std::nullopt;
        }
        firstElement = structuredView->firstElement;
        stride = structuredView->structureByteStride;
        // The count comes from size alone and does not subtract firstElement, so size must
        // describe the viewed part. With firstElement 10, stride 16 and size 64, the view covers
        // elements 10 to 13.
        elements = UINT(size / stride);
        break;
    case D3D12RangeType::BYTE_ADDRESS_BUFFER:
    case D3D12RangeType::READ_WRITE_BYTE_ADDRESS_BUFFER:
        // D3D12 raw views use this typeless 32-bit format together with the raw flag and count in
        // units of 4 bytes.
        format = DXGI_FORMAT_R32_TYPELESS;
        elements = UINT(size / 4);
        raw = true;
        break;
    default:
        error = "the descriptor does not take a buffer";
        return std::nullopt;
    }
    // format, elements and stride were gathered in locals because the read-only and read-write
    // descriptions are separate types with the same meaning.
    if (readWrite) {
        view.uav.Format = format;
        view.uav.Buffer.FirstElement = firstElement;
        view.uav.Buffer.NumElements = elements;
        view.uav.Buffer.StructureByteStride = stride;
        view.uav.Buffer.Flags = raw ? D3D12_BUFFER_UAV_FLAG_RAW : D3D12_BUFFER_UAV_FLAG_NONE;
    } else {
        view.srv.Format = format;
        view.srv.Buffer.FirstElement = firstElement;
        view.srv.Buffer.NumElements = elements;
        view.srv.Buffer.StructureByteStride = stride;
        view.srv.Buffer.Flags = raw ? D3D12_BUFFER_SRV_FLAG_RAW : D3D12_BUFFER_SRV_FLAG_NONE;
    }
    return view;
}

// ---- Barrier states -----------------------------------------------------------------------

D3D12_RESOURCE_STATES d3d12BufferState(RenderBarrierStages stages, RenderBufferFlags flags, bool writeAccess) {
    // D3D12 keeps acceleration structure buffers in this one state for life, so the flag outranks
    // stages and access.
    if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE) {
        return D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE;
    }
    // An exact comparison: copy combined with another stage does not count as a copy here and
    // falls through to the rules below.
    if (stages == RenderBarrierStage::COPY) {
        return writeAccess ? D3D12_RESOURCE_STATE_COPY_DEST : D3D12_RESOURCE_STATE_COPY_SOURCE;
    }
    if ((flags & RenderBufferFlag::UNORDERED_ACCESS) && writeAccess) {
        return D3D12_RESOURCE_STATE_UNORDERED_ACCESS;
    }
    if (!writeAccess) {
        // Read by both graphics and compute, so the two shader-read states are joined and no
        // transition is needed between the readers.
        if (stages == (RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE)) {
            return D3D12_RESOURCE_STATES(D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE |
                                         D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
        }
        if (stages == RenderBarrierStage::GRAPHICS) {
            if (flags & (RenderBufferFlag::VERTEX | RenderBufferFlag::CONSTANT)) {
                return D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER;
            }
            if (flags & RenderBufferFlag::INDEX) {
                return D3D12_RESOURCE_STATE_INDEX_BUFFER;
            }
            return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
        }
    }
    // Reached by writes to a buffer without unordered access and by reads whose stages match none
    // of the cases, such as compute alone. D3D12 can promote a buffer out of COMMON implicitly on
    // first use.
    return D3D12_RESOURCE_STATE_COMMON;
}

D3D12_RESOURCE_STATES d3d12TextureState(RenderBarrierStages stages, RenderTextureLayout layout,
                                        RenderTextureFlags flags) {
    // The layout decides the state; stages are consulted for SHADER_READ and flags for GENERAL,
    // and the other layouts ignore both.
    switch (layout) {
    case RenderTextureLayout::GENERAL:
        return (flags & RenderTextureFlag::UNORDERED_ACCESS) ? D3D12_RESOURCE_STATE_UNORDERED_ACCESS
                                                              : D3D12_RESOURCE_STATE_COMMON;
    case RenderTextureLayout::SHADER_READ:
        if (stages == RenderBarrierStage::GRAPHICS) {
            return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
        }
        if (stages == RenderBarrierStage::COMPUTE) {
            return D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
        }
        // For any mix of stages, both shader-read states are given, which covers pixel shaders and
        // the rest.
        return D3D12_RESOURCE_STATES(D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE |
                                     D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    case RenderTextureLayout::COLOR_WRITE:
        return D3D12_RESOURCE_STATE_RENDER_TARGET;
    case RenderTextureLayout::DEPTH_WRITE:
        return D3D12_RESOURCE_STATE_DEPTH_WRITE;
    case RenderTextureLayout::DEPTH_READ:
        // Depth testing is joined with both shader-read states, so a texture can serve as
        // read-only depth and be sampled at the same time.
        return D3D12_RESOURCE_STATES(D3D12_RESOURCE_STATE_DEPTH_READ | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE |
                                     D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
    case RenderTextureLayout::COPY_SOURCE:
        return D3D12_RESOURCE_STATE_COPY_SOURCE;
    case RenderTextureLayout::COPY_DEST:
        return D3D12_RESOURCE_STATE_COPY_DEST;
    case RenderTextureLayout::RESOLVE_SOURCE:
        return D3D12_RESOURCE_STATE_RESOLVE_SOURCE;
    case RenderTextureLayout::RESOLVE_DEST:
        return D3D12_RESOURCE_STATE_RESOLVE_DEST;
    default:
        return D3D12_RESOURCE_STATE_COMMON;
    }
}

// Chooses between no barrier, a transition and a UAV barrier. An unchanged state normally needs
// nothing, but with unordered access a UAV barrier is still required, as earlier writes must
// finish before the next access although the state stays the same. Without a resource, or on a
// copy queue, the answer is NONE.
D3D12BarrierKind d3d12BarrierKind(D3D12_RESOURCE_STATES current, D3D12_RESOURCE_STATES next, bool hasResource,
                                  bool copyQueue, bool unorderedAccess) {
    if (!hasResource || copyQueue) {
        return D3D12BarrierKind::NONE;
    }
    if (current == next) {
        return unorderedAccess ? D3D12BarrierKind::UAV : D3D12BarrierKind::NONE;
    }
    return D3D12BarrierKind::TRANSITION;
}

// ---- Root signatures ----------------------------------------------------------------------

D3D12_DESCRIPTOR_RANGE_TYPE d3d12DescriptorRangeType(uint32_t rangeType) {
    switch (rangeType) {
    case D3D12RangeType::CONSTANT_BUFFER:
        return D3D12_DESCRIPTOR_RANGE_TYPE_CBV;
    case D3D12RangeType::SAMPLER:
        return D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER;
    case D3D12RangeType::READ_WRITE_FORMATTED_BUFFER:
    case D3D12RangeType::READ_WRITE_TEXTURE:
    case D3D12RangeType::READ_WRITE_STRUCTURED_BUFFER:
    case D3D12RangeType::READ_WRITE_BYTE_ADDRESS_BUFFER:
        return D3D12_DESCRIPTOR_RANGE_TYPE_UAV;
    // Whatever is not listed above is treated as a shader resource, which covers textures,
    // read-only buffers and acceleration structures.
    default:
        return D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
    }
}

namespace {

// Copies the sampler settings into the form that is baked into a root signature, where it takes a
// register and space of its own and needs no heap descriptor.
D3D12_STATIC_SAMPLER_DESC staticSampler(const D3D12SamplerRecord& record, uint32_t shaderRegister,
                                        uint32_t registerSpace) {
    D3D12_STATIC_SAMPLER_DESC s{};
    s.Filter = record.desc.Filter;
    s.AddressU = record.desc.AddressU;
    s.AddressV = record.desc.AddressV;
    s.AddressW = record.desc.AddressW;
    s.MipLODBias = record.desc.MipLODBias;
    s.MaxAnisotropy = record.desc.MaxAnisotropy;
    s.ComparisonFunc = record.desc.ComparisonFunc;
    s.MinLOD = record.desc.MinLOD;
    s.MaxLOD = record.desc.MaxLOD;
    // Static samplers accept three fixed border colours, not four floats, so the number kept in
    // the record is used instead of desc.BorderColor.
    s.BorderColor = record.borderColor == 3   ? D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE
                    : record.borderColor == 2 ? D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK
                                              : D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK;
    s.ShaderRegister = shaderRegister;
    s.RegisterSpace = registerSpace;
    // Values other than 2, 3 and 4 make the sampler visible to all stages; 0, which
    // d3d12SamplerFields sets, is one of them.
    switch (record.shaderVisibility) {
    case 2: s.ShaderVisibility = D3D12_SHADER_VISIBILITY_VERTEX; break;
    case 3: s.ShaderVisibility = D3D12_SHADER_VISIBILITY_GEOMETRY; break;
    case 4: s.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL; break;
    default: s.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL; break;
    }
    return s;
}

} // namespace

// Lays out root parameters in a fixed order: push constants, then for each set a view table and a
// sampler table, then root descriptors. One push constant range, a set with a texture and a
// sampler, and one root descriptor give parameters 0, 1, 2 and 3, with setViewTable {1} and
// setSamplerTable {2}. Command recording has to use these recorded indices, since tables without
// ranges are left out.
D3D12RootLayout buildD3D12RootLayout(const RenderPipelineLayoutDescription& description,
                                     const D3D12SamplerRecord* (*samplerRecord)(const RenderSampler*)) {
    D3D12RootLayout layout;
    for (uint32_t i = 0; i < description.pushConstantRangesCount; i++) {
        const RenderPushConstantRange& range = description.pushConstantRanges[i];
        D3D12_ROOT_PARAMETER parameter{};
        parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        parameter.Constants.ShaderRegister = range.binding;
        parameter.Constants.RegisterSpace = range.set;
        // Root constants are counted in 32-bit values, rounded up: 10 bytes take 3.
        parameter.Constants.Num32BitValues = (range.size + 3) / 4;
        parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        layout.parameters.push_back(parameter);
    }

    // Size the range lists first: the table parameters point into them.
    size_t viewTotal = 0;
    size_t samplerTotal = 0;
    for (uint32_t s = 0; s < description.descriptorSetDescsCount; s++) {
        const RenderDescriptorSetDescription& set = description.descriptorSetDescs[s];
        for (uint32_t r = 0; r < set.descriptorRangesCount; r++) {
            const RenderDescriptorRange& range = set.descriptorRanges[r];
            // This test must match the one in the filling loop below; a range counted differently
            // there could push a vector beyond its reserved size.
            if (range.immutableSamplers != nullptr) {
                continue;
            }
            (range.type == D3D12RangeType::SAMPLER ? samplerTotal : viewTotal)++;
        }
    }
    // With the full size reserved, push_back never moves the buffers, so addresses taken for the
    // first set stay good while later sets are added. The parameters remain usable as long as
    // these two vectors keep their buffers.
    layout.viewRanges.reserve(viewTotal);
    layout.samplerRanges.reserve(samplerTotal);

    for (uint32_t s = 0; s < description.descriptorSetDescsCount; s++) {
        const RenderDescriptorSetDescription& set = description.descriptorSetDescs[s];
        // The vectors are shared by all sets; these positions mark where the ranges of this set
        // begin.
        const size_t firstView = layout.viewRanges.size();
        const size_t firstSampler = layout.samplerRanges.size();
        // Offsets count from the start of a table, so they begin again at 0 for each set,
        // separately for views and samplers.
        uint32_t viewOffset = 0;
        uint32_t samplerOffset = 0;
        for (uint32_t r = 0; r < set.descriptorRangesCount; r++) {
            const RenderDescriptorRange& range = set.descriptorRanges[r];
            if (range.immutableSamplers != nullptr) {
                // Each sampler of the range takes its own register, counted from the binding.
                for (uint32_t i = 0; i < range.count; i++) {
                    const D3D12SamplerRecord* record =
                        samplerRecord != nullptr ? samplerRecord(range.immutableSamplers[i]) : nullptr;
                    // A sampler without a record is passed over; a null samplerRecord callback
                    // therefore yields no static samplers at all.
                    if (record != nullptr) {
                        layout.staticSamplers.push_back(staticSampler(*record, range.binding + i, s));
                    }
                }
                continue;
            }
            const bool sampler = range.type == D3D12RangeType::SAMPLER;
            const bool boundless = set.lastRangeIsBoundless && r + 1 == set.descriptorRangesCount;
            D3D12_DESCRIPTOR_RANGE d3dRange{};
            d3dRange.RangeType = d3d12DescriptorRangeType(range.type);
            // UINT_MAX declares an unbounded range in D3D12, which is possible only at the end of
            // a table.
            d3dRange.NumDescriptors = boundless ? UINT_MAX : range.count;
            d3dRange.BaseShaderRegister = range.binding;
            // The position of the set in the description serves as its register space, so equal
            // bindings in different sets do not collide.
            d3dRange.RegisterSpace = s;
            uint32_t& offset = sampler ? samplerOffset : viewOffset;
            // The offset is stored before it is advanced: view ranges of 2, 1 and 4 descriptors
            // start at 0, 2 and 3.
            d3dRange.OffsetInDescriptorsFromTableStart = offset;
            offset += range.count;
            (sampler ? layout.samplerRanges : layout.viewRanges).push_back(d3dRange);
        }
        // Covers all ranges from first to the current end of the vector, so it must run before the
        // next set adds its own.
        auto appendTable = [&layout](std::vector<D3D12_DESCRIPTOR_RANGE>& ranges, size_t first) {
            D3D12_ROOT_PARAMETER parameter{};
            parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
            parameter.DescriptorTable.NumDescriptorRanges = UINT(ranges.size() - first);
            parameter.DescriptorTable.pDescriptorRanges = ranges.data() + first;
            parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
            layout.parameters.push_back(parameter);
        };
        // The index is recorded even when no table follows. It then equals the index of whichever
        // parameter is appended next, so it means something only for a set that has view ranges;
        // the same holds for the sampler index.
        layout.setViewTable.push_back(uint32_t(layout.parameters.size()));
        if (layout.viewRanges.size() > firstView) {
            appendTable(layout.viewRanges, firstView);
        }
        layout.setSamplerTable.push_back(uint32_t(layout.parameters.size()));
        if (layout.samplerRanges.size() > firstSampler) {
            appendTable(layout.samplerRanges, firstSampler);
        }
    }

    for (uint32_t i = 0; i < description.rootDescriptorDescsCount; i++) {
        const RenderRootDescriptorDesc& root = description.rootDescriptorDescs[i];
        // Recorded before the push, when the current size is the index the new parameter is about
        // to get.
        layout.rootDescriptors.emplace_back(uint32_t(layout.parameters.size()), root.type);
        D3D12_ROOT_PARAMETER parameter{};
        // Type 2 becomes a shader resource and 3 an unordered access view; all other values become
        // a constant buffer view.
        parameter.ParameterType = root.type == 2   ? D3D12_ROOT_PARAMETER_TYPE_SRV
                                  : root.type == 3 ? D3D12_ROOT_PARAMETER_TYPE_UAV
                                                   : D3D12_ROOT_PARAMETER_TYPE_CBV;
        parameter.Descriptor.ShaderRegister = root.shaderRegister;
        parameter.Descriptor.RegisterSpace = root.registerSpace;
        parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        layout.parameters.push_back(parameter);
    }

    uint32_t flags = D3D12_ROOT_SIGNATURE_FLAG_NONE;
    if (description.isLocal) {
        flags |= D3D12_ROOT_SIGNATURE_FLAG_LOCAL_ROOT_SIGNATURE;
    }
    if (description.allowInputLayout) {
        flags |= D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;
    }
    layout.flags = D3D12_ROOT_SIGNATURE_FLAGS(flags);
    return layout;
}

// ---- Samplers -----------------------------------------------------------------------------

D3D12SamplerRecord toD3D12Sampler(const D3D12SamplerFields& f) {
    // Works on plain integers rather than enums, so values out of range can be replaced by
    // defaults instead of reaching D3D12.
    D3D12SamplerRecord record;
    D3D12_SAMPLER_DESC& d = record.desc;
    // The bit that turns a D3D12 filter into its comparison variant.
    constexpr uint32_t comparison = 0x80;
    if (f.anisotropyEnabled) {
        // 0x55 is D3D12's anisotropic filter; it already implies linear filtering, so the separate
        // min, mag and mip settings are ignored. With comparison it becomes 0xD5.
        d.Filter = D3D12_FILTER(0x55 | (f.comparisonEnabled ? comparison : 0));
    } else {
        // D3D12 packs the linear choices as bits: 0x10 for min, 0x4 for mag, 0x1 for mip. Min and
        // mag set to 2 with another mip mode give 0x14, linear min and mag with point mip.
        uint32_t filter = 0;
        filter |= f.minFilter == 2 ? 0x10 : 0;
        filter |= f.magFilter == 2 ? 0x4 : 0;
        filter |= f.mipmapMode == 2 ? 0x1 : 0;
        filter |= f.comparisonEnabled ? comparison : 0;
        d.Filter = D3D12_FILTER(filter);
    }
    auto address = [](uint32_t mode) {
        // Modes 2 to 5 carry the same numbers as in D3D12; 1 and anything outside the range become
        // wrap.
        return (mode >= 2 && mode <= 5) ? D3D12_TEXTURE_ADDRESS_MODE(mode) : D3D12_TEXTURE_ADDRESS_MODE_WRAP;
    };
    d.AddressU = address(f.addressU);
    d.AddressV = address(f.addressV);
    d.AddressW = address(f.addressW);
    d.MipLODBias = f.mipLODBias;
    d.MaxAnisotropy = f.anisotropyEnabled ? f.maxAnisotropy : 1;
    // Values 2 to 8 pass through unchanged. Without comparison, or with a number outside that
    // range, NEVER is used.
    d.ComparisonFunc = (f.comparisonEnabled && f.comparisonFunc >= 2 && f.comparisonFunc <= 8)
                           ? D3D12_COMPARISON_FUNC(f.comparisonFunc)
                           : D3D12_COMPARISON_FUNC_NEVER;
    // Border 3 gives opaque white, 2 gives opaque black, and the rest transparent black, matching
    // the choices staticSampler makes from the same number.
    const float alpha = f.borderColor == 2 || f.borderColor == 3 ? 1.0f : 0.0f;
    const float colour = f.borderColor == 3 ? 1.0f : 0.0f;
    d.BorderColor[0] = d.BorderColor[1] = d.BorderColor[2] = colour;
    d.BorderColor[3] = alpha;
    d.MinLOD = f.minLOD;
    d.MaxLOD = f.maxLOD;
    // Kept beside the D3D12 description because staticSampler needs the number, which a heap
    // sampler does not.
    record.borderColor = f.borderColor;
    record.shaderVisibility = f.shaderVisibility;
    return record;
}

// Turns the enums of the description into the integers that toD3D12Sampler checks for range.
D3D12SamplerFields d3d12SamplerFields(const RenderSamplerDescription& d) {
    D3D12SamplerFields f;
    f.minFilter = uint32_t(d.minFilter);
    f.magFilter = uint32_t(d.magFilter);
    f.mipmapMode = uint32_t(d.mipmapMode);
    f.addressU = uint32_t(d.addressU);
    f.addressV = uint32_t(d.addressV);
    f.addressW = uint32_t(d.addressW);
    f.mipLODBias = d.mipLODBias;
    f.maxAnisotropy = d.maxAnisotropy;
    f.anisotropyEnabled = d.anisotropyEnabled;
    f.comparisonFunc = uint32_t(d.comparisonFunc);
    f.comparisonEnabled = d.comparisonEnabled;
    f.borderColor = uint32_t(d.borderColor);
    f.minLOD = d.minLOD;
    f.maxLOD = d.maxLOD;
    // Visibility is not taken from the description; 0 makes staticSampler choose all stages.
    f.shaderVisibility = 0;
    return f;
}

// ---- Graphics pipelines -------------------------------------------------------------------

std::optional<D3D12Topology> toD3D12Topology(uint32_t topology) {
    // Strips end and restart at index 0xFFFF; in lists that value stays an ordinary index.
    const auto none = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_DISABLED;
    const auto cut = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF;
    switch (topology) {
    case 1: return D3D12Topology{D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT, none};
    case 2: return D3D12Topology{D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE, none};
    case 3: return D3D12Topology{D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE, cut};
    case 4:
    // 6 shares the list type of 4, in line with the topology choice in
    // buildD3D12GraphicsPipelineState.
    case 6: return D3D12Topology{D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE, none};
    case 5: return D3D12Topology{D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE, cut};
    default: return std::nullopt;
    }
}

// The numbers 1 to 3 equal those of D3D12, so a range check is enough before the cast. The
// comparison, stencil and blend operation converters below work the same way.
std::optional<D3D12_CULL_MODE> toD3D12CullMode(uint32_t cullMode) {
    if (cullMode < 1 || cullMode > 3) {
        return std::nullopt;
    }
    return D3D12_CULL_MODE(cullMode);
}

std::optional<D3D12_COMPARISON_FUNC> toD3D12ComparisonFunc(uint32_t func) {
    if (func < 1 || func > 8) {
        return std::nullopt;
    }
    return D3D12_COMPARISON_FUNC(func);
}

std::optional<D3D12_STENCIL_OP> toD3D12StencilOp(uint32_t op) {
    if (op < 1 || op > 8) {
        return std::nullopt;
    }
    return D3D12_STENCIL_OP(op);
}

// Follows D3D12's numbering up to 11. D3D12 leaves 12 and 13 unused, so 12 to 17 are shifted by
// two and arrive at 14 to 19.
std::optional<D3D12_BLEND> toD3D12Blend(uint32_t factor) {
    if (factor == 1) {
        return D3D12_BLEND_ZERO;
    }
    if (factor >= 2 && factor <= 11) {
        return D3D12_BLEND(factor);
    }
    if (factor >= 12 && factor <= 17) {
        return D3D12_BLEND(factor + 2);
    }
    return std::nullopt;
}

std::optional<D3D12_BLEND_OP> toD3D12BlendOp(uint32_t op) {
    if (op < 1 || op > 5) {
        return std::nullopt;
    }
    return D3D12_BLEND_OP(op);
}

// D3D12 numbers logic operations from 0 while these start at 1, so 1 becomes 0 and 16 becomes 15.
std::optional<D3D12_LOGIC_OP> toD3D12LogicOp(uint32_t op) {
    if (op < 1 || op > 16) {
        return std::nullopt;
    }
    return D3D12_LOGIC_OP(op - 1);
}

// All four values must be valid, even if the pipeline has stencil switched off, because the caller
// converts both faces without looking at that switch.
std::optional<D3D12_DEPTH_STENCILOP_DESC> toD3D12StencilOpDesc(const D3D12StencilFields& fields) {
    const auto fail = toD3D12StencilOp(fields.failOp);
    const auto depthFail = toD3D12StencilOp(fields.depthFailOp);
    const auto pass = toD3D12StencilOp(fields.passOp);
    const auto func = toD3D12ComparisonFunc(fields.func);
    if (!fail || !depthFail || !pass || !func) {
        return std::nullopt;
    }
    return D3D12_DEPTH_STENCILOP_DESC{*fail, *depthFail, *pass, *func};
}

// D3D12 does not accept a typeless format for a depth target, so the 64-bit depth-stencil format
// is given its typed form. Pipelines and depth views both go through here, which keeps their
// formats equal, as D3D12 requires when drawing.
DXGI_FORMAT d3d12DepthTargetFormat(RenderFormat format) {
    const auto dxgi = DXGI_FORMAT(toDXGI(format));
    return dxgi == DXGI_FORMAT_R32G8X24_TYPELESS ? DXGI_FORMAT_D32_FLOAT_S8X24_UINT : dxgi;
}

namespace {

// Checks the upper bound only, as the value is compared unsigned; COUNT itself is rejected.
bool validDXGI(RenderFormat format) {
    return uint32_t(format) < uint32_t(RenderFormat::COUNT);
}

D3D12StencilFields stencilFields(const RenderStencilOpDescription& face) {
    return {uint32_t(face.passOp), uint32_t(face.failOp), uint32_t(face.depthFailOp), uint32_t(face.stencilFunc)};
}

} // namespace

// Fills state.desc and the data D3D12 keeps outside the pipeline. Pass error in empty: any text
// left in it makes the first check fail. After a false return, state may be partly filled and must
// not be used. On success desc.InputLayout points into state.inputElements, so that vector must
// not change before the pipeline is created.
bool buildD3D12GraphicsPipelineState(const RenderGraphicsPipelineDescription& description,
                                     ID3D12RootSignature* rootSignature,
                                     D3D12_SHADER_BYTECODE (*byteCode)(const RenderShader*),
                                     D3D12GraphicsPipelineState& state, std::string& error) {
    D3D12_GRAPHICS_PIPELINE_STATE_DESC& d = state.desc;
    d = {};
    state.inputElements.clear();
    state.inputSlots.clear();

    // All of these are converted first and dereferenced only after the checks below. When several
    // are invalid, the first one in the order of the checks is reported.
    const auto topology = toD3D12Topology(uint32_t(description.primitiveTopology));
    const auto cullMode = toD3D12CullMode(uint32_t(description.cullMode));
    const auto depthFunc = toD3D12ComparisonFunc(uint32_t(description.depthFunction));
    const auto frontFace = toD3D12StencilOpDesc(stencilFields(description.stencilFrontFace));
    const auto backFace = toD3D12StencilOpDesc(stencilFields(description.stencilBackFace));
    const auto logicOp = toD3D12LogicOp(uint32_t(description.logicOp));
    if (!topology) {
        error = "primitive topology";
    } else if (!cullMode) {
        error = "cull mode";
    } else if (!depthFunc) {
        error = "depth function";
    } else if (!frontFace) {
        error = "front-face stencil operations";
    } else if (!backFace) {
        error = "back-face stencil operations";
    } else if (!logicOp) {
        error = "logic operation";
    } else if (description.renderTargetCount > RenderGraphicsPipelineDescription::MaxRenderTargets) {
        error = "render-target count";
    } else if (!validDXGI(description.depthTargetFormat)) {
        error = "depth-target format";
    }
    if (!error.empty()) {
        return false;
    }

    d.pRootSignature = rootSignature;
    // Without the callback, all shader stages stay empty in the description.
    if (byteCode != nullptr) {
        d.VS = description.vertexShader != nullptr ? byteCode(description.vertexShader) : D3D12_SHADER_BYTECODE{};
        d.GS = description.geometryShader != nullptr ? byteCode(description.geometryShader) : D3D12_SHADER_BYTECODE{};
        d.PS = description.pixelShader != nullptr ? byteCode(description.pixelShader) : D3D12_SHADER_BYTECODE{};
    }
    // All samples are written; a zero mask would discard all colour output.
    d.SampleMask = 0xFFFFFFFFu;
    d.SampleDesc.Count = description.multisampling.sampleCount;
    d.SampleDesc.Quality = 0;
    // The pipeline knows only the broad kind, such as triangle; list or strip is set on the
    // command list and kept in state.topology.
    d.PrimitiveTopologyType = topology->type;
    d.IBStripCutValue = topology->stripCut;
    // The D3D_PRIMITIVE_TOPOLOGY values of the five list and strip kinds equal ours; the
    // sixth kind is drawn as a triangle list.
    state.topology = description.primitiveTopology == RenderPrimitiveTopology::TRIANGLE_FAN
                         ? uint32_t(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST)
                         : uint32_t(description.primitiveTopology);

    D3D12_RASTERIZER_DESC& r = d.RasterizerState;
    r.FillMode = D3D12_FILL_MODE_SOLID;
    r.CullMode = *cullMode;
    r.FrontCounterClockwise = description.frontFace == RenderFrontFace::COUNTER_CLOCKWISE;
    r.DepthBias = description.depthBias;
    r.DepthBiasClamp = description.depthBiasClamp;
    r.SlopeScaledDepthBias = description.slopeScaledDepthBias;
    r.DepthClipEnable = description.depthClipEnabled;

    D3D12_DEPTH_STENCIL_DESC& ds = d.DepthStencilState;
    ds.DepthEnable = description.depthEnabled;
    ds.DepthWriteMask = description.depthWriteEnabled ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
    ds.DepthFunc = *depthFunc;
    ds.StencilEnable = description.stencilEnabled;
    // D3D12 stencil masks have 8 bits, so higher bits are dropped.
    ds.StencilReadMask = UINT8(description.stencilReadMask);
    ds.StencilWriteMask = UINT8(description.stencilWriteMask);
    ds.FrontFace = *frontFace;
    ds.BackFace = *backFace;
    // D3D12 sets the reference value on the command list rather than in the pipeline, so it
    // travels beside the description.
    state.stencilReference = description.stencilReference;

    D3D12_BLEND_DESC& blend = d.BlendState;
    blend.AlphaToCoverageEnable = description.alphaToCoverageEnabled;
    // Each target blends by its own record, as in the Vulkan backend; logic ops need the
    // shared form.
    blend.IndependentBlendEnable = description.renderTargetCount > 1 && !description.logicOpEnabled;
    d.NumRenderTargets = description.renderTargetCount;
    for (uint32_t i = 0; i < description.renderTargetCount; i++) {
        const RenderBlendDescription& target = description.renderTargetBlend[i];
        const auto srcBlend = toD3D12Blend(uint32_t(target.srcBlend));
        const auto dstBlend = toD3D12Blend(uint32_t(target.dstBlend));
        const auto blendOp = toD3D12BlendOp(uint32_t(target.blendOp));
        const auto srcBlendAlpha = toD3D12Blend(uint32_t(target.srcBlendAlpha));
        const auto dstBlendAlpha = toD3D12Blend(uint32_t(target.dstBlendAlpha));
        const auto blendOpAlpha = toD3D12BlendOp(uint32_t(target.blendOpAlpha));
        // Blend factors are checked even for targets whose blending is off, so unused fields must
        // hold valid values too.
        if (!srcBlend || !dstBlend || !blendOp || !srcBlendAlpha || !dstBlendAlpha || !blendOpAlpha) {
            error = "blend of render target " + std::to_string(i);
            return false;
        }
        if (!validDXGI(description.renderTargetFormat[i])) {
            error = "format of render target " + std::to_string(i);
            return false;
        }
        d.RTVFormats[i] = DXGI_FORMAT(toDXGI(description.renderTargetFormat[i]));
        D3D12_RENDER_TARGET_BLEND_DESC& b = blend.RenderTarget[i];
        b.BlendEnable = target.blendEnabled;
        // One switch and one operation from the description go to all targets.
        b.LogicOpEnable = description.logicOpEnabled;
        b.SrcBlend = *srcBlend;
        b.DestBlend = *dstBlend;
        b.BlendOp = *blendOp;
        b.SrcBlendAlpha = *srcBlendAlpha;
        b.DestBlendAlpha = *dstBlendAlpha;
        b.BlendOpAlpha = *blendOpAlpha;
        b.LogicOp = *logicOp;
        b.RenderTargetWriteMask = target.renderTargetWriteMask;
    }
    d.DSVFormat = d3d12DepthTargetFormat(description.depthTargetFormat);

    if (description.inputSlots != nullptr) {
        // A copy, so the slots are still there after the description is gone, for example for
        // stride lookups.
        state.inputSlots.assign(description.inputSlots, description.inputSlots + description.inputSlotsCount);
    }
    for (uint32_t i = 0; description.inputElements != nullptr && i < description.inputElementsCount; i++) {
        const RenderInputElement& element = description.inputElements[i];
        if (!validDXGI(element.format)) {
            error = "format of input element " + std::to_string(i);
            state.inputElements.clear();
            return false;
        }
        // An element whose slot is not in the list counts as per-vertex; if an index occurs twice,
        // the first slot decides.
        bool perInstance = false;
        for (const RenderInputSlot& slot : state.inputSlots) {
            if (slot.index == element.slotIndex) {
                perInstance = slot.classification == RenderInputSlotClassification::PER_INSTANCE_DATA;
                break;
            }
        }
        D3D12_INPUT_ELEMENT_DESC e{};
        // Only the pointer is stored; the name must stay alive until the pipeline has been
        // created.
        e.SemanticName = element.semanticName;
        e.SemanticIndex = element.semanticIndex;
        e.Format = DXGI_FORMAT(toDXGI(element.format));
        e.InputSlot = element.slotIndex;
        e.AlignedByteOffset = element.alignedByteOffset;
        e.InputSlotClass = perInstance ? D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA
                                       : D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA;
        // D3D12 demands 0 for per-vertex data; 1 moves on to new data with each instance.
        e.InstanceDataStepRate = perInstance ? 1 : 0;
        state.inputElements.push_back(e);
    }
    // Taken after the loop, because push_back may move the elements while the vector grows.
    d.InputLayout.pInputElementDescs = state.inputElements.empty() ? nullptr : state.inputElements.data();
    d.InputLayout.NumElements = UINT(state.inputElements.size());
    return true;
}

// ---- Command lists ------------------------------------------------------------------------

std::optional<D3D12_COMMAND_LIST_TYPE> toD3D12CommandListType(RenderCommandListType type) {
    switch (type) {
    case RenderCommandListType::DIRECT: return D3D12_COMMAND_LIST_TYPE_DIRECT;
    case RenderCommandListType::COMPUTE: return D3D12_COMMAND_LIST_TYPE_COMPUTE;
    case RenderCommandListType::COPY: return D3D12_COMMAND_LIST_TYPE_COPY;
    default: return std::nullopt;
    }
}

// Adds at most one barrier to a batch the caller submits later, and brings the tracked state up to
// date. Because current is a reference to that state, a second call with the same next finds
// nothing to do, except for the UAV barrier with unordered access.
void collectD3D12Barrier(ID3D12Resource* resource, D3D12_RESOURCE_STATES& current, D3D12_RESOURCE_STATES next,
                         bool copyQueue, bool unorderedAccess, std::vector<D3D12_RESOURCE_BARRIER>& barriers) {
    D3D12_RESOURCE_BARRIER barrier{};
    switch (d3d12BarrierKind(current, next, resource != nullptr, copyQueue, unorderedAccess)) {
    case D3D12BarrierKind::NONE:
        break;
    case D3D12BarrierKind::UAV:
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_UAV;
        barrier.UAV.pResource = resource;
        barriers.push_back(barrier);
        break;
    case D3D12BarrierKind::TRANSITION:
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition.pResource = resource;
        // One state is tracked for the whole resource, so all mips and slices change together.
        barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
        barrier.Transition.StateBefore = current;
        barrier.Transition.StateAfter = next;
        barriers.push_back(barrier);
        break;
    }
    // Must come after the barrier is built, which needs the old value as StateBefore.
    current = next;
}

// Computes the GPU address range of each shader table inside one shared buffer. With the table at
// 0x1000, a group at offset 64 with startIndex 2 and stride 32 begins at 0x1080.
D3D12_DISPATCH_RAYS_DESC d3d12DispatchRaysDesc(uint64_t tableAddress, const RenderShaderBindingGroupsInfo& groups,
                                               uint32_t width, uint32_t height, uint32_t depth) {
    auto start = [tableAddress](const RenderShaderBindingGroupInfo& group) -> uint64_t {
        // An empty group gets address 0, which D3D12 reads as an absent table. The product is
        // formed in 64 bits so that it cannot overflow.
        return group.size != 0 ? tableAddress + group.offset + uint64_t(group.startIndex) * group.stride : 0;
    };
    D3D12_DISPATCH_RAYS_DESC d{};
    // Ray generation is a single record, so D3D12 takes no stride for it.
    d.RayGenerationShaderRecord = {start(groups.rayGen), groups.rayGen.size};
    d.MissShaderTable = {start(groups.miss), groups.miss.size, groups.miss.stride};
    d.HitGroupTable = {start(groups.hitGroup), groups.hitGroup.size, groups.hitGroup.stride};
    d.CallableShaderTable = {start(groups.callable), groups.callable.size, groups.callable.stride};
    d.Width = width;
    d.Height = height;
    d.Depth = depth;
    return d;
}

// ---- Acceleration structures ----------------------------------------------------------

D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAGS d3d12AccelerationStructureBuildFlags(bool preferFastBuild,
                                                                                        bool preferFastTrace) {
    // With neither preference set, the driver chooses the balance. D3D12 does not allow both
    // together, so callers should ask for one at most.
    uint32_t flags = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_NONE;
    if (preferFastTrace) flags |= D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
    if (preferFastBuild) flags |= D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_BUILD;
    return D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAGS(flags);
}

// Writes one D3D12 geometry description per mesh into the byte buffer of buildInfo and adds up the
// triangles. buildInfo must go through here before d3d12BottomLevelASInputs, which reads the
// array, the count and the preferences back.
void fillD3D12BottomLevelASGeometry(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                                    uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) {
    // Drops earlier contents and zeroes the new ones, so fields not set below, such as the index
    // count of a mesh without indices, are 0.
    buildInfo.buildData.assign(size_t(meshCount) * sizeof(D3D12_RAYTRACING_GEOMETRY_DESC), 0);
    auto* geometries = reinterpret_cast<D3D12_RAYTRACING_GEOMETRY_DESC*>(buildInfo.buildData.data());
    uint32_t primitiveTotal = 0;
    for (uint32_t i = 0; i < meshCount; i++) {
        const RenderBottomLevelASMesh& mesh = meshes[i];
        D3D12_RAYTRACING_GEOMETRY_DESC& geometry = geometries[i];
        geometry.Type = D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES;
        // Any-hit shaders run at most once per triangle and ray; opaque meshes skip them
        // altogether.
        geometry.Flags = D3D12_RAYTRACING_GEOMETRY_FLAGS(
            D3D12_RAYTRACING_GEOMETRY_FLAG_NO_DUPLICATE_ANYHIT_INVOCATION |
            (mesh.isOpaque ? D3D12_RAYTRACING_GEOMETRY_FLAG_OPAQUE : D3D12_RAYTRACING_GEOMETRY_FLAG_NONE));
        D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC& triangles = geometry.Triangles;
        triangles.VertexFormat = DXGI_FORMAT(toDXGI(mesh.vertexFormat));
        triangles.VertexCount = mesh.vertexCount;
        triangles.VertexBuffer = {deviceAddressOf(mesh.vertexBuffer), mesh.vertexStride};
        // Without an index buffer, each three vertices form a triangle. 36 indices count as 12
        // triangles, and a remainder of one or two is ignored.
        if (mesh.indexBuffer.ref != nullptr) {
            triangles.IndexFormat = DXGI_FORMAT(toDXGI(mesh.indexFormat));
            triangles.IndexCount = mesh.indexCount;
            triangles.IndexBuffer = deviceAddressOf(mesh.indexBuffer);
            primitiveTotal += mesh.indexCount / 3;
        } else {
            triangles.IndexFormat = DXGI_FORMAT_UNKNOWN;
            primitiveTotal += mesh.vertexCount / 3;
        }
    }
    buildInfo.meshCount = meshCount;
    buildInfo.primitiveCount = primitiveTotal;
    buildInfo.preferFastBuild = preferFastBuild;
    buildInfo.preferFastTrace = preferFastTrace;
}

D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS d3d12BottomLevelASInputs(const RenderBottomLevelASBuildInfo& buildInfo) {
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs{};
    inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL;
    inputs.Flags = d3d12AccelerationStructureBuildFlags(buildInfo.preferFastBuild, buildInfo.preferFastTrace);
    inputs.NumDescs = buildInfo.meshCount;
    inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
    // Points into buildInfo rather than copying, so buildInfo must live, with buildData unchanged,
    // until the inputs have been used.
    inputs.pGeometryDescs = reinterpret_cast<const D3D12_RAYTRACING_GEOMETRY_DESC*>(buildInfo.buildData.data());
    return inputs;
}

D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS d3d12TopLevelASInputs(uint32_t instanceCount, bool preferFastBuild,
                                                                          bool preferFastTrace,
                                                                          uint64_t instancesAddress) {
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS inputs{};
    inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
    inputs.Flags = d3d12AccelerationStructureBuildFlags(preferFastBuild, preferFastTrace);
    inputs.NumDescs = instanceCount;
    inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
    // Instances are read by the GPU from this address, while bottom-level geometry descriptions
    // are passed as a CPU pointer.
    inputs.InstanceDescs = instancesAddress;
    return inputs;
}

D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC d3d12BuildDesc(
    const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& inputs, uint64_t destination, uint64_t scratch) {
    // The source address stays 0, so this describes a new build and not an update of an existing
    // structure.
    D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC desc{};
    desc.DestAccelerationStructureData = destination;
    desc.Inputs = inputs;
    desc.ScratchAccelerationStructureData = scratch;
    return desc;
}

// Slots are found by their index field, not by position in the array. An unknown slot or a null
// array gives a stride of 0.
uint32_t d3d12InputSlotStride(uint32_t slot, const RenderInputSlot* inputSlots, uint32_t count) {
    for (uint32_t i = 0; inputSlots != nullptr && i < count; i++) {
        if (inputSlots[i].index == slot) {
            return inputSlots[i].stride;
        }
    }
    return 0;
}

// Converts bytes to 32-bit values: first the count, then the destination offset. A size of 0
// stands for the whole range. Both are rounded up, so a size of 10 at offset 8 gives 3 values at
// offset 2.
D3D12PushConstantWrite d3d12PushConstantWrite(uint32_t rangeSize, uint32_t offset, uint32_t size) {
    const uint64_t bytes = size != 0 ? size : rangeSize;
    // Adding 3 in 64 bits keeps sizes close to the 32-bit limit from wrapping to a small count.
    return {uint32_t((bytes + 3) / 4), uint32_t((uint64_t(offset) + 3) / 4)};
}

D3D12_RESOLVE_MODE toD3D12ResolveMode(uint32_t mode) {
    switch (mode) {
    // 0 and 1 are matched one by one; any other number resolves to the maximum.
    case 0: return D3D12_RESOLVE_MODE_AVERAGE;
    case 1: return D3D12_RESOLVE_MODE_MIN;
    default: return D3D12_RESOLVE_MODE_MAX;
    }
}

// Describes image data lying in a buffer, as used for copies between buffers and textures.
D3D12_TEXTURE_COPY_LOCATION d3d12FootprintCopyLocation(ID3D12Resource* resource,
                                                       const RenderTextureCopyLocation& location) {
    const auto& f = location.placedFootprint;
    const uint32_t value = uint32_t(f.format);
    // Works only while the enum keeps the block-compressed formats together between these two
    // values, with no other format among them. d3d12FootprintRowPitch relies on the same order.
    const bool blockCompressed =
        value >= uint32_t(RenderFormat::BC1_TYPELESS) && value <= uint32_t(RenderFormat::BC7_UNORM_SRGB);
    D3D12_TEXTURE_COPY_LOCATION l{};
    l.pResource = resource;
    l.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    l.PlacedFootprint.Offset = f.offset;
    l.PlacedFootprint.Footprint.Format = DXGI_FORMAT(toDXGI(f.format));
    // Compressed data comes in blocks of 4 by 4 texels, so footprint sizes are rounded up: a width
    // of 5 becomes 8.
    l.PlacedFootprint.Footprint.Width = blockCompressed ? (f.width + 3) & ~3u : f.width;
    l.PlacedFootprint.Footprint.Height = blockCompressed ? (f.height + 3) & ~3u : f.height;
    l.PlacedFootprint.Footprint.Depth = f.depth;
    // The pitch follows rowWidth, which may exceed width when rows are padded. D3D12 wants a
    // multiple of 256 bytes and nothing is rounded here, so the caller must pick a fitting
    // rowWidth: 64 texels of 4 bytes give 256.
    l.PlacedFootprint.Footprint.RowPitch = d3d12FootprintRowPitch(f.format, f.rowWidth);
    return l;
}

// ---- Swap chains --------------------------------------------------------------------------

DXGI_SWAP_CHAIN_DESC1 d3d12SwapChainDesc(uint32_t width, uint32_t height, RenderFormat format, uint32_t bufferCount,
                                         uint32_t flags) {
    DXGI_SWAP_CHAIN_DESC1 d{};
    d.Width = width;
    d.Height = height;
    d.Format = DXGI_FORMAT(toDXGI(format));
    d.Stereo = FALSE;
    // Flip-model swap chains do not support multisampling; multisampled images have to be resolved
    // before they get here.
    d.SampleDesc.Count = 1;
    d.SampleDesc.Quality = 0;
    d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    d.BufferCount = bufferCount;
    d.Scaling = DXGI_SCALING_STRETCH;
    // The flip model needs at least two buffers, so bufferCount must be 2 or more.
    d.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    d.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
    d.Flags = flags;
    return d;
}

bool d3d12SwapChainNeedsResize(bool hasSwapChain, uint32_t width, uint32_t height, uint32_t clientWidth,
                               uint32_t clientHeight) {
    // A missing swap chain counts as needing a resize, whatever the sizes.
    return !hasSwapChain || width != clientWidth || height != clientHeight;
}

// ---- Resources and formats ----------------------------------------------------------------

D3D12_HEAP_TYPE toD3D12HeapType(RenderHeapType type) {
    switch (type) {
    case RenderHeapType::UPLOAD: return D3D12_HEAP_TYPE_UPLOAD;
    case RenderHeapType::READBACK: return D3D12_HEAP_TYPE_READBACK;
    case RenderHeapType::GPU_UPLOAD: return D3D12HeapTypeGpuUpload;
    default: return D3D12_HEAP_TYPE_DEFAULT;
    }
}

// Rounds up to the 256-byte steps of D3D12 constant buffers: 1 gives 256, 256 stays, 257 gives 512
// and 0 stays 0.
uint64_t d3d12ConstantBufferSize(uint64_t size) {
    return (size + 255) & ~uint64_t(255);
}

D3D12_RESOURCE_DESC d3d12BufferResourceDesc(const RenderBufferDescription& description) {
    D3D12_RESOURCE_DESC d{};
    d.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    d.Alignment = 0;
    // Padded the same way as the view size in d3d12BufferViewDesc, so a view rounded up from the
    // full size still ends inside the resource.
    d.Width = (description.flags & RenderBufferFlag::CONSTANT) ? d3d12ConstantBufferSize(description.size)
                                                                : description.size;
    // D3D12 prescribes these values for buffers, from the height of 1 to the row-major layout.
    d.Height = 1;
    d.DepthOrArraySize = 1;
    d.MipLevels = 1;
    d.Format = DXGI_FORMAT_UNKNOWN;
    d.SampleDesc.Count = 1;
    d.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    // Building an acceleration structure writes to its result and scratch buffers through
    // unordered access, so both need the flag even if the caller did not ask for it.
    constexpr uint32_t unordered = RenderBufferFlag::ACCELERATION_STRUCTURE |
                                   RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH | RenderBufferFlag::UNORDERED_ACCESS;
    d.Flags = (description.flags & unordered) ? D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS : D3D12_RESOURCE_FLAG_NONE;
    return d;
}

D3D12_RESOURCE_STATES d3d12BufferInitialState(const RenderBufferDescription& description) {
    // COMMON is 0, so combining it with a heap state below yields exactly that state.
    uint32_t state = (description.flags & RenderBufferFlag::ACCELERATION_STRUCTURE)
                         ? D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE
                         : D3D12_RESOURCE_STATE_COMMON;
    // D3D12 fixes the state by heap: upload buffers must be created as GENERIC_READ and readback
    // buffers as COPY_DEST.
    if (description.heapType == RenderHeapType::UPLOAD) {
        state |= D3D12_RESOURCE_STATE_GENERIC_READ;
    } else if (description.heapType == RenderHeapType::READBACK) {
        state |= D3D12_RESOURCE_STATE_COPY_DEST;
    }
    return D3D12_RESOURCE_STATES(state);
}

D3D12_RESOURCE_DESC d3d12TextureResourceDesc(const RenderTextureDescription& description) {
    D3D12_RESOURCE_DESC d{};
    switch (description.dimension) {
    case RenderTextureDimension::TEXTURE_1D: d.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE1D; break;
    case RenderTextureDimension::TEXTURE_2D: d.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D; break;
    case RenderTextureDimension::TEXTURE_3D: d.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE3D; break;
    default: d.Dimension = D3D12_RESOURCE_DIMENSION_UNKNOWN; break;
    }
    d.Width = description.width;
    d.Height = description.height;
    // D3D12 uses one 16-bit field for depth and layer count, so the texture's dimension decides
    // which of the two goes in.
    d.DepthOrArraySize = UINT16(description.dimension == RenderTextureDimension::TEXTURE_3D ? description.depth
                                                                                           : description.arraySize);
    d.MipLevels = UINT16(description.mipLevels);
    d.Format = DXGI_FORMAT(toDXGI(description.format));
    d.SampleDesc.Count = description.multisampling.sampleCount;
    d.SampleDesc.Quality = 0;
    // UNKNOWN lets the driver choose the memory arrangement, which is the usual choice for
    // textures.
    d.Layout = description.textureArrangement == RenderTextureArrangement::ROW_MAJOR ? D3D12_TEXTURE_LAYOUT_ROW_MAJOR
                                                                                     : D3D12_TEXTURE_LAYOUT_UNKNOWN;
    uint32_t flags = D3D12_RESOURCE_FLAG_NONE;
    if (description.flags & RenderTextureFlag::RENDER_TARGET) {
        flags |= D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    }
    if (description.flags & RenderTextureFlag::DEPTH_TARGET) {
        flags |= D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
    }
    if (description.flags & RenderTextureFlag::UNORDERED_ACCESS) {
        flags |= D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
    }
    d.Flags = D3D12_RESOURCE_FLAGS(flags);
    return d;
}

// Shaders cannot read through a depth format, so depth textures are viewed under a colour format
// of the same size.
DXGI_FORMAT d3d12TextureViewFormat(RenderFormat format) {
    const auto dxgi = DXGI_FORMAT(toDXGI(format));
    if (dxgi == DXGI_FORMAT_D32_FLOAT) {
        return DXGI_FORMAT_R32_FLOAT;
    }
    if (dxgi == DXGI_FORMAT_R32G8X24_TYPELESS) {
        // Selects the 32-bit depth part; the stencil bits are not visible through this format.
        return DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS;
    }
    return dxgi;
}

// Limits a view to what the texture has left after its first mip and slice. With 10 mips, a view
// of 5 from mip 8 gets 2. A start beyond the end gives 0 instead of wrapping round in the
// subtraction.
D3D12ViewRange d3d12TextureViewRange(const RenderTextureViewDescription& view, uint32_t textureMipLevels,
                                     uint32_t textureArraySize) {
    const uint32_t mipsLeft = textureMipLevels > view.mipSlice ? textureMipLevels - view.mipSlice : 0;
    const uint32_t layersLeft = textureArraySize > view.arrayIndex ? textureArraySize - view.arrayIndex : 0;
    return {std::min(view.mipLevels, mipsLeft), std::min(view.arraySize, layersLeft)};
}

uint32_t d3d12ComponentMapping(const RenderComponentMapping& mapping) {
    // own is the channel's own position, so IDENTITY on all four gives the same mapping as D3D12's
    // default.
    auto component = [](RenderSwizzle swizzle, uint32_t own) -> uint32_t {
        switch (swizzle) {
        case RenderSwizzle::IDENTITY: return own;
        case RenderSwizzle::ZERO: return D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_0;
        case RenderSwizzle::ONE: return D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_1;
        case RenderSwizzle::R: return 0;
        case RenderSwizzle::G: return 1;
        case RenderSwizzle::B: return 2;
        case RenderSwizzle::A: return 3;
        }
        // Reached only by a value outside the enum, which is handled like IDENTITY.
        return own;
    };
    return D3D12_ENCODE_SHADER_4_COMPONENT_MAPPING(component(mapping.r, 0), component(mapping.g, 1),
                                                   component(mapping.b, 2), component(mapping.a, 3));
}

// Compressed rows are counted in blocks of four texels, with the format size taken per block: a
// width of 5 makes 2 blocks. The result is the tight row size, without any alignment.
uint32_t d3d12FootprintRowPitch(RenderFormat format, uint32_t width) {
    const uint32_t value = uint32_t(format);
    const bool blockCompressed = value >= uint32_t(RenderFormat::BC1_TYPELESS) && value <= uint32_t(RenderFormat::BC7_UNORM_SRGB);
    if (blockCompressed) {
        return ((width + 3) / 4) * RenderFormatSize(format);
    }
    return width * RenderFormatSize(format);
}

// ---- Adapters, capabilities, presentation, timestamps -------------------------------------

bool isD3D12HardwareAdapter(uint32_t adapterFlags) {
    // Either flag alone is enough to rule an adapter out.
    return (adapterFlags & (DXGI_ADAPTER_FLAG_REMOTE | DXGI_ADAPTER_FLAG_SOFTWARE)) == 0;
}

// A candidate wins as the first one seen, by having more memory than the current choice, or by
// name. Equal memory keeps the earlier adapter.
bool d3d12AdapterWins(bool chosenYet, uint64_t chosenMemory, const D3D12AdapterCandidate& candidate,
                      const std::string& preferredName) {
    return !chosenYet || candidate.dedicatedVideoMemory > chosenMemory || candidate.name == preferredName;
}

// Goes through the adapters in order and returns an index, or -1 for an empty list. With A at 8 GB
// and B at 4 GB, the choice is A unless B is the preferred name. A preferred name that matches
// nothing leaves the largest adapter chosen.
int chooseD3D12Adapter(const std::vector<D3D12AdapterCandidate>& candidates, const std::string& preferredName) {
    int chosen = -1;
    for (size_t i = 0; i < candidates.size(); i++) {
        const uint64_t chosenMemory = chosen >= 0 ? candidates[size_t(chosen)].dedicatedVideoMemory : 0;
        if (d3d12AdapterWins(chosen >= 0, chosenMemory, candidates[i], preferredName)) {
            chosen = int(i);
            if (candidates[i].name == preferredName) {
                // Without this stop, a later adapter with more memory would replace the one asked
                // for by name.
                break;
            }
        }
    }
    return chosen;
}

// Mixes results of feature queries with values stated outright for this backend. The tiers and uma
// count only when the flag of their query group is set, so a group without results reads as
// unsupported.
RenderDeviceCapabilities d3d12DeviceCapabilities(const D3D12FeatureResults& features) {
    RenderDeviceCapabilities c;
    c.geometryShader = true;
    c.raytracing = features.options5 && features.raytracingTier >= D3D12_RAYTRACING_TIER_1_0;
    // State updates need a tier above 1.0, while plain ray tracing is content with 1.0.
    c.raytracingStateUpdate = features.options5 && features.raytracingTier > D3D12_RAYTRACING_TIER_1_0;
    c.sampleLocations = features.options2 && features.programmableSamplePositionsTier > 0;
    c.resolveModes = features.options2;
    c.programmableSamplePositions = c.sampleLocations;
    c.descriptorIndexing = true;
    c.dualSourceBlending = true;
    c.specializedShaders = true;
    c.depthClipControl = true;
    c.scalarBlockLayout = true;
    c.bufferDeviceAddress = true;
    c.samplerMirrorClampToEdge = true;
    c.depthBounds = true;
    c.presentWait = true;
    c.displayTiming = false;
    c.preferredSwapChainFormat = RenderFormat::B8G8R8A8_UNORM;
    c.triangleFan = true;
    c.maxTextureSize = 16384;
    // The limit is 512 MiB, and an adapter with exactly that amount stays below it.
    c.preferHDR = features.dedicatedVideoMemory > 0x20000000ull;
    c.dynamicDepthBias = false;
    c.gpuUploadHeapFallback = false;
    c.uma = features.architecture1 && features.uma;
    c.cacheCoherentUMA = c.uma;
    c.queryPools = true;
    return c;
}

// With vsync on and presentWait off, presenting waits for one vertical blank; otherwise the
// interval is 0. DXGI accepts the tearing flag only with interval 0, which holds because both
// depend on vsync being off.
D3D12PresentParameters d3d12PresentParameters(bool vsyncEnabled, bool presentWait, bool tearingAllowed) {
    const uint32_t syncInterval = vsyncEnabled && !presentWait ? 1 : 0;
    const uint32_t flags = tearingAllowed && !vsyncEnabled ? DXGI_PRESENT_ALLOW_TEARING : 0;
    return {syncInterval, flags};
}

uint32_t d3d12SwapChainFlags(bool tearingSupported) {
    // A present with tearing is valid only if the swap chain was created with the tearing flag, so
    // both must be derived from the same support value. DXGI also expects the waitable flag to be
    // repeated when buffers are resized.
    return DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT | (tearingSupported ? DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING : 0);
}

uint64_t d3d12TicksToNanoseconds(uint64_t ticks, uint64_t frequency) {
    // Guards the division; a queue without a known frequency reports a time of 0.
    if (frequency == 0) {
        return 0;
    }
    // Doubles avoid the overflow that multiplying the ticks by 1e9 in 64 bits would soon cause, at
    // the cost of the lowest digits in very large values. 25 ticks at 10 MHz give 2500.
    return uint64_t(double(ticks) / double(frequency) * 1e9);
}

const char* d3d12RemovedReasonName(HRESULT reason) {
    // HRESULT is signed and these codes have the top bit set, so the cast is needed for them to
    // match the unsigned constants.
    switch (uint32_t(reason)) {
    case 0x887A0001u: return "DXGI_ERROR_INVALID_CALL";
    case 0x887A0005u: return "DXGI_ERROR_DEVICE_REMOVED";
    case 0x887A0006u: return "DXGI_ERROR_DEVICE_HUNG";
    case 0x887A0007u: return "DXGI_ERROR_DEVICE_RESET";
    case 0x887A0020u: return "DXGI_ERROR_DRIVER_INTERNAL_ERROR";
    case 0x8007000Eu: return "E_OUTOFMEMORY";
    default: return "unknown";
    }
}

// Converts to UTF-8, stopping at a zero or after maxLength units, so a full array without a
// terminator can be passed too.
std::string narrowD3D12Name(const WCHAR* text, size_t maxLength) {
    std::string out;
    for (size_t i = 0; i < maxLength && text[i] != 0; i++) {
        uint32_t c = uint32_t(text[i]);
        // Where WCHAR has 4 bytes, each unit is already a whole code point and pairs do not occur.
        if constexpr (sizeof(WCHAR) == 2) {
            // UTF-16 surrogate pair.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < maxLength) {
                const uint32_t low = uint32_t(text[i + 1]);
                if (low >= 0xDC00 && low < 0xE000) {
                    // Each half contributes 10 bits above 0x10000: 0xD83D followed by 0xDE00 gives
                    // 0x1F600. The extra step of i then skips the second half, which would
                    // otherwise be written out again.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i++;
                }
            }
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The lead byte tells the length and each following byte carries 6 bits: 0xE9 becomes
            // C3 A9, and 0x20AC in the next branch becomes E2 82 AC.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace vlarn
