#pragma once
// The cache of compiled raster shaders. Stand-in: its thread counts, the arguments of its set-up and the hold-back query.
#include <cstdint>

#include "qeld/workload.h"
#include "vlarn/render_interface.h"

namespace QELD {

class ShaderLibrary;

class RasterShaderCache {
public:
    RasterShaderCache() = default;
    /// The compile threads of the two kinds of shaders.
    RasterShaderCache(uint32_t threadsA, uint32_t threadsB) : threadsA_(threadsA), threadsB_(threadsB) {}

    void setup(vlarn::RenderDevice* device, vlarn::RenderShaderFormat shaderFormat, const ShaderLibrary* shaderLibrary,
               const vlarn::RenderMultisampling& multisampling) {
        device_ = device;
        shaderFormat_ = shaderFormat;
        shaderLibrary_ = shaderLibrary;
        multisampling_ = multisampling;
    }
    /// Frees the pipelines that depend on the sample count.
    void destroyMultisamplingPipelines() { multisampling_ = {}; }

    /// True when the workload should wait for shaders still compiling.
    bool holdsBack(const Workload& /*workload*/) const { return false; }

    /// Specialised shaders built so far: none in this form.
    uint32_t specializedShaderCount() const { return 0; }
    uint32_t threadsA() const { return threadsA_; }
    uint32_t threadsB() const { return threadsB_; }
    vlarn::RenderDevice* device() const { return device_; }
    vlarn::RenderShaderFormat shaderFormat() const { return shaderFormat_; }
    const vlarn::RenderMultisampling& multisampling() const { return multisampling_; }

private:
    uint32_t threadsA_ = 1;
    uint32_t threadsB_ = 1;
    vlarn::RenderDevice* device_ = nullptr;
    vlarn::RenderShaderFormat shaderFormat_ = vlarn::RenderShaderFormat::UNKNOWN;
    const ShaderLibrary* shaderLibrary_ = nullptr;
    vlarn::RenderMultisampling multisampling_;
};

} // namespace QELD
