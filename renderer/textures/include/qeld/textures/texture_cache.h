#pragma once
// The texture cache. Stand-in: the lock count that keeps textures alive while a frame draws.
#include <atomic>
#include <cstdint>

namespace QELD {

class TextureCache {
public:
    /// Textures in use are not freed while the count is above 0.
    void incrementLock() { lockCount_++; }
    void decrementLock() { lockCount_--; }
    int32_t lockCount() const { return lockCount_.load(); }

private:
    std::atomic<int32_t> lockCount_{0};
};

} // namespace QELD
