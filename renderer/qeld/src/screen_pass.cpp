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

void ScreenPass::draw(vlarn::RenderCommandList* commandList, const ScreenPassParams& params,
                      vlarn::RenderTexture* swapChainTexture, vlarn::RenderFormat swapChainFormat,
                      uint32_t swapChainWidth, uint32_t swapChainHeight) {
    const VISize source = screenPassSourceSize(params);
    if (source.width == 0 || params.textureFormat != swapChainFormat) return;
    const uint32_t width = std::min(source.width, swapChainWidth);
    const uint32_t height = std::min(source.height, swapChainHeight);
    if (width == 0 || height == 0) return;
    const vlarn::RenderTextureBarrier toCopy[] = {{params.texture, vlarn::RenderTextureLayout::COPY_SOURCE},
                                                  {swapChainTexture, vlarn::RenderTextureLayout::COPY_DEST}};
    commandList->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, toCopy, 2);
    vlarn::RenderBox box;
    box.right = int32_t(width);
    box.bottom = int32_t(height);
    box.back = 1;
    commandList->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(swapChainTexture),
                                   vlarn::RenderTextureCopyLocation::Subresource(params.texture),
                                   (swapChainWidth - width) / 2, (swapChainHeight - height) / 2, 0, &box);
    const vlarn::RenderTextureBarrier back[] = {{params.texture, vlarn::RenderTextureLayout::SHADER_READ},
                                                {swapChainTexture, vlarn::RenderTextureLayout::COLOR_WRITE}};
    commandList->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, back, 2);
    drawnPictures_++;
}

} // namespace QELD
