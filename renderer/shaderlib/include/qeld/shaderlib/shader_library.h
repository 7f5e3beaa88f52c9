#pragma once
// The renderer's library of built-in pipelines. Stand-in: the idle pipeline alone, until the
// built-in shaders land.
#include <memory>

#include "vlarn/render_interface.h"

namespace QELD {

class ShaderLibrary {
public:
    /// Colour targets use the 16-bit colour format.
    bool usesHDR = false;
    /// Render targets resolve through the graphics API rather than the resolve shaders.
    bool hardwareResolve = false;

    /// The empty compute shader the idle thread dispatches 1 x 1 x 1, and its layout.
    std::unique_ptr<vlarn::RenderPipeline> idlePipeline;
    std::unique_ptr<vlarn::RenderPipelineLayout> idleLayout;

    /// Stores the two flags; every pipeline and layout is empty.
    ShaderLibrary(bool usesHDR, bool hardwareResolve);
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    /// Creates the pipelines; false, printing which, when one cannot be made.
    bool setup(vlarn::RenderInterface* renderInterface, vlarn::RenderDevice* device);
};

} // namespace QELD
