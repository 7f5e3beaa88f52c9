/*
 * Serves the built-in shader modules from a constant table indexed by enum value, with a second
 * table of the same size whose non-null entries replace the SPIR-V. Both lookups go through
 * `builtinShader`, so an override reaches either; neither applies the SPIR-V check.
 */
#include "qeld/shaderlib/builtin_shaders.h"

#include <array>

// The generated word arrays, one header per module.
#include "qeld/shaderlib/builtin_shader_headers.inc"

namespace QELD {
namespace {

constexpr uint32_t ShaderCount = uint32_t(BuiltinShader::Count);

// Made from the same list as the enum, so row and enum value agree; sizeof gives bytes, not words.
constexpr std::array<BuiltinShaderInfo, ShaderCount> EmbeddedShaders = {{
#define QELD_BUILTIN_SHADER(name, entry) {#name, entry, {qeld_spirv_##name, sizeof(qeld_spirv_##name)}, {}},
#include "qeld/shaderlib/builtin_shader_list.inc"
#undef QELD_BUILTIN_SHADER
}};

// Set only by tests, before any set-up runs.
std::array<ShaderBlob, ShaderCount> overrides = {};

constexpr uint32_t SPIRVMagic = 0x07230203u;
constexpr uint32_t SPIRVHeaderWords = 5;

} // namespace

BuiltinShaderInfo builtinShader(BuiltinShader shader) {
    BuiltinShaderInfo info = EmbeddedShaders[uint32_t(shader)];
    if (overrides[uint32_t(shader)].data != nullptr) {
        info.spirv = overrides[uint32_t(shader)];
    }
    return info;
}

ShaderBlob builtinShaderBlob(BuiltinShader shader, vlarn::RenderShaderFormat format) {
    const BuiltinShaderInfo info = builtinShader(shader);
    switch (format) {
    case vlarn::RenderShaderFormat::SPIRV: return info.spirv;
    case vlarn::RenderShaderFormat::DXIL: return info.dxil;
    default: return {};
    }
}

bool isWellFormedSPIRV(const ShaderBlob& blob) {
    if (blob.data == nullptr || blob.size % 4 != 0 || blob.size < SPIRVHeaderWords * 4) {
        return false;
    }
    const auto* words = static_cast<const uint32_t*>(blob.data);
    const uint64_t count = blob.size / 4;
    if (words[0] != SPIRVMagic || words[3] == 0) {
        return false;
    }
    // An instruction's first word holds its length in the high half: 0x00020011 gives 2 words.
    for (uint64_t i = SPIRVHeaderWords; i < count;) {
        const uint32_t wordCount = words[i] >> 16;
        // A zero count would loop forever; comparing with the words left keeps `i` from passing
        // the end.
        if (wordCount == 0 || wordCount > count - i) {
            return false;
        }
        i += wordCount;
    }
    return true;
}

// Keeps only the pointer, so the data must outlive the override.
void overrideBuiltinShaderForTesting(BuiltinShader shader, ShaderBlob blob) {
    overrides[uint32_t(shader)] = blob;
}

} // namespace QELD
