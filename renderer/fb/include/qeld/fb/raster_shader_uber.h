#pragma once
// The uber raster shader: one vertex and one pixel shader that read each draw's key from a GPU
// buffer, the raster pipeline layout every raster pipeline shares, eight pipelines for the
// combinations of depth test, depth write and coverage wrap, and the three post-blend noise
// pipelines. The eight are made on creation threads; draws use them after `waitForPipelines`.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "qeld/fb/raster_shader.h"
#include "vlarn/render_interface.h"

namespace QELD {

class ShaderLibrary;

/// Pipeline number of a state: depthTest + 2 x depthWrite + 4 x coverageWrap.
constexpr uint32_t uberPipelineIndex(bool depthTest, bool depthWrite, bool coverageWrap) {
    return uint32_t(depthTest) + 2 * uint32_t(depthWrite) + 4 * uint32_t(coverageWrap);
}

/// The record of uber pipeline `index`: its three bits, memory blending on, no culling, no depth
/// clipping (the shader does the facing test and the clipping itself).
RasterPipelineInput uberPipelineInput(uint32_t index, bool highPrecisionColor);

/// The pipeline numbers of each creation thread: min(threads, 8) lists (0 threads count as 1),
/// record i on list i mod that count.
std::vector<std::vector<uint32_t>> uberPipelineWorkLists(uint32_t threadCount);

class RasterShaderUber {
public:
    static constexpr uint32_t PipelineCount = 8;
    static constexpr uint32_t RasterPushConstantSize = 32;

    /// Makes the shaders, the layout and the noise pipelines and starts the creation threads.
    RasterShaderUber(vlarn::RenderDevice* device, vlarn::RenderShaderFormat shaderFormat,
                     const vlarn::RenderMultisampling& multisampling, const ShaderLibrary& library,
                     uint32_t threadCount);
    /// Waits for the creation threads first.
    ~RasterShaderUber();
    RasterShaderUber(const RasterShaderUber&) = delete;
    RasterShaderUber& operator=(const RasterShaderUber&) = delete;

    /// Valid after `waitForPipelines`; null when the device could not make it.
    const vlarn::RenderPipeline* getPipeline(bool depthTest, bool depthWrite, bool coverageWrap) const;
    /// Joins the creation threads and releases the uber shaders; the second call does nothing.
    void waitForPipelines();
    /// Shutdown: the creation threads make no further pipeline after the ones they are making, so
    /// that `waitForPipelines` returns soon; the pipelines not made stay null.
    void cancelCreation();
    bool pipelinesReady() const;
    /// The number of creation threads started.
    uint32_t creationThreadCount() const { return creationThreadCount_; }

    std::unique_ptr<vlarn::RenderPipelineLayout> layout;
    std::unique_ptr<vlarn::RenderPipeline> pipelines[PipelineCount];
    std::unique_ptr<vlarn::RenderPipeline> postBlendNoisePipelineFirst;
    std::unique_ptr<vlarn::RenderPipeline> postBlendNoisePipelineSecond;
    std::unique_ptr<vlarn::RenderPipeline> postBlendNoisePipelineThird;

private:
    void createPipelines(uint32_t list);

    vlarn::RenderDevice* device_ = nullptr;
    vlarn::RenderMultisampling multisampling_;
    bool highPrecisionColor_ = false;
    bool dualSourceBlending_ = false;
    // Guards firstAttempted_; pipeline 0 is stored under it, the other seven only by their thread.
    std::mutex mutex_;
    std::condition_variable firstMade_;
    bool firstAttempted_ = false;
    std::atomic<bool> cancelled_{false};
    // Guards the joining of the threads and ready_.
    mutable std::mutex waitMutex_;
    bool ready_ = false;
    uint32_t creationThreadCount_ = 0;
    std::vector<std::vector<uint32_t>> workLists_;
    std::vector<std::thread> threads_;
    std::unique_ptr<vlarn::RenderShader> vertexShader_;
    std::unique_ptr<vlarn::RenderShader> pixelShader_;
};

} // namespace QELD
