// Drawing offscreen on the software driver with the validation layer on; every result is read
// back through a copy into a read-back buffer.
#include <gtest/gtest.h>

#include <tuple>

#include "vlarn/vulkan_framebuffer.h"
#include "vulkan_render_fixture.h"

namespace vlarn {
namespace {

using test::Rgba;
using test::Vertex;
using test::VulkanRenderTest;

// In the 8-bit UNORM targets 1.0 is stored as 255 and 0.0 as 0. Red and blue share no channel, so
// one look at r and b tells a drawn pixel from a cleared one.
constexpr float Red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float Blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Texels lie row after row without padding, so (32, 32) in a 64 wide image is element 32 * 64 + 32
// = 2080. Nothing checks the range: x must be below the width and y below the height.
Rgba pixel(const std::vector<Rgba>& texels, int x, int y, int width = 64) { return texels[size_t(y) * width + x]; }

TEST_F(VulkanRenderTest, TriangleCoversTheCentreAndLeavesTheCornersCleared) {
    auto texture = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    auto fb = framebuffer(texture.get());
    auto pipeline = device->createGraphicsPipeline(pipelineDescription(RenderFormat::R8G8B8A8_UNORM));
    ASSERT_NE(static_cast<VulkanPipeline*>(pipeline.get())->vk, VK_NULL_HANDLE);
    // On the 64 pixel target, -0.5 and 0.5 fall on pixels 16 and 48, so the centre is well inside
    // the triangle and the corners are far outside it.
    auto vertices = vertexBuffer({{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}});

    list->begin();
    // The barrier comes before the framebuffer is used: a new image has no defined layout, and it
    // has to be in the one for colour writes before it is cleared or drawn to.
    const RenderTextureBarrier toTarget = {texture.get(), RenderTextureLayout::COLOR_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list->setFramebuffer(fb.get());
    list->clearColor(0, Blue, nullptr, 0);
    setDrawState(pipeline.get(), vertices.get(), Red);
    list->drawInstanced(3, 1, 0, 0);
    // The copy is recorded into the same list after the draw, and so must come before
    // submitAndWait. The buffer's contents are meaningful only once that has returned.
    auto readback = recordReadback(texture.get(), 4);
    submitAndWait();

    const auto texels = contents<Rgba>(readback.get(), 64 * 64);
    const Rgba centre = pixel(texels, 32, 32);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 0);
    EXPECT_EQ(centre.b, 0);
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
        const Rgba corner = pixel(texels, x, y);
        EXPECT_EQ(corner.r, 0) << x << "," << y;
        EXPECT_EQ(corner.b, 255) << x << "," << y;
    }
}

TEST_F(VulkanRenderTest, DepthOnlyPipelineKeepsTheNearerOfTwoQuads) {
    auto depth = target(RenderFormat::D32_FLOAT, RenderTextureFlag::DEPTH_TARGET);
    // Without a colour attachment the framebuffer has to take its size from the depth texture,
    // which the next two lines check.
    auto fb = framebuffer(nullptr, depth.get());
    EXPECT_EQ(fb->getWidth(), 64u);
    EXPECT_EQ(fb->getHeight(), 64u);
    RenderGraphicsPipelineDescription description =
        pipelineDescription(RenderFormat::UNKNOWN, RenderFormat::D32_FLOAT);
    description.depthEnabled = true;
    description.depthWriteEnabled = true;
    description.depthFunction = RenderComparisonFunction::LESS;
    auto pipeline = device->createGraphicsPipeline(description);
    ASSERT_NE(static_cast<VulkanPipeline*>(pipeline.get())->vk, VK_NULL_HANDLE);
    // The near quad spans x in [-1, 0.5] at depth 0.25, the far one x in [-0.5, 1] at 0.75,
    // drawn second so that LESS must reject it where they overlap.
    auto quad = [](float left, float right, float z) {
        return std::vector<Vertex>{{left, -1, z}, {right, -1, z}, {left, 1, z},
                                   {right, -1, z}, {right, 1, z}, {left, 1, z}};
    };
    std::vector<Vertex> vertices = quad(-1.0f, 0.5f, 0.25f);
    const std::vector<Vertex> far = quad(-0.5f, 1.0f, 0.75f);
    // The far quad follows the near one in the same buffer, at vertices 6 to 11. The second draw
    // reaches it through its first vertex of 6.
    vertices.insert(vertices.end(), far.begin(), far.end());
    auto buffer = vertexBuffer(vertices);

    list->begin();
    const RenderTextureBarrier toDepth = {depth.get(), RenderTextureLayout::DEPTH_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toDepth, 1);
    list->setFramebuffer(fb.get());
    // Clears depth to 1.0 and leaves stencil alone. Both quads are nearer than 1.0, so each passes
    // LESS where it is by itself; in the overlap 0.75 is compared with 0.25 and rejected.
    list->clearDepth(true, false, 1.0f, 0, nullptr, 0);
    setDrawState(pipeline.get(), buffer.get(), Red);
    list->drawInstanced(6, 1, 0, 0);
    list->drawInstanced(6, 1, 6, 0);
    auto readback = recordReadback(depth.get(), 4);
    submitAndWait();

    const auto values = contents<float>(readback.get(), 64 * 64);
    const int row = 32 * 64;
    // Column 4 lies at x = 4.5 / 32 - 1, about -0.86, left of where the far quad starts. Column 32
    // is at about 0.02, inside both, and column 60 at about 0.89, right of where the near quad
    // ends.
    EXPECT_FLOAT_EQ(values[row + 4], 0.25f) << "near only";
    EXPECT_FLOAT_EQ(values[row + 32], 0.25f) << "overlap keeps the nearer";
    EXPECT_FLOAT_EQ(values[row + 60], 0.75f) << "far only";
}

TEST_F(VulkanRenderTest, ResolvedMultisampledEdgeLiesBetweenTheColours) {
    ASSERT_TRUE(device->getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & RenderSampleCount::COUNT_4);
    auto multisampled = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET, 4);
    auto resolved = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    auto fb = framebuffer(multisampled.get());
    // The sample count of 4 has to match that of the attachment; Vulkan does not allow drawing
    // with a pipeline whose count differs from the render pass.
    auto pipeline = device->createGraphicsPipeline(pipelineDescription(RenderFormat::R8G8B8A8_UNORM,
                                                                       RenderFormat::UNKNOWN, 4));
    ASSERT_NE(static_cast<VulkanPipeline*>(pipeline.get())->vk, VK_NULL_HANDLE);
    // The lower-left half: its edge runs along the pixel diagonal x = y.
    auto vertices = vertexBuffer({{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}});
    // With black behind red, the resolved red value is the share of covered samples: two of four
    // give about 128.
    constexpr float Black[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    list->begin();
    const RenderTextureBarrier toTarget = {multisampled.get(), RenderTextureLayout::COLOR_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list->setFramebuffer(fb.get());
    list->clearColor(0, Black, nullptr, 0);
    setDrawState(pipeline.get(), vertices.get(), Red);
    list->drawInstanced(3, 1, 0, 0);
    // A resolve reads one image and writes the other, so both change layout before it. The
    // single-sampled texture has not been used until now, and this is its first transition.
    const RenderTextureBarrier toResolve[] = {{multisampled.get(), RenderTextureLayout::RESOLVE_SOURCE},
                                              {resolved.get(), RenderTextureLayout::RESOLVE_DEST}};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, toResolve, 2);
    list->resolveTexture(resolved.get(), multisampled.get());
    auto readback = recordReadback(resolved.get(), 4);
    submitAndWait();

    const auto texels = contents<Rgba>(readback.get(), 64 * 64);
    EXPECT_EQ(pixel(texels, 10, 40).r, 255) << "inside";
    EXPECT_EQ(pixel(texels, 40, 10).r, 0) << "outside";
    // Pixel (20, 20) is cut by the diagonal, so some of its samples are red and some black.
    // Exactly 0 or 255 would mean that the samples were not averaged.
    const Rgba edge = pixel(texels, 20, 20);
    EXPECT_GT(edge.r, 0);
    EXPECT_LT(edge.r, 255);
}

TEST_F(VulkanRenderTest, AlphaBlendingMixesSourceAndDestination) {
    auto texture = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    auto fb = framebuffer(texture.get());
    RenderGraphicsPipelineDescription description = pipelineDescription(RenderFormat::R8G8B8A8_UNORM);
    // Blending is part of the pipeline, so it has to be set before the pipeline is created.
    description.renderTargetBlend[0] = RenderBlendDescription::AlphaBlend();
    auto pipeline = device->createGraphicsPipeline(description);
    ASSERT_NE(static_cast<VulkanPipeline*>(pipeline.get())->vk, VK_NULL_HANDLE);
    // One oversized triangle covers the whole target: its long edge runs through (1, 1), the far
    // corner of the visible square, and what lies outside is clipped.
    auto vertices = vertexBuffer({{-1.0f, -1.0f, 0.0f}, {3.0f, -1.0f, 0.0f}, {-1.0f, 3.0f, 0.0f}});
    constexpr float HalfRed[4] = {1.0f, 0.0f, 0.0f, 0.5f};

    list->begin();
    const RenderTextureBarrier toTarget = {texture.get(), RenderTextureLayout::COLOR_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list->setFramebuffer(fb.get());
    list->clearColor(0, Blue, nullptr, 0);
    setDrawState(pipeline.get(), vertices.get(), HalfRed);
    list->drawInstanced(3, 1, 0, 0);
    auto readback = recordReadback(texture.get(), 4);
    submitAndWait();

    // Colour: 0.5 x source + 0.5 x destination; alpha: 1 x 0.5 + 0.5 x 1.
    const Rgba mixed = contents<Rgba>(readback.get(), 64 * 64)[32 * 64 + 32];
    // Half of 255 is 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
    EXPECT_NEAR(mixed.r, 128, 1);
    EXPECT_EQ(mixed.g, 0);
    EXPECT_NEAR(mixed.b, 128, 1);
    EXPECT_EQ(mixed.a, 255);
}

TEST_F(VulkanRenderTest, ClearRectanglesAreClippedToTheFramebuffer) {
    auto texture = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    auto fb = framebuffer(texture.get());

    list->begin();
    const RenderTextureBarrier toTarget = {texture.get(), RenderTextureLayout::COLOR_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list->setFramebuffer(fb.get());
    list->clearColor(0, Blue, nullptr, 0);
    // The edges are left, top, right and bottom, with right and bottom exclusive. Clipped to 64x64
    // this becomes {48, 0, 64, 16}: (63, 15) is the last red pixel, while (47, 0) and (63, 16)
    // stay blue.
    const RenderRect halfOutside = {48, -10, 80, 16};
    list->clearColor(0, Red, &halfOutside, 1);
    // Both are empty once clipped: the first starts at x = 64, just past the last column, and the
    // second ends at x = 0. They have to be dropped, because Vulkan accepts neither clear
    // rectangles outside the render area nor empty ones.
    const RenderRect outside[] = {{64, 0, 100, 64}, {-20, -20, 0, 10}};
    list->clearColor(0, Red, outside, 2);
    auto readback = recordReadback(texture.get(), 4);
    submitAndWait();

    const auto texels = contents<Rgba>(readback.get(), 64 * 64);
    EXPECT_EQ(pixel(texels, 48, 0).r, 255);
    EXPECT_EQ(pixel(texels, 63, 15).r, 255);
    EXPECT_EQ(pixel(texels, 47, 0).r, 0);
    EXPECT_EQ(pixel(texels, 63, 16).r, 0);
    EXPECT_EQ(pixel(texels, 0, 0).r, 0);
}

TEST_F(VulkanRenderTest, FramebufferTakesItsSizeFromTheViewsMipLevel) {
    auto texture = device->createTexture(RenderTextureDescription::Texture2D(
        64, 32, 3, RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET));
    RenderTextureViewDescription viewDescription;
    viewDescription.format = RenderFormat::R8G8B8A8_UNORM;
    viewDescription.dimension = RenderTextureViewDimension::TEXTURE_2D;
    viewDescription.mipSlice = 2;
    // A view used as a framebuffer attachment may cover only one mip level.
    viewDescription.mipLevels = 1;
    auto view = texture->createTextureView(viewDescription);
    // The description takes arrays of pointers. These named locals serve as arrays of one element
    // and must stay in scope until createFramebuffer has been called.
    const RenderTexture* colour = texture.get();
    const RenderTextureView* colourView = view.get();
    RenderFramebufferDescription description;
    description.colorAttachments = &colour;
    description.colorAttachmentViews = &colourView;
    description.colorAttachmentsCount = 1;
    auto fb = device->createFramebuffer(description);
    // Level 2 of a 64x32 texture is 64 / 4 = 16 by 32 / 4 = 8. Taking the size of the texture
    // itself would give a framebuffer larger than its attachment.
    EXPECT_EQ(fb->getWidth(), 16u);
    EXPECT_EQ(fb->getHeight(), 8u);
    EXPECT_NE(static_cast<VulkanFramebuffer*>(fb.get())->vk, VK_NULL_HANDLE);
}

TEST_F(VulkanRenderTest, TimestampsAroundADrawAreOrdered) {
    auto texture = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    auto fb = framebuffer(texture.get());
    auto pipeline = device->createGraphicsPipeline(pipelineDescription(RenderFormat::R8G8B8A8_UNORM));
    auto vertices = vertexBuffer({{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}});
    auto pool = device->createQueryPool(2);
    ASSERT_EQ(pool->getCount(), 2u);

    list->begin();
    const RenderTextureBarrier toTarget = {texture.get(), RenderTextureLayout::COLOR_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list->setFramebuffer(fb.get());
    list->clearColor(0, Blue, nullptr, 0);
    // The reset ends the open render pass: resets are invalid inside one.
    list->resetQueryPool(pool.get(), 0, 2);
    list->writeTimestamp(pool.get(), 0);
    // The pipeline and vertices are set after the reset, and the draw then has to open a render
    // pass on the same framebuffer again.
    setDrawState(pipeline.get(), vertices.get(), Red);
    list->drawInstanced(3, 1, 0, 0);
    list->writeTimestamp(pool.get(), 1);
    submitAndWait();

    // The results are fetched only after the list has finished; before that the timestamps may not
    // have been written. The pointer from getResults belongs to the pool.
    pool->queryResults();
    const uint64_t* results = pool->getResults();
    EXPECT_GT(results[1], 0u);
    // Equal values are accepted, because a short draw can start and end within the same tick of
    // the timer.
    EXPECT_GE(results[1], results[0]);
}

} // namespace
} // namespace vlarn

namespace vlarn {
namespace {

// A blit scales the region and converts between channel orders.
TEST_F(VulkanRenderTest, BlitScalesARegionAcrossChannelOrders) {
    // The source is 16 pixels on each side and the destination 64, so the blit below has something
    // to scale.
    auto source = target(RenderFormat::R8G8B8A8_UNORM, RenderTextureFlag::RENDER_TARGET, 1, 16);
    auto destination = target(RenderFormat::B8G8R8A8_UNORM, RenderTextureFlag::RENDER_TARGET);
    auto sourceFramebuffer = framebuffer(source.get());
    auto destinationFramebuffer = framebuffer(destination.get());

    list->begin();
    const RenderTextureBarrier toTargets[] = {{source.get(), RenderTextureLayout::COLOR_WRITE},
                                              {destination.get(), RenderTextureLayout::COLOR_WRITE}};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, toTargets, 2);
    list->setFramebuffer(sourceFramebuffer.get());
    list->clearColor(0, Red, nullptr, 0);
    // Clears go to the framebuffer set last, so each target is bound just before its own clear.
    list->setFramebuffer(destinationFramebuffer.get());
    list->clearColor(0, Blue, nullptr, 0);
    const RenderTextureBarrier toCopy[] = {{source.get(), RenderTextureLayout::COPY_SOURCE},
                                           {destination.get(), RenderTextureLayout::COPY_DEST}};
    list->barriers(RenderBarrierStage::COPY, nullptr, 0, toCopy, 2);
    // The 16x16 source lands on a 32x32 square, twice its size. The right and bottom edges are
    // exclusive: (16, 16) and (47, 47) become red, (15, 32) and (48, 48) keep the blue of the
    // clear.
    list->blitTexture(destination.get(), {16, 16, 48, 48}, source.get(), {0, 0, 16, 16}, true);
    auto readback = recordReadback(destination.get(), 4);
    submitAndWait();

    // Bytes in B, G, R, A order.
    const auto texels = contents<Rgba>(readback.get(), 64 * 64);
    for (auto [x, y, red] : {std::tuple{32, 32, true}, {16, 16, true}, {47, 47, true}, {15, 32, false},
                             {48, 48, false}, {2, 60, false}}) {
        const Rgba texel = pixel(texels, x, y);
        // Rgba names the bytes by position, so for this format r holds blue and b holds red. A red
        // texel reads r = 0 and b = 255, a blue one the reverse. A blit that copied bytes without
        // converting would swap the two inside the square.
        EXPECT_EQ(texel.r, red ? 0 : 255) << x << "," << y;
        EXPECT_EQ(texel.b, red ? 255 : 0) << x << "," << y;
    }
}

} // namespace
} // namespace vlarn
