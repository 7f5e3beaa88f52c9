// The generic passes on lavapipe, against results computed by hand or by the CPU TMEM decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/render_target_formats.h"
#include "qeld/textures/tmem_decoder.h"
#include "shaderlib_vulkan_fixture.h"

namespace QELD::test {
namespace {

using vlarn::RenderFormat;
using vlarn::RenderTextureFlag::RENDER_TARGET;
using vlarn::RenderTextureFlag::STORAGE;
using vlarn::RenderTextureLayout;

// Four bytes in R, G, B, A order, the same layout as one R8G8B8A8 texel, so a vector of these can
// be uploaded and read back as raw image data. The defaulted comparison lets whole images be
// compared with EXPECT_EQ.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

// Lets a failed expectation print the texel. The casts to int matter because a stream writes a
// uint8_t as a character, not as a number.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// Fixture for tests that record into one command list. SetUp leaves the list open, a test records
// its uploads, passes and readback, and a single submit then runs them in order. Descriptor sets,
// textures and framebuffers named in the recording have to live until that submit has finished.
class PassesTest : public ShaderLibraryVulkanTest {
protected:
    void SetUp() override {
        ShaderLibraryVulkanTest::SetUp();
        // A fatal assertion inside a called function only returns from that function, so SetUp has
        // to ask for itself and stop before using what was not created.
        if (HasFatalFailure()) return;
        makeLibrary();
        if (HasFatalFailure()) return;
        list->begin();
    }
    void TearDown() override {
        // Members outlive TearDown, so without this the framebuffers would be released only after
        // the base class had finished its own teardown.
        framebuffers.clear();
        ShaderLibraryVulkanTest::TearDown();
    }

    // Binds the pipeline, set 0 and the push constants, then records the dispatch. Null
    // `constants` is for a pass that takes none, such as the histogram clear. No barrier is
    // recorded here: the caller moves textures to the layouts named in the set and separates
    // dispatches that depend on each other.
    void dispatch(const vlarn::RenderPipeline* pipeline, const vlarn::RenderPipelineLayout* layout,
                  const DescriptorSetObject& set, const void* constants, GroupCount groups) {
        list->setPipeline(pipeline);
        list->setComputePipelineLayout(layout);
        list->setComputeDescriptorSet(set.descriptorSet.get(), 0);
        if (constants != nullptr) list->setComputePushConstants(0, constants);
        list->dispatch(groups.x, groups.y, groups.z);
    }

    /// Draws the full-screen triangle into `target` (and `depth`), both moved to their write layouts.
    void drawFullScreen(const vlarn::RenderPipeline* pipeline, const vlarn::RenderPipelineLayout* layout,
                        const DescriptorSetObject& set, const void* constants, vlarn::RenderTexture* target,
                        uint32_t width, uint32_t height, vlarn::RenderTexture* depth = nullptr) {
        std::vector<vlarn::RenderTextureBarrier> barriers = {{target, RenderTextureLayout::COLOR_WRITE}};
        if (depth != nullptr) barriers.push_back({depth, RenderTextureLayout::DEPTH_WRITE});
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, barriers.data(), uint32_t(barriers.size()));
        vlarn::RenderFramebufferDescription description;
        // The description takes a pointer to an array of texture pointers, so this local stands
        // for an array of one and must live until createFramebuffer has read it.
        const vlarn::RenderTexture* colour = target;
        description.colorAttachments = &colour;
        description.colorAttachmentsCount = 1;
        description.depthAttachment = depth;
        // The fixture owns the framebuffer because the recorded draw still refers to it after this
        // function returns, up to the submit.
        framebuffers.push_back(device->createFramebuffer(description));
        list->setFramebuffer(framebuffers.back().get());
        setViewport(width, height);
        list->setPipeline(pipeline);
        list->setGraphicsPipelineLayout(layout);
        list->setGraphicsDescriptorSet(set.descriptorSet.get(), 0);
        if (constants != nullptr) list->setGraphicsPushConstants(0, constants);
        // No vertex buffer is bound, so the three corners have to come from the vertex index in
        // the vertex shader.
        list->setVertexBuffers(0, nullptr, 0, nullptr);
        list->drawInstanced(3, 1, 0, 0);
    }

    // Returns a sampled texture whose upload is only recorded: it holds the texels once the list
    // runs. `texels` must have width x height entries, row by row without padding. The texture is
    // left in SHADER_READ, ready to be bound as an input.
    std::unique_ptr<vlarn::RenderTexture> rgbaTexture(const std::vector<Rgba>& texels, uint32_t width,
                                                      uint32_t height) {
        auto made = texture(width, height, RenderFormat::R8G8B8A8_UNORM);
        recordUpload(made.get(), texels.data(), width, height, 4, RenderFormat::R8G8B8A8_UNORM,
                     RenderTextureLayout::SHADER_READ);
        return made;
    }

    // Records the copy, then submits everything recorded so far and waits, so this ends the
    // recording. A test that wants to record more must call list->begin() again. `format` must
    // have four bytes to a texel, and bytes are returned in that format's own order, so a B8G8R8A8
    // source arrives with r and b exchanged.
    std::vector<Rgba> readRgba(const vlarn::RenderTexture* source, uint32_t width, uint32_t height,
                               RenderFormat format = RenderFormat::R8G8B8A8_UNORM) {
        auto buffer = recordReadback(source, width, height, 4, format);
        submitAndWait();
        return contents<Rgba>(buffer.get(), size_t(width) * height);
    }

