#pragma once
// The raster shader cache: keys offered when frames close are built into specialised raster
// shaders on the "QELD Shader" threads, while draws use the uber shader until theirs is ready.
//
// Locks: the submission lock guards `submitted_`; the queue lock guards `queue_`, `building_` and
// `ready_` (with the two condition variables); the map lock guards `shaders_`. No path holds two.
// The device, the uber shader, the specialisers and the compiler change only in `setup`, while no
// compile thread builds; the threads read them without a lock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "qeld/fb/raster_shader.h"
#include "qeld/fb/raster_shader_uber.h"
#include "qeld/workload.h"
#include "shaders/shader_compiler.h"
#include "vlarn/render_interface.h"

namespace QELD {

class ShaderLibrary;

class RasterShaderCache {
public:
    /// Builds the shader of a key; null, an invalid shader or an exception leave the key on the
    /// uber shader.
    using Builder = std::function<std::shared_ptr<RasterShader>(const RenderParams&)>;

    /// Starts the compile threads (0 counts as 1); they take keys once `setup` has run.
    explicit RasterShaderCache(uint32_t compileThreadCount = 1, uint32_t uberThreadCount = 1);
    /// Stops the threads after their current key; queued keys are dropped.
    ~RasterShaderCache();
    RasterShaderCache(const RasterShaderCache&) = delete;
    RasterShaderCache& operator=(const RasterShaderCache&) = delete;

    /// Stores the device, format and multisampling record, replaces the uber shader, copies the
    /// specialised-shaders switch from the device and, on SPIR-V, loads the specialiser slots
    /// (a module that fails to load turns the switch off).
    void setup(vlarn::RenderDevice* device, vlarn::RenderShaderFormat shaderFormat, const ShaderLibrary* shaderLibrary,
               const vlarn::RenderMultisampling& multisampling);
    /// Offers a key; each key is queued once until `clearShaders`.
    void submit(const RenderParams& params);
    /// The ready shader of the key, or null.
    std::shared_ptr<RasterShader> lookup(const RenderParams& params) const;
    /// Drops the queued keys and returns once no compile thread is building.
    void clearQueue();
    /// Forgets every shader and every submitted key.
    void clearShaders();
    uint32_t shaderCount() const;
    /// The keys waiting for a compile thread.
    uint32_t queuedKeyCount() const;
    /// Null before `setup` with a device.
    RasterShaderUber* uberShader() const { return uber_.get(); }
    /// The workload queue's question whether a workload must wait for shaders: never.
    bool holdsBack(const Workload& /*workload*/) const { return false; }

    bool usesSpecializedShaders() const { return useSpecializedShaders_; }
    uint32_t compileThreadCount() const { return uint32_t(threads_.size()); }
    uint32_t uberThreadCount() const { return uberThreadCount_; }
    vlarn::RenderDevice* device() const { return device_; }
    vlarn::RenderShaderFormat shaderFormat() const { return shaderFormat_; }
    const vlarn::RenderMultisampling& multisampling() const { return multisampling_; }
    const RasterSpecializers& specializers() const { return specializers_; }

    /// Test hook: builds with `builder` from now on (an empty one restores the real builder).
    void setBuilderForTesting(Builder builder);

private:
    void threadLoop();
    std::shared_ptr<RasterShader> buildShader(const RenderParams& params);
    void build(const RenderParams& params);
    void waitUntilNoneBuilds(std::unique_lock<std::mutex>& queueLock);

    // Released last.
    std::unique_ptr<RasterShaderUber> uber_;
    vlarn::RenderDevice* device_ = nullptr;
    vlarn::RenderShaderFormat shaderFormat_ = vlarn::RenderShaderFormat::UNKNOWN;
    vlarn::RenderMultisampling multisampling_;
    uint32_t uberThreadCount_ = 1;
    RasterSpecializers specializers_;
    std::atomic<bool> useSpecializedShaders_{true};
    Builder builder_;

    mutable std::mutex submissionMutex_;
    std::unordered_set<uint64_t> submitted_;

    mutable std::mutex queueMutex_;
    std::condition_variable queueCondition_;
    std::condition_variable idleCondition_;
    std::deque<RenderParams> queue_;
    uint32_t building_ = 0;
    bool ready_ = false;
    bool running_ = true;

    mutable std::mutex mapMutex_;
    std::unordered_map<uint64_t, std::shared_ptr<RasterShader>> shaders_;

    std::unique_ptr<ShaderCompiler> compiler_;
    std::vector<std::thread> threads_;
};

} // namespace QELD
