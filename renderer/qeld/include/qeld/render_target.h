#pragma once
// The GPU image of one RDRAM framebuffer (colour or depth) at output resolution, with its resolved
// and downsampled copies and the passes that act on a whole target. Every pass records into the
// worker's command list and never submits it. Targets are made only by the render-target pool.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "qeld/render_worker.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/render_target_formats.h"
#include "qeld/shaderlib/shader_library.h"
#include "vlarn/render_interface.h"

namespace QELD {

/// Colour and depth images made from RDRAM pixels by the change shaders, drawn into a target by
/// `RenderTarget::drawFromRAMUpload`.
struct RAMUpload {
    std::unique_ptr<vlarn::RenderTexture> colorImage;
    std::unique_ptr<vlarn::RenderTexture> depthImage;
    /// 1 where the pixel changed (8-bit unsigned).
    std::unique_ptr<vlarn::RenderTexture> changeImage;
    /// The images in shader-read layout, for the change drawing.
    std::unique_ptr<FbChangesDrawDescriptorSet> drawDescSet;
    /// The images in general layout, for the change shaders.
    std::unique_ptr<FbChangesOutputDescriptorSet> outputDescSet;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct ScaledSize {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t misalignX = 0;
};

struct ResolutionScale {
    float x = 1.0f;
    float y = 1.0f;
};

class RenderTarget : public RenderTargetFormats {
public:
    enum Usage : uint32_t { Color = 1, Depth = 2 };