    /// `texels` (width x height) box-filtered by 2 into a copy of half the size, rounded up.
    std::vector<Rgba> boxFilterByTwo(const std::vector<Rgba>& texels, uint32_t width, uint32_t height) {
        // Rounding up gives an odd side a last block of its own: 5 x 3 becomes 3 x 2.
        const uint32_t outWidth = (width + 1) / 2, outHeight = (height + 1) / 2;
        auto input = rgbaTexture(texels, width, height);
        auto output = texture(outWidth, outHeight, RenderFormat::R8G8B8A8_UNORM, STORAGE);
        const vlarn::RenderTextureBarrier toGeneral = {output.get(), RenderTextureLayout::GENERAL};
        // Vulkan needs a storage image in the general layout before a shader writes to it, and a
        // new texture is not in it yet.
        list->barriers(vlarn::RenderBarrierStage::COMPUTE, nullptr, 0, &toGeneral, 1);
        BoxFilterDescriptorSet set(device.get());
        set.descriptorSet->setTexture(set.gInput, input.get(), RenderTextureLayout::SHADER_READ);
        set.descriptorSet->setTexture(set.gOutput, output.get(), RenderTextureLayout::GENERAL);
        // The constants carry the input's size and the factor 2 for each axis, while the group
        // count below covers the output, since one invocation writes one output texel.
        const int32_t constants[6] = {int32_t(width), int32_t(height), 2, 2, 0, 0};
        dispatch(library->boxFilterPipeline.get(), library->boxFilterLayout.get(), set, constants,
                 groupsCovering(outWidth, outHeight));
        return readRgba(output.get(), outWidth, outHeight);
    }

    // Framebuffers used by the recorded draws, kept until TearDown so that they outlast the
    // submit.
    std::vector<std::unique_ptr<vlarn::RenderFramebuffer>> framebuffers;
};

/// A texel pattern of distinct texels.
std::vector<Rgba> pattern(uint32_t width, uint32_t height) {
    std::vector<Rgba> texels;
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            // Red depends on x alone and green on y alone, so a shifted or transposed result shows
            // up in the failing channel. Both stay distinct for sides up to 16: x = 15 gives 243,
            // but x = 16 would wrap round to 3 and repeat column 0.
            texels.push_back({uint8_t(x * 16 + 3), uint8_t(y * 16 + 5), uint8_t((x * 7 + y * 13) & 0xFF), 255});
        }
    }
    return texels;
}

TEST_F(PassesTest, BoxFilterOfARampByTwoGivesTheTwoByTwoAverages) {
    std::vector<Rgba> ramp;
    for (uint32_t y = 0; y < 16; y++) {
        for (uint32_t x = 0; x < 16; x++) {
            // Every 2 x 2 block holds the blue values 0, 4, 8 and 12, whose mean is 6. Red and
            // green step by 16, so their means are whole numbers too and the test can ask for
            // exact equality.
            ramp.push_back({uint8_t(x * 16), uint8_t(y * 16), uint8_t((x % 2) * 4 + (y % 2) * 8), 255});
        }
    }
    const std::vector<Rgba> averages = boxFilterByTwo(ramp, 16, 16);
    for (uint32_t y = 0; y < 8; y++) {
        for (uint32_t x = 0; x < 8; x++) {
            // Block x covers columns 2x and 2x + 1 with red 32x and 32x + 16, hence 32x + 8. For x
            // = 3 that is (96 + 112) / 2 = 104.
            EXPECT_EQ(averages[y * 8 + x], (Rgba{uint8_t(32 * x + 8), uint8_t(32 * y + 8), 6, 255})) << x << "," << y;
        }
    }
}

TEST_F(PassesTest, BoxFilterOfAnOddSideRepeatsItsLastTexelsInTheLastBlock) {
    // 5 x 3 texels by 2: the third column's block holds column 4 twice, the second row's row 2.
    const std::vector<Rgba> texels = pattern(5, 3);
    const std::vector<Rgba> averages = boxFilterByTwo(texels, 5, 3);
    // Works out one channel's mean over a block on the CPU, with `channel` picking the byte from a
    // texel.
    auto mean = [&](uint32_t x, uint32_t y, auto channel) {
        uint32_t sum = 0;
        for (uint32_t dy = 0; dy < 2; dy++) {
            for (uint32_t dx = 0; dx < 2; dx++) {
                // The caps 4 and 2 are the last column and row, and 5 is the row length. Block (2,
                // 1) asks for columns 4 and 5 and rows 2 and 3, which become column 4 and row 2
                // four times over.
                sum += channel(texels[std::min(2 * y + dy, 2u) * 5 + std::min(2 * x + dx, 4u)]);
            }
        }
        return double(sum) / 4.0;
    };
    for (uint32_t y = 0; y < 2; y++) {
        for (uint32_t x = 0; x < 3; x++) {
            const Rgba got = averages[y * 3 + x];
            // A mean may fall between two byte values, so one step of rounding is allowed. Blue of
            // block (2, 0) is (28 + 28 + 41 + 41) / 4 = 34.5, which no byte can hold.
            EXPECT_NEAR(got.r, mean(x, y, [](Rgba t) { return t.r; }), 1.0) << x << "," << y;
            EXPECT_NEAR(got.g, mean(x, y, [](Rgba t) { return t.g; }), 1.0) << x << "," << y;
            EXPECT_NEAR(got.b, mean(x, y, [](Rgba t) { return t.b; }), 1.0) << x << "," << y;
        }
    }
}

