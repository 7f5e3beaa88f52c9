/*
 * Tests how D3D12SwapChain drives DXGI, using a fake factory and a fake swap chain that record
 * calls and return preset results. The fixture builds interface, device and queue in that order,
 * each from a pointer to the one before, and makeSwapChain puts the object under test on the
 * queue. Its window size comes from two globals, so a test resizes or minimises the window by
 * assigning them. Swap chains made in one test share the fake, and its counters add up across
 * them.
 */
#include <gtest/gtest.h>

#include "vlarn_d3d12/d3d12_command_queue.h"
#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_interface.h"
#include "vlarn_d3d12/d3d12_resource.h"
#include "vlarn_d3d12/d3d12_swap_chain.h"
#include "fake_dxgi.h"

namespace vlarn {
namespace {

// The window of these tests: its client size is what the test says.
uint32_t clientWidth = 0;
uint32_t clientHeight = 0;
int windowObject = 0;
// The address of windowObject serves as a unique handle; nothing here reads through it.
DXGIWindow const window = &windowObject;

bool testClientSize(DXGIWindow queried, uint32_t& width, uint32_t& height) {
    if (queried != window) {
        return false;
    }
    width = clientWidth;
    height = clientHeight;
    return true;
}

// A swap chain on a fake factory. The device has no Direct3D 12 device on this platform, so
// the queue is one without a D3D12 queue; DXGI alone decides about the swap chain.
class D3D12SwapChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        d3d12::setWindowClientSizeQuery(testClientSize);
        clientWidth = 1280;
        clientHeight = 720;
        // The fixture keeps its own reference so that the fake's counters can still be read after
        // the swap chain under test is gone.
        chain = new testing::FakeSwapChain;
        factory = new testing::FakeFactory({}, &aliveAdapters);
        factory->tearing = true;
        factory->swapChain = chain;
        renderInterface = std::make_unique<D3D12Interface>(factory);
        ::testing::internal::CaptureStderr();
        // Whatever the device prints is dropped. The capture has to end here, since gtest permits
        // one stderr capture at a time and the refusal test starts its own.
        device = std::make_unique<D3D12Device>(renderInterface.get(), "");
        ::testing::internal::GetCapturedStderr();
        queue = std::make_unique<D3D12CommandQueue>(device.get(), RenderCommandListType::DIRECT);
    }
    void TearDown() override {
        d3d12::setWindowClientSizeQuery(nullptr);
        if (chain != nullptr) {
            chain->Release();
        }
    }

    std::unique_ptr<D3D12SwapChain> makeSwapChain(bool presentWait = false) {
        D3D12SwapChainSettings settings;
        settings.window = window;
        settings.format = RenderFormat::B8G8R8A8_UNORM;
        settings.textureCount = 3;
        settings.presentWait = presentWait;
        settings.maxFrameLatency = 2;
        return std::make_unique<D3D12SwapChain>(queue.get(), settings);
    }

    int aliveAdapters = 0;
    testing::FakeSwapChain* chain = nullptr; // the test's own reference, released at the end
    testing::FakeFactory* factory = nullptr;
    // Members are destroyed from the last up, so the queue goes before the device and the device
    // before the interface, whose raw pointers they were given; aliveAdapters, whose address the
    // factory has, goes later still.
    std::unique_ptr<D3D12Interface> renderInterface;
    std::unique_ptr<D3D12Device> device;
    std::unique_ptr<D3D12CommandQueue> queue;
};

TEST_F(D3D12SwapChainTest, CreationWrapsEveryBackBufferAtTheWindowSize) {
    {
        auto swapChain = makeSwapChain();
        EXPECT_EQ(factory->swapChainWindow, window);
        EXPECT_EQ(factory->swapChainDesc.Width, 1280u);
        EXPECT_EQ(factory->swapChainDesc.Height, 720u);
        EXPECT_EQ(factory->swapChainDesc.BufferCount, 3u);
        // 64 is DXGI's frame latency waitable object flag, set here even without presentWait, and
        // 2048 is its allow-tearing flag.
        EXPECT_EQ(factory->swapChainDesc.Flags, 64u | 2048u);
        EXPECT_EQ(factory->windowAssociationFlags, DXGI_MWA_NO_ALT_ENTER);
        EXPECT_EQ(chain->maximumFrameLatency, 2u);
        EXPECT_FALSE(swapChain->isEmpty());
        EXPECT_FALSE(swapChain->needsResize());
        EXPECT_TRUE(swapChain->isVsyncEnabled());
        EXPECT_EQ(swapChain->getRefreshRate(), 0u);
        ASSERT_EQ(swapChain->getTextureCount(), 3u);
        EXPECT_EQ(chain->aliveBuffers, 3);
        for (uint32_t i = 0; i < 3; i++) {
            auto* texture = static_cast<D3D12Texture*>(swapChain->getTexture(i));
            ASSERT_NE(texture, nullptr);
            EXPECT_NE(texture->d3d, nullptr);
            EXPECT_EQ(texture->desc.width, 1280u);
            EXPECT_EQ(texture->desc.format, RenderFormat::B8G8R8A8_UNORM);
            EXPECT_EQ(texture->resourceStates, D3D12_RESOURCE_STATE_COMMON);
            EXPECT_EQ(texture->layout, RenderTextureLayout::PRESENT);
        }
        EXPECT_EQ(swapChain->getTexture(3), nullptr);
        chain->backBufferIndex = 2;
        uint32_t index = 0;
        EXPECT_TRUE(swapChain->acquireTexture(nullptr, &index));
        EXPECT_EQ(index, 2u);

        // One pixel is enough, and no resize call comes first: needsResize asks for the window's
        // size again.
        clientWidth = 1281;
        EXPECT_TRUE(swapChain->needsResize());
    }
    EXPECT_EQ(chain->aliveBuffers, 0); // every back buffer is released with the swap chain
}

