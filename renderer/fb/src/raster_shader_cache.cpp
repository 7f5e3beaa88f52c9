/*
 * Builds specialised raster shaders on background threads and hands out the finished ones by the
 * hash of their parameters. submit() queues a key, a worker takes it in threadLoop(), and build()
 * stores the result in the map that lookup() reads. Workers take keys only while ready_ is set,
 * which setup() does as its last step. Separate mutexes guard the queue with its counters, the
 * submitted hashes and the finished shaders, and no method here holds two of them at once.
 */
#include "qeld/fb/raster_shader_cache.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <exception>

#include "qeld/platform.h"
#include "shaders/raster_modules.h"

namespace QELD {

namespace {

/// The embedded module of each loaded specialiser slot.
struct SpecializerSlot {
    uint32_t slot;
    RasterModule module;
};
// The numbers must match what rasterVertexSpecializerSlot() and rasterPixelSpecializerSlot()
// return. Slots 4 to 7 are absent because no flags lead to them.
constexpr SpecializerSlot SpecializerSlots[] = {
    {0, RasterModule::VertexSmooth}, {1, RasterModule::VertexFlat}, {2, RasterModule::PixelSmooth},
    {3, RasterModule::PixelSmoothMS}, {8, RasterModule::PixelFlat}, {9, RasterModule::PixelFlatMS},
};

} // namespace

// Counts of 0 are raised to 1; without any worker, queued keys would wait for ever.
RasterShaderCache::RasterShaderCache(uint32_t compileThreadCount, uint32_t uberThreadCount)
    : uberThreadCount_(std::max<uint32_t>(uberThreadCount, 1)), compiler_(std::make_unique<ShaderCompiler>()) {
    const uint32_t count = std::max<uint32_t>(compileThreadCount, 1);
    threads_.reserve(count);
    for (uint32_t i = 0; i < count; i++) threads_.emplace_back([this] { threadLoop(); });
}

// Waiting keys are dropped, but a build in progress runs to its end, because join() waits until
// the worker is back at its running_ check. The members that build reads stay alive until then.
RasterShaderCache::~RasterShaderCache() {
    {
        std::lock_guard lock(queueMutex_);
        running_ = false;
        queue_.clear();
    }
    queueCondition_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// The caller must hold queueMutex_ through `queueLock`. The wait releases it so that workers can
// lower building_, and holds it again on return.
void RasterShaderCache::waitUntilNoneBuilds(std::unique_lock<std::mutex>& queueLock) {
    idleCondition_.wait(queueLock, [&] { return building_ == 0; });
}

// Keys queued earlier survive this call and are built with the new settings, unless specialised
// shaders turn out to be off.
void RasterShaderCache::setup(vlarn::RenderDevice* device, vlarn::RenderShaderFormat shaderFormat,
                              const ShaderLibrary* shaderLibrary, const vlarn::RenderMultisampling& multisampling) {
    {
        // The threads take no key while the uber shader and the specialisers change.
        std::unique_lock lock(queueMutex_);
        // Cleared before the wait, so that a worker finishing its build cannot take another key.
        // The lock can then be dropped, and the members below change without it while the workers
        // stay blocked.
        ready_ = false;
        waitUntilNoneBuilds(lock);
    }
    device_ = device;
    shaderFormat_ = shaderFormat;
    multisampling_ = multisampling;
    // The old uber shader goes first, so its destructor has joined its threads before new ones
    // start.
    uber_.reset();
    if (device != nullptr && shaderLibrary != nullptr) {
        uber_ = std::make_unique<RasterShaderUber>(device, shaderFormat, multisampling, *shaderLibrary,
                                                   uberThreadCount_);
    }
    bool useSpecialized = device != nullptr && device->getCapabilities().specializedShaders;
    // Empties each slot, so that no module of an earlier setup is left after a failed load.
    for (SpirvSpecializer& specializer : specializers_) specializer = SpirvSpecializer();
    if (useSpecialized && shaderFormat == vlarn::RenderShaderFormat::SPIRV) {
        const bool indexing = device->getCapabilities().descriptorIndexing;
        for (const SpecializerSlot& slot : SpecializerSlots) {
            const RasterModuleBlob blob = rasterModule(slot.module, indexing);
            if (!specializers_[slot.slot].load(blob.words, blob.byteSize)) {
                fprintf(stderr, "QELD: the raster module %s cannot be specialised (%s); specialised shaders are off.\n",
                        rasterModuleName(slot.module), specializers_[slot.slot].error().c_str());
                // One unusable module turns the whole feature off, since a later key may need just
                // that slot.
                useSpecialized = false;
                break;
            }
        }
    }
    useSpecializedShaders_ = useSpecialized;
    {
        std::lock_guard lock(queueMutex_);
        if (!useSpecialized) queue_.clear();
        ready_ = true;
    }
    // Keys may have arrived while ready_ was false, when their own notification could not get a
    // worker past its condition.
    queueCondition_.notify_all();
}

void RasterShaderCache::submit(const RenderParams& params) {
    if (!useSpecializedShaders_) return;
    const uint64_t hash = hashRenderParams(params);
    {
        std::lock_guard lock(submissionMutex_);
        // insert() tells whether the hash is new, so repeated submissions queue a key once. The
        // hash stays after a failed build too, which prevents a retry until clearShaders() runs.
        if (!submitted_.insert(hash).second) return;
    }
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(params);
    }
    queueCondition_.notify_all();
}

// Null covers a key that was not submitted, is not finished or has failed. The shared pointer
// keeps a shader alive for its user even if clearShaders() runs meanwhile.
std::shared_ptr<RasterShader> RasterShaderCache::lookup(const RenderParams& params) const {
    const uint64_t hash = hashRenderParams(params);
    std::lock_guard lock(mapMutex_);
    const auto found = shaders_.find(hash);
    return found != shaders_.end() ? found->second : nullptr;
}

// Dropped keys keep their hash in submitted_, so submit() ignores them until clearShaders() has
// run.
void RasterShaderCache::clearQueue() {
    std::unique_lock lock(queueMutex_);
    queue_.clear();
    waitUntilNoneBuilds(lock);
}

// A build in progress can still store its shader afterwards; call clearQueue() first where the map
// has to stay empty.
void RasterShaderCache::clearShaders() {
    {
        std::lock_guard lock(mapMutex_);
        shaders_.clear();
    }
    std::lock_guard lock(submissionMutex_);
    submitted_.clear();
}

uint32_t RasterShaderCache::shaderCount() const {
    std::lock_guard lock(mapMutex_);
    return uint32_t(shaders_.size());
}

uint32_t RasterShaderCache::queuedKeyCount() const {
    std::lock_guard lock(queueMutex_);
    return uint32_t(queue_.size());
}

// build() reads builder_ without a lock, so the assignment is made while none builds and the held
// lock stops workers from taking a key. With keys still queued, the wait lasts until a moment when
// no worker is building.
void RasterShaderCache::setBuilderForTesting(Builder builder) {
    std::unique_lock lock(queueMutex_);
    waitUntilNoneBuilds(lock);
    builder_ = std::move(builder);
}

// Borrows the layout from uber_, which setup() replaces only after the running builds have ended.
std::shared_ptr<RasterShader> RasterShaderCache::buildShader(const RenderParams& params) {
    return std::make_shared<RasterShader>(device_, params, uber_ != nullptr ? uber_->layout.get() : nullptr,
                                          shaderFormat_, multisampling_, compiler_.get(), specializers_);
}

void RasterShaderCache::build(const RenderParams& params) {
    // Held in this type to match the %016llX format, as uint64_t can be a different type.
    const unsigned long long hash = hashRenderParams(params);
    std::shared_ptr<RasterShader> shader;
    // An exception that leaves a thread function terminates the program. Catching it also brings
    // the worker back to threadLoop(), where building_ is lowered.
    try {
        shader = builder_ ? builder_(params) : buildShader(params);
    } catch (const std::exception& exception) {
        fprintf(stderr, "QELD: building the raster shader of key 0x%016llX failed (%s); it is drawn with the uber "
                        "shader.\n", hash, exception.what());
        return;
    } catch (...) {
        fprintf(stderr, "QELD: building the raster shader of key 0x%016llX failed; it is drawn with the uber "
                        "shader.\n", hash);
        return;
    }
    if (shader == nullptr || !shader->isValid()) {
        fprintf(stderr, "QELD: no specialised raster shader for key 0x%016llX (%s); it is drawn with the uber "
                        "shader.\n", hash, shader != nullptr && !shader->error.empty() ? shader->error.c_str()
                                                                                       : "the builder made none");
        return;
    }
    // Stored before the worker lowers building_, so whoever waits for the builds to end finds the
    // shader in the map.
    std::lock_guard lock(mapMutex_);
    shaders_[hashRenderParams(params)] = std::move(shader);
}

void RasterShaderCache::threadLoop() {
    setCurrentThreadName("QELD Shader");
    setCurrentThreadPriority(0);
    // Carries a finished build into the next pass, so that lowering building_ and taking another
    // key need the lock only once.
    bool built = false;
    while (true) {
        RenderParams params;
        {
            std::unique_lock lock(queueMutex_);
            if (built) {
                building_--;
                built = false;
                idleCondition_.notify_all();
            }
            // Shutdown wins over waiting keys, and it also frees a worker while ready_ is false.
            queueCondition_.wait(lock, [&] { return !running_ || (ready_ && !queue_.empty()); });
            if (!running_) return;
            params = queue_.front();
            queue_.pop_front();
            // Raised under the same lock as the pop; otherwise a waiter could see an empty queue
            // and a count of 0 while a worker already holds the key.
            building_++;
            built = true;
        }
        build(params);
    }
}

} // namespace QELD