// With equal sizes each output texel centre falls on an input texel centre, where the filter
// should give back that texel and take nothing from its neighbours. The sides differ, so a mix-up
// of width and height would show.
TEST_F(PassesTest, BicubicAtScaleOneReturnsItsInput) {
    const std::vector<Rgba> texels = pattern(16, 12);
    auto input = rgbaTexture(texels, 16, 12);
    auto output = texture(16, 12, RenderFormat::R8G8B8A8_UNORM, STORAGE);
    const vlarn::RenderTextureBarrier toGeneral = {output.get(), RenderTextureLayout::GENERAL};
    list->barriers(vlarn::RenderBarrierStage::COMPUTE, nullptr, 0, &toGeneral, 1);
    BicubicDescriptorSet set(*library, device.get());
    set.descriptorSet->setTexture(set.gInput, input.get(), RenderTextureLayout::SHADER_READ);
    set.descriptorSet->setTexture(set.gOutput, output.get(), RenderTextureLayout::GENERAL);
    // Both size pairs are equal, which makes the scale one on each axis.
    const uint32_t constants[4] = {16, 12, 16, 12};
    dispatch(library->bicubicScalingPipeline.get(), library->bicubicScalingLayout.get(), set, constants,
             groupsCovering(16, 12));
    const std::vector<Rgba> result = readRgba(output.get(), 16, 12);
    for (size_t i = 0; i < texels.size(); i++) {
        for (int c = 0; c < 4; c++) {
            // The four channels are adjacent bytes, so indexing from the address of r reaches g, b
            // and a. One step of difference is allowed for rounding in the filter's arithmetic.
            EXPECT_NEAR((&result[i].r)[c], (&texels[i].r)[c], 1) << "texel " << i << " channel " << c;
        }
    }
}

// Draws a 6 x 4 window of a 16 x 16 texture. The scroll and the size differ between the axes, so
// exchanging x and y cannot pass unnoticed.
TEST_F(PassesTest, TextureCopyCopiesTheScrolledSubRectangle) {
    const std::vector<Rgba> texels = pattern(16, 16);
    auto input = rgbaTexture(texels, 16, 16);
    auto target = texture(6, 4, RenderFormat::R8G8B8A8_UNORM, RENDER_TARGET);
    TextureCopyDescriptorSet set(device.get());
    set.descriptorSet->setTexture(set.gInput, input.get(), RenderTextureLayout::SHADER_READ);
    // Both pairs are in texels, not in 0 to 1 coordinates: target pixel (0, 0) shows texel (5, 3)
    // and the last one, (5, 3), shows texel (10, 6).
    const float constants[4] = {5.0f, 3.0f, 6.0f, 4.0f}; // uvScroll, uvScale
    drawFullScreen(library->textureCopyPipeline.get(), library->textureCopyLayout.get(), set, constants, target.get(),
                   6, 4);
    const std::vector<Rgba> copied = readRgba(target.get(), 6, 4);
    for (uint32_t y = 0; y < 4; y++) {
        for (uint32_t x = 0; x < 6; x++) {
            // The copy does no blending, so texels must match exactly. Pixel (0, 0) is compared
            // with index 3 * 16 + 5 = 53.
            EXPECT_EQ(copied[y * 6 + x], texels[(y + 3) * 16 + x + 5]) << x << "," << y;
        }
    }
}

// Records two draws before a single submit: colour into depth, then that depth into a second
// colour target. The picture is grey and opaque because depth keeps one value per pixel, which has
// to supply red, green and blue on the way back.
TEST_F(PassesTest, AColourTargetCopiedToDepthAndBackKeepsItsValues) {
    constexpr uint32_t Size = 16;
    std::vector<Rgba> texels;
    for (uint32_t i = 0; i < Size * Size; i++) {
        // 16 x 16 texels hold each byte value from 0 to 255 once, so the round trip is checked for
        // every value an 8-bit channel can have.
        const auto v = uint8_t(i);
        texels.push_back({v, v, v, 255});
    }
    auto source = rgbaTexture(texels, Size, Size);
    auto depth = texture(Size, Size, RenderTargetFormats::depthBufferFormat(), vlarn::RenderTextureFlag::DEPTH_TARGET);
    // drawFullScreen always attaches a colour target, so the draw into depth needs one as well.
    // Its contents are not read.
    auto dummy = texture(Size, Size, RenderFormat::R8G8B8A8_UNORM, RENDER_TARGET);
    auto back = texture(Size, Size, RenderFormat::R8G8B8A8_UNORM, RENDER_TARGET);
    const uint32_t usesHDR = 0;

    RenderTargetCopyDescriptorSet fromColour(device.get());
    fromColour.descriptorSet->setTexture(fromColour.gInput, source.get(), RenderTextureLayout::SHADER_READ);
    drawFullScreen(library->renderTargetCopyDepthPipeline.get(), library->renderTargetCopyDepthLayout.get(),
                   fromColour, &usesHDR, dummy.get(), Size, Size, depth.get());

    // Makes the second draw wait for the depth written by the first and moves the texture out of
    // its write layout. The descriptor below names the same DEPTH_READ layout, and the two must
    // agree.
    const vlarn::RenderTextureBarrier toRead = {depth.get(), RenderTextureLayout::DEPTH_READ};
    list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
    RenderTargetCopyDescriptorSet fromDepth(device.get());
    fromDepth.descriptorSet->setTexture(fromDepth.gInput, depth.get(), RenderTextureLayout::DEPTH_READ);
    drawFullScreen(library->renderTargetCopyPipeline.get(), library->renderTargetCopyLayout.get(), fromDepth,
                   &usesHDR, back.get(), Size, Size);
    // Exact equality requires the depth format to keep steps of 1/255 apart well enough to round
    // back to the same byte.
    EXPECT_EQ(readRgba(back.get(), Size, Size), texels);
}

// Pushed to the shader as raw bytes, so the order and offsets are part of the interface: the pairs
// start at bytes 0, 8 and 16, and gamma at 24.
struct VideoInterfaceConstants {
    float upperLeft[2];
    float videoResolution[2];
    float textureResolution[2];
    float gamma;
};

