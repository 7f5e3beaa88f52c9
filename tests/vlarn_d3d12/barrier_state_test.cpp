/*
 * Checks the functions that choose Direct3D 12 resource states and barrier kinds from plain
 * values, with no device or command list. Two tables cover the states of buffers and textures,
 * compared as raw numbers. The remaining tests pass such states to d3d12BarrierKind, which decides
 * between a transition, a UAV barrier and none.
 */
#include <gtest/gtest.h>

#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {
namespace {

constexpr uint32_t G = RenderBarrierStage::GRAPHICS;
constexpr uint32_t C = RenderBarrierStage::COMPUTE;
constexpr uint32_t X = RenderBarrierStage::COPY;

// The acceleration-structure flag decides first, whatever the stage or access. After it, copy
// alone gives 0x400 for a write and 0x800 for a read. Other writes need the unordered-access flag.
// A read of an unordered-access buffer by graphics and compute gives 0xC0, the compute bit 0x40
// plus the pixel-shader bit 0x80. Combinations without a rule fall back to common, 0.
TEST(D3D12BarrierState, BufferStates) {
    const struct {
        RenderBarrierStages stages;
        RenderBufferFlags flags;
        bool write;
        uint32_t state;
    } cases[] = {
        {G, RenderBufferFlag::ACCELERATION_STRUCTURE, true, 0x400000},
        {X, RenderBufferFlag::ACCELERATION_STRUCTURE, false, 0x400000},
        {X, RenderBufferFlag::UNORDERED_ACCESS, true, 0x400},
        {X, RenderBufferFlag::VERTEX, false, 0x800},
        {C, RenderBufferFlag::UNORDERED_ACCESS, true, 0x8},
        {G | C, RenderBufferFlag::UNORDERED_ACCESS, false, 0xC0},
        {G, RenderBufferFlag::VERTEX, false, 0x1},
        {G, RenderBufferFlag::CONSTANT, false, 0x1},
        {G, RenderBufferFlag::INDEX, false, 0x2},
        {G, RenderBufferFlag::STORAGE, false, 0x80},
        {C, RenderBufferFlag::STORAGE, false, 0x0},  // compute alone reads from common
        {G | X, RenderBufferFlag::VERTEX, false, 0x0},
        {G, RenderBufferFlag::STORAGE, true, 0x0},   // a write without unordered access
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uint32_t(d3d12BufferState(c.stages, c.flags, c.write)), c.state)
            << "stages " << c.stages << " flags " << c.flags << " write " << c.write;
    }
}

// GENERAL means unordered access only if the texture was created with that flag. SHADER_READ
// depends on the stages: 0x80 for graphics alone, 0x40 for compute alone, and otherwise both, even
// for copy. DEPTH_READ adds 0x20 to these two bits so that shaders can sample the depth while it
// is bound. The value 99 has no layout and gives common.
TEST(D3D12BarrierState, TextureStates) {
    using L = RenderTextureLayout;
    constexpr uint32_t UAV = RenderTextureFlag::UNORDERED_ACCESS;
    const struct {
        RenderBarrierStages stages;
        L layout;
        RenderTextureFlags flags;
        uint32_t state;
    } cases[] = {
        {C, L::GENERAL, UAV, 0x8},       {C, L::GENERAL, 0, 0x0},
        {G, L::SHADER_READ, 0, 0x80},    {C, L::SHADER_READ, 0, 0x40},
        {G | C, L::SHADER_READ, 0, 0xC0}, {X, L::SHADER_READ, 0, 0xC0},
        {G, L::COLOR_WRITE, 0, 0x4},     {G, L::DEPTH_WRITE, 0, 0x10},
        {G, L::DEPTH_READ, 0, 0xE0},     {X, L::COPY_SOURCE, 0, 0x800},
        {X, L::COPY_DEST, 0, 0x400},     {G, L::RESOLVE_SOURCE, 0, 0x2000},
        {G, L::RESOLVE_DEST, 0, 0x1000}, {G, L::PRESENT, 0, 0x0},
        {G, L::UNKNOWN, UAV, 0x0},       {G, L(99), 0, 0x0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uint32_t(d3d12TextureState(c.stages, c.layout, c.flags)), c.state)
            << "layout " << uint32_t(c.layout) << " stages " << c.stages;
    }
}

TEST(D3D12BarrierState, CopyQueueAndMissingResourceRecordNoBarrier) {
    const auto common = D3D12_RESOURCE_STATE_COMMON;
    const auto dest = D3D12_RESOURCE_STATE_COPY_DEST;
    // The three flags say that the resource exists, that the list belongs to a copy queue and that
    // the resource allows unordered access. Each of the first two lines has one reason for no
    // barrier; the third removes both and gets its transition.
    EXPECT_EQ(d3d12BarrierKind(common, dest, true, true, false), D3D12BarrierKind::NONE);
    EXPECT_EQ(d3d12BarrierKind(common, dest, false, false, false), D3D12BarrierKind::NONE);
    EXPECT_EQ(d3d12BarrierKind(common, dest, true, false, false), D3D12BarrierKind::TRANSITION);
}

TEST(D3D12BarrierState, RepeatedStateGivesUavBarrierOnlyForUnorderedAccess) {
    // Two read barriers in a row on an unordered-access buffer: a transition, then a UAV barrier.
    const RenderBufferFlags flags = RenderBufferFlag::UNORDERED_ACCESS;
    const auto read = d3d12BufferState(G | C, flags, false);
    EXPECT_EQ(d3d12BarrierKind(D3D12_RESOURCE_STATE_COMMON, read, true, false, true), D3D12BarrierKind::TRANSITION);
    // The state stays the same, so no transition is possible. The resource's unordered-access flag
    // alone decides on the UAV barrier, even though both states are read states.
    EXPECT_EQ(d3d12BarrierKind(read, read, true, false, true), D3D12BarrierKind::UAV);
    EXPECT_EQ(d3d12BarrierKind(read, read, true, false, false), D3D12BarrierKind::NONE);
}

} // namespace
} // namespace vlarn
