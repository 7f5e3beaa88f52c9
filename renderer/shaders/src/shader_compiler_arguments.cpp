/*
 * Chooses compiler switches from the output format and target profile; a format other than SPIR-V
 * or DXIL gets an empty list.
 */
#include "shaders/shader_compiler.h"

namespace QELD {

std::vector<std::wstring> shaderCompilerArguments(std::wstring_view targetProfile, uint32_t shaderFormat) {
    std::vector<std::wstring> arguments;
    if (shaderFormat == ShaderFormatSPIRV) {
        arguments = {L"-Qstrip_debug", L"-spirv", L"-fvk-use-dx-layout"};
        // A profile such as vs_6_0 gets the Y flip for Vulkan's clip space, while ps_6_0 keeps the
        // three common switches.
        if (targetProfile.find(L"vs") != std::wstring_view::npos) {
            arguments.emplace_back(L"-fvk-invert-y");
        } else if (targetProfile.find(L"lib") != std::wstring_view::npos) {
            arguments.emplace_back(L"-fspv-target-env=vulkan1.1spirv1.4");
            arguments.emplace_back(L"-fspv-extension=SPV_KHR_ray_tracing");
        }
    } else if (shaderFormat == ShaderFormatDXIL) {
        arguments = {L"-Qstrip_debug", L"-Qstrip_reflect"};
    }
    return arguments;
}

} // namespace QELD