// Adds one helper that runs any of the video interface pipelines the same way, so the tests differ
// only in pipeline, sampler, scale and gamma.
class VideoInterfaceTest : public PassesTest {
protected:
    /// Draws `source` (width x height texels) through `pipeline` into a target of `scale` times its
    /// size; returns its texels in R, G, B, A order.
    /// A picture narrower than its texture (`textureWidth`) shows its first `width` texels.
    std::vector<Rgba> present(const std::unique_ptr<vlarn::RenderPipeline>& pipeline,
                              const std::unique_ptr<vlarn::RenderPipelineLayout>& layout,
                              const vlarn::RenderSampler* sampler, const vlarn::RenderTexture* source, uint32_t width,
                              uint32_t height, uint32_t scale, float gamma, uint32_t textureWidth = 0) {
        // The display format may keep blue first in memory. It is used both for the target and for
        // the readback, and the bytes are put in order afterwards.
        const RenderFormat display = device->getCapabilities().preferredSwapChainFormat;
        auto target = texture(width * scale, height * scale, display, RENDER_TARGET);
        VideoInterfaceDescriptorSet set(sampler, device.get());
        set.descriptorSet->setTexture(set.gInput, source, RenderTextureLayout::SHADER_READ);
        // The picture's size and the texture's size are passed apart. The default textureWidth of
        // 0 loses to `width` in the max, so both are equal unless a caller gives a wider texture:
        // 3 and 4 describe a three-texel picture in a four-texel row.
        const VideoInterfaceConstants constants = {
            {0.0f, 0.0f}, {float(width), float(height)}, {float(std::max(width, textureWidth)), float(height)}, gamma};
        drawFullScreen(pipeline.get(), layout.get(), set, &constants, target.get(), width * scale, height * scale);
        // This submits the list, so a second call to present in one test needs a list->begin()
        // before it.
        std::vector<Rgba> texels = readRgba(target.get(), width * scale, height * scale, display);
        if (display == RenderFormat::B8G8R8A8_UNORM) {
            for (Rgba& texel : texels) std::swap(texel.r, texel.b);
        }
        return texels;
    }
};

TEST_F(VideoInterfaceTest, AtAFourTimesScaleNearestFilteringRepeatsEveryTexel) {
    const std::vector<Rgba> texels = pattern(4, 3);
    auto source = rgbaTexture(texels, 4, 3);
    const std::vector<Rgba> shown = present(library->videoInterfaceNearestPipeline, library->videoInterfaceNearestLayout,
                                            library->nearestSamplers.borderBorder.get(), source.get(), 4, 3, 4, 1.0f);
    for (uint32_t y = 0; y < 12; y++) {
        for (uint32_t x = 0; x < 16; x++) {
            // Integer division maps each 4 x 4 block of pixels to one texel: pixel (5, 9) shows
            // texel (1, 2), index 9. Gamma 1 leaves the values alone and nearest filtering blends
            // nothing, so equality is exact.
            const Rgba expected = texels[(y / 4) * 4 + x / 4];
            EXPECT_EQ(shown[y * 16 + x], expected) << x << "," << y;
        }
    }
}

TEST_F(VideoInterfaceTest, LinearFilteringShowsThePicturesOutermostTexelsWholeAndNothingPastThem) {
    // Three texels of a four-texel row are the picture; the fourth, white, lies past it.
    const std::vector<Rgba> texels = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {255, 255, 255, 255},
                                      {200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {255, 255, 255, 255}};
    auto source = rgbaTexture(texels, 4, 2);
    for (const bool pixelScaling : {false, true}) {
        SCOPED_TRACE(pixelScaling ? "pixel scaling" : "linear");
        // The first round's present has submitted the list, so the second round must open it
        // again. The source texture keeps its contents and layout from the first.
        if (pixelScaling) list->begin();
        const std::vector<Rgba> shown =
            pixelScaling ? present(library->videoInterfacePixelScalingPipeline, library->videoInterfacePixelScalingLayout,
                                   library->screenLinearSampler.get(), source.get(), 3, 2, 3, 1.0f, 4)
                         : present(library->videoInterfaceLinearPipeline, library->videoInterfaceLinearLayout,
                                   library->screenLinearSampler.get(), source.get(), 3, 2, 3, 1.0f, 4);
        // The outermost window pixels (no black border, no white) and those at texel centres are
        // their texel's colour.
        for (uint32_t y = 0; y < 6; y++) {
            // At scale 3 the texel centres are at pixels 1, 4 and 7. Pixels 0 and 8 lie outside
            // the outermost centres: pixel 8 is at 8.5 / 3 = 2.83, beyond texel 2's centre at 2.5,
            // and would take in white from texel 3 if sampling were not held within the picture.
            // Both texture rows are alike, so row 0 serves for every y.
            for (uint32_t x : {0u, 1u, 4u, 7u, 8u}) EXPECT_EQ(shown[y * 9 + x], texels[x / 3]) << x << "," << y;
        }
        // Pixel scaling treats the pixels between centres in its own way, so the blend is checked
        // for the linear pipeline alone.
        if (!pixelScaling) {
            // Between texel centres the linear filter blends by distance: a third of the next texel.
            EXPECT_NEAR(shown[2].r, 133, 2);
            // Pixel 2 is at 2.5 / 3 = 0.833, a third of a texel past the centre of texel 0 at 0.5.
            // Red is 200 * 2/3 = 133.3 and green 200 * 1/3 = 66.7.
            EXPECT_NEAR(shown[2].g, 67, 2);
        }
    }
}

