/*
 * Draws a source texture to the swap chain with a single three-vertex draw. The video state is
 * first reduced to plain floats, from which a viewport and scissor are computed and the shader
 * constants filled. The draw then picks sampler, pipeline and layout by filtering mode and records
 * everything into the caller's command list. The descriptor set lives in a holder passed in by the
 * caller, so it is reused from one draw to the next.
 */
#include "qeld/screen_pass.h"

#include <algorithm>
#include <cmath>

#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/shader_library.h"

namespace QELD {

namespace {

constexpr float NativeWidth = 320.0f;
constexpr float NativeHeight = 240.0f;

// Zero counts as 1, so callers can divide by the result without a check of their own.
float resolutionDivisor(uint32_t resolution) { return float(std::max<uint32_t>(1, resolution)); }

bool positiveFinite(float value) { return std::isfinite(value) && value > 0.0f; }

} // namespace

// Visible size times resolution scale, divided by the downsample factor, rounded and capped at the
// texture. A visible width of 320 at scale 4 with factor 2 gives 640; a texture 600 wide caps it
// to 600. The size is empty without a source or when either side comes to zero.
VISize screenPassSourceSize(const ScreenPassParams& params) {
    if (!params.hasSource || params.texture == nullptr) return {};
    const VISize visible = params.vi.visibleSize();
    const float divisor = resolutionDivisor(params.downsampleFactor);
    const uint32_t width =
        std::min(uint32_t(std::lround(float(visible.width) * params.resolutionScale[0] / divisor)), params.textureWidth);
    const uint32_t height = std::min(uint32_t(std::lround(float(visible.height) * params.resolutionScale[1] / divisor)),
                                     params.textureHeight);
    if (width == 0 || height == 0) return {};
    return {width, height};
}

// The aspect factor stays apart from the width because computeViewport() applies it only with
// useVISize, while constants() needs the plain width.
VIState VIState::fromVI(const VI& vi) {
    VIState state;
    const VISize size = vi.visibleSize();
    state.width = float(size.width);
    state.height = float(size.height);
    state.aspectFactor = vi.aspectScale();
    state.gamma = vi.gamma();
    return state;
}

ScreenPassHolder::ScreenPassHolder() = default;
ScreenPassHolder::~ScreenPassHolder() = default;

VIScreenPass::Placement VIScreenPass::computeViewport(uint32_t swapChainWidth, uint32_t swapChainHeight,
                                                      const VIState& vi, const float pictureScale[2],
                                                      uint32_t resolution, bool useVISize) {
    Placement placement;
    const float native[2] = {useVISize ? vi.width * vi.aspectFactor : NativeWidth,
                             useVISize ? vi.height : NativeHeight};
    const float divisor = resolutionDivisor(resolution);
    // The divisor acts on both axes alike and cancels out in the fit below; pictureScale changes
    // the shape only when its two values differ.
    const float f[2] = {pictureScale[0] * native[0] / divisor, pictureScale[1] * native[1] / divisor};
    const float W = float(swapChainWidth);
    const float H = float(swapChainHeight);
    // Zero, negative, infinite and NaN sizes stop here, before they reach the divisions below. The
    // VI size is tested even when the fixed native size is in use.
    if (!positiveFinite(f[0]) || !positiveFinite(f[1]) || !positiveFinite(vi.width) || !positiveFinite(vi.height) ||
        swapChainWidth == 0 || swapChainHeight == 0) {
        return placement;
    }
    // The smaller of the two fits, so the whole picture stays inside the window. For 320x240 in
    // 1920x1080, 1.33 is below 1.78, so the height decides: 1080 / 240 = 4.5. A corner at fraction
    // 0 then lands at x = (0 - 160) * 4.5 + 960 = 240, one at fraction 1 at x = 1680.
    const float scale = (f[0] / f[1] < W / H) ? H / f[1] : W / f[0];
    // Corners are fractions of the picture, so they scale with it: the fit stays whole at any
    // resolution scale.
    float mapped[4][2];
    for (int c = 0; c < 4; c++) {
        for (int axis = 0; axis < 2; axis++) {
            const float centre = axis == 0 ? W / 2.0f : H / 2.0f;
            mapped[c][axis] = (vi.corners[c][axis] * f[axis] - f[axis] / 2.0f) * scale + centre;
        }
    }
    // Corners 0 and 1 span the viewport, 2 and 3 the scissor. Both edges are rounded before
    // subtracting, so the far edge lands on its own rounded pixel: 240.4 to 1680.6 gives 240 and
    // width 1441, where rounding the difference would give 1440.
    const float x = std::round(mapped[0][0]);
    const float y = std::round(mapped[0][1]);
    placement.viewport = {x, y, std::round(mapped[1][0]) - x, std::round(mapped[1][1]) - y, 0.0f, 1.0f};
    // Only the scissor is held to the window; the viewport may reach past it without changing the
    // picture's scale.
    const auto clampTo = [](float value, float limit) { return int32_t(std::clamp(std::round(value), 0.0f, limit)); };
    placement.scissor = {clampTo(mapped[2][0], W), clampTo(mapped[2][1], H), clampTo(mapped[3][0], W),
                         clampTo(mapped[3][1], H)};
    placement.visible = placement.viewport.width > 0.0f && placement.viewport.height > 0.0f &&
                        placement.scissor.right > placement.scissor.left &&
                        placement.scissor.bottom > placement.scissor.top;
    return placement;
}

VideoInterfaceCB VIScreenPass::constants(const ScreenPassParams& params, const VIState& vi) {
    VideoInterfaceCB cb;
    const float divisor = resolutionDivisor(params.downsampleFactor);
    // Neither rounded nor capped at the texture, unlike screenPassSourceSize().
    cb.videoResolution[0] = vi.width * params.resolutionScale[0] / divisor;
    cb.videoResolution[1] = vi.height * params.resolutionScale[1] / divisor;
    cb.textureResolution[0] = float(params.textureWidth);
    cb.textureResolution[1] = float(params.textureHeight);
    cb.gamma = vi.gamma;
    // The shader works in texels: the rows skipped above the origin at the target's scale.
    const float rows = float(params.rowOffset) < vi.height ? float(params.rowOffset) / vi.height : 0.0f;
    // With a VI height of 240, a vertical scale of 2 and 12 skipped rows, this is 480 * 12 / 240 =
    // 24. An offset at or past the height counts as no offset.
    cb.upperLeft[1] = cb.videoResolution[1] * rows;
    return cb;
}

// Each false return comes before the first call on the command list, so a refused draw records
// nothing.
bool VIScreenPass::draw(vlarn::RenderCommandList* commandList, const ScreenPassParams& params,
                        ScreenPassHolder& holder) {
    ShaderLibrary* library = params.shaderLibrary;
    if (!params.hasSource || params.texture == nullptr || library == nullptr || params.swapChain == nullptr ||
        params.textureWidth == 0 || params.textureHeight == 0) {
        return false;
    }
    const VIState vi = VIState::fromVI(params.vi);
    const Placement placement = computeViewport(params.swapChain, vi, params.resolutionScale,
                                                params.downsampleFactor, params.useVISize);
    if (!placement.visible) return false;

    const vlarn::RenderSampler* sampler = nullptr;
    const vlarn::RenderPipeline* pipeline = nullptr;
    const vlarn::RenderPipelineLayout* layout = nullptr;
    // A depth picture overrides the filtering choice. Values other than 0, 1 and 3 get pixel
    // scaling, which shares its sampler with linear.
    switch (params.depthPicture ? 3 : params.filtering) {
    case 3:
        sampler = library->pointSampler.get();
        pipeline = library->videoInterfaceDepthPipeline.get();
        layout = library->videoInterfaceDepthLayout.get();
        break;
    case 0:
        sampler = library->nearestSamplers.borderBorder.get();
        pipeline = library->videoInterfaceNearestPipeline.get();
        layout = library->videoInterfaceNearestLayout.get();
        break;
    case 1:
        sampler = library->screenLinearSampler.get();
        pipeline = library->videoInterfaceLinearPipeline.get();
        layout = library->videoInterfaceLinearLayout.get();
        break;
    default:
        sampler = library->screenLinearSampler.get();
        pipeline = library->videoInterfacePixelScalingPipeline.get();
        layout = library->videoInterfacePixelScalingLayout.get();
        break;
    }
    if (pipeline == nullptr || layout == nullptr) return false;
    // The sampler is fixed when the set is built, so a different one needs a new set. Going from
    // linear to pixel scaling keeps the set, as the sampler pointer is the same.
    if (holder.descriptorSet == nullptr || holder.sampler != sampler) {
        holder.descriptorSet.reset();
        holder.descriptorSet = std::make_unique<VideoInterfaceDescriptorSet>(sampler, params.device);
        holder.sampler = sampler;
    }
    vlarn::RenderDescriptorSet* set = holder.descriptorSet->descriptorSet.get();
    if (set == nullptr) return false;
    // Written on every draw, also into a reused set, because the texture may differ from the last
    // call's.
    set->setTexture(holder.descriptorSet->gInput, params.texture, vlarn::RenderTextureLayout::SHADER_READ,
                     params.textureView);

    commandList->setViewports(&placement.viewport, 1);
    commandList->setScissors(&placement.scissor, 1);
    const VideoInterfaceCB cb = constants(params, vi);
    commandList->setPipeline(pipeline);
    // The layout has to be set before the descriptor set and push constants, which are bound
    // against it.
    commandList->setGraphicsPipelineLayout(layout);
    commandList->setGraphicsDescriptorSet(set, 0);
    commandList->setGraphicsPushConstants(0, &cb, 0, sizeof(cb));
    // No vertex buffer is bound, so the vertex shader has to make the three positions itself.
    commandList->setVertexBuffers(0, nullptr, 0, nullptr);
    commandList->drawInstanced(3, 1, 0, 0);
    return true;
}

} // namespace QELD
