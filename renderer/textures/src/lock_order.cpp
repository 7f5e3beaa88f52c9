/*
 * Keeps a per-thread count of the texture locks held and aborts the process when one is taken out
 * of the permitted order. Each noted locking needs a matching unlock note on the same thread,
 * since the counts are thread local. With NDEBUG defined and QELD_CHECK_LOCK_ORDER not, both note
 * functions do nothing.
 */
#include <qeld/textures/lock_order.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace QELD {
namespace {

constexpr uint32_t bit(TextureLock lock) { return 1u << uint32_t(lock); }

constexpr const char* kLockNames[] = {"loading", "table", "upload", "stream", "pool", "statistics"};
static_assert(std::size(kLockNames) == size_t(TextureLock::Count));

#if !defined(NDEBUG) || defined(QELD_CHECK_LOCK_ORDER)
constexpr bool kChecked = true;
#else
constexpr bool kChecked = false;
#endif

// Per thread: how often each lock is held (the loading lock may be held more than once).
thread_local uint32_t heldCounts[size_t(TextureLock::Count)] = {};

uint32_t heldMask() {
    uint32_t mask = 0;
    for (uint32_t i = 0; i < uint32_t(TextureLock::Count); i++) {
        if (heldCounts[i] != 0) mask |= 1u << i;
    }
    return mask;
}

} // namespace

bool textureLockAllowed(uint32_t heldMask, TextureLock lock) {
    switch (lock) {
    // Taking it again is allowed whatever else is held, but the first taking needs an empty mask:
    // with only the table lock held it is refused.
    case TextureLock::Loading: return (heldMask & bit(TextureLock::Loading)) != 0 || heldMask == 0;
    case TextureLock::Table:
    case TextureLock::Pool:
    // Clearing the loading bit must leave nothing, so none of these three nests in itself or
    // another.
    case TextureLock::Statistics: return (heldMask & ~bit(TextureLock::Loading)) == 0;
    case TextureLock::Upload:
    // The table lock may also be held here, but not the other one of this pair.
    case TextureLock::Stream: return (heldMask & ~(bit(TextureLock::Loading) | bit(TextureLock::Table))) == 0;
    case TextureLock::Count: break;
    }
    return false;
}

bool textureLockOrderChecked() { return kChecked; }

namespace detail {

void noteTextureLocking(TextureLock lock) {
    if constexpr (kChecked) {
        // Read before the count goes up, so the mask shows only the locks already held.
        const uint32_t mask = heldMask();
        if (!textureLockAllowed(mask, lock)) {
            fprintf(stderr, "QELD: texture cache lock order broken: the %s lock taken while holding", kLockNames[uint32_t(lock)]);
            for (uint32_t i = 0; i < uint32_t(TextureLock::Count); i++) {
                if (mask & (1u << i)) fprintf(stderr, " the %s lock", kLockNames[i]);
            }
            fprintf(stderr, ".\n");
            std::abort();
        }
        heldCounts[uint32_t(lock)]++;
    }
}

void noteTextureUnlocked(TextureLock lock) {
    if constexpr (kChecked) {
        heldCounts[uint32_t(lock)]--;
    }
}

} // namespace detail
} // namespace QELD