TEST_F(VideoInterfaceTest, GammaOneHalfTurnsAQuarterIntoAHalf) {
    // A float source holds 0.25 exactly. The nearest 8-bit value, 64 / 255, would already be
    // slightly off before gamma is applied.
    const float quarter[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    auto source = texture(1, 1, RenderFormat::R32G32B32A32_FLOAT);
    recordUpload(source.get(), quarter, 1, 1, 16, RenderFormat::R32G32B32A32_FLOAT, RenderTextureLayout::SHADER_READ);
    const std::vector<Rgba> shown = present(library->videoInterfaceNearestPipeline, library->videoInterfaceNearestLayout,
                                            library->nearestSamplers.borderBorder.get(), source.get(), 1, 1, 2, 0.5f);
    for (const Rgba& texel : shown) {
        // 0.25 to the power 0.5 is 0.5, or 127.5 of 255, so the tolerance admits 127 and 128 and
        // nothing else.
        EXPECT_NEAR(texel.r, 127.5, 0.5);
        EXPECT_NEAR(texel.g, 127.5, 0.5);
        EXPECT_EQ(texel.a, 255);
    }
}

TEST_F(VideoInterfaceTest, AMarkedTopLeftTexelLandsTopLeft) {
    std::vector<Rgba> texels(8 * 8, Rgba{0, 0, 0, 255});
    texels[0] = {255, 0, 0, 255};
    auto source = rgbaTexture(texels, 8, 8);
    const std::vector<Rgba> shown = present(library->videoInterfaceNearestPipeline, library->videoInterfaceNearestLayout,
                                            library->nearestSamplers.borderBorder.get(), source.get(), 8, 8, 4, 1.0f);
    // The red texel covers pixels 0 to 3 on both axes. (3, 3) is its last pixel, and (4, 0) and
    // (0, 4) are the first ones outside it. The other three corners of the 32 x 32 target would
    // turn red if the picture were flipped on one axis or both.
    for (const auto& [x, y, red] : {std::tuple{0u, 0u, true}, {3u, 3u, true}, {4u, 0u, false}, {0u, 4u, false},
                                    {31u, 31u, false}, {0u, 31u, false}, {31u, 0u, false}}) {
        EXPECT_EQ(shown[y * 32 + x].r, red ? 255 : 0) << x << "," << y;
    }
}

TEST_F(PassesTest, SmoothNormalsSumTheFacesAroundEachPlaceOfTheBlockWeightedByArea) {
    // Face A in the z = 0 plane (normal +z), face B in the x = 1 plane (normal +x) meeting A at
    // (1, 0, 0) through a repeat of A's vertex 1 (vertex 3); C has no area; D has a NaN corner.
    // Indices before the block and the face after it (which would tilt vertices 0 and 1) are not
    // the block's, nor is the stray index at its end.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> positions = {
        0, 0, 0, 1,  1, 0, 0, 1,  0, 1, 0, 1,              // A: 0, 1, 2
        1, 0, 0, 1,  1, 0, 1, 1,  1, 1, 0, 1,              // B: 3, 5, 4
        2, 2, 2, 1,  3, 3, 3, 1,  4, 4, 4, 1,              // C: 6, 7, 8
        0, 0, 5, 1,                                        // 9, only outside the block
        nan, 0, 0, 1, 7, 0, 0, 1, 7, 1, 0, 1};             // D: 10, 11, 12
    // The block starts at entry 3 and spans 13 entries: four whole faces in 12, and one left over
    // that makes no face. Were the face 0, 1, 9 counted, it would add (0, -5, 0) to vertices 0 and
    // 1.
    const std::vector<uint32_t> indices = {9, 9, 9, 0, 1, 2, 3, 5, 4, 6, 7, 8, 10, 11, 12, 0, 1, 9};
    constexpr uint32_t Vertices = 13;
    // No component of a unit normal can be 9, so a vertex the pass left alone is told apart from
    // one it wrote.
    constexpr float Kept = 9.0f;
    const std::vector<float> before(Vertices * 4, Kept);
    // All vertices carry the same colour, so this input gives no difference between vertices 1 and
    // 3, which share a place.
    const std::vector<uint32_t> colours(Vertices, 0xFFFFFFFFu);
    // Makes a mapped buffer the shader can read directly; `size` is in bytes. No barrier is needed
    // for these, since Vulkan makes host writes done before a submit visible to the submitted
    // work.
    auto upload = [&](const void* data, uint64_t size) {
        auto buffer = device->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(size, vlarn::RenderBufferFlag::STORAGE));
        std::memcpy(buffer->map(), data, size);
        buffer->unmap();
        return buffer;
    };
    auto worldPositions = upload(positions.data(), positions.size() * 4);
    auto colourWords = upload(colours.data(), colours.size() * 4);
    auto faceIndices = upload(indices.data(), indices.size() * 4);
    auto initial = upload(before.data(), before.size() * 4);
    auto normals = device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(
        Vertices * 16, vlarn::RenderBufferFlag::STORAGE | vlarn::RenderBufferFlag::UNORDERED_ACCESS));
    // The destination comes first and the source second. The normals live in a default buffer, so
    // their starting values are brought in by a copy instead of a map.
    list->copyBufferRegion(vlarn::RenderBufferReference(normals.get()), vlarn::RenderBufferReference(initial.get()),
                           Vertices * 16);
    const vlarn::RenderBufferBarrier toWrite = {normals.get(), 2};
    // Orders the copy of the starting values before the shader's writes. Without it the 9s could
    // land on top of finished normals.
    list->barriers(vlarn::RenderBarrierStage::COMPUTE, &toWrite, 1, nullptr, 0);

    RSPSmoothNormalDescriptorSet set(device.get());
    // Element sizes in bytes: 16 for four floats, 4 for one uint.
    const vlarn::RenderBufferStructuredView float4s = {16, 0}, uints = {4, 0};
    set.descriptorSet->setBuffer(set.srcWorldPos, worldPositions.get(), 0, &float4s);
    set.descriptorSet->setBuffer(set.srcCol, colourWords.get(), 0, &uints);
    set.descriptorSet->setBuffer(set.srcFaceIndices, faceIndices.get(), 0, &uints);
    set.descriptorSet->setBuffer(set.dstWorldNorm, normals.get(), 0, &float4s);
    const uint32_t constants[2] = {3, 13};
    dispatch(library->rspSmoothNormalPipeline.get(), library->rspSmoothNormalLayout.get(), set, constants, {1, 1, 1});

    auto back = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(Vertices * 16));
    const vlarn::RenderBufferBarrier toRead = {normals.get(), 1};
    // The copy must wait for the shader's writes, or it could read the starting values.
    list->barriers(vlarn::RenderBarrierStage::COPY, &toRead, 1, nullptr, 0);
    list->copyBufferRegion(vlarn::RenderBufferReference(back.get()), vlarn::RenderBufferReference(normals.get()),
                           Vertices * 16);
    submitAndWait();
    const std::vector<float> got = contents<float>(back.get(), Vertices * 4);
    const float h = std::sqrt(0.5f);
    const float k[4] = {Kept, Kept, Kept, Kept};
    const float up[4] = {0, 0, 1, 0}, side[4] = {1, 0, 0, 0}, seam[4] = {h, 0, h, 0};
    // Vertices 0 and 2 touch face A alone, 4 and 5 face B alone. Vertices 1 and 3 share a place,
    // and A and B have equal areas, so both get (1, 0, 1) scaled to unit length. Vertices 6 to 12
    // belong to the face without area, to the NaN face or to none in the block, and keep their 9s.
    const float* expected[Vertices] = {up, seam, up, seam, side, side, k, k, k, k, k, k, k};
    for (uint32_t v = 0; v < Vertices; v++) {
        // A NaN fails any near comparison, so one leaking into a vertex is reported and cannot
        // pass by accident.
        for (uint32_t i = 0; i < 4; i++) EXPECT_NEAR(got[v * 4 + i], expected[v][i], 1e-6f) << "vertex " << v << " " << i;
    }
}

