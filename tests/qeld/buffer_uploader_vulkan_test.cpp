// The buffer uploader's copies on the software Vulkan driver with the validation layer.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "qeld/buffer_uploader.h"
#include "vulkan_fixture.h"

namespace QELD::test {
namespace {

// Runs the same upload sequence on a real Vulkan device, where the result has to be copied into a
// readback buffer before the CPU can see it.
class BufferUploaderVulkanTest : public vlarn::test::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before the device is used.
        if (HasFatalFailure()) return;
        worker = std::make_unique<vlarn::RenderWorker>(device.get(), "Workload Graphics",
                                                       vlarn::RenderCommandListType::DIRECT);
        uploader = std::make_unique<BufferUploader>(worker.get());
    }
    void TearDown() override {
        // The uploader goes before the worker it was given, and the pair's buffers go before the
        // base class tears down the device. As a member, the pair would otherwise live on until
        // the fixture itself is destroyed.
        uploader.reset();
        pair = BufferPair();
        worker.reset();
        VulkanTest::TearDown();
    }

    /// Uploads elements [first, data.size()) and reads the whole destination back.
    std::vector<uint32_t> uploadAndRead(const std::vector<uint32_t>& data, uint64_t first) {
        BufferUpload upload;
        upload.data = data.data();
        upload.first = first;
        upload.count = data.size();
        upload.stride = sizeof(uint32_t);
        upload.usageFlags = vlarn::RenderBufferFlag::STORAGE | vlarn::RenderBufferFlag::FORMATTED;
        upload.formats = {vlarn::RenderFormat::R32_UINT};
        upload.bufferPair = &pair;
        uploader->submitUploads(worker.get(), {upload});
        uploader->waitUntilIdle();
        const uint64_t size = data.size() * sizeof(uint32_t);
        auto readback = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(size));
        {
            // The inner scope submits the list and waits for it at its end, so the readback buffer
            // is complete before it is mapped.
            vlarn::RenderWorkerExecution execution(worker.get());
            uploader->recordBarriersBefore(worker.get());
            uploader->recordCopies(worker.get());
            uploader->recordBarriersAfter(worker.get());
            // Copies the array's own bytes, not the spare capacity: 1000 bytes out of a 1536-byte
            // buffer in the test below.
            worker->commandList->copyBufferRegion({readback.get()}, {pair.defaultBuffer.get()}, size);
        }
        std::vector<uint32_t> values(data.size());
        const void* mapped = readback->map();
        memcpy(values.data(), mapped, size);
        readback->unmap();
        return values;
    }

    std::unique_ptr<vlarn::RenderWorker> worker;
    std::unique_ptr<BufferUploader> uploader;
    BufferPair pair;
};

TEST_F(BufferUploaderVulkanTest, DestinationHoldsTheArrayAndThenItsUpdatedTail) {
    std::vector<uint32_t> data(250);
    std::iota(data.begin(), data.end(), 1000);
    EXPECT_EQ(uploadAndRead(data, 0), data);
    EXPECT_EQ(pair.capacity, 1536u);
    ASSERT_EQ(pair.formattedViews.size(), 1u);
    const vlarn::RenderBuffer* made = pair.defaultBuffer.get();

    for (size_t i = 100; i < data.size(); i++) data[i] = uint32_t(i * 3);
    // Only elements from 100 on are submitted again. Comparing the whole array therefore also
    // proves that the first 100 survived in the same buffer.
    EXPECT_EQ(uploadAndRead(data, 100), data);
    EXPECT_EQ(pair.defaultBuffer.get(), made);
}

} // namespace
} // namespace QELD::test
