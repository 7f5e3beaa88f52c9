// Direct3D 12 recipe of one specialised raster shader. Built only with QELD_SHADERS_WITH_DXC.
#include "shaders/shader_compiler.h"
#include "shaders/shader_source.h"

namespace QELD {

// Turns one key into a linked vertex and pixel shader: both entry texts are compiled to libraries,
// then each is linked with its precompiled raster library, which supplies the function the entry
// calls. A reported compile or link failure leaves as a ShaderCompilerError, while a step that
// could not run leaves its blob empty and gives false.
bool buildDxilRasterShaders(ShaderCompiler& compiler, const RenderParams& params, const ShaderBlob& vertexLibrary,
                            const ShaderBlob& pixelLibrary, DxilRasterShaders& out) {
    out.vertex.clear();
    out.pixel.clear();
    const RasterShaderSource source = generateRasterShaderSource(params);

    ShaderBlob vertexEntry;
    ShaderBlob pixelEntry;
    compiler.compile(source.vertexText, L"VSMain", L"lib_6_3", ShaderFormatDXIL, vertexEntry);
    compiler.compile(source.pixelText, L"PSMain", L"lib_6_3", ShaderFormatDXIL, pixelEntry);
    // Linking needs both entries; out was cleared above, so this return leaves both of its blobs
    // empty.
    if (vertexEntry.empty() || pixelEntry.empty()) return false;

    const ShaderBlob vertexLibraries[] = {vertexEntry, vertexLibrary};
    const std::wstring vertexNames[] = {L"RasterVSEntry", L"RasterVSLibrary"};
    compiler.link(L"VSMain", L"vs_6_3", vertexLibraries, vertexNames, 2, out.vertex);
    const ShaderBlob pixelLibraries[] = {pixelEntry, pixelLibrary};
    const std::wstring pixelNames[] = {L"RasterPSEntry", L"RasterPSLibrary"};
    compiler.link(L"PSMain", L"ps_6_3", pixelLibraries, pixelNames, 2, out.pixel);
    return !out.vertex.empty() && !out.pixel.empty();
}

} // namespace QELD
