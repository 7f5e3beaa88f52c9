/*
 * Exercises descriptor heap bookkeeping without a device. A run allocator hands out ranges of
 * slots from its free runs and merges them again on free. A set layout is built from range
 * descriptions and maps binding indices to slots in either a view run or a sampler run; a lookup
 * then checks the slot against the sizes of the runs actually held. The remaining tests check the
 * view descriptions for buffers and acceleration structures.
 */
#include <gtest/gtest.h>

#include <thread>

#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {
namespace {

using Runs = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(D3D12DescriptorRuns, WholeHeapOnceThenRefusal) {
    D3D12DescriptorRuns runs(1024);
    EXPECT_EQ(runs.allocate(1024), 0);
    EXPECT_EQ(runs.freeCount(), 0u);
    EXPECT_EQ(runs.allocate(1), -1);
    EXPECT_EQ(runs.allocate(0), -1);
}

TEST(D3D12DescriptorRuns, FreesMergeBackIntoOneRunInAnyOrder) {
    // Outer, outer, middle; and middle first, then the outer ones.
    for (const auto& order : {std::vector<int>{0, 2, 1}, std::vector<int>{1, 0, 2}, std::vector<int>{2, 1, 0}}) {
        D3D12DescriptorRuns runs(300);
        // Braced initialisers are evaluated left to right, so the three calls run in order and the
        // starts come out as 0, 100 and 200.
        const int64_t starts[3] = {runs.allocate(100), runs.allocate(100), runs.allocate(100)};
        ASSERT_EQ(starts[0], 0);
        ASSERT_EQ(starts[1], 100);
        ASSERT_EQ(starts[2], 200);
        // In the order 0, 2, 1 the last free must join a run on both sides, {0, 100} and {200,
        // 100}. In the order 2, 1, 0 each later free joins only the run after it.
        for (int i : order) {
            EXPECT_TRUE(runs.free(uint32_t(starts[i]), 100));
        }
        EXPECT_EQ(runs.freeRuns(), (Runs{{0, 300}}));
        EXPECT_EQ(runs.freeCount(), 300u);
        EXPECT_EQ(runs.allocate(300), 0);
    }
}

TEST(D3D12DescriptorRuns, BestFitTakesTheShortestRunThatFitsAndTheFirstOfEqualOnes) {
    D3D12DescriptorRuns runs(100);
    // Carve free runs of 10 (at 0), 5 (at 20), 5 (at 30) and the rest (at 40).
    ASSERT_EQ(runs.allocate(10), 0);
    ASSERT_EQ(runs.allocate(10), 10);
    ASSERT_EQ(runs.allocate(5), 20);
    ASSERT_EQ(runs.allocate(5), 25);
    ASSERT_EQ(runs.allocate(5), 30);
    ASSERT_EQ(runs.allocate(5), 35);
    // The blocks at 10, 25 and 35 stay allocated, which keeps the freed runs from merging. Slot 30
    // is freed before slot 20 so that the tie between the two runs of 5 shows whether free order
    // or address decides.
    ASSERT_TRUE(runs.free(0, 10));
    ASSERT_TRUE(runs.free(30, 5));
    ASSERT_TRUE(runs.free(20, 5));
    EXPECT_EQ(runs.freeRuns(), (Runs{{0, 10}, {20, 5}, {30, 5}, {40, 60}}));
    EXPECT_EQ(runs.allocate(4), 30); // the 5-run freed first of the two
    EXPECT_EQ(runs.allocate(5), 20);
    EXPECT_EQ(runs.allocate(6), 0);  // 10 beats 60
    EXPECT_EQ(runs.freeRuns(), (Runs{{6, 4}, {34, 1}, {40, 60}}));
}

TEST(D3D12DescriptorRuns, DoubleAndOverlappingFreesAreIgnored) {
    D3D12DescriptorRuns runs(64);
    ASSERT_EQ(runs.allocate(16), 0);
    ASSERT_EQ(runs.allocate(16), 16);
    ASSERT_TRUE(runs.free(0, 16));
    const Runs before = runs.freeRuns();
    const struct { uint32_t start, count; } bad[] = {
        {0, 16},  // the same run again
        {8, 16},  // reaches into the allocated run from a free one
        {20, 20}, // runs into the free tail
        {4, 4},   // inside a free run
        {60, 8},  // past the heap
        {16, 0},  // empty
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(runs.free(b.start, b.count)) << b.start << "+" << b.count;
    }
    // A refused free must leave the list as it was; adding even part of a run could let allocated
    // slots be handed out twice.
    EXPECT_EQ(runs.freeRuns(), before);
    EXPECT_EQ(runs.freeCount(), 48u);
    EXPECT_TRUE(runs.free(16, 16));
    EXPECT_EQ(runs.freeRuns(), (Runs{{0, 64}}));
}

// Each thread holds at most one run of up to 7 slots, so four threads take at most 28 of 4096 and
// no allocation should fail for lack of room. The final single run shows that no slot was lost.
TEST(D3D12DescriptorRuns, ConcurrentAllocateAndFreeKeepTheHeapWhole) {
    D3D12DescriptorRuns runs(4096);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        // t is captured by value because the loop changes it while threads run. A fatal assertion
        // leaves only the lambda, so the thread can still be joined.
        threads.emplace_back([&runs, t] {
            for (int i = 0; i < 500; i++) {
                const uint32_t count = uint32_t(1 + (i + t) % 7);
                const int64_t start = runs.allocate(count);
                ASSERT_GE(start, 0);
                ASSERT_TRUE(runs.free(uint32_t(start), count));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(runs.freeRuns(), (Runs{{0, 4096}}));
}

// The description receives a pointer into the vector, so the vector must outlive its use. With
// setOf({}) the temporary lasts until the full expression ends, which covers the build call.
RenderDescriptorSetDescription setOf(const std::vector<RenderDescriptorRange>& ranges, bool boundless = false,
                                     uint32_t boundlessSize = 0) {
    return {ranges.data(), uint32_t(ranges.size()), boundless, boundlessSize};
}

// The range declares one descriptor, but the boundless size of 100 replaces that count. Index 57
// is valid although lastBindingIndex is 0, and index 100 is the first one past the run.
TEST(D3D12SetLayout, UnboundedRangeTakesItsSizeAndIndicesLandInsideIt) {
    const std::vector<RenderDescriptorRange> ranges = {{D3D12RangeType::TEXTURE, 1, 0, nullptr}};
    const D3D12SetLayout layout = buildD3D12SetLayout(setOf(ranges, true, 100));
    EXPECT_EQ(layout.viewCount, 100u);
    EXPECT_EQ(layout.samplerCount, 0u);
    EXPECT_EQ(layout.lastBindingIndex, 0u);
    const auto slot = locateD3D12Descriptor(layout, 57, 100, 0);
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(slot->runIndex, 57u);
    EXPECT_FALSE(slot->samplerHeap);
    EXPECT_FALSE(locateD3D12Descriptor(layout, 100, 100, 0).has_value());
}

TEST(D3D12SetLayout, SamplersAndViewsCountSeparatelyAndImmutableSamplersTakeViewSlots) {
    const RenderSampler* immutable[2] = {nullptr, nullptr};
    const std::vector<RenderDescriptorRange> ranges = {
        {D3D12RangeType::CONSTANT_BUFFER, 2, 0, nullptr},
        {D3D12RangeType::SAMPLER, 2, 2, nullptr},
        {D3D12RangeType::SAMPLER, 2, 4, immutable},
        {D3D12RangeType::TEXTURE, 1, 6, nullptr},
    };
    const D3D12SetLayout layout = buildD3D12SetLayout(setOf(ranges));
    // Both vectors are indexed by binding. Bindings 2 and 3 restart at 0 in the sampler run, while
    // immutable samplers 4 and 5 continue the view count at 2 and 3, which pushes the texture at 6
    // to view slot 4.
    EXPECT_EQ(layout.heapIndices, (std::vector<uint32_t>{0, 1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(layout.inSamplerHeap, (std::vector<bool>{false, false, true, true, false, false, false}));
    EXPECT_EQ(layout.viewCount, 5u);
    EXPECT_EQ(layout.samplerCount, 2u);
    EXPECT_EQ(layout.lastBindingIndex, 6u);

    // The last two arguments are the sizes of the view run and the sampler run; a size of 0 stands
    // for a run that could not be allocated.
    const auto sampler = locateD3D12Descriptor(layout, 3, 5, 2);
    ASSERT_TRUE(sampler.has_value());
    EXPECT_TRUE(sampler->samplerHeap);
    EXPECT_EQ(sampler->runIndex, 1u);
    EXPECT_EQ(sampler->type, D3D12RangeType::SAMPLER);
}

TEST(D3D12SetLayout, WritesOutsideTheRunsOrWithoutARunAreRefused) {
    const std::vector<RenderDescriptorRange> ranges = {
        {D3D12RangeType::CONSTANT_BUFFER, 2, 0, nullptr},
        {D3D12RangeType::SAMPLER, 1, 2, nullptr},
    };
    const D3D12SetLayout layout = buildD3D12SetLayout(setOf(ranges));
    EXPECT_TRUE(locateD3D12Descriptor(layout, 2, 2, 1).has_value());
    EXPECT_FALSE(locateD3D12Descriptor(layout, 3, 2, 1).has_value());  // past a bounded set
    EXPECT_FALSE(locateD3D12Descriptor(layout, 2, 2, 0).has_value());  // sampler run failed
    EXPECT_FALSE(locateD3D12Descriptor(layout, 0, 0, 1).has_value());  // view run failed
    const D3D12SetLayout empty = buildD3D12SetLayout(setOf({}));
    EXPECT_EQ(empty.viewCount + empty.samplerCount, 0u);
    EXPECT_FALSE(locateD3D12Descriptor(empty, 0, 0, 0).has_value());
}

TEST(D3D12BufferViews, EachRangeTypeGetsItsView) {
    using K = D3D12BufferView::Kind;
    const RenderBufferStructuredView structured{24, 3};
    const RenderFormat rgba = RenderFormat::R32G32B32A32_FLOAT;
    // Element counts are the whole elements that fit: 100 bytes at 16 each give 6, 50 at 24 give
    // 2, and 18 at 4 give 4.
    const struct {
        uint32_t type;
        uint64_t size;
        K kind;
        DXGI_FORMAT format;
        uint32_t elements, first, stride;
        bool raw;
    } cases[] = {
        {D3D12RangeType::FORMATTED_BUFFER, 100, K::SHADER_RESOURCE, DXGI_FORMAT_R32G32B32A32_FLOAT, 6, 0, 0, false},
        {D3D12RangeType::READ_WRITE_FORMATTED_BUFFER, 64, K::UNORDERED_ACCESS, DXGI_FORMAT_R32G32B32A32_FLOAT, 4, 0, 0,
         false},
        {D3D12RangeType::STRUCTURED_BUFFER, 240, K::SHADER_RESOURCE, DXGI_FORMAT_UNKNOWN, 10, 3, 24, false},
        {D3D12RangeType::READ_WRITE_STRUCTURED_BUFFER, 50, K::UNORDERED_ACCESS, DXGI_FORMAT_UNKNOWN, 2, 3, 24, false},
        {D3D12RangeType::BYTE_ADDRESS_BUFFER, 18, K::SHADER_RESOURCE, DXGI_FORMAT_R32_TYPELESS, 4, 0, 0, true},
        {D3D12RangeType::READ_WRITE_BYTE_ADDRESS_BUFFER, 16, K::UNORDERED_ACCESS, DXGI_FORMAT_R32_TYPELESS, 4, 0, 0,
         true},
    };
    for (const auto& c : cases) {
        std::string error;
        // The structured view and the format are both passed for each type, so the zero strides
        // expected for formatted and raw rows show that the range type picks which one counts.
        const auto view = d3d12BufferViewDesc(c.type, 0x5000, c.size, &structured, &rgba, error);
        ASSERT_TRUE(view.has_value()) << c.type << " " << error;
        EXPECT_EQ(view->kind, c.kind) << c.type;
        if (c.kind == K::SHADER_RESOURCE) {
            EXPECT_EQ(view->srv.ViewDimension, D3D12_SRV_DIMENSION_BUFFER);
            EXPECT_EQ(view->srv.Shader4ComponentMapping, UINT(D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING));
            EXPECT_EQ(view->srv.Format, c.format) << c.type;
            EXPECT_EQ(view->srv.Buffer.NumElements, c.elements) << c.type;
            EXPECT_EQ(view->srv.Buffer.FirstElement, c.first) << c.type;
            EXPECT_EQ(view->srv.Buffer.StructureByteStride, c.stride) << c.type;
            EXPECT_EQ(view->srv.Buffer.Flags == D3D12_BUFFER_SRV_FLAG_RAW, c.raw) << c.type;
        } else {
            EXPECT_EQ(view->uav.ViewDimension, D3D12_UAV_DIMENSION_BUFFER);
            EXPECT_EQ(view->uav.Format, c.format) << c.type;
            EXPECT_EQ(view->uav.Buffer.NumElements, c.elements) << c.type;
            EXPECT_EQ(view->uav.Buffer.FirstElement, c.first) << c.type;
            EXPECT_EQ(view->uav.Buffer.StructureByteStride, c.stride) << c.type;
            EXPECT_EQ(view->uav.Buffer.Flags == D3D12_BUFFER_UAV_FLAG_RAW, c.raw) << c.type;
        }
    }

    std::string error;
    // D3D12 requires constant buffer view sizes in multiples of 256 bytes, so a 1-byte buffer is
    // rounded up to 256.
    const auto constant = d3d12BufferViewDesc(D3D12RangeType::CONSTANT_BUFFER, 0x5000, 1, nullptr, nullptr, error);
    ASSERT_TRUE(constant.has_value());
    EXPECT_EQ(constant->kind, K::CONSTANT_BUFFER);
    EXPECT_EQ(constant->cbv.BufferLocation, 0x5000u);
    EXPECT_EQ(constant->cbv.SizeInBytes, 256u);
}

// A structured view's element count is the size divided by the stride, so a missing view or a
// stride of 0 leaves nothing to compute it from.
TEST(D3D12BufferViews, MissingOrStridelessViewsAndNonBufferTypesWriteNothing) {
    const RenderBufferStructuredView strideless{0, 0};
    const struct {
        uint32_t type;
        const RenderBufferStructuredView* structured;
    } cases[] = {
        {D3D12RangeType::STRUCTURED_BUFFER, nullptr},
        {D3D12RangeType::READ_WRITE_STRUCTURED_BUFFER, &strideless},
        {D3D12RangeType::FORMATTED_BUFFER, nullptr},
        {D3D12RangeType::TEXTURE, nullptr},
        {D3D12RangeType::SAMPLER, nullptr},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(d3d12BufferViewDesc(c.type, 0x5000, 64, c.structured, nullptr, error).has_value()) << c.type;
        EXPECT_FALSE(error.empty()) << c.type;
    }
}

// D3D12 takes an acceleration structure by GPU address inside the view, not as a resource, and
// that address must be 256-byte aligned, as 0x10300 is.
TEST(D3D12AccelerationStructureViews, OnlyAccelerationStructureBindingsTakeThem) {
    const auto view = d3d12AccelerationStructureViewDesc(D3D12RangeType::ACCELERATION_STRUCTURE, 0x10300);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->ViewDimension, D3D12_SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE);
    EXPECT_EQ(view->Format, DXGI_FORMAT_UNKNOWN);
    EXPECT_EQ(view->Shader4ComponentMapping, UINT(D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING));
    EXPECT_EQ(view->RaytracingAccelerationStructure.Location, 0x10300u);
    for (uint32_t type : {D3D12RangeType::STRUCTURED_BUFFER, D3D12RangeType::TEXTURE, D3D12RangeType::SAMPLER}) {
        EXPECT_FALSE(d3d12AccelerationStructureViewDesc(type, 0x10300).has_value()) << type;
    }
}

} // namespace
} // namespace vlarn
