// The Vulkan backend's allocator on the machine's driver (lavapipe) with the validation layer on:
// buffers and textures share blocks of device memory (each vkAllocateMemory is counted through
// the device's loader table), pools keep their block counts and their algorithm, and memory of a
// resource's own is made only for committed resources or where the driver asks for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vlarn/vulkan_buffer.h"
#include "vlarn/vulkan_command_queue.h"
#include "vlarn/vulkan_texture.h"
#include "vulkan_fixture.h"

namespace vlarn {
namespace {

// Counts the vkAllocateMemory calls that pass through the hook below. It is atomic because one
// test allocates from several threads at once.
std::atomic<uint32_t> allocateCalls{0};
PFN_vkAllocateMemory driverAllocateMemory = nullptr;

// Counts the call before forwarding it, so an allocation that the driver refuses is counted as
// well.
VKAPI_ATTR VkResult VKAPI_CALL countingAllocateMemory(VkDevice device, const VkMemoryAllocateInfo* info,
                                                     const VkAllocationCallbacks* callbacks, VkDeviceMemory* memory) {
    allocateCalls++;
    return driverAllocateMemory(device, info, callbacks, memory);
}

class VulkanMemoryTest : public test::VulkanTest {
protected:
    void SetUp() override {
        VulkanTest::SetUp();
        if (HasFatalFailure()) return;
        // The driver's function has to be saved before the hook replaces it, or the hook would
        // call itself.
        driverAllocateMemory = device->fn.vkAllocateMemory;
        device->fn.vkAllocateMemory = countingAllocateMemory;
        // Reset last, so that memory allocated while the device was being made does not count
        // against a test.
        allocateCalls = 0;
    }
    void TearDown() override {
        // The device is null if the base SetUp failed; otherwise the driver's function returns to
        // the table before the device is destroyed.
        if (device != nullptr) device->fn.vkAllocateMemory = driverAllocateMemory;
        VulkanTest::TearDown();
    }