    std::unique_ptr<vlarn::RenderTexture> texture;
    std::unique_ptr<vlarn::RenderTexture> resolvedTexture;
    std::unique_ptr<vlarn::RenderTextureView> textureView;
    std::unique_ptr<vlarn::RenderTextureView> resolvedTextureView;
    /// A depth target's texture with its depth in the three colour channels: how it is shown.
    std::unique_ptr<vlarn::RenderTextureView> depthPictureView;
    std::unique_ptr<vlarn::RenderTexture> downsampledTexture;
    uint32_t downsampledMultiplier = 0;
    std::unique_ptr<vlarn::RenderTexture> dummyTexture;
    std::unique_ptr<vlarn::RenderFramebuffer> textureFramebuffer;
    std::unique_ptr<vlarn::RenderFramebuffer> resolvedFramebuffer;
    vlarn::RenderMultisampling multisampling;
    vlarn::RenderFormat format = vlarn::RenderFormat::UNKNOWN;
    std::unique_ptr<RenderTargetCopyDescriptorSet> targetCopyDescSet;
    std::unique_ptr<TextureCopyDescriptorSet> tileCopyDescSet;
    std::unique_ptr<TextureCopyDescriptorSet> resolveDescSet;
    /// This depth target as the source of `sampleConsoleDepth`.
    std::unique_ptr<TextureCopyDescriptorSet> depthSampleDescSet;
    std::unique_ptr<BoxFilterDescriptorSet> downsampleDescSet;
    std::unique_ptr<FbWriteInputDescriptorSet> writeToRamDescSet;
    uint32_t address = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    /// Unique among all targets, new with each texture made.
    uint64_t textureRevision = 0;
    uint32_t usage = Color;
    float resolutionScale[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    uint32_t downsampleMultiplier = 1;
    int32_t misalignX = 0;
    uint32_t invMisalignX = 0;
    bool used = false;
    bool usesHDR = false;
    /// The stamp of its pool when the pool last handed it out.
    uint64_t useStamp = 0;

    RenderTarget(uint32_t address, uint32_t usage, const vlarn::RenderMultisampling& multisampling, bool usesHDR);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void releaseTextures();
    /// Grows the textures to at least width x height (re-made, contents lost); true when it grew.
    bool resize(vlarn::RenderWorker* worker, uint32_t width, uint32_t height);
    void setupColor(vlarn::RenderWorker* worker, uint32_t width, uint32_t height);
    void setupDepth(vlarn::RenderWorker* worker, uint32_t width, uint32_t height);
    void setupDummy(vlarn::RenderWorker* worker);
    void clearColorTarget(vlarn::RenderWorker* worker);
    void clearDepthTarget(vlarn::RenderWorker* worker);
    /// Resolves the multisampled colour into `resolvedTexture` when something was drawn since.
    void resolveTarget(vlarn::RenderWorker* worker, const ShaderLibrary* shaderLibrary);
    /// Takes over `source`'s picture (resolved into this single-sampled target) and its scale.
    void resolveFromTarget(vlarn::RenderWorker* worker, RenderTarget* source, const ShaderLibrary* shaderLibrary);
    void drawResolve(vlarn::RenderWorker* worker, TextureCopyDescriptorSet* descriptorSet, uint32_t x, uint32_t y,
                     uint32_t w, uint32_t h, const ShaderLibrary* shaderLibrary);
    /// Box-filters the resolved picture into `downsampledTexture`, each texel the mean of a block
    /// of `downsampleMultiplier` x `downsampleMultiplier` (a block past the picture's last texels
    /// repeats them).
    void downsample(vlarn::RenderWorker* worker, const ShaderLibrary* shaderLibrary);
    /// A side of `downsampledTexture` for a side of `size` texels: every texel of the side is in a
    /// block, the last one perhaps partly, so that the copy shows the whole picture.
    static uint32_t downsampledSize(uint32_t size, uint32_t multiplier) {
        const uint32_t m = std::max(1u, multiplier);
        return std::max(1u, size / m + (size % m != 0 ? 1 : 0));
    }
    /// Draws `source`'s picture of a `width` x `rows` framebuffer into this single-sampled target
    /// at one texel per console pixel, each the source texel at that pixel's centre (grown to fit).
    void sampleConsolePixels(vlarn::RenderWorker* worker, RenderTarget* source, uint32_t width, uint32_t rows,
                             const ShaderLibrary* shaderLibrary);
    /// The same for depth: this single-sampled depth target takes, for each console pixel, the
    /// depth of `source` under its centre, exactly (sample 0 of a multisampled source).
    void sampleConsoleDepth(vlarn::RenderWorker* worker, RenderTarget* source, uint32_t width, uint32_t rows,
                            const ShaderLibrary* shaderLibrary);
    /// Copies depth into colour or colour into depth over the rectangle clamped to this target.
    void copyFromTarget(vlarn::RenderWorker* worker, RenderTarget* source, int32_t x, int32_t y, int32_t w, int32_t h,
                        const ShaderLibrary* shaderLibrary);
    /// Draws the marked pixels of an upload's rows [rowOffset, rowOffset + rows) at the target's scale.
    void drawFromRAMUpload(vlarn::RenderWorker* worker, RAMUpload* upload, uint32_t width, uint32_t rows,
                           uint32_t rowOffset, const ShaderLibrary* shaderLibrary);
    void markUsed() { used = true; }
    vlarn::RenderTexture* getResolvedTexture() const {
        return resolvedTexture != nullptr ? resolvedTexture.get() : texture.get();
    }
    vlarn::RenderTextureView* getResolvedTextureView() const {
        return resolvedTexture != nullptr ? resolvedTextureView.get() : textureView.get();
    }
    bool isEmpty() const { return texture == nullptr; }

    /// A scaled side: 1 below 2, maxDimension above it.
    static uint32_t clampDimension(long value);
    /// The target size for a native width x height at `scale`: each side 1..maxDimension.
    static ScaledSize computeScaledSize(uint32_t width, uint32_t height, ResolutionScale scale);
    /// `scale` with x changed so that the scaled width is even; unchanged for width 0.
    static ResolutionScale evenWidthScale(uint32_t width, ResolutionScale scale);

    /// Makes `textureFramebuffer` (with the dummy colour attachment for a depth target) once.
    void makeTextureFramebuffer(vlarn::RenderWorker* worker);

private:
    /// Makes `texture` (and for a multisampled colour target `resolvedTexture`) at this size.
    void setupTexture(vlarn::RenderWorker* worker, uint32_t newWidth, uint32_t newHeight, vlarn::RenderFormat newFormat,
                      const vlarn::RenderClearValue& clearValue, const char* name);
    void makeResolvedFramebuffer(vlarn::RenderWorker* worker);
};

} // namespace QELD
