#include "qeld/shader_library.h"

#include "idle_comp.h"

namespace QELD {

ShaderLibrary::ShaderLibrary(bool hdr, bool hardwareResolve) : hdr_(hdr), hardwareResolve_(hardwareResolve) {}

void ShaderLibrary::setup(vlarn::RenderDevice* device) { setupCommonShaders(device); }

void ShaderLibrary::setupCommonShaders(vlarn::RenderDevice* device) {
    idlePipeline.reset();
    idleLayout.reset();
    idleShader = device->createShader(qeld_idle_comp, sizeof(qeld_idle_comp), "main", vlarn::RenderShaderFormat::SPIRV);
    idleLayout = device->createPipelineLayout(vlarn::RenderPipelineLayoutDescription());
    vlarn::RenderComputePipelineDescription description;
    description.pipelineLayout = idleLayout.get();
    description.computeShader = idleShader.get();
    idlePipeline = device->createComputePipeline(description);
}

} // namespace QELD
