#pragma once
// The screen pass: puts a picture's source texture into the swap-chain image. This form blits
// the picture's region, scaled to the largest centred rectangle of its aspect (linear filtering
// when the filtering byte is set); shader-based filtering comes with the framebuffer renderer.
#include <cstdint>

#include "qeld/vi.h"
#include "vlarn/render_interface.h"

namespace QELD {

class ShaderLibrary;

/// What one picture hands to the screen pass and the frame dump.
struct ScreenPassParams {
    vlarn::RenderDevice* device = nullptr;
    vlarn::RenderSwapChain* swapChain = nullptr;
    ShaderLibrary* shaderLibrary = nullptr;
    vlarn::RenderTexture* texture = nullptr;
    vlarn::RenderFormat textureFormat = vlarn::RenderFormat::UNKNOWN;
    uint32_t textureWidth = 0;
    uint32_t textureHeight = 0;
    float resolutionScale[2] = {1.0f, 1.0f};
    uint32_t downsampleFactor = 1;
    VI vi;
    uint8_t filtering = 0;
    uint32_t extraWord = 0;
    uint32_t rowOffset = 0;
    bool hasSource = false;
};

/// The region of the source that a picture shows: its visible size at the target's scale,
/// within the texture; (0, 0) when there is nothing to show.
VISize screenPassSourceSize(const ScreenPassParams& params);

struct RenderRectFit {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

/// The centred rectangle of the source's aspect that fills as much of the target as it can.
RenderRectFit screenPassFit(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t targetWidth, uint32_t targetHeight);

class ScreenPass {
public:
    /// Records the picture into `swapChainTexture` (in the colour-target layout, and left in
    /// it); the source must be in the shader-read layout and is left there.
    void draw(vlarn::RenderCommandList* commandList, const ScreenPassParams& params,
              vlarn::RenderTexture* swapChainTexture, uint32_t swapChainWidth, uint32_t swapChainHeight);
    uint64_t drawnPictures() const { return drawnPictures_; }

private:
    uint64_t drawnPictures_ = 0;
};

} // namespace QELD
