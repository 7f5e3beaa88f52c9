// Recording the same thousand draws a second time allocates nothing on the heap: the scratch
// arrays of the recording thread keep their storage. The global allocator of this program
// counts the allocations of the thread that asks for it. The validation layer keeps state of
// its own per command, so this one runs without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "vlarn/vulkan_command_list.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_interface.h"
#include "vlarn/vulkan_pipeline.h"
#include "vulkan_fixture.h"

#include "colour_frag.h"
#include "position_vert.h"

namespace {

// Thread-local, so allocations made meanwhile by other threads, such as a driver's workers, do not
// reach the count. Both variables are initialised with constants, so reading them inside operator
// new cannot itself call for an allocation.
thread_local bool countingAllocations = false;
thread_local size_t allocationCount = 0;

// Backs the throwing forms of operator new. It asks malloc for at least one byte, because
// malloc(0) may return null while operator new has to return a non-null pointer or throw.
void* allocate(size_t size) {
    if (countingAllocations) allocationCount++;
    if (void* memory = malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* allocateAligned(size_t size, std::align_val_t alignment) {
    if (countingAllocations) allocationCount++;
    const size_t align = size_t(alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc traditionally
    // requires. For 20 bytes at alignment 16 that is (20 + 15) / 16 * 16 = 32.
    if (void* memory = aligned_alloc(align, (size + align - 1) / align * align)) return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
// The nothrow forms report failure with null. They call malloc directly, because an exception from
// allocate would leave a noexcept function and end the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return malloc(size == 0 ? 1 : size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return malloc(size == 0 ? 1 : size); }
void* operator new(size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
// The delete forms are replaced along with the new forms so that each block goes back to the
// allocator it came from. Memory from malloc and from aligned_alloc is both released with free, so
// the size and alignment arguments are not needed.
void operator delete(void* memory) noexcept { free(memory); }
void operator delete[](void* memory) noexcept { free(memory); }
void operator delete(void* memory, size_t) noexcept { free(memory); }
void operator delete[](void* memory, size_t) noexcept { free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { free(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { free(memory); }
void operator delete[](void* memory, size_t, std::align_val_t) noexcept { free(memory); }

namespace vlarn {
namespace {

// Three floats, 12 bytes, with no padding; the size serves as the vertex stride, and three
// vertices fill the 36-byte buffer below.
struct Vertex {
    float x, y, z;
};

// Records the same commands twice and counts only the second time. The first recording may
// allocate as much as it needs; the second must find all its storage already there.
TEST(VulkanRecording, RecordingAThousandDrawsAgainAllocatesNothing) {
    auto renderInterface = CreateVulkanInterface(VulkanInterfaceOptions());
    ASSERT_NE(renderInterface, nullptr);
    auto device = renderInterface->createDevice("");
    ASSERT_NE(device, nullptr);
    {
        auto queue = device->createCommandQueue(RenderCommandListType::DIRECT);
        auto list = queue->createCommandList();
        auto fence = device->createCommandFence();
        auto vertexShader =
            device->createShader(test_position_vert, sizeof(test_position_vert), "main", RenderShaderFormat::SPIRV);
        auto pixelShader =
            device->createShader(test_colour_frag, sizeof(test_colour_frag), "main", RenderShaderFormat::SPIRV);
        RenderPushConstantRange colourRange;
        // Room for the four floats of Colour that each draw pushes to the pixel stage.
        colourRange.size = 16;
        colourRange.stageFlags = RenderShaderStageFlag::PIXEL;
        RenderPipelineLayoutDescription layoutDescription;
        layoutDescription.pushConstantRanges = &colourRange;
        layoutDescription.pushConstantRangesCount = 1;
        auto layout = device->createPipelineLayout(layoutDescription);
        // The slot and the element are named locals because the pipeline description only points
        // to them. The slot is used again while recording, where setVertexBuffers takes it along
        // with the view.
        const RenderInputSlot slot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
        const RenderInputElement element = {"POSITION", 0, 0, RenderFormat::R32G32B32_FLOAT, 0, 0};
        RenderGraphicsPipelineDescription description;
        description.pipelineLayout = layout.get();
        description.vertexShader = vertexShader.get();
        description.pixelShader = pixelShader.get();
        description.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
        description.renderTargetCount = 1;
        description.inputSlots = &slot;
        description.inputSlotsCount = 1;
        description.inputElements = &element;
        description.inputElementsCount = 1;
        auto pipeline = device->createGraphicsPipeline(description);
        auto texture = device->createTexture(RenderTextureDescription::Texture2D(
            64, 64, 1, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
        // The framebuffer description takes an array of texture pointers, so a named pointer is
        // needed whose address can serve as an array of one.
        const RenderTexture* colour = texture.get();
        RenderFramebufferDescription framebufferDescription;
        framebufferDescription.colorAttachments = &colour;
        framebufferDescription.colorAttachmentsCount = 1;
        auto framebuffer = device->createFramebuffer(framebufferDescription);
        auto vertices = device->createBuffer(RenderBufferDescription::UploadBuffer(36, RenderBufferFlag::VERTEX));
        const Vertex triangle[3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}};
        memcpy(vertices->map(), triangle, sizeof(triangle));
        vertices->unmap();

        // Captures by reference, so both recordings use the very same objects and sizes. Anything
        // created in here would count as an allocation in the measured pass.
        auto record = [&] {
            constexpr float Colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
            const RenderViewport viewport = {0.0f, 0.0f, 64.0f, 64.0f, 0.0f, 1.0f};
            const RenderRect scissor = {0, 0, 64, 64};
            const RenderVertexBufferView view = {RenderBufferReference(vertices.get()), 36};
            // The first recording leaves the texture in SHADER_READ, so the second one has to move
            // it back before drawing to it.
            const RenderTextureBarrier toTarget = {texture.get(), RenderTextureLayout::COLOR_WRITE};
            list->begin();
            list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
            list->setFramebuffer(framebuffer.get());
            list->clearColor(0, Colour, &scissor, 1);
            list->setPipeline(pipeline.get());
            list->setGraphicsPipelineLayout(layout.get());
            list->setViewports(&viewport, 1);
            list->setScissors(&scissor, 1);
            list->setVertexBuffers(0, &view, 1, &slot);
            // The push constants are set again before each draw although the value does not
            // change, so that 1000 state updates are recorded between the draws as well.
            for (int i = 0; i < 1000; i++) {
                list->setGraphicsPushConstants(0, Colour);
                list->drawInstanced(3, 1, 0, 0);
            }
            const RenderTextureBarrier toSource = {texture.get(), RenderTextureLayout::SHADER_READ};
            list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toSource, 1);
            list->end();
        };
        auto submit = [&] {
            const RenderCommandList* lists[] = {list.get()};
            // Waiting on the fence lets the next record() begin the same list again; a list still
            // executing on the GPU must not be recorded anew.
            queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
            queue->waitForCommandFence(fence.get());
        };

        record();
        submit();
        // Only the second record() lies between the two switches of the flag. Counting stops
        // before EXPECT_EQ, because the test framework may allocate on this thread itself.
        allocationCount = 0;
        countingAllocations = true;
        record();
        countingAllocations = false;
        EXPECT_EQ(allocationCount, 0u);
        // Runs the measured recording too, which shows that it holds work the device accepts.
        // Submission is outside the count.
        submit();
    }
    // The inner block has already destroyed the queue, list, pipeline and resources, so nothing
    // made from the device is left when it goes. The interface that created the device goes last.
    device.reset();
    renderInterface.reset();
}

} // namespace
} // namespace vlarn
