/*
 * Checks the event functions, the choice of adapters and the DXGI record layouts under the D3D12
 * backend. The event tests drive real handles from one or two threads. The interface tests either
 * let factory creation fail or hand over a fake factory whose counter shows how many adapters are
 * still held. The layout checks run at compile time, so a wrong offset stops the build.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

#include "vlarn_d3d12/d3d12_command_queue.h"
#include "vlarn_d3d12/d3d12_event.h"
#include "vlarn_d3d12/d3d12_interface.h"
#include "fake_dxgi.h"

namespace vlarn {
namespace {

TEST(D3D12Event, AutoResetEventWakesOneWaitAndTimesOut) {
    HANDLE event = d3d12::createEvent(false, false);
    EXPECT_EQ(d3d12::waitForEvent(event, 1), d3d12::WaitTimeout);
    // The thread may signal before or after the wait below begins. Both orders pass, because the
    // signal stays set until a wait consumes it.
    std::thread setter([event] { d3d12::setEvent(event); });
    EXPECT_EQ(d3d12::waitForEvent(event, d3d12::WaitInfinite), d3d12::WaitObject0);
    // The thread uses the handle, so it is joined before the event is closed.
    setter.join();
    EXPECT_EQ(d3d12::waitForEvent(event, 1), d3d12::WaitTimeout); // reset by the wait
    d3d12::closeEvent(event);

    HANDLE manual = d3d12::createEvent(true, true);
    EXPECT_EQ(d3d12::waitForEvent(manual, 0), d3d12::WaitObject0);
    EXPECT_EQ(d3d12::waitForEvent(manual, 0), d3d12::WaitObject0); // stays signalled
    d3d12::closeEvent(manual);

    // A null handle is reported rather than dereferenced: the wait returns its failure code,
    // setting returns false and closing does nothing visible.
    EXPECT_EQ(d3d12::waitForEvent(nullptr, 0), d3d12::WaitFailed);
    EXPECT_FALSE(d3d12::setEvent(nullptr));
    d3d12::closeEvent(nullptr);
}

TEST(D3D12Event, FenceWaitGivesUpOnceTheDeviceIsLost) {
    HANDLE event = d3d12::createEvent(false, false);
    int polls = 0;
    // The callback tells the wait whether to go on. It returns true at counts 1 and 2 and false at
    // 3, so the unsignalled wait ends after exactly three polls.
    const bool signalled = waitForD3D12Event(
        event, [](void* count) { return ++*static_cast<int*>(count) < 3; }, &polls);
    EXPECT_FALSE(signalled);
    EXPECT_EQ(polls, 3);
    // Signalled before the wait, the event makes it succeed. The callback ignores its argument, so
    // a null context will do.
    d3d12::setEvent(event);
    EXPECT_TRUE(waitForD3D12Event(event, [](void*) { return true; }, nullptr));
    d3d12::closeEvent(event);
}

TEST(D3D12Interface, WithoutDxgiTheFactoryFailureIsPrintedAndNoInterfaceIsMade) {
    ::testing::internal::CaptureStderr();
    std::unique_ptr<RenderInterface> renderInterface = CreateD3D12Interface();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(renderInterface, nullptr);
    EXPECT_EQ(printed, "CreateDXGIFactory2 failed with error code 0x887A0004.\n");
}

TEST(D3D12Interface, ListsOnlyHardwareAdaptersAndReleasesEveryOne) {
    int aliveAdapters = 0;
    auto* factory = new testing::FakeFactory({{L"Remote", DXGI_ADAPTER_FLAG_REMOTE, 1u << 30},
                                              {L"Card \u00e9", 0, 2u << 30},
                                              {L"Basic Render", DXGI_ADAPTER_FLAG_SOFTWARE, 0},
                                              {L"Second", 0, 1u << 20}},
                                             &aliveAdapters);
    D3D12Interface renderInterface(factory);
    EXPECT_TRUE(renderInterface.isValid());
    // The remote and software entries drop out and the other two keep their order. The wide
    // character U+00E9 becomes the two UTF-8 bytes C3 A9.
    EXPECT_EQ(renderInterface.getDeviceNames(), (std::vector<std::string>{"Card \xC3\xA9", "Second"}));
    EXPECT_EQ(renderInterface.getCapabilities().shaderFormat, RenderShaderFormat::DXIL);
    EXPECT_FALSE(renderInterface.tearingSupported());
    // The interface still exists here, so a zero count shows that adapters are released after
    // listing and not kept until destruction.
    EXPECT_EQ(aliveAdapters, 0);
}

TEST(D3D12Interface, WithoutAUsableAdapterNoDeviceIsMade) {
    // Software and remote adapters are skipped; this platform's runtime makes no device for
    // the hardware one either, so the device reports that none has the required features.
    for (uint32_t hardwareFlags : {uint32_t(DXGI_ADAPTER_FLAG_SOFTWARE), 0u}) {
        // Each pass gets its own counter and factory, so an adapter left over from the software
        // case can't hide in the hardware case.
        int aliveAdapters = 0;
        auto* factory = new testing::FakeFactory({{L"Remote", DXGI_ADAPTER_FLAG_REMOTE, 1u << 30},
                                                  {L"Other", hardwareFlags, 1u << 30}},
                                                 &aliveAdapters);
        D3D12Interface renderInterface(factory);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(renderInterface.createDevice("Other"), nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unable to create a D3D12 device with the required features.\n");
        EXPECT_EQ(aliveAdapters, 0);
    }
}

// The DXGI layer keeps the published field order and packing of the records the backend reads
// (wide text is the platform's WCHAR, as in the D3D12 headers).
constexpr size_t W = sizeof(WCHAR);
// The description text takes 128 wide characters, so this offset is 256 bytes with a 2-byte WCHAR
// and 512 with a 4-byte one.
static_assert(offsetof(DXGI_ADAPTER_DESC1, VendorId) == 128 * W);
// Four 32-bit identifiers lie between the text and this field, which gives the 16.
static_assert(offsetof(DXGI_ADAPTER_DESC1, DedicatedVideoMemory) == 128 * W + 16);
// Three 8-byte memory sizes follow, so 16 + 24 = 40. This holds only where size_t has 64 bits.
static_assert(offsetof(DXGI_ADAPTER_DESC1, AdapterLuid) == 128 * W + 40);
static_assert(offsetof(DXGI_ADAPTER_DESC1, Flags) == 128 * W + 48);
static_assert(offsetof(DXGI_SWAP_CHAIN_DESC1, SampleDesc) == 16);
static_assert(offsetof(DXGI_SWAP_CHAIN_DESC1, BufferUsage) == 24);
static_assert(offsetof(DXGI_SWAP_CHAIN_DESC1, Flags) == 44);
static_assert(sizeof(DXGI_SWAP_CHAIN_DESC1) == 48);

} // namespace
} // namespace vlarn
