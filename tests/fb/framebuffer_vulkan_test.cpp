// Framebuffer pixels through the GPU on lavapipe with the validation layer (any message fails):
// RDRAM images uploaded, drawn into render targets and read back byte for byte, change counts,
// CPU overwrites, and the multisampled paths with a 4-sample record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "qeld/fb/framebuffer_manager.h"
#include "vulkan_fixture.h"

namespace QELD::test {
namespace {

inline VKAPI_ATTR VkBool32 VKAPI_CALL anyMessageFails(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                      VkDebugUtilsMessageTypeFlagsEXT,
                                                      const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    ADD_FAILURE() << "Vulkan validation: " << data->pMessage;
    return VK_FALSE;
}

vlarn::RenderMultisampling samples(uint32_t count) {
    vlarn::RenderMultisampling multisampling;
    multisampling.sampleCount = count;
    return multisampling;
}

constexpr uint32_t Address = 0x10000;
constexpr uint32_t Width = 320;
constexpr uint32_t Height = 240;

class FramebufferVulkanTest : public ::testing::Test {
protected:
    void SetUp() override {
        vlarn::VulkanInterfaceOptions options;
        options.validation = true;
        options.debugCallback = anyMessageFails;
        renderInterface = vlarn::CreateVulkanInterface(options);
        ASSERT_NE(renderInterface, nullptr);
        device = renderInterface->createDevice("");
        ASSERT_NE(device, nullptr);
        worker = std::make_unique<vlarn::RenderWorker>(device.get(), "Framebuffer test",
                                                       vlarn::RenderCommandListType::DIRECT);
    }
    void TearDown() override {
        manager.reset();
        pool.reset();
        library.reset();
        worker.reset();
        device.reset();
        renderInterface.reset();
    }

    void makeLibrary(uint32_t sampleCount = 1, bool hardwareResolve = false) {
        library = std::make_unique<ShaderLibrary>(false, hardwareResolve);
        ASSERT_TRUE(library->setup(renderInterface.get(), device.get()));
        ASSERT_TRUE(library->setupCommonShaders(renderInterface.get(), device.get(), samples(sampleCount)));
        pool = std::make_unique<RenderTargetManager>();
        pool->setMultisampling(samples(sampleCount));
        manager = std::make_unique<FramebufferManager>();
        worker->commandList->begin();
    }

    void submitAndWait() {
        worker->commandList->end();
        worker->execute();
        worker->wait();
    }

    /// RDRAM with random bytes around a framebuffer of `siz` at `Address`.
    std::vector<uint8_t> randomRDRAM(uint32_t siz, uint32_t seed, uint16_t mask = 0xFFFF) {
        std::vector<uint8_t> rdram(Address + ((Width << siz) >> 1) * Height + 0x1000);
        std::mt19937 random(seed);
        for (uint8_t& byte : rdram) byte = uint8_t(random());
        if (mask != 0xFFFF) {
            // 16-bit pixels sit in host-order words: console bytes 2k, 2k + 1 are host bytes (2k) ^ 3, (2k + 1) ^ 3.
            for (uint32_t p = 0; p < Width * Height; p++) {
                const uint32_t console = Address + 2 * p;
                rdram[(console + 1) ^ 3] &= uint8_t(mask & 0xFF);
            }
        }
        return rdram;
    }

    /// Uploads the changed framebuffers; returns the operations (every one must be a RAM change).
    std::vector<FramebufferOperation> uploadChanges(const std::vector<uint8_t>& rdram, bool overwriteTest,
                                                    std::vector<uint32_t>* dropped = nullptr) {
        std::vector<Framebuffer*> changed;
        manager->findChangedFramebuffers(rdram.data(), rdram.size(), changed, true);
        std::vector<FramebufferOperation> operations;
        std::vector<uint32_t> overwritten;
        manager->uploadChangedFramebuffers(worker.get(), changed, manager->ramUploads, rdram.data(), rdram.size(),
                                           overwriteTest, operations, overwritten, library.get());
        if (dropped != nullptr) *dropped = overwritten;
        return operations;
    }

