#include "qeld/shaderlib/shader_library.h"

#include <cstdio>

#include "idle_comp.h"

namespace QELD {

ShaderLibrary::ShaderLibrary(bool usesHDR, bool hardwareResolve) : usesHDR(usesHDR), hardwareResolve(hardwareResolve) {}

bool ShaderLibrary::setup(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device) {
    idlePipeline.reset();
    idleLayout.reset();
    if (renderInterface->getCapabilities().shaderFormat != vlarn::RenderShaderFormat::SPIRV) {
        fprintf(stderr, "QELD: no built-in shaders for this graphics API's shader format.\n");
        return false;
    }
    const std::unique_ptr<vlarn::RenderShader> shader =
        device->createShader(qeld_idle_comp, sizeof(qeld_idle_comp), "main", vlarn::RenderShaderFormat::SPIRV);
    idleLayout = device->createPipelineLayout(vlarn::RenderPipelineLayoutDescription());
    if (shader == nullptr || idleLayout == nullptr) {
        fprintf(stderr, "QELD: the built-in pipeline idlePipeline could not be made.\n");
        return false;
    }
    vlarn::RenderComputePipelineDescription description;
    description.pipelineLayout = idleLayout.get();
    description.computeShader = shader.get();
    idlePipeline = device->createComputePipeline(description);
    if (idlePipeline == nullptr) {
        fprintf(stderr, "QELD: the built-in pipeline idlePipeline could not be made.\n");
        return false;
    }
    return true;
}

} // namespace QELD