// Runs the whole exposure chain in one recording: clear the histogram, count the pixels, set a
// starting luminance, then average and adapt. Each step reads what an earlier one wrote, so
// barriers stand between dependent dispatches.
TEST_F(PassesTest, LuminanceHistogramBinsThePixelsAndTheAverageAdaptsTowardsTheirMean) {
    // Half the pixels black (bin 0), half of luminance 1: log2 0 lies half-way through the range
    // from -8 over 16 stops, so bin 1 + 0.5 x 62 = 32.
    std::vector<float> pixels;
    for (uint32_t i = 0; i < 64; i++) {
        const float v = i % 2 == 0 ? 1.0f : 0.0f;
        pixels.insert(pixels.end(), {v, v, v, 1.0f});
    }
    auto hdr = texture(8, 8, RenderFormat::R32G32B32A32_FLOAT);
    recordUpload(hdr.get(), pixels.data(), 8, 8, 16, RenderFormat::R32G32B32A32_FLOAT, RenderTextureLayout::SHADER_READ);
    auto histogram = device->createBuffer(
        vlarn::RenderBufferDescription::DefaultBuffer(64 * 4, vlarn::RenderBufferFlag::STORAGE));
    auto luminance = texture(1, 1, RenderFormat::R32_FLOAT, STORAGE);
    const vlarn::RenderBufferBarrier histogramWritten = {histogram.get(), 2};
    const vlarn::RenderTextureBarrier toGeneral = {luminance.get(), RenderTextureLayout::GENERAL};
    // Readies both outputs before the first dispatch: the histogram for writing and the luminance
    // texture in the general layout for storage access.
    list->barriers(vlarn::RenderBarrierStage::COMPUTE, &histogramWritten, 1, &toGeneral, 1);

    HistogramClearDescriptorSet clearSet(device.get());
    clearSet.descriptorSet->setBuffer(clearSet.LuminanceHistogram, histogram.get(), 64 * 4);
    dispatch(library->histogramClearPipeline.get(), library->histogramClearLayout.get(), clearSet, nullptr, {1, 1, 1});
    // The counting pass adds to the bins, so the clear has to be finished first. A new buffer's
    // contents are undefined and could otherwise be counted in.
    list->barriers(vlarn::RenderBarrierStage::COMPUTE, &histogramWritten, 1, nullptr, 0);

    LuminanceHistogramDescriptorSet countSet(device.get());
    countSet.descriptorSet->setTexture(countSet.HDRTexture, hdr.get(), RenderTextureLayout::SHADER_READ);
    countSet.descriptorSet->setBuffer(countSet.LuminanceHistogram, histogram.get(), 64 * 4);
    // The range is passed as its reciprocal here, while the averaging pass below takes the range
    // itself, 16. The two must describe the same range, or bins would be turned back into the
    // wrong luminances.
    const struct {
        uint32_t inputWidth, inputHeight;
        float minLuminance, oneOverLuminanceRange;
    } countConstants = {8, 8, -8.0f, 1.0f / 16.0f};
    dispatch(library->luminanceHistogramPipeline.get(), library->luminanceHistogramLayout.get(), countSet,
             &countConstants, groupsCovering(8, 8));

    HistogramSetDescriptorSet setSet(device.get());
    setSet.descriptorSet->setTexture(setSet.LuminanceOutput, luminance.get(), RenderTextureLayout::GENERAL);
    // Adaptation starts from the luminance already in the texture, which is undefined until this
    // pass writes it.
    const float start = 0.25f;
    dispatch(library->histogramSetPipeline.get(), library->histogramSetLayout.get(), setSet, &start, {1, 1, 1});
    const vlarn::RenderBufferBarrier histogramRead = {histogram.get(), 1};
    // The averaging pass needs the finished counts and the starting luminance, so both resources
    // are in the barrier even though the texture's layout does not change.
    list->barriers(vlarn::RenderBarrierStage::COMPUTE, &histogramRead, 1, &toGeneral, 1);

    HistogramAverageDescriptorSet averageSet(device.get());
    averageSet.descriptorSet->setBuffer(averageSet.LuminanceHistogram, histogram.get(), 64 * 4);
    averageSet.descriptorSet->setTexture(averageSet.LuminanceOutput, luminance.get(), RenderTextureLayout::GENERAL);
    // 0.69314718 is the natural logarithm of 2, so with a time step of 1, exp(-timeDelta * tau) is
    // one half.
    const struct {
        uint32_t pixelCount;
        float minLuminance, luminanceRange, timeDelta, tau;
    } averageConstants = {64, -8.0f, 16.0f, 1.0f, 0.69314718f}; // half-way towards the mean
    dispatch(library->histogramAveragePipeline.get(), library->histogramAverageLayout.get(), averageSet,
             &averageConstants, {1, 1, 1});

    auto bins = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(64 * 4));
    list->barriers(vlarn::RenderBarrierStage::COPY, &histogramRead, 1, nullptr, 0);
    list->copyBufferRegion(vlarn::RenderBufferReference(bins.get()), vlarn::RenderBufferReference(histogram.get()),
                           64 * 4);
    auto adapted = recordReadback(luminance.get(), 1, 1, 4, RenderFormat::R32_FLOAT);
    submitAndWait();
    std::vector<uint32_t> expected(64, 0);
    expected[0] = 32;
    expected[32] = 32;
    // All 64 bins are compared, so a pixel that is lost, counted twice or put in a neighbouring
    // bin fails the test.
    EXPECT_EQ(contents<uint32_t>(bins.get(), 64), expected);
    // The mean is that of the lit pixels: bin 32 stands for log2 0, luminance 1, and the black
    // pixels in bin 0 do not pull it down, although pixelCount includes them. Half-way from 0.25
    // to 1 is 0.625.
    EXPECT_NEAR(contents<float>(adapted.get(), 1)[0], 0.25f + (1.0f - 0.25f) * 0.5f, 1e-4f);
}

