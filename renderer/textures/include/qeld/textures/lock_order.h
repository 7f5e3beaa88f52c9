#pragma once
// The texture cache's locks and the one order in which they nest: the loading lock first (it may
// be taken again by its holder), then the table lock, then the upload lock or the stream lock,
// never both; the pool and the statistics lock only with nothing but the loading lock held.
// Builds that check the order (debug and sanitizer builds) end the program on a break.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace QELD {

enum class TextureLock : uint32_t { Loading, Table, Upload, Stream, Pool, Statistics, Count };

/// True when a thread holding the locks of `heldMask` (bit 1 << lock) may take `lock`.
bool textureLockAllowed(uint32_t heldMask, TextureLock lock);
/// True when this build checks the order at every lock.
bool textureLockOrderChecked();

namespace detail {
void noteTextureLocking(TextureLock lock);
void noteTextureUnlocked(TextureLock lock);
} // namespace detail

/// A mutex of one place in the order; `Base` is std::recursive_mutex for the loading lock.
template <TextureLock Rank, typename Base = std::mutex>
class OrderedMutex {
public:
    void lock() {
        detail::noteTextureLocking(Rank);
        base_.lock();
    }
    void unlock() {
        base_.unlock();
        detail::noteTextureUnlocked(Rank);
    }

private:
    Base base_;
};

using LoadingMutex = OrderedMutex<TextureLock::Loading, std::recursive_mutex>;
using TableMutex = OrderedMutex<TextureLock::Table>;
using UploadMutex = OrderedMutex<TextureLock::Upload>;
using StreamMutex = OrderedMutex<TextureLock::Stream>;
using PoolMutex = OrderedMutex<TextureLock::Pool>;
using StatisticsMutex = OrderedMutex<TextureLock::Statistics>;
/// Waits on any of the mutexes above.
using TextureCondition = std::condition_variable_any;

} // namespace QELD
