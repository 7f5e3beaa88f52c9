#pragma once
// The embedded built-in shader modules: one SPIR-V module per shader (DXIL slots are empty: no
// DXIL is built on this platform).
#include <cstdint>

#include "vlarn/render_types.h"

namespace QELD {

enum class BuiltinShader : uint32_t {
#define QELD_BUILTIN_SHADER(name, entry) name,
#include "qeld/shaderlib/builtin_shader_list.inc"
#undef QELD_BUILTIN_SHADER
    Count
};

struct ShaderBlob {
    const void* data = nullptr;
    uint64_t size = 0;
};

struct BuiltinShaderInfo {
    const char* name;
    const char* entryPoint;
    ShaderBlob spirv;
    ShaderBlob dxil;
};

/// The embedded module of `shader` (with any test override in place).
BuiltinShaderInfo builtinShader(BuiltinShader shader);

/// The blob of `shader` for a shader format: SPIR-V or DXIL; empty for any other format.
ShaderBlob builtinShaderBlob(BuiltinShader shader, vlarn::RenderShaderFormat format);

/// True when `blob` is a well-formed SPIR-V module: the header, then instructions whose word
/// counts tile the module exactly.
bool isWellFormedSPIRV(const ShaderBlob& blob);

/// Test hook: the SPIR-V of `shader` reads as `blob` until it is called again with an empty blob.
void overrideBuiltinShaderForTesting(BuiltinShader shader, ShaderBlob blob);

} // namespace QELD
