#pragma once
// The video-interface screen pass: draws the picture's texture into the swap-chain image the way
// the VI scans a framebuffer out, scaled to the VI area, fitted to the window without distortion,
// filtered by the user's filtering mode and gamma-corrected.
#include <cstdint>
#include <memory>
#include <vector>

#include "qeld/vi.h"
#include "vlarn/render_interface.h"

namespace QELD {

class ShaderLibrary;
struct VideoInterfaceDescriptorSet;

/// What one picture hands to the screen pass and the frame dump.
struct ScreenPassParams {
    vlarn::RenderDevice* device = nullptr;
    vlarn::RenderSwapChain* swapChain = nullptr;
    ShaderLibrary* shaderLibrary = nullptr;
    vlarn::RenderTexture* texture = nullptr;
    /// The view of `texture` to read, or null for the whole texture as it is.
    const vlarn::RenderTextureView* textureView = nullptr;
    /// The source is a depth image: read point-sampled whatever the filtering, as a depth
    /// format need not support filtering.
    bool depthPicture = false;
    vlarn::RenderFormat textureFormat = vlarn::RenderFormat::UNKNOWN;
    uint32_t textureWidth = 0;
    uint32_t textureHeight = 0;
    /// The target's resolution scale (x, y).
    float resolutionScale[2] = {1.0f, 1.0f};
    /// Divides the scale; 0 counts as 1.
    uint32_t downsampleFactor = 1;
    VI vi;
    /// 0 nearest, 1 linear, 2 anti-aliased pixel scaling.
    uint8_t filtering = 0;
    uint32_t extraWord = 0;
    uint32_t rowOffset = 0;
    /// Fit the VI's own size (times its aspect factor) instead of 320 x 240.
    bool useVISize = false;
    bool hasSource = false;
};

/// The region of the source that a picture shows: its visible size at the target's scale,
/// within the texture; (0, 0) when there is nothing to show.
VISize screenPassSourceSize(const ScreenPassParams& params);

/// The part of the VI's picture the pass shows: its size in framebuffer pixels and its corners as
/// fractions of the picture (viewport top-left and bottom-right, then the scissor's).
struct VIState {
    float width = 0.0f;
    float height = 0.0f;
    float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    float aspectFactor = 1.0f;
    float gamma = 1.0f;

    /// The whole visible picture of `vi`; a size of 0 when it shows nothing.
    static VIState fromVI(const VI& vi);
};

/// Push constants of the video-interface shaders.
struct VideoInterfaceCB {
    float upperLeft[2] = {0.0f, 0.0f};
    float videoResolution[2] = {0.0f, 0.0f};
    float textureResolution[2] = {0.0f, 0.0f};
    float gamma = 1.0f;
};
static_assert(sizeof(VideoInterfaceCB) == 28);

/// Keeps the VI descriptor-set object between pictures, with the sampler it was made with.
class ScreenPassHolder {
public:
    ScreenPassHolder();
    ~ScreenPassHolder();
    ScreenPassHolder(const ScreenPassHolder&) = delete;
    ScreenPassHolder& operator=(const ScreenPassHolder&) = delete;

    std::unique_ptr<VideoInterfaceDescriptorSet> descriptorSet;
    const vlarn::RenderSampler* sampler = nullptr;
};

class VIScreenPass {
public:
    struct Placement {
        vlarn::RenderViewport viewport;
        vlarn::RenderRect scissor;
        /// False when the picture, the VI area or the swap chain has no area: nothing is drawn.
        bool visible = false;
    };

    /// The viewport and scissor of the VI area in a swap chain of `width` x `height`.
    static Placement computeViewport(uint32_t swapChainWidth, uint32_t swapChainHeight, const VIState& vi,
                                     const float pictureScale[2], uint32_t resolution, bool useVISize);
    static Placement computeViewport(const vlarn::RenderSwapChain* swapChain, const VIState& vi,
                                     const float pictureScale[2], uint32_t resolution, bool useVISize) {
        return computeViewport(swapChain->getWidth(), swapChain->getHeight(), vi, pictureScale, resolution,
                               useVISize);
    }
    /// The push constants of a picture.
    static VideoInterfaceCB constants(const ScreenPassParams& params, const VIState& vi);

    /// Records the picture into the framebuffer that is set (the swap-chain image, in the colour
    /// layout); the source must be in the shader-read layout. Returns false, recording nothing,
    /// when there is no source, no shader library or nothing with an area to show.
    static bool draw(vlarn::RenderCommandList* commandList, const ScreenPassParams& params, ScreenPassHolder& holder);
};

} // namespace QELD