    // Tells which device memory a buffer is bound to and at what offset. The cast relies on the
    // buffer coming from this fixture's Vulkan device. The reference points into the buffer, so
    // what is needed later must be copied before the buffer is freed.
    static const VulkanAllocationInfo& where(const RenderBuffer& buffer) {
        return static_cast<const VulkanBuffer&>(buffer).allocationInfo;
    }
};

// Each buffer keeps its own bytes (no two share one), and a copy between two of them on the GPU
// reads and writes where they were bound.
TEST_F(VulkanMemoryTest, TenThousandSmallBuffersShareAHandfulOfDeviceAllocations) {
    // All buffers together take 10000 * 256 = 2,560,000 bytes, little enough for a few blocks,
    // where memory of their own would cost 10000 allocations.
    constexpr uint32_t Count = 10000, Bytes = 256;
    auto queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    auto list = queue->createCommandList();
    auto fence = device->createCommandFence();
    // Made before the counter is reset and the memory count is taken, so its own memory affects
    // neither check.
    auto destination = device->createBuffer(RenderBufferDescription::ReadbackBuffer(Bytes));
    for (const bool pooled : {true, false}) {
        SCOPED_TRACE(pooled ? "from one pool" : "without a pool");
        const uint32_t memoryBefore = device->allocator->deviceMemoryCount();
        allocateCalls = 0;
        RenderPoolDescription description;
        description.heapType = RenderHeapType::UPLOAD;
        std::unique_ptr<RenderPool> pool = pooled ? device->createPool(description) : nullptr;
        std::vector<std::unique_ptr<RenderBuffer>> buffers;
        for (uint32_t i = 0; i < Count; i++) {
            const RenderBufferDescription buffer =
                RenderBufferDescription::UploadBuffer(Bytes, RenderBufferFlag::VERTEX);
            buffers.push_back(pooled ? pool->createBuffer(buffer) : device->createBuffer(buffer));
            auto* words = static_cast<uint32_t*>(buffers.back()->map());
            ASSERT_NE(words, nullptr) << i;
            // Every word of every buffer gets a different value: a buffer has 256 / 4 = 64 words,
            // so buffer 2 holds 128 to 191 and buffer 3 starts at 192. Any overlap therefore shows
            // up as a wrong value.
            for (uint32_t w = 0; w < Bytes / 4; w++) words[w] = i * 64 + w;
            buffers.back()->unmap();
        }
        EXPECT_LE(allocateCalls.load(), 4u);
        std::vector<VkDeviceMemory> memories;
        for (const auto& buffer : buffers) memories.push_back(where(*buffer).deviceMemory);
        std::sort(memories.begin(), memories.end());
        // std::unique drops only neighbouring duplicates, hence the sort; what remains is the
        // number of distinct memory handles. This checks where the buffers really lie,
        // independently of the call counter.
        EXPECT_LE(std::unique(memories.begin(), memories.end()) - memories.begin(), 4);
        // Reading starts only after all buffers are written, so a later buffer that overwrote an
        // earlier one is caught.
        for (uint32_t i = 0; i < Count; i++) {
            const auto* words = static_cast<const uint32_t*>(buffers[i]->map());
            ASSERT_NE(words, nullptr);
            for (uint32_t w = 0; w < Bytes / 4; w++) ASSERT_EQ(words[w], i * 64 + w) << "buffer " << i;
            buffers[i]->unmap();
        }

        list->begin();
        // Starting 16 bytes into the source tests that an offset within the buffer is added to the
        // buffer's place in its block. The remaining 240 bytes begin at word 4 of buffer 4321, so
        // the first copied word is 4321 * 64 + 4 = 276548.
        list->copyBufferRegion(RenderBufferReference(destination.get()), RenderBufferReference(buffers[4321].get(), 16),
                               Bytes - 16);
        list->end();
        const RenderCommandList* lists[] = {list.get()};
        queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
        // The copy runs on the GPU's timeline; without this wait the destination could be read
        // before it is written.
        queue->waitForCommandFence(fence.get());
        const auto* copied = static_cast<const uint32_t*>(destination->map());
        ASSERT_NE(copied, nullptr);
        for (uint32_t w = 0; w < (Bytes - 16) / 4; w++) ASSERT_EQ(copied[w], 4321u * 64 + 4 + w);
        destination->unmap();
        EXPECT_NE(where(*buffers[1]).offset, where(*buffers[2]).offset);

        // The buffers go before the pool whose blocks they occupy.
        buffers.clear();
        pool.reset();
        // Without a pool one empty block stays for the next buffers.
        EXPECT_LE(device->allocator->deviceMemoryCount(), memoryBefore + (pooled ? 0u : 1u));
    }
}

// The sizes are fractions of the pool's single block: 3/4 is taken first, so another 1/2 cannot
// fit and would need a second block, which the maximum forbids. Once the 3/4 is freed, the same
// 1/2 fits without new device memory.
TEST_F(VulkanMemoryTest, APoolAtItsMaximumBlockCountRefusesAnotherBlock) {
    RenderPoolDescription description;
    description.heapType = RenderHeapType::UPLOAD;
    description.minBlockCount = 1;
    description.maxBlockCount = 1;
    auto pool = device->createPool(description);
    auto* vulkanPool = static_cast<VulkanPool*>(pool.get())->vk;
    ASSERT_NE(vulkanPool, nullptr);
    EXPECT_EQ(vulkanPool->blockCount(), 1u) << "made with the pool";
    EXPECT_EQ(allocateCalls.load(), 1u);
    const VkPhysicalDeviceMemoryProperties& memory = device->allocator->memoryProperties();
    // The block size depends on the size of the heap behind the pool's memory type, so it is
    // worked out from this machine's heap rather than written as a constant.
    const uint32_t heap = memory.memoryTypes[vulkanPool->createInfo.memoryTypeIndex].heapIndex;
    const VkDeviceSize block = preferredBlockSize(memory.memoryHeaps[heap].size);

    auto most = pool->createBuffer(RenderBufferDescription::UploadBuffer(block / 4 * 3, RenderBufferFlag::VERTEX));
    ASSERT_NE(static_cast<VulkanBuffer*>(most.get())->vk, VK_NULL_HANDLE);
    // The refusal is expected to print, so the output is captured and its text checked.
    testing::internal::CaptureStderr();
    auto refused = pool->createBuffer(RenderBufferDescription::UploadBuffer(block / 2, RenderBufferFlag::VERTEX));
    const std::string message = testing::internal::GetCapturedStderr();
    // A failed creation still returns a buffer object, with a null Vulkan handle; callers have to
    // test the handle, not the pointer.
    EXPECT_EQ(static_cast<VulkanBuffer*>(refused.get())->vk, VK_NULL_HANDLE);
    const std::string refusal = "holds its maximum of 1 blocks and none has room for " + std::to_string(block / 2);
    EXPECT_NE(message.find(refusal + " bytes"), std::string::npos) << message;
    // 0xFFFFFFFE is -2, VK_ERROR_OUT_OF_DEVICE_MEMORY, printed as unsigned.
    EXPECT_NE(message.find("vmaCreateBuffer failed with error code 0xFFFFFFFE."), std::string::npos) << message;
    EXPECT_EQ(vulkanPool->blockCount(), 1u);
    // The count has not moved, so the pool refused by itself without asking the driver for memory.
    EXPECT_EQ(allocateCalls.load(), 1u);

    // The space comes back with the buffer that held it.
    most.reset();
    auto fits = pool->createBuffer(RenderBufferDescription::UploadBuffer(block / 2, RenderBufferFlag::VERTEX));
    EXPECT_NE(static_cast<VulkanBuffer*>(fits.get())->vk, VK_NULL_HANDLE);
    EXPECT_EQ(allocateCalls.load(), 1u);
}

// Three buffers in a row, the middle one freed, then a fourth and a fifth: the general algorithm
// fills the gap, the linear one goes on after the last and takes freed space back only from the end.
TEST_F(VulkanMemoryTest, LinearPoolsFillTheirBlocksInOrderTheOthersReuseGaps) {
    constexpr uint64_t Bytes = 4096;
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "linear" : "general");
        RenderPoolDescription description;
        description.heapType = RenderHeapType::UPLOAD;
        description.useLinearAlgorithm = linear;
        auto pool = device->createPool(description);
        auto make = [&] {
            return pool->createBuffer(RenderBufferDescription::UploadBuffer(Bytes, RenderBufferFlag::VERTEX));
        };
        auto a = make(), b = make(), c = make();
        // Both offsets are copied now, because b and c are freed before the values are last used.
        const VkDeviceSize gap = where(*b).offset, afterC = where(*c).offset + Bytes;
        EXPECT_LT(where(*a).offset, gap);
        EXPECT_LT(gap, where(*c).offset);
        b.reset();
        auto d = make();
        if (!linear) {
            EXPECT_EQ(where(*d).offset, gap);
        } else {
            // The gap left by b is large enough but must stay unused: with a at 0, b at 4096 and c
            // at 8192, d has to start at 12288 or later.
            EXPECT_GE(where(*d).offset, afterC);
            // With c and then d freed, nothing is left after a, since b went earlier. The end of
            // the linear block falls back to where b began, so e lands on the old gap.
            c.reset();
            d.reset();
            auto e = make();
            EXPECT_EQ(where(*e).offset, gap) << "after the last one left";
        }
        // Holds for both algorithms: reusing the gap or going on after it stays within the pool's
        // first block.
        EXPECT_EQ(static_cast<VulkanPool*>(pool.get())->vk->blockCount(), 1u);
    }
}

