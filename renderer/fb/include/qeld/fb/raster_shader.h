#pragma once
// One specialised raster shader: the shaders made for one key and the graphics pipeline built from
// them with the blend, depth, culling and format state the key decides. Made on a compile thread
// of the raster shader cache, then shared read-only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shaders/render_params.h"
#include "shaders/shader_compiler.h"
#include "shaders/spirv_specializer.h"
#include "vlarn/render_interface.h"

namespace QELD {

/// The pipeline state a raster key decides.
struct RasterPipelineInput {
    bool blendWithMemory = false;
    bool cullFront = false;
    bool noDepthClip = false;
    bool depthTest = false;
    bool depthWrite = false;
    bool coverageWrap = false;
    bool highPrecisionColor = false;
    bool operator==(const RasterPipelineInput&) const = default;
};

/// Whether blender cycle `cycle` (0 or 1) of other mode L reads memory, in the forced-blending
/// form (P memory with A not zero, or M memory with B not zero) or else P memory alone.
bool blenderCycleReadsMemory(uint32_t omL, uint32_t cycle, bool forcedForm);

/// The state of a key: copy and fill modes never blend; copy mode has no culling and no depth.
RasterPipelineInput rasterPipelineInput(const RenderParams& params);

/// The graphics pipeline of an input record: triangle lists of the three raster inputs, front
/// faces clockwise, one colour target and the standard depth target. The layout and the shaders
/// are the caller's.
vlarn::RenderGraphicsPipelineDescription rasterPipelineDescription(const RasterPipelineInput& input,
                                                                   const vlarn::RenderMultisampling& multisampling,
                                                                   bool dualSourceBlending);

/// The specialiser slots of the embedded raster modules.
constexpr uint32_t RasterSpecializerCount = 10;
using RasterSpecializers = std::array<SpirvSpecializer, RasterSpecializerCount>;
/// Slot 0 with smooth shading, else 1.
uint32_t rasterVertexSpecializerSlot(RenderFlags flags);
/// 9 - 6 x smooth shading - (1 below two samples): 2, 3, 8 or 9.
uint32_t rasterPixelSpecializerSlot(RenderFlags flags, uint32_t sampleCount);

class RasterShader {
public:
    /// Specialises the key's modules (SPIR-V) and builds the pipeline; `error` says why when
    /// `isValid` is false. DXIL needs the shader compiler, which is not available here.
    RasterShader(vlarn::RenderDevice* device, const RenderParams& params, const vlarn::RenderPipelineLayout* layout,
                 vlarn::RenderShaderFormat shaderFormat, const vlarn::RenderMultisampling& multisampling,
                 ShaderCompiler* compiler, const RasterSpecializers& specializers);
    /// A shader of the key with no pipeline, as a builder that makes none hands back.
    explicit RasterShader(const RenderParams& params);
    /// Releases the prepass pipeline, then the pipeline.
    ~RasterShader();
    RasterShader(const RasterShader&) = delete;
    RasterShader& operator=(const RasterShader&) = delete;

    bool isValid() const { return pipeline != nullptr; }
    RenderParams params() const { return {ccL, ccH, omL, omH, flags}; }

    uint32_t ccL = 0;
    uint32_t ccH = 0;
    uint32_t omL = 0;
    uint32_t omH = 0;
    RenderFlags flags = 0;
    vlarn::RenderDevice* device = nullptr;
    std::unique_ptr<vlarn::RenderPipeline> pipeline;
    /// Never made by these shaders; drawn first when present.
    std::unique_ptr<vlarn::RenderPipeline> prepassPipeline;
    std::string error;
};

} // namespace QELD