    /// Uploads `rdram`'s framebuffer, draws it into its target, reads it back into a zeroed RDRAM.
    std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& rdram, uint8_t siz, uint8_t fmt) {
        Framebuffer& framebuffer = manager->get(Address, siz, Width, Height);
        framebuffer.fmt = fmt;
        const std::vector<FramebufferOperation> operations = uploadChanges(rdram, false);
        EXPECT_EQ(operations.size(), 1u);
        if (operations.empty()) return {};
        RAMUpload* upload = manager->ramUploads.find(operations[0].uploadId);
        EXPECT_NE(upload, nullptr);
        const uint32_t usage = fmt == DepthImageFormat ? RenderTarget::Depth : RenderTarget::Color;
        RenderTarget* target = pool->get({Address, Width, siz, usage});
        EXPECT_TRUE(target->resize(worker.get(), Width, Height));
        if (usage == RenderTarget::Depth) {
            target->clearDepthTarget(worker.get());
        } else {
            target->clearColorTarget(worker.get());
        }
        target->drawFromRAMUpload(worker.get(), upload, Width, Height, 0, library.get());
        framebuffer.storage.readback(worker.get(), target, Width, 0, Height, siz, fmt, 3, 0, library.get());
        submitAndWait();
        std::vector<uint8_t> back(rdram.size(), 0);
        EXPECT_FALSE(framebuffer.storage.isReadbackReady());
        EXPECT_TRUE(framebuffer.readbackRows(back.data(), back.size(), Width, 0, Height));
        EXPECT_TRUE(framebuffer.storage.isReadbackReady());
        return back;
    }

    static std::vector<uint8_t> framebufferBytes(const std::vector<uint8_t>& rdram, uint32_t siz) {
        const size_t bytes = ((Width << siz) >> 1) * Height;
        return std::vector<uint8_t>(rdram.begin() + Address, rdram.begin() + Address + bytes);
    }

