/*
 * Checks decisions made around device creation and presentation from plain inputs, with no GPU
 * needed. Adapter filtering, choice and naming come first, then the mapping of feature query
 * results to capabilities, and last the present parameters, timestamp conversion and names for
 * device removal codes. Each test builds its own inputs, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {
namespace {

// The REMOTE and SOFTWARE bits decide: 4 alone passes, and adding it to them changes nothing.
TEST(D3D12AdapterChoice, SoftwareAndRemoteAdaptersAreSkipped) {
    EXPECT_TRUE(isD3D12HardwareAdapter(DXGI_ADAPTER_FLAG_NONE));
    EXPECT_FALSE(isD3D12HardwareAdapter(DXGI_ADAPTER_FLAG_SOFTWARE));
    EXPECT_FALSE(isD3D12HardwareAdapter(DXGI_ADAPTER_FLAG_REMOTE));
    EXPECT_FALSE(isD3D12HardwareAdapter(DXGI_ADAPTER_FLAG_REMOTE | DXGI_ADAPTER_FLAG_SOFTWARE | 4));
    EXPECT_TRUE(isD3D12HardwareAdapter(4));
}

TEST(D3D12AdapterChoice, PreferredNameThenMostMemoryThenFirst) {
    const std::vector<D3D12AdapterCandidate> adapters = {{"A", 4ull << 30}, {"B", 1ull << 30}, {"C", 4ull << 30}, {"", 8}};
    const struct { const char* preferred; int chosen; } cases[] = {
        {"B", 1},        // wins despite less memory
        {"none", 0},     // most memory; A and C tie, the first stays
        {"", 3},         // an empty name matches only an adapter with an empty name
        {"C", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseD3D12Adapter(adapters, c.preferred), c.chosen) << c.preferred;
    }
    // Most memory beats list order when no name matches. The result is an index into the list, so
    // an empty list needs -1.
    EXPECT_EQ(chooseD3D12Adapter({{"small", 1}, {"big", 2}}, "x"), 1);
    EXPECT_EQ(chooseD3D12Adapter({}, "x"), -1);
}

TEST(D3D12AdapterChoice, NamesAreConvertedToUtf8) {
    // The zero at index 6 ends the name before the limit of 8, so the trailing x must not appear.
    const WCHAR name[] = {L'G', L'P', L'U', L' ', WCHAR(0xE9), WCHAR(0x20AC), 0, L'x'};
    EXPECT_EQ(narrowD3D12Name(name, 8), "GPU \xC3\xA9\xE2\x82\xAC");
    const WCHAR full[3] = {L'a', L'b', L'c'}; // no terminator within the limit
    EXPECT_EQ(narrowD3D12Name(full, 2), "ab");
}

TEST(D3D12Capabilities, FeatureResultsMapToTheRecord) {
    D3D12FeatureResults none;
    RenderDeviceCapabilities c = d3d12DeviceCapabilities(none);
    EXPECT_TRUE(c.geometryShader);
    EXPECT_FALSE(c.raytracing);
    EXPECT_FALSE(c.sampleLocations);
    EXPECT_FALSE(c.resolveModes);
    EXPECT_FALSE(c.uma);
    EXPECT_FALSE(c.preferHDR);
    EXPECT_TRUE(c.descriptorIndexing && c.scalarBlockLayout && c.bufferDeviceAddress && c.presentWait);
    EXPECT_TRUE(c.dualSourceBlending && c.specializedShaders && c.depthClipControl);
    EXPECT_FALSE(c.displayTiming);
    EXPECT_EQ(c.preferredSwapChainFormat, RenderFormat::B8G8R8A8_UNORM);
    EXPECT_EQ(c.maxTextureSize, 16384u);
    EXPECT_FALSE(c.dynamicDepthBias || c.gpuUploadHeapFallback);
    EXPECT_TRUE(c.queryPools && c.triangleFan);

    // 0x20000001 is one byte over 512 MiB, just enough to set preferHDR.
    D3D12FeatureResults all{true, 1, true, D3D12_RAYTRACING_TIER_1_1, true, true, 0x20000001};
    c = d3d12DeviceCapabilities(all);
    EXPECT_TRUE(c.raytracing && c.raytracingStateUpdate);
    EXPECT_TRUE(c.sampleLocations && c.programmableSamplePositions && c.resolveModes);
    EXPECT_TRUE(c.uma && c.cacheCoherentUMA);
    EXPECT_TRUE(c.preferHDR);

    all.raytracingTier = D3D12_RAYTRACING_TIER_1_0;
    all.dedicatedVideoMemory = 0x20000000; // exactly 512 MiB is not more
    all.options5 = true;
    // Query success flags gate the values beside them: the unified memory fields are still set,
    // but without a successful query they count for nothing. The same holds for options5 and the
    // raytracing tier below.
    all.architecture1 = false;
    c = d3d12DeviceCapabilities(all);
    EXPECT_TRUE(c.raytracing);
    EXPECT_FALSE(c.raytracingStateUpdate);
    EXPECT_FALSE(c.preferHDR);
    EXPECT_FALSE(c.uma); // the query failed
    all.options5 = false;
    EXPECT_FALSE(d3d12DeviceCapabilities(all).raytracing);
}

// Vsync asks for an interval of 1 unless present wait is on, which makes it 0. The tearing flag
// appears only with vsync off, since DXGI accepts it only with interval 0.
TEST(D3D12Present, SyncIntervalAndFlags) {
    const struct { bool vsync, presentWait, tearing; uint32_t interval, flags; } cases[] = {
        {true, false, false, 1, 0},
        {true, true, false, 0, 0},
        {true, false, true, 1, 0},
        {false, false, true, 0, DXGI_PRESENT_ALLOW_TEARING},
        {false, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        const D3D12PresentParameters p = d3d12PresentParameters(c.vsync, c.presentWait, c.tearing);
        EXPECT_EQ(p.syncInterval, c.interval) << c.vsync << c.presentWait << c.tearing;
        EXPECT_EQ(p.flags, c.flags) << c.vsync << c.presentWait << c.tearing;
    }
    EXPECT_EQ(d3d12SwapChainFlags(false), 64u);
    EXPECT_EQ(d3d12SwapChainFlags(true), 64u | 2048u);
}

TEST(D3D12Timestamps, TicksToNanoseconds) {
    EXPECT_EQ(d3d12TicksToNanoseconds(24000000, 24000000), 1000000000u);
    EXPECT_EQ(d3d12TicksToNanoseconds(15, 10000000), 1500u);
    EXPECT_EQ(d3d12TicksToNanoseconds(3, 1), 3000000000u);
    // Multiplying 2^40 ticks by 10^9 before dividing needs about 70 bits and would wrap in 64, so
    // the conversion cannot use that plain order.
    EXPECT_EQ(d3d12TicksToNanoseconds(1ull << 40, 1000000000), 1ull << 40);
    // A frequency of 0 returns 0 instead of dividing by it.
    EXPECT_EQ(d3d12TicksToNanoseconds(5, 0), 0u);
}

TEST(D3D12DeviceLoss, RemovedReasonNames) {
    const struct { uint32_t code; const char* name; } cases[] = {
        {0x887A0001, "DXGI_ERROR_INVALID_CALL"},   {0x887A0005, "DXGI_ERROR_DEVICE_REMOVED"},
        {0x887A0006, "DXGI_ERROR_DEVICE_HUNG"},    {0x887A0007, "DXGI_ERROR_DEVICE_RESET"},
        {0x887A0020, "DXGI_ERROR_DRIVER_INTERNAL_ERROR"}, {0x8007000E, "E_OUTOFMEMORY"},
        {0x80004005, "unknown"},
    };
    for (const auto& c : cases) {
        // HRESULT is signed while these codes have the top bit set, so the table keeps them
        // unsigned and casts here. EXPECT_STREQ compares the text, not the pointers.
        EXPECT_STREQ(d3d12RemovedReasonName(HRESULT(c.code)), c.name);
    }
}

} // namespace
} // namespace vlarn
