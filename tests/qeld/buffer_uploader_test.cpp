// Render workers and the buffer uploader on the recording backend.
#include <gtest/gtest.h>

#include <numeric>

#include "fake_render.h"
#include "qeld/buffer_uploader.h"

namespace QELD::test {
namespace {

// The size grows by half, in whole numbers, and is then rounded up to a multiple of 256, with 256
// as the minimum. 171 gives 171 + 85 = 256 and fits exactly, 172 gives 258 and so 512, and 1025
// gives 1537 and so 1792.
TEST(BufferUploadCapacity, RoundsAsTheBuffersAreMade) {
    struct Case {
        uint64_t size, capacity;
    };
    for (const Case& c : {Case{0, 256}, Case{100, 256}, Case{171, 256}, Case{172, 512}, Case{1000, 1536},
                          Case{4096, 6144}, Case{1025, 1792}}) {
        EXPECT_EQ(bufferUploadCapacity(c.size), c.capacity) << c.size;
    }
}

class BufferUploaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        worker = std::make_unique<vlarn::RenderWorker>(&device, "Workload Graphics", vlarn::RenderCommandListType::COPY);
        uploader = std::make_unique<BufferUploader>(worker.get());
    }

    /// Submits one array and records its copies as the render thread does.
    void upload(const std::vector<uint32_t>& data, uint64_t first, BufferPair& pair) {
        // The entry borrows the array and the pair by pointer. Callers may still pass a temporary
        // vector, because this function waits for the uploader before it returns.
        BufferUpload entry;
        entry.data = data.data();
        entry.first = first;
        entry.count = data.size();
        entry.stride = sizeof(uint32_t);
        entry.usageFlags = vlarn::RenderBufferFlag::STORAGE;
        entry.formats = {vlarn::RenderFormat::R32_UINT};
        entry.bufferPair = &pair;
        uploader->submitUploads(worker.get(), {entry});
        // The upload buffers are filled on the uploader's own thread, so recording may start only
        // after it is idle.
        uploader->waitUntilIdle();
        // Begins the command list here and ends, submits and waits at the closing brace, so the
        // barriers and copies must be recorded while it lives.
        vlarn::RenderWorkerExecution execution(worker.get());
        uploader->recordBarriersBefore(worker.get());
        uploader->recordCopies(worker.get());
        uploader->recordBarriersAfter(worker.get());
    }

    // Reads the fake buffer's host memory directly. The count must not exceed what the buffer
    // holds, as the copy is not bounded here.
    std::vector<uint32_t> destination(const BufferPair& pair, size_t count) {
        const auto* buffer = static_cast<const FakeBuffer*>(pair.defaultBuffer.get());
        std::vector<uint32_t> values(count);
        memcpy(values.data(), buffer->storage.data(), count * sizeof(uint32_t));
        return values;
    }

    // Destroyed last, after the uploader and the worker, because objects made by the device keep
    // pointers into it.
    FakeDevice device;
    std::unique_ptr<vlarn::RenderWorker> worker;
    std::unique_ptr<BufferUploader> uploader;
};

TEST_F(BufferUploaderTest, CopiesTheArrayIntoItsDestination) {
    std::vector<uint32_t> data(25);
    std::iota(data.begin(), data.end(), 7);
    BufferPair pair;
    upload(data, 0, pair);
    // 25 elements are 100 bytes, which grow to 150 and round up to 256.
    EXPECT_EQ(pair.capacity, 256u);
    EXPECT_EQ(pair.formattedViews.size(), 1u);
    EXPECT_EQ(destination(pair, data.size()), data);
    EXPECT_EQ(device.log.count("copyBufferRegion"), 1u);
    // One call before the copy and one after it, each with one buffer barrier and no texture
    // barrier.
    EXPECT_EQ(device.log.count("barriers 1 0"), 2u);
    EXPECT_EQ(static_cast<const FakeBuffer*>(pair.uploadBuffer.get())->mapThreadName, "QELD Buffer");
}