    std::unique_ptr<vlarn::RenderInterface> renderInterface;
    std::unique_ptr<vlarn::RenderDevice> device;
    std::unique_ptr<vlarn::RenderWorker> worker;
    std::unique_ptr<ShaderLibrary> library;
    std::unique_ptr<RenderTargetManager> pool;
    std::unique_ptr<FramebufferManager> manager;
};

TEST_F(FramebufferVulkanTest, SixteenAndThirtyTwoBitImagesComeBackByteForByte) {
    for (uint8_t siz : {uint8_t(2), uint8_t(3)}) {
        makeLibrary();
        const std::vector<uint8_t> rdram = randomRDRAM(siz, 11 + siz);
        const std::vector<uint8_t> back = roundTrip(rdram, siz, 0);
        ASSERT_FALSE(back.empty());
        EXPECT_TRUE(framebufferBytes(back, siz) == framebufferBytes(rdram, siz)) << "siz " << int(siz);
        EXPECT_EQ(back[Address - 1], 0) << "nothing written before the framebuffer";
        EXPECT_EQ(back[Address + ((Width << siz) >> 1) * Height], 0) << "nor after it";
        manager.reset();
        pool.reset();
        library.reset();
    }
}

TEST_F(FramebufferVulkanTest, ADepthImageComesBackWithinItsSixteenBitEncoding) {
    makeLibrary();
    // The two low bits of each 16-bit depth value are not kept.
    const std::vector<uint8_t> rdram = randomRDRAM(2, 5, 0xFFFC);
    const std::vector<uint8_t> back = roundTrip(rdram, 2, DepthImageFormat);
    ASSERT_FALSE(back.empty());
    size_t wrong = 0;
    for (uint32_t p = 0; p < Width * Height; p++) {
        const uint32_t console = Address + 2 * p;
        const uint16_t expected = uint16_t(rdram[console ^ 3] << 8 | rdram[(console + 1) ^ 3]);
        const uint16_t got = uint16_t(back[console ^ 3] << 8 | back[(console + 1) ^ 3]);
        wrong += expected != got;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(FramebufferVulkanTest, ChangeCountsComeFromTheComparisonWithThePreviousUpload) {
    makeLibrary();
    std::vector<uint8_t> rdram = randomRDRAM(2, 3);
    Framebuffer& framebuffer = manager->get(Address, 2, Width, Height);
    EXPECT_EQ(uploadChanges(rdram, false).size(), 1u);
    EXPECT_EQ(framebuffer.changedBytes, int32_t(Width * Height * 2)) << "the first upload counts every pixel";

    // 37 pixels in different words; the count round trip restarts the list.
    framebuffer.changedBytes = 0;
    for (uint32_t p = 0; p < 37; p++) rdram[(Address + p * 614 * 2) ^ 3] ^= 0x80;
    std::vector<uint32_t> dropped;
    EXPECT_EQ(uploadChanges(rdram, true, &dropped).size(), 1u) << "less than a quarter: drawn into the target";
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(framebuffer.changedBytes, 37 * 2);

    // A quarter of the bytes or more: the CPU replaced the picture.
    framebuffer.changedBytes = 0;
    for (uint32_t p = 0; p < Width * Height / 4; p++) rdram[(Address + p * 2) ^ 3] ^= 0x01;
    EXPECT_TRUE(uploadChanges(rdram, true, &dropped).empty());
    EXPECT_EQ(dropped, std::vector<uint32_t>{Address});

    framebuffer.storage.flushPending();
    EXPECT_EQ(framebuffer.storage.slotsUsed, 1u);
    framebuffer.changedBytes = 0;
    rdram[Address ^ 3] ^= 0x40;
    EXPECT_EQ(uploadChanges(rdram, false).size(), 1u);
    EXPECT_EQ(framebuffer.changedBytes, int32_t(Width * Height * 2)) << "the first upload after a flush";
    submitAndWait();
}

TEST_F(FramebufferVulkanTest, AFlushKeepsTheSlotsItDropsUntilTheListHasRun) {
    makeLibrary();
    const std::vector<uint8_t> rdram = randomRDRAM(2, 9);
    Framebuffer& framebuffer = manager->get(Address, 2, Width, Height);
    framebuffer.fmt = 0;
    RAMUpload* upload = manager->ramUploads.get(worker.get(), false, Width, Height, false, nullptr);
    std::vector<uint8_t> bytes(Width * Height * 2);
    copyFromRDRAM(rdram.data(), rdram.size(), Address, bytes.data(), bytes.size());
    framebuffer.storage.uploadRAM(worker.get(), upload, Width, Height, 0, 2, bytes.data(), true, library.get());
    framebuffer.storage.uploadRAM(worker.get(), upload, Width, Height, 0, 2, bytes.data(), true, library.get());
    framebuffer.storage.flushPending();
    // The first slot's buffers are still in the recorded list.
    EXPECT_EQ(framebuffer.storage.deferredCount(), 1u);
    submitAndWait();
    manager->newFrame();
    EXPECT_EQ(framebuffer.storage.deferredCount(), 0u);
}

TEST_F(FramebufferVulkanTest, FourSampleTargetsResolveByHardwareAndByShaderBeforeTheReadBack) {
    for (bool hardwareResolve : {true, false}) {
        makeLibrary(4, hardwareResolve);
        const std::vector<uint8_t> rdram = randomRDRAM(2, 21);
        const std::vector<uint8_t> back = roundTrip(rdram, 2, 0);
        ASSERT_FALSE(back.empty());
        EXPECT_TRUE(framebufferBytes(back, 2) == framebufferBytes(rdram, 2)) << "hardware resolve " << hardwareResolve;
        RenderTarget* target = pool->get({Address, Width, 2, RenderTarget::Color});
        EXPECT_NE(target->resolvedTexture, nullptr);
        EXPECT_FALSE(target->used) << "resolved";
        manager.reset();
        pool.reset();
        library.reset();
    }
}

TEST_F(FramebufferVulkanTest, AFramebufferAtTheEndOfRDRAMReadsNothingPastIt) {
    makeLibrary();
    // Half the framebuffer lies past the end; ASan sees any read beyond.
    std::vector<uint8_t> rdram(Address + Width * 2 * (Height / 2));
    for (size_t i = 0; i < rdram.size(); i++) rdram[i] = uint8_t(i * 7);
    manager->get(Address, 2, Width, Height).fmt = 0;
    EXPECT_EQ(uploadChanges(rdram, false).size(), 1u);
    manager->get(Address + 0x100, 2, 0, 65535);
    EXPECT_TRUE(uploadChanges(rdram, false).empty()) << "width 0 has no rows to upload";
    submitAndWait();
}

} // namespace
} // namespace QELD::test
