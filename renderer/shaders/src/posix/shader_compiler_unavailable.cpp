// The DirectX shader compiler is not part of this build: the front end reports that
// and produces nothing, so callers keep the key on the general shader.
#include <cstdio>

#include "shaders/shader_compiler.h"

namespace QELD {

struct ShaderCompiler::Impl {};

ShaderCompiler::ShaderCompiler() = default;
ShaderCompiler::~ShaderCompiler() = default;

bool ShaderCompiler::isAvailable() const { return false; }

void ShaderCompiler::compile(std::string_view, const std::wstring&, const std::wstring&, uint32_t, ShaderBlob& out) {
    out.clear();
    std::fprintf(stderr, "The DirectX shader compiler is not available in this build.\n");
}

void ShaderCompiler::link(const std::wstring&, const std::wstring&, const ShaderBlob*, const std::wstring*, uint32_t,
                          ShaderBlob& out) {
    out.clear();
    std::fprintf(stderr, "The DirectX shader compiler is not available in this build.\n");
}

} // namespace QELD
