#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shaders/render_params.h"

namespace QELD {

/// Shader formats of the graphics layer.
constexpr uint32_t ShaderFormatDXIL = 1;
constexpr uint32_t ShaderFormatSPIRV = 2;

using ShaderBlob = std::vector<uint8_t>;

/// Raised when the compiler or linker reports a failure; the message begins
/// "Shader compilation error: " or is "Failed to get shader compiler error".
class ShaderCompilerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The compiler's arguments for a target profile and shader format, in order; empty
/// for a format that is neither DXIL nor SPIR-V.
std::vector<std::wstring> shaderCompilerArguments(std::wstring_view targetProfile, uint32_t shaderFormat);

/// Front end of the DirectX shader compiler. One instance serves all compile threads.
/// Where the compiler is not available (every build without QELD_SHADERS_WITH_DXC),
/// `isAvailable` is false and every call prints that and leaves no output.
class ShaderCompiler {
public:
    ShaderCompiler();
    ~ShaderCompiler();
    ShaderCompiler(const ShaderCompiler&) = delete;
    ShaderCompiler& operator=(const ShaderCompiler&) = delete;

    bool isAvailable() const;

    /// Compiles `source`; `out` is left empty when the compiler could not be reached.
    /// Throws ShaderCompilerError on a compilation failure.
    void compile(std::string_view source, const std::wstring& entryPoint, const std::wstring& targetProfile,
                 uint32_t shaderFormat, ShaderBlob& out);

    /// Links `count` libraries registered under `names`; `out` is left empty when the
    /// linker could not be made or a library not registered. Throws ShaderCompilerError
    /// on a link failure.
    void link(const std::wstring& entryPoint, const std::wstring& targetProfile, const ShaderBlob* libraries,
              const std::wstring* names, uint32_t count, ShaderBlob& out);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

#if QELD_SHADERS_WITH_DXC
/// The linked DXIL vertex and pixel shaders of one key.
struct DxilRasterShaders {
    ShaderBlob vertex;
    ShaderBlob pixel;
};

/// Generates the key's entry texts, compiles them as libraries and links them against
/// the precompiled raster libraries. False when any step left no output.
bool buildDxilRasterShaders(ShaderCompiler& compiler, const RenderParams& params, const ShaderBlob& vertexLibrary,
                            const ShaderBlob& pixelLibrary, DxilRasterShaders& out);
#endif

} // namespace QELD
