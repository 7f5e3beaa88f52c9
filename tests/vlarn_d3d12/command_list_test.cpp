/*
 * Checks the helpers that turn render requests into D3D12 barriers, ray dispatch descriptions,
 * push constant writes and copy footprints, using plain values and no device. The barrier tests
 * pass one state variable and one vector through successive calls: the helper reads the state the
 * previous call left, updates it in place and appends to the vector, so call order decides the
 * result. The other tests compare returned values with expected ones.
 */
#include <gtest/gtest.h>

#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {
namespace {

// Barrier helpers record resource pointers only; they never call them.
ID3D12Resource* const resource = reinterpret_cast<ID3D12Resource*>(uintptr_t(0x2000));
constexpr uint32_t G = RenderBarrierStage::GRAPHICS;
constexpr uint32_t C = RenderBarrierStage::COMPUTE;
constexpr uint32_t X = RenderBarrierStage::COPY;

// With true as the fourth argument the state moves to COPY_DEST and no barrier is emitted. The
// second call passes false and must transition from that COPY_DEST; had the state stayed COMMON,
// StateBefore would be wrong.
TEST(D3D12CommandListBarriers, CopyQueueRecordsTheStateSoTheNextQueueStartsFromIt) {
    std::vector<D3D12_RESOURCE_BARRIER> barriers;
    D3D12_RESOURCE_STATES state = D3D12_RESOURCE_STATE_COMMON;
    collectD3D12Barrier(resource, state, d3d12BufferState(X, RenderBufferFlag::VERTEX, true), true, false, barriers);
    EXPECT_TRUE(barriers.empty());
    EXPECT_EQ(state, D3D12_RESOURCE_STATE_COPY_DEST);

    collectD3D12Barrier(resource, state, d3d12BufferState(G, RenderBufferFlag::VERTEX, false), false, false, barriers);
    ASSERT_EQ(barriers.size(), 1u);
    EXPECT_EQ(barriers[0].Type, D3D12_RESOURCE_BARRIER_TYPE_TRANSITION);
    EXPECT_EQ(barriers[0].Transition.pResource, resource);
    EXPECT_EQ(barriers[0].Transition.Subresource, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES);
    EXPECT_EQ(barriers[0].Transition.StateBefore, D3D12_RESOURCE_STATE_COPY_DEST);
    EXPECT_EQ(barriers[0].Transition.StateAfter, D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER);
    EXPECT_EQ(state, D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER);
}

// The first call leaves COMMON and emits a transition. The second finds the state already equal to
// its target, so there is nothing to transition, and it emits a UAV barrier, which orders accesses
// without changing state.
TEST(D3D12CommandListBarriers, RepeatedReadsOnAnUnorderedAccessBufferTransitionThenWait) {
    std::vector<D3D12_RESOURCE_BARRIER> barriers;
    D3D12_RESOURCE_STATES state = D3D12_RESOURCE_STATE_COMMON;
    const auto read = d3d12BufferState(G | C, RenderBufferFlag::UNORDERED_ACCESS, false);
    collectD3D12Barrier(resource, state, read, false, true, barriers);
    collectD3D12Barrier(resource, state, read, false, true, barriers);
    ASSERT_EQ(barriers.size(), 2u);
    EXPECT_EQ(barriers[0].Type, D3D12_RESOURCE_BARRIER_TYPE_TRANSITION);
    EXPECT_EQ(barriers[1].Type, D3D12_RESOURCE_BARRIER_TYPE_UAV);
    EXPECT_EQ(barriers[1].UAV.pResource, resource);

    // Without a resource only the state moves.
    D3D12_RESOURCE_STATES missing = D3D12_RESOURCE_STATE_COMMON;
    collectD3D12Barrier(nullptr, missing, read, false, true, barriers);
    EXPECT_EQ(barriers.size(), 2u);
    EXPECT_EQ(missing, read);
}

// Each group lists offset, size, stride and first record index, and a table starts at base +
// offset + index * stride. For miss that is 0x10000 + 64 + 2 * 32 = 0x10080. The callable group
// has size 0, so its address is 0 despite its offset and index.
TEST(D3D12CommandList, DispatchRaysTablesStartAtTheirFirstRecord) {
    RenderShaderBindingGroupsInfo groups;
    groups.rayGen = {0, 64, 64, 0};
    groups.miss = {64, 128, 32, 2};
    groups.hitGroup = {256, 96, 48, 1};
    groups.callable = {512, 0, 32, 3}; // empty: no table
    const D3D12_DISPATCH_RAYS_DESC d = d3d12DispatchRaysDesc(0x10000, groups, 640, 480, 1);
    EXPECT_EQ(d.RayGenerationShaderRecord.StartAddress, 0x10000u);
    EXPECT_EQ(d.RayGenerationShaderRecord.SizeInBytes, 64u);
    EXPECT_EQ(d.MissShaderTable.StartAddress, 0x10000u + 64 + 2 * 32);
    EXPECT_EQ(d.MissShaderTable.SizeInBytes, 128u);
    EXPECT_EQ(d.MissShaderTable.StrideInBytes, 32u);
    EXPECT_EQ(d.HitGroupTable.StartAddress, 0x10000u + 256 + 48);
    EXPECT_EQ(d.HitGroupTable.StrideInBytes, 48u);
    EXPECT_EQ(d.CallableShaderTable.StartAddress, 0u);
    EXPECT_EQ(d.CallableShaderTable.SizeInBytes, 0u);
    EXPECT_EQ(d.Width, 640u);
    EXPECT_EQ(d.Height, 480u);
    EXPECT_EQ(d.Depth, 1u);
}

TEST(D3D12CommandList, SmallTranslations) {
    // Slots are matched by their first member, not by array position: index 0 is found in the
    // second entry.
    const RenderInputSlot slots[3] = {{2, 12, {}}, {0, 8, {}}, {5, 20, {}}};
    EXPECT_EQ(d3d12InputSlotStride(0, slots, 3), 8u);
    EXPECT_EQ(d3d12InputSlotStride(5, slots, 3), 20u);
    EXPECT_EQ(d3d12InputSlotStride(5, slots, 2), 0u); // only the first `count` slots are searched
    EXPECT_EQ(d3d12InputSlotStride(1, slots, 3), 0u);
    EXPECT_EQ(d3d12InputSlotStride(0, nullptr, 3), 0u);

    // Bytes are counted in 32-bit values, rounded up. Size 0 here covers the whole range: 64 bytes
    // give 16 values and 10 give 3. Offset 8 becomes destination 2, and so does offset 5.
    const struct { uint32_t rangeSize, offset, size, values, destination; } pushes[] = {
        {64, 0, 0, 16, 0}, {64, 8, 6, 2, 2}, {10, 0, 0, 3, 0}, {64, 5, 4, 1, 2},
    };
    for (const auto& p : pushes) {
        const D3D12PushConstantWrite write = d3d12PushConstantWrite(p.rangeSize, p.offset, p.size);
        EXPECT_EQ(write.valueCount, p.values) << p.rangeSize << " " << p.offset << " " << p.size;
        EXPECT_EQ(write.destinationOffset, p.destination) << p.rangeSize << " " << p.offset << " " << p.size;
    }

    EXPECT_EQ(toD3D12ResolveMode(0), D3D12_RESOLVE_MODE_AVERAGE);
    EXPECT_EQ(toD3D12ResolveMode(1), D3D12_RESOLVE_MODE_MIN);
    EXPECT_EQ(toD3D12ResolveMode(2), D3D12_RESOLVE_MODE_MAX);
    EXPECT_EQ(toD3D12ResolveMode(77), D3D12_RESOLVE_MODE_MAX);

    EXPECT_EQ(toD3D12CommandListType(RenderCommandListType::DIRECT), D3D12_COMMAND_LIST_TYPE_DIRECT);
    EXPECT_EQ(toD3D12CommandListType(RenderCommandListType::COMPUTE), D3D12_COMMAND_LIST_TYPE_COMPUTE);
    EXPECT_EQ(toD3D12CommandListType(RenderCommandListType::COPY), D3D12_COMMAND_LIST_TYPE_COPY);
    EXPECT_FALSE(toD3D12CommandListType(RenderCommandListType::UNKNOWN).has_value());
}

// Block formats round width and height up to whole 4x4 blocks, so BC1 at 5x6 becomes 8x8. Row
// pitch is units per row times bytes per unit: 64 texels * 4 = 256 for RGBA8, while a row width of
// 66 in BC7 needs 17 blocks * 16 = 272.
TEST(D3D12CommandList, FootprintsCountRowsOfTexelsOrOfBlocks) {
    const struct {
        RenderFormat format;
        uint32_t width, height, rowWidth;
        uint32_t footprintWidth, footprintHeight, rowPitch;
    } cases[] = {
        {RenderFormat::R8G8B8A8_UNORM, 5, 3, 64, 5, 3, 256},
        {RenderFormat::R16G16B16A16_FLOAT, 1, 1, 32, 1, 1, 256},
        {RenderFormat::BC1_UNORM, 5, 6, 64, 8, 8, 16 * 8},
        {RenderFormat::BC7_UNORM_SRGB, 4, 1, 66, 4, 4, 17 * 16},
    };
    for (const auto& c : cases) {
        const auto location =
            RenderTextureCopyLocation::PlacedFootprint(nullptr, c.format, c.width, c.height, 1, c.rowWidth, 512);
        // The location was built with a null buffer, so pResource has to come from the first
        // argument.
        const D3D12_TEXTURE_COPY_LOCATION l = d3d12FootprintCopyLocation(resource, location);
        EXPECT_EQ(l.pResource, resource);
        EXPECT_EQ(l.Type, D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT);
        EXPECT_EQ(l.PlacedFootprint.Offset, 512u);
        EXPECT_EQ(l.PlacedFootprint.Footprint.Format, DXGI_FORMAT(toDXGI(c.format)));
        EXPECT_EQ(l.PlacedFootprint.Footprint.Width, c.footprintWidth) << uint32_t(c.format);
        EXPECT_EQ(l.PlacedFootprint.Footprint.Height, c.footprintHeight) << uint32_t(c.format);
        EXPECT_EQ(l.PlacedFootprint.Footprint.Depth, 1u);
        EXPECT_EQ(l.PlacedFootprint.Footprint.RowPitch, c.rowPitch) << uint32_t(c.format);
    }
}

} // namespace
} // namespace vlarn