TEST_F(BufferUploaderTest, UnchangedArrayKeepsItsBuffersAndCopiesOnlyFromFirst) {
    std::vector<uint32_t> data(25, 1);
    BufferPair pair;
    upload(data, 0, pair);
    const vlarn::RenderBuffer* made = pair.defaultBuffer.get();
    const uint64_t stampAfterFirst = pair.stamp;
    for (size_t i = 10; i < data.size(); i++) data[i] = 9;
    upload(data, 10, pair);
    EXPECT_EQ(pair.defaultBuffer.get(), made);
    EXPECT_EQ(device.log.count("createBuffer 256"), 2u); // the first upload's pair only
    EXPECT_GT(pair.stamp, stampAfterFirst);
    const auto* uploadBuffer = static_cast<const FakeBuffer*>(pair.uploadBuffer.get());
    // Elements 10 to 24 were rewritten, which is bytes 40 up to 100. The first 40 bytes in the
    // destination remain from the earlier upload.
    EXPECT_EQ(uploadBuffer->lastWritten.begin, 40u);
    EXPECT_EQ(uploadBuffer->lastWritten.end, 100u);
    EXPECT_EQ(destination(pair, data.size()), data);

    // Nothing to copy when first reaches the count.
    const size_t copies = device.log.count("copyBufferRegion");
    upload(data, data.size(), pair);
    EXPECT_EQ(device.log.count("copyBufferRegion"), copies);
}

TEST_F(BufferUploaderTest, GrowingArrayIsRecreatedAndCopiedWhole) {
    BufferPair pair;
    upload(std::vector<uint32_t>(25, 1), 0, pair);
    std::vector<uint32_t> bigger(250, 3);
    // Although first is 200, the elements before it must be copied too: 1000 bytes do not fit the
    // old 256, and the new buffer holds none of the earlier data.
    upload(bigger, 200, pair);
    EXPECT_EQ(pair.capacity, 1536u); // 1000 bytes
    EXPECT_EQ(destination(pair, bigger.size()), bigger);
}

TEST_F(BufferUploaderTest, FailedMapSkipsTheCopyAndStillGoesIdle) {
    BufferPair pair;
    device.mapFails = true;
    upload(std::vector<uint32_t>(25, 5), 0, pair); // returns: the pending flag was cleared
    // A map that returned null must not be paired with an unmap.
    EXPECT_EQ(device.log.count("unmap"), 0u);
    device.mapFails = false;
    upload(std::vector<uint32_t>(25, 6), 0, pair);
    EXPECT_EQ(destination(pair, 25), std::vector<uint32_t>(25, 6));
}

// The checks sit in the destructor of FakeBufferView, which fails the test if its buffer is
// already gone. Re-creation, assignment of an empty pair and the end of the scope are the three
// ways a pair is released here.
TEST_F(BufferUploaderTest, ViewsAreReleasedBeforeTheirBuffers) {
    BufferPair pair;
    upload(std::vector<uint32_t>(25, 1), 0, pair);
    upload(std::vector<uint32_t>(250, 2), 0, pair); // re-created
    pair = BufferPair();                           // replaced
    upload(std::vector<uint32_t>(25, 3), 0, pair);
}

TEST(RenderWorker, ScopedExecutionBeginsEndsSubmitsAndWaits) {
    FakeDevice device;
    {
        vlarn::RenderWorker worker(&device, "Texture Direct", vlarn::RenderCommandListType::DIRECT);
        EXPECT_EQ(worker.name, "Texture Direct");
        { vlarn::RenderWorkerExecution execution(&worker); }
    }
    // The whole log is compared, so making and destroying the worker must not add any calls of
    // their own.
    EXPECT_EQ(device.log.calls(), (std::vector<std::string>{"begin", "end", "execute", "waitFence"}));
}

} // namespace
} // namespace QELD::test