TEST_F(VulkanMemoryTest, MemoryOfItsOwnOnlyForCommittedResourcesAndWhereTheDriverAsks) {
    auto first = device->createBuffer(RenderBufferDescription::DefaultBuffer(1024, RenderBufferFlag::STORAGE));
    auto texture = device->createTexture(RenderTextureDescription::Texture2D(64, 64, 1, RenderFormat::R8G8B8A8_UNORM));
    // Taken after one buffer and one texture exist, since those may each have needed a new block.
    // From here on, equal resources must cost no further allocation.
    const uint32_t calls = allocateCalls.load();
    auto second = device->createBuffer(RenderBufferDescription::DefaultBuffer(1024, RenderBufferFlag::STORAGE));
    auto another = device->createTexture(RenderTextureDescription::Texture2D(64, 64, 1, RenderFormat::R8G8B8A8_UNORM));
    EXPECT_EQ(allocateCalls.load(), calls) << "into the blocks made for the first ones";
    EXPECT_EQ(where(*first).deviceMemory, where(*second).deviceMemory);

    // The last field asks for committed memory; size, heap and flags match the buffers above, so
    // that request alone accounts for the different placement.
    auto committed = device->createBuffer({1024, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE, true});
    RenderTextureDescription ownTexture = RenderTextureDescription::Texture2D(64, 64, 1, RenderFormat::R8G8B8A8_UNORM);
    ownTexture.committed = true;
    auto committedTexture = device->createTexture(ownTexture);
    // One allocation for the buffer and one for the texture, although the existing blocks have
    // just proved to have room for resources of this size.
    EXPECT_EQ(allocateCalls.load(), calls + 2);
    EXPECT_EQ(where(*committed).offset, 0u);
    // A null block marks an allocation with device memory of its own; the ordinary texture checked
    // last has a block.
    EXPECT_EQ(static_cast<VulkanBuffer*>(committed.get())->allocation->block, nullptr);
    EXPECT_EQ(static_cast<VulkanTexture*>(committedTexture.get())->allocation->block, nullptr);
    EXPECT_NE(static_cast<VulkanTexture*>(another.get())->allocation->block, nullptr);
}