TEST_F(PassesTest, TextureResolveAveragesTheSamplesOfAFourSampleSource) {
    // Sets up the shaders again for a four-sample source before the resolve pipeline is used. The
    // assertion stops the test here if that fails.
    ASSERT_TRUE(library->setupCommonShaders(renderInterface.get(), device.get(), samples(4)));
    auto description = vlarn::RenderTextureDescription::Texture2D(8, 8, 1, RenderFormat::R8G8B8A8_UNORM, RENDER_TARGET);
    // The sample count is fixed when a texture is created, so it has to be in the description
    // before createTexture.
    description.multisampling = samples(4);
    auto source = device->createTexture(description);
    vlarn::RenderFramebufferDescription framebufferDescription;
    const vlarn::RenderTexture* colour = source.get();
    framebufferDescription.colorAttachments = &colour;
    framebufferDescription.colorAttachmentsCount = 1;
    framebuffers.push_back(device->createFramebuffer(framebufferDescription));
    // The clear below acts on the bound framebuffer's attachment, which has to be in its write
    // layout by then.
    const vlarn::RenderTextureBarrier toTarget = {source.get(), RenderTextureLayout::COLOR_WRITE};
    list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list->setFramebuffer(framebuffers.back().get());
    // These values fall on whole bytes: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153. The clear
    // gives all four samples of a pixel the same value, so their average is that value and can be
    // compared exactly.
    const float clear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    list->clearColor(0, clear, nullptr, 0);
    // Finishes the clear and turns the attachment into a shader input for the resolve draw.
    const vlarn::RenderTextureBarrier toRead = {source.get(), RenderTextureLayout::SHADER_READ};
    list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);

    auto resolved = texture(8, 8, RenderFormat::R8G8B8A8_UNORM, RENDER_TARGET);
    TextureCopyDescriptorSet set(device.get());
    set.descriptorSet->setTexture(set.gInput, source.get(), RenderTextureLayout::SHADER_READ);
    const float constants[4] = {0.0f, 0.0f, 8.0f, 8.0f};
    drawFullScreen(library->textureResolvePipeline.get(), library->textureResolveLayout.get(), set, constants,
                   resolved.get(), 8, 8);
    for (const Rgba& texel : readRgba(resolved.get(), 8, 8)) {
        // ASSERT ends the test at the first wrong texel, since one wrong resolve would otherwise
        // report all 64.
        ASSERT_EQ(texel, (Rgba{51, 102, 153, 255}));
    }
}

// One tile to decode on both the GPU and the CPU. The case table fills the fields by position, so
// their order matters; cases that leave out the last two get no palette.
struct DecodeCase {
    const char* name;
    // Format and texel size codes as in the case names: 0 RGBA, 1 YUV, 2 CI, 3 IA, 4 I, with sizes
    // 0 to 3 for 4, 8, 16 and 32 bits.
    uint8_t fmt, siz;
    uint32_t width, height;
    // Row stride and start address in 64-bit words. The shader is given bytes, the CPU decoder
    // gets the words.
    uint16_t line, tmem;
    // Palette mode: 0x8000 for RGBA16 entries, 0xC000 for IA16 and 0 for no palette.
    uint32_t tlut = 0;
    uint8_t palette = 0;
};

