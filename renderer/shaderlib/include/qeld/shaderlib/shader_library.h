#pragma once
// The renderer's library of built-in shaders: two sampler sets and every fixed compute and
// graphics pipeline with its layout. Set up on the renderer's set-up thread with every drawing
// thread stopped; afterwards its members are only read, without locks.
#include <cstdint>
#include <memory>

#include "vlarn/render_interface.h"

namespace QELD {

/// Ten samplers of one filter; the first word is the address mode along U, the second along V.
struct SamplerSet {
    std::unique_ptr<vlarn::RenderSampler> wrapWrap;
    std::unique_ptr<vlarn::RenderSampler> wrapMirror;
    std::unique_ptr<vlarn::RenderSampler> wrapClamp;
    std::unique_ptr<vlarn::RenderSampler> mirrorWrap;
    std::unique_ptr<vlarn::RenderSampler> mirrorMirror;
    std::unique_ptr<vlarn::RenderSampler> mirrorClamp;
    std::unique_ptr<vlarn::RenderSampler> clampWrap;
    std::unique_ptr<vlarn::RenderSampler> clampMirror;
    std::unique_ptr<vlarn::RenderSampler> clampClamp;
    std::unique_ptr<vlarn::RenderSampler> borderBorder;
};

struct GroupCount {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 1;
};

/// The thread groups of `groupWidth` x `groupHeight` items that cover width x height items.
constexpr GroupCount groupsCovering(uint32_t width, uint32_t height, uint32_t groupWidth = 8,
                                    uint32_t groupHeight = 8) {
    return {(width + groupWidth - 1) / groupWidth, (height + groupHeight - 1) / groupHeight, 1};
}

/// Push-constant bytes of the two vertex-test-Z pipelines.
constexpr uint32_t RSPVertexTestZPushBytes = 28;

class ShaderLibrary {
public:
    SamplerSet linearSamplers;
    SamplerSet nearestSamplers;
    /// Nearest, without mipmap filtering, black border: for depth formats, which need not
    /// support filtering.
    std::unique_ptr<vlarn::RenderSampler> pointSampler;
    /// Bilinear without anisotropy or level-of-detail bias, clamped to the edge: the screen pass's
    /// filtering pipelines scale the picture along its axes and must blend no wider than one texel.
    std::unique_ptr<vlarn::RenderSampler> screenLinearSampler;
    /// Colour targets of the graphics pipelines use the 16-bit colour format.
    bool usesHDR = false;
    /// Render targets resolve through the graphics API rather than the resolve shaders.
    bool hardwareResolve = false;

#define QELD_PIPELINE(name)                                                                                           \
    std::unique_ptr<vlarn::RenderPipeline> name##Pipeline;                                                            \
    std::unique_ptr<vlarn::RenderPipelineLayout> name##Layout;
    QELD_PIPELINE(bicubicScaling)
    QELD_PIPELINE(boxFilter)
    QELD_PIPELINE(compose)
    QELD_PIPELINE(visualization)
    QELD_PIPELINE(outputCountClear)
    QELD_PIPELINE(fbChangesDrawColor)
    QELD_PIPELINE(fbChangesDrawDepth)
    QELD_PIPELINE(fbChangesCompare)
    QELD_PIPELINE(fbChangesUpload)
    QELD_PIPELINE(fbReinterpret)
    QELD_PIPELINE(fbWriteToRam)
    QELD_PIPELINE(fbWriteToRamFormat5)
    QELD_PIPELINE(fbWriteToRamFormat5MS)
    QELD_PIPELINE(textureSample)
    QELD_PIPELINE(histogramAverage)
    QELD_PIPELINE(histogramClear)
    QELD_PIPELINE(histogramSet)
    QELD_PIPELINE(idle)
    QELD_PIPELINE(luminanceHistogram)
    QELD_PIPELINE(postProcess)
    QELD_PIPELINE(rspModify)
    QELD_PIPELINE(rspProcess)
    QELD_PIPELINE(rspSmoothNormal)
    QELD_PIPELINE(rspVertexTestZ)
    QELD_PIPELINE(rspVertexTestZMS)
    QELD_PIPELINE(rspWorld)
    QELD_PIPELINE(renderTargetCopyDepth)
    QELD_PIPELINE(renderTargetCopy)
    QELD_PIPELINE(renderTargetCopyDepthMS)
    QELD_PIPELINE(renderTargetCopyMS)
    QELD_PIPELINE(textureDecode)
    QELD_PIPELINE(textureCopy)
    QELD_PIPELINE(textureResolve)
    QELD_PIPELINE(depthSample)
    QELD_PIPELINE(depthSampleMS)
    QELD_PIPELINE(videoInterfaceDepth)
    QELD_PIPELINE(videoInterfaceLinear)
    QELD_PIPELINE(videoInterfaceNearest)
    QELD_PIPELINE(videoInterfacePixelScaling)
#undef QELD_PIPELINE

    /// Stores the two flags; every sampler, pipeline and layout is empty.
    ShaderLibrary(bool usesHDR, bool hardwareResolve);
    /// Releases whatever exists, in the reverse order of the members.
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    /// Creates the samplers and the pipelines that do not depend on multisampling. Returns false,
    /// printing one line that names the first pipeline that failed, when any shader, sampler,
    /// layout or pipeline cannot be made or the shader format has no embedded modules.
    bool setup(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device);
    /// Creates (or replaces) the pipelines that depend on the multisampling record; the
    /// multisampled copies and the resolve only at 2, 4 or 8 samples, keeping earlier ones
    /// otherwise. Fails as `setup` does.
    bool setupCommonShaders(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device,
                            const vlarn::RenderMultisampling& multisampling);
};

} // namespace QELD
