#pragma once
// The renderer's shared pipelines. Stand-in: holds only the idle pipeline until the built-in
// shaders land.
#include <memory>

#include "vlarn/render_interface.h"

namespace QELD {

class ShaderLibrary {
public:
    /// Every pipeline and layout starts empty; `setupCommonShaders` makes them.
    ShaderLibrary(bool hdr, bool hardwareResolve);

    /// Makes the shared pipelines on `device`.
    void setup(vlarn::RenderDevice* device);
    void setupCommonShaders(vlarn::RenderDevice* device);

    bool hdr() const { return hdr_ != 0; }
    bool hardwareResolve() const { return hardwareResolve_ != 0; }

    /// The empty compute shader dispatched 1 x 1 x 1 by the idle thread, and its layout.
    std::unique_ptr<vlarn::RenderShader> idleShader;
    std::unique_ptr<vlarn::RenderPipelineLayout> idleLayout;
    std::unique_ptr<vlarn::RenderPipeline> idlePipeline;

private:
    uint8_t hdr_;
    uint8_t hardwareResolve_;
};

} // namespace QELD
