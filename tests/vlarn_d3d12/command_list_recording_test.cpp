/*
 * Records commands through D3D12CommandList and compares what reaches a FakeCommandList, which
 * keeps the call names and their arguments. The fixture builds an interface, a device, a direct
 * and a copy queue, and gives buffers and textures fake resources with fixed GPU addresses. A test
 * makes a list with makeList, records into it and then reads the fake. Resource states are kept on
 * the buffers and textures and not on the list, so barriers recorded in one list decide the
 * starting states in the next. Expected addresses are the fake's base plus the offset passed in.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vlarn_d3d12/d3d12_command_list.h"
#include "vlarn_d3d12/d3d12_command_queue.h"
#include "vlarn_d3d12/d3d12_device.h"
#include "vlarn_d3d12/d3d12_framebuffer.h"
#include "vlarn_d3d12/d3d12_interface.h"
#include "vlarn_d3d12/d3d12_pipeline.h"
#include "vlarn_d3d12/d3d12_pipeline_layout.h"
#include "vlarn_d3d12/d3d12_resource.h"
#include "fake_command_list.h"
#include "fake_dxgi.h"

namespace vlarn {
namespace {

using Calls = std::vector<std::string>;

// Command lists recording into an in-memory list. The device has no Direct3D 12 device on this
// platform, so its queues, buffers and textures are given fake resources where a test needs them.
class D3D12CommandListTest : public ::testing::Test {
protected:
    // Every object takes a raw pointer to the one made before it: interface, device, then queues.
    // Whatever the construction prints is kept in `printed` so that it does not clutter the test
    // output.
    void SetUp() override {
        renderInterface = std::make_unique<D3D12Interface>(new testing::FakeFactory({}, &aliveAdapters));
        ::testing::internal::CaptureStderr();
        device = std::make_unique<D3D12Device>(renderInterface.get(), "");
        directQueue = std::make_unique<D3D12CommandQueue>(device.get(), RenderCommandListType::DIRECT);
        copyQueue = std::make_unique<D3D12CommandQueue>(device.get(), RenderCommandListType::COPY);
        depth.desc = RenderTextureDescription::Texture2D(320, 240, 1, RenderFormat::D32_FLOAT,
                                                         RenderTextureFlag::DEPTH_TARGET);
        // Four samples with custom locations make this the texture that needs SetSamplePositions;
        // the colour target below has one sample and needs none.
        depth.desc.multisampling.sampleCount = 4;
        depth.desc.multisampling.sampleLocationsEnabled = true;
        // Cells of the 8 x 8 grid; the backend passes their centres in 1/16 pixel from the pixel's centre.
        const RenderMultisamplingLocation locations[4] = {{3, 1}, {7, 3}, {1, 5}, {5, 7}};
        std::copy(locations, locations + 4, depth.desc.multisampling.sampleLocations);
        depth.d3d = resource(0x3000);
        color.desc = RenderTextureDescription::Texture2D(320, 240, 1, RenderFormat::R8G8B8A8_UNORM,
                                                         RenderTextureFlag::RENDER_TARGET);
        color.desc.multisampling.sampleCount = 1;
        color.d3d = resource(0x4000);
        vertices = std::make_unique<D3D12Buffer>(device.get(), nullptr,
                                                 RenderBufferDescription::DefaultBuffer(256, RenderBufferFlag::VERTEX));
        // The fake goes in after construction, because the constructor had no Direct3D device to
        // create a resource with.
        vertices->d3d = resource(0x1000);
        printed = ::testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        // The buffer goes before the fakes, so that its d3d pointer still refers to a live object
        // while its destructor runs.
        vertices.reset();
        for (testing::FakeResource* r : resources) {
            r->Release();
        }
    }

    // Every fake is remembered here so that TearDown can release it; a test must not release one
    // itself.
    ID3D12Resource* resource(D3D12_GPU_VIRTUAL_ADDRESS address) {
        resources.push_back(new testing::FakeResource(&aliveResources));
        resources.back()->address = address;
        return resources.back();
    }
    // A buffer on a fake resource at `address`.
    std::unique_ptr<D3D12Buffer> buffer(D3D12_GPU_VIRTUAL_ADDRESS address, RenderBufferFlags flags) {
        ::testing::internal::CaptureStderr();
        // The size of 65536 leaves room for the offsets used by the tests, such as a 4096-byte
        // structure at 0x300. A buffer held in a local variable is destroyed when the test body
        // ends, which is before TearDown releases its fake.
        auto made = std::make_unique<D3D12Buffer>(device.get(), nullptr, RenderBufferDescription::DefaultBuffer(65536, flags));
        ::testing::internal::GetCapturedStderr();
        made->d3d = resource(address);
        return made;
    }
    // The list takes the fake's reference; the fake lives as long as the list.
    std::unique_ptr<D3D12CommandList> makeList(D3D12CommandQueue* queue, testing::FakeCommandList*& fake) {
        // `fake` is a borrowed pointer for inspecting the calls and must not be used once the list
        // is destroyed.
        fake = new testing::FakeCommandList;
        return std::make_unique<D3D12CommandList>(queue, fake, nullptr);
    }

    // The fakes are given pointers to these two counters. Members are destroyed in reverse order,
    // so declaring the counters first keeps them valid until the other members are gone.
    int aliveAdapters = 0;
    int aliveResources = 0;
    std::vector<testing::FakeResource*> resources;
    // The order of these members matters: the queues are destroyed before the device, and the
    // device before the interface, matching the raw pointers they were built with.
    std::unique_ptr<D3D12Interface> renderInterface;
    std::unique_ptr<D3D12Device> device;
    std::unique_ptr<D3D12CommandQueue> directQueue;
    std::unique_ptr<D3D12CommandQueue> copyQueue;
    D3D12Texture depth;
    D3D12Texture color;
    std::unique_ptr<D3D12Buffer> vertices;
    std::string printed;
};

// Both pipelines use the same triangle strip and differ only in the stencil reference, 7 against
// 0. Switching from one to the other must therefore record a new reference but no second topology.
TEST_F(D3D12CommandListTest, DrawStateIsSetOnlyWhenThePipelineChangesIt) {
    RenderGraphicsPipelineDescription description;
    description.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_STRIP;
    description.stencilReference = 7;
    D3D12GraphicsPipeline strip(device.get(), description);
    // The description is reused after `strip` was built from it. `strip` must have kept its own 7,
    // which the third recorded reference confirms.
    description.stencilReference = 0;
    D3D12GraphicsPipeline unreferenced(device.get(), description);

    testing::FakeCommandList* fake = nullptr;
    auto list = makeList(directQueue.get(), fake);
    list->begin();
    list->setPipeline(&strip);
    list->drawInstanced(3, 1, 0, 0);
    list->drawIndexedInstanced(3, 1, 0, 0, 0);
    list->setPipeline(&unreferenced);
    list->setDepthBias(1.0f, 2.0f, 3.0f); // part of the pipeline state: records nothing
    list->resetQueryPool(nullptr, 0, 4);  // timestamps need no reset: records nothing
    list->drawInstanced(3, 1, 0, 0);
    list->end();
    // Reset clears the state of a Direct3D command list, so begin() has to forget what was set
    // before. The topology is still the same strip, and a remembered value would wrongly suppress
    // the second IASetPrimitiveTopology.
    list->begin();
    list->setPipeline(&strip);
    list->drawInstanced(3, 1, 0, 0);

    // Pipelines without a pipeline state (no device here) bind nothing but keep their draw state.
    EXPECT_EQ(fake->calls, (Calls{"Reset", "IASetPrimitiveTopology", "OMSetStencilRef", "DrawInstanced",
                                  "DrawIndexedInstanced", "OMSetStencilRef", "DrawInstanced", "Close", "Reset",
                                  "IASetPrimitiveTopology", "OMSetStencilRef", "DrawInstanced"}));
    EXPECT_EQ(fake->topologies, (std::vector<D3D12_PRIMITIVE_TOPOLOGY>{D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP,
                                                                       D3D_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP}));
    EXPECT_EQ(fake->stencilRefs, (std::vector<UINT>{7, 0, 7}));
}

// The sample positions belong to the framebuffer's depth target. Two draws share one
// SetSamplePositions, and end() records another one before Close to return to the default
// positions.
TEST_F(D3D12CommandListTest, MultisampledDepthPositionsAreSetOnceAndResetAtTheEnd) {
    ::testing::internal::CaptureStderr();
    RenderFramebufferDescription description;
    description.depthAttachment = &depth;
    D3D12Framebuffer framebuffer(device.get(), description);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(framebuffer.getWidth(), 320u); // a depth-only framebuffer has the depth target's size

    testing::FakeCommandList* fake = nullptr;
    auto list = makeList(directQueue.get(), fake);
    list->begin();
    list->setFramebuffer(&framebuffer);
    list->drawInstanced(3, 1, 0, 0);
    list->drawInstanced(3, 1, 0, 0);
    list->end();
    EXPECT_EQ(fake->calls, (Calls{"Reset", "OMSetRenderTargets", "SetSamplePositions", "DrawInstanced",
                                  "DrawInstanced", "SetSamplePositions", "Close"}));
    ASSERT_EQ(fake->samplePositions.size(), 2u);
    ASSERT_EQ(fake->samplePositions[0].size(), 4u);
    // Cell c of 8 has its centre at (2c + 1) / 16 of the pixel, and subtracting 8 measures it from
    // the middle. Location {3, 1} gives 7 - 8 = -1 and 3 - 8 = -5; location {7, 3} gives 15 - 8 =
    // 7 and 7 - 8 = -1.
    EXPECT_EQ(fake->samplePositions[0][0].X, -1);
    EXPECT_EQ(fake->samplePositions[0][0].Y, -5);
    EXPECT_EQ(fake->samplePositions[0][1].X, 7);
    EXPECT_EQ(fake->samplePositions[0][1].Y, -1);
    EXPECT_TRUE(fake->samplePositions[1].empty()); // the reset passes no positions
}

// A copy list records no barrier at all but still stores the new state on each resource. The
// direct list then takes its StateBefore from there. These states change at recording time, before
// anything is executed, so lists sharing a resource have to be recorded in the order in which they
// will run.
TEST_F(D3D12CommandListTest, CopyQueueBarriersRecordStatesThatTheNextQueueStartsFrom) {
    testing::FakeCommandList* copyFake = nullptr;
    auto copyList = makeList(copyQueue.get(), copyFake);
    const RenderBufferBarrier write{vertices.get(), uint32_t(D3D12Access::WRITE)};
    const RenderTextureBarrier destination{&color, RenderTextureLayout::COPY_DEST};
    copyList->barriers(RenderBarrierStage::COPY, &write, 1, &destination, 1);
    // The list was not started with begin(), so not even a Reset appears among the calls.
    EXPECT_TRUE(copyFake->calls.empty());
    EXPECT_EQ(vertices->resourceStates, D3D12_RESOURCE_STATE_COPY_DEST);
    EXPECT_EQ(color.resourceStates, D3D12_RESOURCE_STATE_COPY_DEST);
    EXPECT_EQ(color.layout, RenderTextureLayout::COPY_DEST);

    testing::FakeCommandList* fake = nullptr;
    auto list = makeList(directQueue.get(), fake);
    const RenderBufferBarrier read{vertices.get(), uint32_t(D3D12Access::READ)};
    const RenderTextureBarrier shaderRead{&color, RenderTextureLayout::SHADER_READ};
    // The buffer and the texture travel in one ResourceBarrier call, buffers first. Graphics
    // reading a vertex buffer gives the vertex-and-constant state, and graphics alone reading a
    // texture gives the pixel-shader state.
    list->barriers(RenderBarrierStage::GRAPHICS, &read, 1, &shaderRead, 1);
    ASSERT_EQ(fake->barrierBatches.size(), 1u);
    const auto& batch = fake->barrierBatches[0];
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].Transition.pResource, vertices->d3d);
    EXPECT_EQ(batch[0].Transition.StateBefore, D3D12_RESOURCE_STATE_COPY_DEST);
    EXPECT_EQ(batch[0].Transition.StateAfter, D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER);
    EXPECT_EQ(batch[1].Transition.pResource, color.d3d);
    EXPECT_EQ(batch[1].Transition.StateBefore, D3D12_RESOURCE_STATE_COPY_DEST);
    EXPECT_EQ(batch[1].Transition.StateAfter, D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE);
}

// Direct3D 12 expects a multisampled depth target to change state under the sample positions its
// contents were drawn with. Its barrier is therefore issued by itself between setting and
// resetting the positions, and the other barriers follow in a common batch.
TEST_F(D3D12CommandListTest, MultisampledDepthBarrierIsIssuedAloneUnderItsPositions) {
    testing::FakeCommandList* fake = nullptr;
    auto list = makeList(directQueue.get(), fake);
    const RenderTextureBarrier targets[2] = {{&color, RenderTextureLayout::COLOR_WRITE},
                                             {&depth, RenderTextureLayout::DEPTH_WRITE}};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, targets, 2);
    // The depth target is second in the input but first in the output, because the ordinary batch
    // is issued after it.
    EXPECT_EQ(fake->calls, (Calls{"SetSamplePositions", "ResourceBarrier", "SetSamplePositions", "ResourceBarrier"}));
    ASSERT_EQ(fake->barrierBatches.size(), 2u);
    EXPECT_EQ(fake->barrierBatches[0].size(), 1u);
    EXPECT_EQ(fake->barrierBatches[0][0].Transition.pResource, depth.d3d);
    EXPECT_EQ(fake->barrierBatches[0][0].Transition.StateAfter, D3D12_RESOURCE_STATE_DEPTH_WRITE);
    EXPECT_EQ(fake->barrierBatches[1][0].Transition.pResource, color.d3d);

    // The same layout again changes nothing and needs no barrier.
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, targets, 2);
    // The count stays at the 4 calls of the first round, so the pair of SetSamplePositions calls
    // is skipped together with the barrier.
    EXPECT_EQ(fake->calls.size(), 4u);
}

TEST_F(D3D12CommandListTest, VertexBuffersAndPushConstants) {
    testing::FakeCommandList* fake = nullptr;
    auto list = makeList(directQueue.get(), fake);
    const RenderVertexBufferView views[2] = {{{vertices.get(), 16}, 64}, {{nullptr, 8}, 32}};
    // The slots are listed in reverse on purpose. Strides are looked up by slot number and not by
    // array position: binding starts at slot 1, so the first view gets stride 12 and the second,
    // in slot 2, gets 24.
    const RenderInputSlot slots[2] = {{2, 24, {}}, {1, 12, {}}};
    list->setVertexBuffers(1, views, 2, slots);
    ASSERT_EQ(fake->vertexBuffers.size(), 2u);
    EXPECT_EQ(fake->vertexBuffers[0].BufferLocation, 0x1000u + 16);
    EXPECT_EQ(fake->vertexBuffers[0].SizeInBytes, 64u);
    EXPECT_EQ(fake->vertexBuffers[0].StrideInBytes, 12u);
    // A view without a buffer gets address 0, and its offset of 8 is not added. Its stride is
    // still filled in.
    EXPECT_EQ(fake->vertexBuffers[1].BufferLocation, 0u); // no buffer
    EXPECT_EQ(fake->vertexBuffers[1].StrideInBytes, 24u);

    // This platform's runtime serialises no root signature; the layout keeps its ranges.
    const RenderPushConstantRange ranges[2] = {{0, 0, 0, 16, 0}, {1, 0, 0, 10, 0}};
    RenderPipelineLayoutDescription description;
    description.pushConstantRanges = ranges;
    description.pushConstantRangesCount = 2;
    ::testing::internal::CaptureStderr();
    D3D12PipelineLayout layout(device.get(), description);
    ::testing::internal::GetCapturedStderr();
    const uint32_t data[4] = {};
    // Calls go through the base interface because default arguments are chosen by the static type;
    // its declaration supplies the offset and size left out below.
    RenderCommandList& render = *list;
    render.setGraphicsPushConstants(0, data); // no layout yet: nothing
    render.setGraphicsPipelineLayout(&layout);
    render.setGraphicsPushConstants(0, data, 4, 0);
    render.setGraphicsPushConstants(1, data);
    render.setGraphicsPushConstants(2, data); // no such range: nothing
    EXPECT_EQ(fake->calls, (Calls{"IASetVertexBuffers", "SetGraphicsRootSignature", "SetGraphicsRoot32BitConstants",
                                  "SetGraphicsRoot32BitConstants"}));
    // Each call leaves two numbers, the count of 32-bit values and the offset counted in such
    // values. In the first call the byte offset 4 becomes 1, and the size 0 stands for the range's
    // full 16 bytes, which are 4 values. The second range has 10 bytes, rounded up to 3 values.
    EXPECT_EQ(fake->constants, (std::vector<UINT>{4, 1, 3, 0}));
}

// The fields of a build that both levels have.
void expectBuild(const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC& build,
                 D3D12_GPU_VIRTUAL_ADDRESS destination, D3D12_GPU_VIRTUAL_ADDRESS scratch,
                 D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE type,
                 D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAGS flags, UINT descs) {
    EXPECT_EQ(build.DestAccelerationStructureData, destination);
    EXPECT_EQ(build.ScratchAccelerationStructureData, scratch);
    // A zero source means a full build and not an update of an earlier structure.
    EXPECT_EQ(build.SourceAccelerationStructureData, 0u);
    EXPECT_EQ(build.Inputs.Type, type);
    EXPECT_EQ(build.Inputs.Flags, flags);
    EXPECT_EQ(build.Inputs.NumDescs, descs);
    // With the array layout the descriptors lie one after another in memory; the alternative is an
    // array of pointers to them.
    EXPECT_EQ(build.Inputs.DescsLayout, D3D12_ELEMENTS_LAYOUT_ARRAY);
}

// Follows one bottom-level structure from creation through the build info to the recorded build.
// The first mesh has no indices and is opaque, the second has 16-bit indices and is not, so both
// forms of a geometry descriptor are covered.
TEST_F(D3D12CommandListTest, BottomLevelBuildWritesTheGeometriesIntoTheStructuresRange) {
    auto storage = buffer(0x10000, RenderBufferFlag::ACCELERATION_STRUCTURE);
    auto scratch = buffer(0x20000, RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH);
    // The structure is placed inside the storage buffer at byte 0x300. Direct3D 12 wants
    // structures aligned to 256 bytes, and 0x300 is three times that.
    auto structure = device->createAccelerationStructure(
        {RenderAccelerationStructureType::BOTTOM_LEVEL, {storage.get(), 0x300}, 4096});
    const auto* recorded = static_cast<const D3D12AccelerationStructure*>(structure.get());
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->type, RenderAccelerationStructureType::BOTTOM_LEVEL);
    EXPECT_EQ(recorded->buffer, storage.get());
    EXPECT_EQ(recorded->offset, 0x300u);
    EXPECT_EQ(recorded->size, 4096u);
    EXPECT_EQ(recorded->device, device.get());

    // Both meshes take their vertices and indices from the fixture's buffer at 0x1000. The fields
    // are set at different offsets so that a mixed-up address would be noticed.
    RenderBottomLevelASMesh meshes[2];
    meshes[0].vertexBuffer = {vertices.get(), 0x10};
    meshes[0].vertexFormat = RenderFormat::R32G32B32_FLOAT;
    meshes[0].vertexCount = 7;
    meshes[0].vertexStride = 12;
    meshes[0].isOpaque = true;
    meshes[1].vertexBuffer = {vertices.get(), 0x80};
    meshes[1].vertexFormat = RenderFormat::R16G16B16A16_FLOAT;
    meshes[1].vertexCount = 4;
    meshes[1].vertexStride = 8;
    meshes[1].indexBuffer = {vertices.get(), 0x40};
    meshes[1].indexFormat = RenderFormat::R16_UINT;
    meshes[1].indexCount = 9;
    RenderBottomLevelASBuildInfo info;
    device->setBottomLevelASBuildInfo(info, meshes, 2, true, false);
    EXPECT_EQ(info.meshCount, 2u);
    EXPECT_EQ(info.primitiveCount, 5u) << "7 / 3 without indices, 9 / 3 with";

    testing::FakeCommandList* fake = nullptr;
    auto list = makeList(directQueue.get(), fake);
    list->buildBottomLevelAS(structure.get(), {scratch.get(), 0x40}, info);
    ASSERT_EQ(fake->builds.size(), 1u);
    // The destination is 0x10000 + 0x300 and the scratch address is 0x20000 + 0x40, so both
    // offsets must have been added to their own buffer. The count of 2 is the number of meshes,
    // not of primitives.
    expectBuild(fake->builds[0], 0x10300, 0x20040, D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL,
                D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_BUILD, 2);
    ASSERT_EQ(fake->buildGeometries.size(), 1u);
    const std::vector<D3D12_RAYTRACING_GEOMETRY_DESC>& geometries = fake->buildGeometries[0];
    ASSERT_EQ(geometries.size(), 2u);
    // One row per mesh, holding the fields in which the two descriptors differ; what they share is
    // checked directly in the loop.
    struct Expected {
        D3D12_RAYTRACING_GEOMETRY_FLAGS flags;
        DXGI_FORMAT vertexFormat;
        UINT vertexCount;
        D3D12_GPU_VIRTUAL_ADDRESS vertexAddress;
        UINT64 vertexStride;
        DXGI_FORMAT indexFormat;
        UINT indexCount;
        D3D12_GPU_VIRTUAL_ADDRESS indexAddress;
    };
    // Addresses are 0x1000 plus the mesh's offset, such as 0x1000 + 0x80 = 0x1080. A mesh without
    // an index buffer must have the unknown index format, a count of 0 and address 0, which is how
    // Direct3D 12 recognises geometry without indices.
    const Expected expected[2] = {
        {D3D12_RAYTRACING_GEOMETRY_FLAGS(D3D12_RAYTRACING_GEOMETRY_FLAG_OPAQUE |
                                         D3D12_RAYTRACING_GEOMETRY_FLAG_NO_DUPLICATE_ANYHIT_INVOCATION),
         DXGI_FORMAT_R32G32B32_FLOAT, 7, 0x1010, 12, DXGI_FORMAT_UNKNOWN, 0, 0},
        {D3D12_RAYTRACING_GEOMETRY_FLAG_NO_DUPLICATE_ANYHIT_INVOCATION, DXGI_FORMAT_R16G16B16A16_FLOAT, 4, 0x1080, 8,
         DXGI_FORMAT_R16_UINT, 9, 0x1040},
    };
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        const D3D12_RAYTRACING_GEOMETRY_DESC& g = geometries[i];
        EXPECT_EQ(g.Type, D3D12_RAYTRACING_GEOMETRY_TYPE_TRIANGLES);
        EXPECT_EQ(g.Flags, expected[i].flags);
        EXPECT_EQ(g.Triangles.Transform3x4, 0u);
        EXPECT_EQ(g.Triangles.VertexFormat, expected[i].vertexFormat);
        EXPECT_EQ(g.Triangles.VertexCount, expected[i].vertexCount);
        EXPECT_EQ(g.Triangles.VertexBuffer.StartAddress, expected[i].vertexAddress);
        EXPECT_EQ(g.Triangles.VertexBuffer.StrideInBytes, expected[i].vertexStride);
        EXPECT_EQ(g.Triangles.IndexFormat, expected[i].indexFormat);
        EXPECT_EQ(g.Triangles.IndexCount, expected[i].indexCount);
        EXPECT_EQ(g.Triangles.IndexBuffer, expected[i].indexAddress);
    }
}

// First checks how the instances are packed into bytes, then that the build refers to them by GPU
// address.
TEST_F(D3D12CommandListTest, TopLevelBuildReadsTheInstancesAtTheirAddress) {
    auto storage = buffer(0x10000, RenderBufferFlag::ACCELERATION_STRUCTURE);
    auto scratch = buffer(0x20000, RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH);
    auto instancesBuffer = buffer(0x30000, RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT);
    auto structure =
        device->createAccelerationStructure({RenderAccelerationStructureType::TOP_LEVEL, {storage.get(), 0x100}, 2048});
    EXPECT_EQ(static_cast<const D3D12AccelerationStructure*>(structure.get())->type,
              RenderAccelerationStructureType::TOP_LEVEL);

    RenderTopLevelASInstance instances[2];
    // An instance names its bottom-level structure by buffer and offset, which become the GPU
    // address 0x10000 + 0x300 = 0x10300 in the packed descriptor.
    instances[1].bottomLevelAS = {storage.get(), 0x300};
    // This ID needs 25 bits and the field has 24, so the top bit is dropped and 0x234567 remains.
    instances[1].instanceID = 0x1234567;
    instances[1].instanceMask = 0xF0;
    instances[1].instanceContributionToHitGroupIndex = 3;
    instances[1].instanceFlags = 4;
    instances[1].transform[1][3] = 2.5f;
    RenderTopLevelASBuildInfo info;
    device->setTopLevelASBuildInfo(info, instances, 2, false, true);
    ASSERT_EQ(info.instancesBufferData.size(), 2 * sizeof(D3D12_RAYTRACING_INSTANCE_DESC));
    D3D12_RAYTRACING_INSTANCE_DESC second;
    // Reading the second instance, one descriptor size into the data, also proves that the
    // instances are packed without gaps. The first one keeps its defaults.
    memcpy(&second, info.instancesBufferData.data() + sizeof(second), sizeof(second));
    EXPECT_EQ(second.InstanceID, 0x234567u);
    EXPECT_EQ(second.InstanceMask, 0xF0u);
    EXPECT_EQ(second.InstanceContributionToHitGroupIndex, 3u);
    EXPECT_EQ(second.Flags, 4u);
    EXPECT_EQ(second.Transform[1][3], 2.5f);
    EXPECT_EQ(second.AccelerationStructure, 0x10300u);

    testing::FakeCommandList* fake = nullptr;
    auto list = makeList(directQueue.get(), fake);
    // The build records the address of the instance buffer and does not use the bytes held in
    // `info`. A caller has to copy instancesBufferData to that buffer and offset before the GPU
    // runs the build.
    list->buildTopLevelAS(structure.get(), {scratch.get(), 0x80}, {instancesBuffer.get(), 0x200}, info);
    ASSERT_EQ(fake->builds.size(), 1u);
    expectBuild(fake->builds[0], 0x10100, 0x20080, D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL,
                D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE, 2);
    // The instance address is 0x30000 + 0x200. A top-level build takes instances instead of
    // geometries, so no geometry descriptors may be recorded.
    EXPECT_EQ(fake->builds[0].Inputs.InstanceDescs, 0x30200u);
    EXPECT_TRUE(fake->buildGeometries.empty());
}

} // namespace
} // namespace vlarn
