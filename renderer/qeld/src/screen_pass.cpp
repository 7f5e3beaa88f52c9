#include "qeld/screen_pass.h"

#include <algorithm>
#include <cmath>

namespace QELD {

VISize screenPassSourceSize(const ScreenPassParams& params) {
    if (!params.hasSource || params.texture == nullptr) return {};
    const VISize visible = params.vi.visibleSize();
    const float divisor = float(std::max<uint32_t>(1, params.downsampleFactor));
    const uint32_t width =
        std::min(uint32_t(std::lround(float(visible.width) * params.resolutionScale[0] / divisor)), params.textureWidth);
    const uint32_t height = std::min(uint32_t(std::lround(float(visible.height) * params.resolutionScale[1] / divisor)),
                                     params.textureHeight);
    if (width == 0 || height == 0) return {};
    return {width, height};
}

RenderRectFit screenPassFit(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t targetWidth, uint32_t targetHeight) {
    if (sourceWidth == 0 || sourceHeight == 0 || targetWidth == 0 || targetHeight == 0) return {};
    // The largest rectangle of the source's aspect that fits, centred.
    uint64_t width = targetWidth;
    uint64_t height = uint64_t(targetWidth) * sourceHeight / sourceWidth;
    if (height > targetHeight) {
        height = targetHeight;
        width = uint64_t(targetHeight) * sourceWidth / sourceHeight;
    }
    RenderRectFit fit;
    fit.left = uint32_t((targetWidth - width) / 2);
    fit.top = uint32_t((targetHeight - height) / 2);
    fit.width = uint32_t(width);
    fit.height = uint32_t(height);
    return fit;
}

void ScreenPass::draw(vlarn::RenderCommandList* commandList, const ScreenPassParams& params,
                      vlarn::RenderTexture* swapChainTexture, uint32_t swapChainWidth, uint32_t swapChainHeight) {
    const VISize source = screenPassSourceSize(params);
    const RenderRectFit fit = screenPassFit(source.width, source.height, swapChainWidth, swapChainHeight);
    if (fit.width == 0 || fit.height == 0) return;
    const vlarn::RenderTextureBarrier toCopy[] = {{params.texture, vlarn::RenderTextureLayout::COPY_SOURCE},
                                                  {swapChainTexture, vlarn::RenderTextureLayout::COPY_DEST}};
    commandList->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, toCopy, 2);
    const vlarn::RenderRect sourceRect = {0, 0, int32_t(source.width), int32_t(source.height)};
    const vlarn::RenderRect targetRect = {int32_t(fit.left), int32_t(fit.top), int32_t(fit.left + fit.width),
                                          int32_t(fit.top + fit.height)};
    commandList->blitTexture(swapChainTexture, targetRect, params.texture, sourceRect, params.filtering != 0);
    const vlarn::RenderTextureBarrier back[] = {{params.texture, vlarn::RenderTextureLayout::SHADER_READ},
                                                {swapChainTexture, vlarn::RenderTextureLayout::COLOR_WRITE}};
    commandList->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, back, 2);
    drawnPictures_++;
}

} // namespace QELD