// Threads that make, map, fill and free buffers of one block at once: the validation layer's
// thread checks see every use of the block's memory (binds, maps, unmaps) one at a time, and no
// buffer takes another's bytes.
TEST_F(VulkanMemoryTest, ThreadsShareABlockSafely) {
    constexpr uint32_t Threads = 4, Rounds = 300;
    // Failures are counted here and checked once after the join, so the threads themselves make no
    // test assertions.
    std::atomic<uint32_t> wrong{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < Threads; t++) {
        // The thread number is captured by value because the loop goes on changing its own
        // variable while the threads run. The rest is shared by reference, which is sound because
        // the threads are joined before those locals go.
        threads.emplace_back([&, t] {
            for (uint32_t round = 0; round < Rounds; round++) {
                auto buffer = device->createBuffer(RenderBufferDescription::UploadBuffer(64, RenderBufferFlag::VERTEX));
                auto* words = static_cast<uint32_t*>(buffer->map());
                if (words == nullptr) {
                    wrong++;
                    continue;
                }
                // The value names its writer: the thread is in the high 16 bits and the round,
                // below 300, in the low ones. Thread 2 in round 5 writes 131077 to all 16 words of
                // its 64 bytes.
                for (uint32_t w = 0; w < 16; w++) words[w] = t << 16 | round;
                buffer->unmap();
                // Mapping again after an unmap checks that the bytes survive while other threads
                // map and unmap the same memory.
                const auto* again = static_cast<const uint32_t*>(buffer->map());
                for (uint32_t w = 0; w < 16; w++) wrong += again[w] != (t << 16 | round) ? 1 : 0;
                buffer->unmap();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0u);
    // At most four buffers of 64 bytes live at once, so one block is enough. The bound also
    // requires an emptied block to be kept between rounds; releasing it each time would raise the
    // count.
    EXPECT_LE(allocateCalls.load(), 1u);
}

// The minimum is allocated along with the pool, before any buffer is asked for, and holds until
// the pool itself goes.
TEST_F(VulkanMemoryTest, APoolMakesItsMinimumOfBlocksAndKeepsThem) {
    RenderPoolDescription description;
    description.heapType = RenderHeapType::READBACK;
    description.minBlockCount = 2;
    const uint32_t before = device->allocator->deviceMemoryCount();
    auto pool = device->createPool(description);
    auto* vulkanPool = static_cast<VulkanPool*>(pool.get())->vk;
    ASSERT_NE(vulkanPool, nullptr);
    EXPECT_EQ(vulkanPool->blockCount(), 2u);
    EXPECT_EQ(allocateCalls.load(), 2u);
    {
        // The buffer lives in a scope of its own so that it is freed before the checks that
        // follow: an emptied block must not be released when that would take the pool below its
        // minimum.
        auto buffer = pool->createBuffer(RenderBufferDescription::ReadbackBuffer(64));
        EXPECT_NE(buffer->map(), nullptr);
        buffer->unmap();
    }
    EXPECT_EQ(vulkanPool->blockCount(), 2u);
    EXPECT_EQ(allocateCalls.load(), 2u);
    // Destroying the pool returns both blocks, which brings the allocator's count back to its
    // earlier value. vulkanPool points into the destroyed object from here on and must not be used
    // again.
    pool.reset();
    EXPECT_EQ(device->allocator->deviceMemoryCount(), before);
}

} // namespace
} // namespace vlarn
