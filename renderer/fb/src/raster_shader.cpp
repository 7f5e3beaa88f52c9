/*
 * Turns one set of render parameters into a graphics pipeline. Mode bits and flags are reduced to
 * a small RasterPipelineInput, which is then expanded into a full pipeline description; the uber
 * pipelines share that second step. The constructor that takes a device runs the whole chain: it
 * specialises two SPIR-V modules, creates the shaders, then describes and creates the pipeline. A
 * failure puts its reason in `error` and returns early, so `pipeline` is set only when each step
 * has worked. Scratch buffers are kept per thread, which lets several threads build at once.
 */
#include "qeld/fb/raster_shader.h"

#include "qeld/shaderlib/raster_input_layout.h"
#include "qeld/shaderlib/render_target_formats.h"

namespace QELD {

namespace {

// The two-bit cycle type sits at bits 20 and 21 of omH; the masks and the ZModeShift field below
// are applied to omL. Cycle types 0 and 1 have no constant and are compared directly in
// rasterPipelineInput().
constexpr uint32_t CycleTypeShift = 20;
constexpr uint32_t CycleCopy = 2;
constexpr uint32_t CycleFill = 3;
constexpr uint32_t ForcedBlending = 1u << 14;
constexpr uint32_t DepthCompare = 1u << 4;
constexpr uint32_t DepthUpdate = 1u << 5;
constexpr uint32_t CoverageWrap = 1u << 8;
constexpr uint32_t ZModeShift = 10;
constexpr uint32_t ZModeDecal = 3;
// BlenderMemory is compared with the colour fields p and m, BlenderAlphaZero with the factor
// fields a and b. The two are not interchangeable, as a number has a different meaning in each
// kind of field.
constexpr uint32_t BlenderMemory = 1;
constexpr uint32_t BlenderAlphaZero = 3;

// Kept between builds so that the storage is reused. Each thread has its own copy, since the cache
// constructs RasterShaders on several threads; a shared one would mix the constants of two keys.
struct SpecializationScratch {
    std::vector<SpecConstant> constants;
    std::vector<uint8_t> vertex;
    std::vector<uint8_t> pixel;
};
thread_local SpecializationScratch scratch;

} // namespace

// Tells whether one blender cycle uses the colour already in the framebuffer. Cycle 0 has its
// selectors at bits 30, 26, 22 and 18; those of cycle 1 lie two bits lower, at 28, 24, 20 and 16.
bool blenderCycleReadsMemory(uint32_t omL, uint32_t cycle, bool forcedForm) {
    const uint32_t shift = cycle == 0 ? 0 : 2;
    const uint32_t p = (omL >> (30 - shift)) & 3;
    const uint32_t a = (omL >> (26 - shift)) & 3;
    const uint32_t m = (omL >> (22 - shift)) & 3;
    const uint32_t b = (omL >> (18 - shift)) & 3;
    if (forcedForm) {
        // A memory colour whose factor is zero adds nothing and needs no read. With p = 1, a = 3
        // and m = 0 the result is false; with p = 0, m = 1 and b = 0 it is true.
        return (p == BlenderMemory && a != BlenderAlphaZero) || (m == BlenderMemory && b != BlenderAlphaZero);
    }
    // Outside the forced form only the first colour counts: m = 1 alone gives false here, whatever
    // b holds.
    return p == BlenderMemory;
}

// Extracts only what fixed pipeline state depends on. The complete words still reach the shaders
// as specialisation constants.
RasterPipelineInput rasterPipelineInput(const RenderParams& params) {
    RasterPipelineInput input;
    const uint32_t cycleType = (params.omH >> CycleTypeShift) & 3;
    const bool forced = (params.omL & ForcedBlending) != 0;
    if (cycleType == 0) {
        input.blendWithMemory = blenderCycleReadsMemory(params.omL, 0, forced);
    } else if (cycleType == 1) {
        // Either cycle may read memory. The first is tested in the forced form whatever the flag
        // says, so m = 1 with b other than 3 counts there even when ForcedBlending is clear.
        input.blendWithMemory =
            blenderCycleReadsMemory(params.omL, 1, forced) || blenderCycleReadsMemory(params.omL, 0, true);
    }
    input.cullFront = (params.flags & RenderFlagBits::culling) != 0;
    input.noDepthClip = (params.flags & RenderFlagBits::NoN) != 0;
    input.highPrecisionColor = (params.flags & RenderFlagBits::usesHDR) != 0;
    // Decal mode gets no fixed depth comparison, because LESS would reject fragments at exactly
    // the stored depth. An omL of 0x410 gives true, while 0xC10, with both mode bits set, gives
    // false.
    input.depthTest = (params.omL & DepthCompare) != 0 && ((params.omL >> ZModeShift) & 3) != ZModeDecal;
    input.depthWrite = (params.omL & DepthUpdate) != 0;
    input.coverageWrap = (params.omL & CoverageWrap) != 0;
    // Has to come last, as it overrides values derived above. Copy drops blending, culling and
    // depth; fill drops blending alone and keeps its depth and culling bits.
    if (cycleType == CycleCopy) {
        input.blendWithMemory = false;
        input.cullFront = false;
        input.depthTest = false;
        input.depthWrite = false;
    } else if (cycleType == CycleFill) {
        input.blendWithMemory = false;
    }
    return input;
}

// Specialised and uber pipelines both come through here, so a change affects both. The caller
// still has to fill in the layout and the shaders.
vlarn::RenderGraphicsPipelineDescription rasterPipelineDescription(const RasterPipelineInput& input,
                                                                   const vlarn::RenderMultisampling& multisampling,
                                                                   bool dualSourceBlending) {
    vlarn::RenderGraphicsPipelineDescription description;
    description.inputSlots = RasterInputSlots;
    description.inputSlotsCount = 3;
    description.inputElements = RasterInputElements;
    description.inputElementsCount = 3;
    description.primitiveTopology = vlarn::RenderPrimitiveTopology::TRIANGLE_LIST;
    description.cullMode = input.cullFront ? vlarn::RenderCullMode::FRONT : vlarn::RenderCullMode::NONE;
    description.frontFace = vlarn::RenderFrontFace::CLOCKWISE;
    description.depthClipEnabled = !input.noDepthClip;
    // Depth is written only while the depth stage is enabled. A key that writes without testing
    // therefore enables it too and pairs it with ALWAYS, which lets each fragment through.
    description.depthEnabled = input.depthTest || input.depthWrite;
    description.depthFunction =
        input.depthTest ? vlarn::RenderComparisonFunction::LESS : vlarn::RenderComparisonFunction::ALWAYS;
    description.depthWriteEnabled = input.depthWrite;
    description.stencilEnabled = false;
    description.renderTargetCount = 1;
    description.renderTargetFormat[0] = RenderTargetFormats::colorBufferFormat(input.highPrecisionColor);
    description.depthTargetFormat = RenderTargetFormats::depthBufferFormat();
    description.multisampling = multisampling;
    description.alphaToCoverageEnabled = false;
    vlarn::RenderBlendDescription& blend = description.renderTargetBlend[0];
    blend = vlarn::RenderBlendDescription::Copy();
    if (input.blendWithMemory) {
        blend.blendEnabled = true;
        // With dual source blending the factor is the alpha of the shader's second output, which
        // leaves the first output's alpha free to be stored. A factor of 0.25 gives a quarter of
        // the new colour plus three quarters of the old.
        blend.srcBlend = dualSourceBlending ? vlarn::RenderBlend::SRC1_ALPHA : vlarn::RenderBlend::SRC_ALPHA;
        blend.dstBlend = dualSourceBlending ? vlarn::RenderBlend::INV_SRC1_ALPHA : vlarn::RenderBlend::INV_SRC_ALPHA;
        blend.blendOp = vlarn::RenderBlendOperation::ADD;
    }
    // Must follow the block above, since it adds to either state: blending goes on even for a key
    // that reads no memory colour, and the stored alpha takes part in the alpha result with its
    // full value.
    if (input.coverageWrap) {
        blend.blendEnabled = true;
        blend.dstBlendAlpha = vlarn::RenderBlend::ONE;
    }
    return description;
}

// Slot 0 is smooth and slot 1 flat; the numbers have to agree with SpecializerSlots in the cache.
uint32_t rasterVertexSpecializerSlot(RenderFlags flags) {
    return (flags & RenderFlagBits::smoothShade) != 0 ? 0 : 1;
}

// Smooth shading at 4 samples gives 9 - 6 - 0 = 3, flat shading at 1 sample 9 - 0 - 1 = 8. The
// results are 2, 3, 8 and 9, and a sample count of 0 is treated like 1.
uint32_t rasterPixelSpecializerSlot(RenderFlags flags, uint32_t sampleCount) {
    const uint32_t smooth = (flags & RenderFlagBits::smoothShade) != 0 ? 1 : 0;
    return 9 - 6 * smooth - (sampleCount < 2 ? 1 : 0);
}

RasterShader::RasterShader(const RenderParams& params)
    : ccL(params.ccL), ccH(params.ccH), omL(params.omL), omH(params.omH), flags(params.flags) {}

// Failures of these steps end up in `error`, so the caller must check the object after
// construction. The specializers are read without a lock and must not change during the call.
RasterShader::RasterShader(vlarn::RenderDevice* deviceIn, const RenderParams& params,
                           const vlarn::RenderPipelineLayout* layout, vlarn::RenderShaderFormat shaderFormat,
                           const vlarn::RenderMultisampling& multisampling, ShaderCompiler* compiler,
                           const RasterSpecializers& specializers)
    : RasterShader(params) {
    device = deviceIn;
    std::unique_ptr<vlarn::RenderShader> vertexShader;
    std::unique_ptr<vlarn::RenderShader> pixelShader;
    if (shaderFormat == vlarn::RenderShaderFormat::SPIRV) {
        // Filled once per thread. Entry i holds id i, which lets the lines below use an id as an
        // index; ids they do not write keep the value 0.
        if (scratch.constants.empty()) {
            for (uint32_t id = 0; id < RenderParamsSpecIdCount; id++) scratch.constants.push_back({id, {0}});
        }
        scratch.constants[rpOtherModeL].values[0] = omL;
        scratch.constants[rpOtherModeH].values[0] = omH;
        scratch.constants[rpColorCombinerL].values[0] = ccL;
        scratch.constants[rpColorCombinerH].values[0] = ccH;
        scratch.constants[rpFlagsValue].values[0] = flags;
        const SpirvSpecializer& vertexModule = specializers[rasterVertexSpecializerSlot(flags)];
        const SpirvSpecializer& pixelModule = specializers[rasterPixelSpecializerSlot(flags, multisampling.sampleCount)];
        if (!vertexModule.isLoaded() || !pixelModule.isLoaded()) {
            error = "its raster module is not loaded";
            return;
        }
        std::string message;
        // A failure in the vertex module skips the pixel module, so `message` belongs to the one
        // that failed.
        if (!specialize(vertexModule, scratch.constants, scratch.vertex, true, &message) ||
            !specialize(pixelModule, scratch.constants, scratch.pixel, true, &message)) {
            error = "specialisation failed: " + message;
            return;
        }
        // Tested here as well as further down, because createShader() already needs the device
        // while the specialisation above does not.
        if (device == nullptr) {
            error = "there is no device";
            return;
        }
        vertexShader = device->createShader(scratch.vertex.data(), scratch.vertex.size(), "VSMain", shaderFormat);
        pixelShader = device->createShader(scratch.pixel.data(), scratch.pixel.size(), "PSMain", shaderFormat);
    } else if (shaderFormat == vlarn::RenderShaderFormat::DXIL) {
        if (compiler == nullptr || !compiler->isAvailable()) {
            error = "the shader compiler is not available";
            return;
        }
        // This format ends in an error either way; the compiler check only decides which reason is
        // reported.
        error = "DXIL raster shaders are not built on this platform";
        return;
    }
    if (device == nullptr) {
        error = "there is no device";
        return;
    }
    if ((vertexShader != nullptr && !vertexShader->isShaderValid()) ||
        (pixelShader != nullptr && !pixelShader->isShaderValid()) ||
        (shaderFormat == vlarn::RenderShaderFormat::SPIRV && (vertexShader == nullptr || pixelShader == nullptr))) {
        error = "the device could not make its shaders";
        return;
    }
    vlarn::RenderGraphicsPipelineDescription description = rasterPipelineDescription(
        rasterPipelineInput(params), multisampling, device->getCapabilities().dualSourceBlending);
    description.pipelineLayout = layout;
    // The description borrows raw pointers. Both shaders belong to this constructor and are
    // destroyed when it returns, so the pipeline must not need them after its creation.
    description.vertexShader = vertexShader.get();
    description.pixelShader = pixelShader.get();
    std::unique_ptr<vlarn::RenderPipeline> made = device->createGraphicsPipeline(description);
    if (made == nullptr || !made->isPipelineValid()) {
        error = "the device could not make its pipeline";
        return;
    }
    pipeline = std::move(made);
}

RasterShader::~RasterShader() {
    prepassPipeline.reset();
    pipeline.reset();
}

} // namespace QELD
