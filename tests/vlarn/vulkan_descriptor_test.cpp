// Descriptor sets on the validated device: flat indices across ranges, structured views read
// by a compute shader, and the writes and sets that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "vlarn/vulkan_descriptor_set.h"
#include "vulkan_render_fixture.h"

#include "descriptors_comp.h"

namespace vlarn {
namespace {

using test::VulkanRenderTest;

// Four and six read-only buffers, then the output buffer: flat indices 0-3, 4-9 and 10.
const RenderDescriptorRange BufferRanges[] = {
    {RenderDescriptorRangeType::STRUCTURED_BUFFER, 4, 0, nullptr},
    {RenderDescriptorRangeType::STRUCTURED_BUFFER, 6, 1, nullptr},
    {RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER, 1, 2, nullptr},
};

// Returned by value although it only points at the ranges: BufferRanges has static storage, so the
// pointer stays valid in each test. The count must match the length of that array.
RenderDescriptorSetDescription bufferSetDescription() {
    RenderDescriptorSetDescription description;
    description.descriptorRanges = BufferRanges;
    description.descriptorRangesCount = 3;
    return description;
}

// Creates a storage buffer the host can write and fills it with the words; 16 words give 64 bytes.
std::unique_ptr<RenderBuffer> wordsBuffer(RenderDevice& device, const std::vector<uint32_t>& words) {
    auto buffer = device.createBuffer(
        RenderBufferDescription::UploadBuffer(words.size() * sizeof(uint32_t), RenderBufferFlag::STORAGE));
    memcpy(buffer->map(), words.data(), words.size() * sizeof(uint32_t));
    buffer->unmap();
    return buffer;
}

TEST_F(VulkanRenderTest, ComputeReadsFlatIndexSevenAsElementThreeOfTheSecondRangeAtTheStructuredOffset) {
    const RenderDescriptorSetDescription setDescription = bufferSetDescription();
    RenderPipelineLayoutDescription layoutDescription;
    layoutDescription.descriptorSetDescs = &setDescription;
    layoutDescription.descriptorSetDescsCount = 1;
    auto computeLayout = device->createPipelineLayout(layoutDescription);
    auto shader =
        device->createShader(test_descriptors_comp, sizeof(test_descriptors_comp), "main", RenderShaderFormat::SPIRV);
    RenderComputePipelineDescription pipelineDescription;
    pipelineDescription.pipelineLayout = computeLayout.get();
    pipelineDescription.computeShader = shader.get();
    // The value 5 ends up in the second output word, which is expected to be 0xAAAA + 5.
    const RenderSpecConstant added = {0, 5};
    pipelineDescription.specConstants = &added;
    pipelineDescription.specConstantsCount = 1;
    auto pipeline = device->createComputePipeline(pipelineDescription);
    // A failed creation still returns an object, with a null handle inside, so the handle is what
    // gets checked, here and for the set below.
    ASSERT_NE(static_cast<VulkanPipeline*>(pipeline.get())->vk, VK_NULL_HANDLE);
    auto set = device->createDescriptorSet(setDescription);
    ASSERT_NE(static_cast<VulkanDescriptorSet*>(set.get())->vk, VK_NULL_HANDLE);

    // The first word is a marker that differs from all the values in the input buffer, so a read
    // through the wrong descriptor shows up in the result.
    auto filler = wordsBuffer(*device, {0xAAAA, 0, 0, 0});
    std::vector<uint32_t> slots(64);
    // Sixteen structures of four words each; the first word of structure i holds 100 + i, the rest
    // stay 0. A wrong offset therefore gives another number or 0.
    for (uint32_t i = 0; i < 16; i++) slots[i * 4] = 100 + i;
    auto input = wordsBuffer(*device, slots);
    auto output = device->createBuffer(RenderBufferDescription::ReadbackBuffer(16, RenderBufferFlag::STORAGE));
    // Fills both input ranges, so that no descriptor is left unwritten when the shader runs. Index
    // 7 is replaced just below.
    for (uint32_t i = 0; i < 10; i++) set->setBuffer(i, filler.get());
    // Element 4 of 16-byte structures: byte 64, which holds 104.
    const RenderBufferStructuredView structured = {16, 4};
    // Flat index 7 lies past the four descriptors of the first range, so it is element 7 - 4 = 3
    // of the second.
    set->setBuffer(7, input.get(), 0, &structured);
    set->setBuffer(10, output.get());

    list->begin();
    const RenderBufferBarrier toShader = {output.get(), 0};
    list->barriers(RenderBarrierStage::COMPUTE, &toShader, 1, nullptr, 0);
    list->setPipeline(pipeline.get());
    list->setComputePipelineLayout(computeLayout.get());
    list->setComputeDescriptorSet(set.get(), 0);
    list->dispatch(1, 1, 1);
    // Recorded after the dispatch that writes the buffer and ahead of the host reading it.
    const RenderBufferBarrier toHost = {output.get(), 0};
    list->barriers(RenderBarrierStage::COPY, &toHost, 1, nullptr, 0);
    submitAndWait();

    // The buffer may be read only now that the submitted work has finished.
    const auto words = contents<uint32_t>(output.get(), 2);
    EXPECT_EQ(words[0], 104u);
    EXPECT_EQ(words[1], 0xAAAAu + 5) << "with the specialization constant";
}

TEST_F(VulkanRenderTest, WritesPastTheSetOrTheBufferWriteNothing) {
    auto set = device->createDescriptorSet(bufferSetDescription());
    auto buffer = wordsBuffer(*device, std::vector<uint32_t>(16)); // 64 bytes
    // One write and the message it should cause. The byte offset is the stride times the second
    // number of the view: {16, 2} starts at byte 32.
    struct Case {
        uint32_t index;
        uint64_t size;
        RenderBufferStructuredView structured; // a stride of 0 passes no view
        const char* message;                   // empty: the write is made
    };
    // With 4 + 6 + 1 descriptors, 10 is the last index and 11 the first one refused. From byte 32,
    // 48 bytes would reach byte 80 of 64, while 32 bytes end exactly at 64. In the UINT64_MAX row,
    // adding the offset 16 would wrap around to 15, so a plain comparison of the sum with the
    // buffer size would let it through.
    const Case cases[] = {
        {11, 0, {}, "lies outside the set of 11 descriptors"},
        {12, 0, {}, "lies outside the set of 11 descriptors"},
        {1000, 0, {}, "lies outside the set of 11 descriptors"},
        {UINT32_MAX, 0, {}, "lies outside the set of 11 descriptors"},
        {0, 0, {16, 4}, "would start at byte 64 of a buffer of 64 bytes"},
        {0, 65, {}, "would cover 65 bytes from byte 0 of a buffer of 64 bytes"},
        {0, 48, {16, 2}, "would cover 48 bytes from byte 32 of a buffer of 64 bytes"},
        {0, UINT64_MAX, {16, 1}, "would cover 18446744073709551615 bytes from byte 16"},
        {0, 32, {16, 2}, ""}, // up to the last byte
        {10, 0, {}, ""},      // the last descriptor
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        set->setBuffer(c.index, buffer.get(), c.size, c.structured.structureByteStride > 0 ? &c.structured : nullptr);
        const std::string messages = testing::internal::GetCapturedStderr();
        if (*c.message == '\0') {
            EXPECT_EQ(messages, "") << c.index << " " << c.size;
        } else {
            EXPECT_NE(messages.find(c.message), std::string::npos) << c.index << " " << c.size << ": " << messages;
            // One newline means one message: a refused write is reported once, with no further
            // line from the validation layer.
            EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
        }
    }
}

TEST_F(VulkanRenderTest, BoundlessSetsNeedDescriptorIndexing) {
    // The test holds only on a device without this capability; with it, the set below could be
    // created and the expected messages would not appear.
    ASSERT_FALSE(device->getCapabilities().descriptorIndexing);
    const RenderDescriptorRange ranges[] = {{RenderDescriptorRangeType::TEXTURE, 64, 0, nullptr}};
    RenderDescriptorSetDescription description;
    description.descriptorRanges = ranges;
    description.descriptorRangesCount = 1;
    description.lastRangeIsBoundless = true;
    description.boundlessRangeSize = 16;

    testing::internal::CaptureStderr();
    // The refusal leaves a usable object whose handle is null, so reading vk through the pointer
    // works.
    auto set = device->createDescriptorSet(description);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no descriptor indexing"), std::string::npos);
    EXPECT_EQ(static_cast<VulkanDescriptorSet*>(set.get())->vk, VK_NULL_HANDLE);

    RenderPipelineLayoutDescription layoutDescription;
    // The same description is used again: a pipeline layout builds on it too, and has to refuse it
    // by itself, without relying on the set having failed.
    layoutDescription.descriptorSetDescs = &description;
    layoutDescription.descriptorSetDescsCount = 1;
    // A new capture is needed, since fetching the text above ended the first one. The message
    // found below can thus only come from the pipeline layout.
    testing::internal::CaptureStderr();
    auto boundlessLayout = device->createPipelineLayout(layoutDescription);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no descriptor indexing"), std::string::npos);
    EXPECT_EQ(static_cast<VulkanPipelineLayout*>(boundlessLayout.get())->vk, VK_NULL_HANDLE);
}

TEST_F(VulkanRenderTest, UnknownRangeTypesRefuseTheSet) {
    // Zero, 12 and the largest 32-bit value each have to be refused, so a check against an upper
    // bound alone would not be enough.
    for (uint32_t type : {0u, 12u, 0xFFFFFFFFu}) {
        const RenderDescriptorRange ranges[] = {{type, 1, 0, nullptr}};
        RenderDescriptorSetDescription description;
        description.descriptorRanges = ranges;
        description.descriptorRangesCount = 1;
        testing::internal::CaptureStderr();
        auto set = device->createDescriptorSet(description);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown range type"), std::string::npos) << type;
        // As with the boundless set, an object comes back, but without a Vulkan set in it.
        EXPECT_EQ(static_cast<VulkanDescriptorSet*>(set.get())->vk, VK_NULL_HANDLE);
    }
}

} // namespace
} // namespace vlarn