TEST_F(PassesTest, TextureDecodeMatchesTheCPUDecoderByteForByte) {
    std::vector<uint8_t> tmem(kTMEMSize);
    // A fixed seed makes the bytes the same on every run, so a failure can be repeated.
    uint32_t seed = 0x12345678u;
    for (uint8_t& byte : tmem) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        // The multiplication wraps at 32 bits, which is well defined for unsigned values.
        byte = uint8_t(seed >> 24);
    }
    const DecodeCase cases[] = {
        {"RGBA16", 0, 2, 16, 8, 4, 0},
        {"RGBA16 odd start", 0, 2, 13, 5, 5, 37},
        {"RGBA32 split halves", 0, 3, 8, 8, 2, 0},
        {"RGBA32 wrapping", 0, 3, 7, 3, 3, 250},
        {"YUV16 texel pairs, odd rows", 1, 2, 10, 4, 3, 21},
        {"IA4", 3, 0, 16, 4, 1, 8},
        {"IA8", 3, 1, 8, 8, 1, 3},
        {"IA16", 3, 2, 9, 7, 3, 200},
        {"I4", 4, 0, 32, 4, 2, 0},
        {"I8 odd rows", 4, 1, 12, 6, 2, 255},
        {"CI4 RGBA16 palette", 2, 0, 16, 16, 1, 10, 0x8000, 5},
        {"CI4 IA16 palette", 2, 0, 10, 6, 2, 64, 0xC000, 15},
        {"CI8 RGBA16 palette", 2, 1, 8, 8, 1, 0, 0x8000},
        {"CI8 IA16 palette", 2, 1, 11, 9, 2, 17, 0xC000},
        {"CI8 without a palette", 2, 1, 8, 4, 1, 4},
        {"I8 33x17", 4, 1, 33, 17, 5, 11},
    };
    // An unsigned integer format hands the shader the raw bytes, without scaling them to 0 to 1.
    // This one texture is uploaded once and shared by all the cases.
    auto tmemTexture = texture(kTMEMSize, 0, RenderFormat::R8_UINT);
    recordUpload(tmemTexture.get(), tmem.data(), kTMEMSize, 1, 1, RenderFormat::R8_UINT,
                 RenderTextureLayout::SHADER_READ);
    // All cases go into one submit, so their textures, sets and readback buffers are kept here
    // until it is done. The sets are held by pointer, so they stay where they are when the vector
    // grows.
    std::vector<std::unique_ptr<vlarn::RenderTexture>> outputs;
    std::vector<std::unique_ptr<TextureDecodeDescriptorSet>> sets;
    std::vector<std::unique_ptr<vlarn::RenderBuffer>> readbacks;
    for (const DecodeCase& c : cases) {
        outputs.push_back(texture(c.width, c.height, RenderFormat::R8G8B8A8_UNORM, STORAGE));
        const vlarn::RenderTextureBarrier toGeneral = {outputs.back().get(), RenderTextureLayout::GENERAL};
        // Each case writes to its own texture, so the dispatches need no ordering among
        // themselves, only this layout change.
        list->barriers(vlarn::RenderBarrierStage::COMPUTE, nullptr, 0, &toGeneral, 1);
        sets.push_back(std::make_unique<TextureDecodeDescriptorSet>(device.get()));
        TextureDecodeDescriptorSet& set = *sets.back();
        set.descriptorSet->setTexture(set.TMEM, tmemTexture.get(), RenderTextureLayout::SHADER_READ);
        set.descriptorSet->setTexture(set.RGBA32, outputs.back().get(), RenderTextureLayout::GENERAL);
        const uint32_t constants[8] = {c.width,        c.height,        c.fmt, c.siz, uint32_t(c.tmem) * 8,
                                       uint32_t(c.line) * 8, c.tlut, c.palette};
        dispatch(library->textureDecodePipeline.get(), library->textureDecodeLayout.get(), set, constants,
                 groupsCovering(c.width, c.height));
        readbacks.push_back(recordReadback(outputs.back().get(), c.width, c.height, 4, RenderFormat::R8G8B8A8_UNORM));
    }
    submitAndWait();
    for (size_t i = 0; i < std::size(cases); i++) {
        const DecodeCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // The CPU decoder gets the same tile in its own terms, with line and tmem left in words.
        TileDescriptor tile;
        tile.fmt = c.fmt;
        tile.siz = c.siz;
        tile.line = c.line;
        tile.tmem = c.tmem;
        tile.palette = c.palette;
        std::vector<uint8_t> expected(size_t(c.width) * c.height * 4);
        // The comparison means something only if the CPU decode succeeded, so a refusal ends the
        // test. A mismatch in the next line is reported under the case's name and the loop goes
        // on.
        ASSERT_EQ(decodeTMEM(tmem.data(), tile, c.width, c.height, c.tlut, expected.data()), TMEMDecodeResult::Ok);
        EXPECT_EQ(contents<uint8_t>(readbacks[i].get(), expected.size()), expected);
    }
    // Group counts round up so that the last partial group is run too: with 8 x 8 groups, 33 needs
    // 5 and 17 needs 3. Rounding down would leave the last column and row of the 33 x 17 case
    // unwritten.
    const GroupCount groups = groupsCovering(33, 17);
    EXPECT_EQ(groups.x, 5u);
    EXPECT_EQ(groups.y, 3u);
    EXPECT_EQ(groups.z, 1u);
}

} // namespace
} // namespace QELD::test
