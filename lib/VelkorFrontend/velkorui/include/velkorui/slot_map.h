#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace velkorui {

/// Values addressed by versioned 32-bit keys: bits 0-11 slot, 12-19 page, 20-29 version; bit 30
/// is the caller's tag and is ignored here. Pages of 4096 slots never move, so pointers to values
/// stay valid while others are added. A released slot is reused only once more than 64 keys wait,
/// oldest first. At most 256 pages; callers stay within that. Not synchronised.
template <typename T> class SlotMap {
public:
    static constexpr uint32_t kPageSize = 4096;
    static constexpr uint32_t kMaxPages = 256;
    static constexpr uint32_t kIndexMask = 0xFFFFF;
    static constexpr uint32_t kVersionShift = 20;
    static constexpr uint32_t kVersionMask = 0x3FF;
    static constexpr size_t kReuseThreshold = 64;
    /// A slot released at this version is retired: no key can carry it.
    static constexpr uint16_t kRetiredVersion = kVersionMask + 1;

    SlotMap() = default;
    SlotMap(const SlotMap&) = delete;
    SlotMap& operator=(const SlotMap&) = delete;
    ~SlotMap() { clear(); }

    /// Constructs a value in a reused or fresh slot and returns its key.
    template <typename... Args> uint32_t insert(Args&&... args) {
        if (free_keys_.size() > kReuseThreshold) {
            const uint32_t key = free_keys_.front();
            free_keys_.pop_front();
            const uint32_t index = key & kIndexMask;
            Page& page = pages_[index / kPageSize];
            page.metadata[index % kPageSize].free = 0;
            new (&page.values[index % kPageSize]) T(std::forward<Args>(args)...);
            ++count_;
            return key;
        }
        if (pages_.empty() || pages_.back().used == kPageSize) {
            assert(pages_.size() < kMaxPages);
            pages_.push_back(allocate_page());
        }
        Page& page = pages_.back();
        const uint32_t index = static_cast<uint32_t>(pages_.size() - 1) * kPageSize + page.used;
        const uint32_t slot = page.used++;
        page.metadata[slot] = {1, 0};
        if (index > max_index_) max_index_ = index;
        new (&page.values[slot]) T(std::forward<Args>(args)...);
        ++count_;
        return index | (1u << kVersionShift);
    }

    /// The value of a live key, or null for a wrong version, a missing page, an index past the
    /// highest handed out or a released slot.
    T* find(uint32_t key) const {
        const uint32_t index = key & kIndexMask;
        if (index > max_index_) return nullptr;
        const uint32_t page_index = (key >> 12) & 0xFF;
        if (page_index >= pages_.size()) return nullptr;
        const Page& page = pages_[page_index];
        const Metadata& meta = page.metadata[index % kPageSize];
        // A freed slot's value is destroyed, so a key forged with its next version must miss too.
        if (meta.version != ((key >> kVersionShift) & kVersionMask) || meta.free) return nullptr;
        return page.values ? &page.values[index % kPageSize] : nullptr;
    }

    /// The slot the key's page and index name, whatever its version; null when it was never
    /// handed out or is released.
    T* slot(uint32_t key) const {
        const uint32_t index = key & kIndexMask;
        const uint32_t page_index = index / kPageSize;
        if (page_index >= pages_.size() || index % kPageSize >= pages_[page_index].used) return nullptr;
        const Page& page = pages_[page_index];
        return page.metadata[index % kPageSize].free ? nullptr : &page.values[index % kPageSize];
    }

    /// Takes a live key's value out and frees its slot for a later key of the next version;
    /// nothing for a key that does not resolve.
    std::optional<T> release(uint32_t key) {
        T* value = find(key);
        if (!value) return std::nullopt;
        const uint32_t index = key & kIndexMask;
        Metadata& meta = pages_[index / kPageSize].metadata[index % kPageSize];
        const uint16_t version = (key >> kVersionShift) & kVersionMask;
        std::optional<T> taken(std::move(*value));
        value->~T();
        meta.free = 1;
        --count_;
        if (version == kVersionMask) {
            // Retired: the next version would not fit in a key.
            meta.version = kRetiredVersion;
        } else {
            meta.version = version + 1;
            free_keys_.push_back(((version + 1u) & kVersionMask) << kVersionShift | index);
        }
        return taken;
    }

    /// Calls f(key, value) for every live value in index order.
    template <typename F> void for_each(F&& f) const {
        for (uint32_t p = 0; p < pages_.size(); ++p) {
            const Page& page = pages_[p];
            for (uint32_t s = 0; s < page.used; ++s) {
                if (page.metadata[s].free) continue;
                f((p * kPageSize + s) | uint32_t(page.metadata[s].version) << kVersionShift, page.values[s]);
            }
        }
    }

    /// Destroys every live value and frees every page.
    void clear() {
        for (Page& page : pages_) {
            for (uint32_t s = 0; s < page.used; ++s) {
                if (!page.metadata[s].free) page.values[s].~T();
            }
            ::operator delete(page.block, std::align_val_t(kAlignment));
        }
        pages_.clear();
        free_keys_.clear();
        count_ = 0;
        max_index_ = 0;
    }

    uint32_t size() const { return count_; }
    uint32_t max_index() const { return max_index_; }
    size_t num_pages() const { return pages_.size(); }
    size_t num_free_keys() const { return free_keys_.size(); }

private:
    struct Metadata {
        uint16_t version;
        uint8_t free;
    };
    struct Page {
        void* block;
        T* values;
        Metadata* metadata;
        uint32_t used;
    };
    static constexpr size_t kAlignment = alignof(T) > alignof(Metadata) ? alignof(T) : alignof(Metadata);
    static_assert(sizeof(T) * kPageSize % alignof(Metadata) == 0);

    static Page allocate_page() {
        const size_t values_size = sizeof(T) * kPageSize;
        void* block = ::operator new(values_size + sizeof(Metadata) * kPageSize, std::align_val_t(kAlignment));
        auto* metadata = reinterpret_cast<Metadata*>(static_cast<std::byte*>(block) + values_size);
        for (uint32_t s = 0; s < kPageSize; ++s) new (&metadata[s]) Metadata{0, 0};
        return {block, static_cast<T*>(block), metadata, 0};
    }

    std::vector<Page> pages_;
    std::deque<uint32_t> free_keys_;
    uint32_t count_ = 0;
    uint32_t max_index_ = 0;
};

} // namespace velkorui