TEST_F(D3D12SwapChainTest, SyncIntervalAndTearingFollowVsyncAndPresentWaiting) {
    auto swapChain = makeSwapChain();
    EXPECT_TRUE(swapChain->present(0, nullptr, 0));
    swapChain->setVsyncEnabled(false);
    EXPECT_TRUE(swapChain->present(1, nullptr, 0));
    // This second swap chain sits on the same fake, so its present is the third entry. Vsync is
    // still on for it, yet present waiting makes the interval 0 and, unlike vsync off, leaves
    // tearing out. DXGI takes the tearing flag only with interval 0.
    auto waiting = makeSwapChain(true);
    EXPECT_TRUE(waiting->present(0, nullptr, 0));
    ASSERT_EQ(chain->presents.size(), 3u);
    EXPECT_EQ(chain->presents[0].syncInterval, 1u);
    EXPECT_EQ(chain->presents[0].flags, 0u);
    EXPECT_EQ(chain->presents[1].syncInterval, 0u);
    EXPECT_EQ(chain->presents[1].flags, DXGI_PRESENT_ALLOW_TEARING);
    EXPECT_EQ(chain->presents[2].syncInterval, 0u);
    EXPECT_EQ(chain->presents[2].flags, 0u);

    chain->presentResult = DXGI_ERROR_DEVICE_REMOVED;
    EXPECT_FALSE(swapChain->present(0, nullptr, 0));
}

TEST_F(D3D12SwapChainTest, MinimisedWindowRecreatesNoBuffersAndRestoringDoes) {
    auto swapChain = makeSwapChain();
    clientWidth = 0;
    clientHeight = 0;
    // A 0 x 0 client area ends the resize before DXGI is called, so the three buffers from
    // creation stay alive.
    EXPECT_FALSE(swapChain->resize());
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_EQ(chain->resizeCalls, 0);
    EXPECT_EQ(chain->getBufferCalls, 3);
    EXPECT_EQ(chain->aliveBuffers, 3);

    clientWidth = 1600;
    clientHeight = 900;
    EXPECT_TRUE(swapChain->needsResize());
    EXPECT_TRUE(swapChain->resize());
    EXPECT_EQ(chain->resizeCalls, 1);
    // ResizeBuffers gets the creation flags again, as DXGI does not let it add or drop the
    // waitable object flag.
    EXPECT_EQ(chain->resizeFlags, 64u | 2048u);
    EXPECT_EQ(chain->getBufferCalls, 6);
    EXPECT_EQ(chain->aliveBuffers, 3); // the old buffers were released before resizing
    EXPECT_FALSE(swapChain->isEmpty());
    EXPECT_FALSE(swapChain->needsResize());
    EXPECT_EQ(swapChain->getWidth(), 1600u);
    EXPECT_EQ(static_cast<D3D12Texture*>(swapChain->getTexture(0))->desc.height, 900u);
}

TEST_F(D3D12SwapChainTest, RefusedByDxgiLeavesAnEmptySwapChain) {
    factory->swapChain = nullptr;
    chain->Release();
    // Null keeps TearDown from releasing it a second time.
    chain = nullptr;
    ::testing::internal::CaptureStderr();
    auto swapChain = makeSwapChain();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CreateSwapChainForHwnd failed with error code 0x80004001.\n");
    EXPECT_TRUE(swapChain->isEmpty());
    EXPECT_TRUE(swapChain->needsResize());
    // Without a DXGI swap chain the object still answers: resize and present report false and
    // getTexture gives null.
    EXPECT_FALSE(swapChain->resize());
    EXPECT_FALSE(swapChain->present(0, nullptr, 0));
    EXPECT_EQ(swapChain->getTexture(0), nullptr);
}

} // namespace
} // namespace vlarn
