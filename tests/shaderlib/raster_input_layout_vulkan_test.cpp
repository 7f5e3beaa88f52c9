// The raster vertex inputs: a pipeline made with them reads each attribute from its own buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "qeld/shaderlib/raster_input_layout.h"
#include "raster_inputs_frag.h"
#include "raster_inputs_vert.h"
#include "shaderlib_vulkan_fixture.h"

namespace QELD::test {
namespace {

// The three attributes hold different values, so a swapped or misread slot shows up in a colour
// channel. The expected green comes from t, blue from the colour buffer and red from colour plus
// s, and the triangle covers the target only if the positions arrive too.
TEST_F(ShaderLibraryVulkanTest, RasterInputsFeedPositionTextureCoordinateAndColourFromTheirOwnSlots) {
    auto vertexShader = device->createShader(test_raster_inputs_vert, sizeof(test_raster_inputs_vert), "main",
                                             vlarn::RenderShaderFormat::SPIRV);
    auto pixelShader = device->createShader(test_raster_inputs_frag, sizeof(test_raster_inputs_frag), "main",
                                            vlarn::RenderShaderFormat::SPIRV);
    auto layout = device->createPipelineLayout({});
    vlarn::RenderGraphicsPipelineDescription description;
    description.pipelineLayout = layout.get();
    description.vertexShader = vertexShader.get();
    description.pixelShader = pixelShader.get();
    // Without culling, the winding of the triangle has no say in whether it is drawn.
    description.cullMode = vlarn::RenderCullMode::NONE;
    description.renderTargetFormat[0] = vlarn::RenderFormat::R8G8B8A8_UNORM;
    description.renderTargetCount = 1;
    // The same slot array is passed to setVertexBuffers below, so the pipeline and the bound views
    // agree on the slots.
    description.inputSlots = RasterInputSlots;
    description.inputSlotsCount = 3;
    description.inputElements = RasterInputElements;
    description.inputElementsCount = 3;
    auto pipeline = device->createGraphicsPipeline(description);
    ASSERT_TRUE(pipeline->isPipelineValid());

    // One triangle over the whole target: texture coordinates (0.25, 0.5) and colour (0.5, 0, 0.25, 1).
    const float positions[3][4] = {{-1, -1, 0, 1}, {3, -1, 0, 1}, {-1, 3, 0, 1}};
    // The three vertices share the same values, so interpolation gives one constant over the
    // target and the texels can all be checked against the same numbers.
    const float texcoords[3][2] = {{0.25f, 0.5f}, {0.25f, 0.5f}, {0.25f, 0.5f}};
    const float colours[3][4] = {{0.5f, 0, 0.25f, 1}, {0.5f, 0, 0.25f, 1}, {0.5f, 0, 0.25f, 1}};
    const void* data[3] = {positions, texcoords, colours};
    const uint32_t sizes[3] = {sizeof(positions), sizeof(texcoords), sizeof(colours)};
    // The views refer to these buffers without owning them, so the vector must keep them alive
    // until the submitted draw has finished.
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> buffers;
    vlarn::RenderVertexBufferView views[3];
    for (int i = 0; i < 3; i++) {
        buffers.push_back(
            device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(sizes[i], vlarn::RenderBufferFlag::VERTEX)));
        memcpy(buffers.back()->map(), data[i], sizes[i]);
        buffers.back()->unmap();
        views[i] = {vlarn::RenderBufferReference(buffers.back().get()), sizes[i]};
    }
    auto target = texture(4, 4, vlarn::RenderFormat::R8G8B8A8_UNORM, vlarn::RenderTextureFlag::RENDER_TARGET);
    vlarn::RenderFramebufferDescription framebufferDescription;
    const vlarn::RenderTexture* colour = target.get();
    framebufferDescription.colorAttachments = &colour;
    framebufferDescription.colorAttachmentsCount = 1;
    auto framebuffer = device->createFramebuffer(framebufferDescription);

    list->begin();
    // The texture has to be in the colour-write layout before the draw writes to it through the
    // framebuffer.
    const vlarn::RenderTextureBarrier toTarget = {target.get(), vlarn::RenderTextureLayout::COLOR_WRITE};
    list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list->setFramebuffer(framebuffer.get());
    setViewport(4, 4);
    list->setPipeline(pipeline.get());
    list->setGraphicsPipelineLayout(layout.get());
    list->setVertexBuffers(0, views, 3, RasterInputSlots);
    // The edge from (3, -1) to (-1, 3) passes through the clip-space corner (1, 1), so the
    // triangle covers all 16 texels and no clear is needed first.
    list->drawInstanced(3, 1, 0, 0);
    auto readback = recordReadback(target.get(), 4, 4, 4, vlarn::RenderFormat::R8G8B8A8_UNORM);
    submitAndWait();
    for (uint32_t texel : contents<uint32_t>(readback.get(), 16)) {
        // Red is the lowest byte of the texel. 0.75 * 255 = 191.25 gives 191, 0.5 * 255 = 127.5
        // gives 128 and 0.25 * 255 = 63.75 gives 64.
        EXPECT_EQ(texel & 0xFF, 191u) << "red: colour 0.5 + s 0.25";
        EXPECT_EQ((texel >> 8) & 0xFF, 128u) << "green: t 0.5";
        EXPECT_EQ((texel >> 16) & 0xFF, 64u) << "blue: colour 0.25";
        EXPECT_EQ(texel >> 24, 255u);
    }
}

} // namespace
} // namespace QELD::test
