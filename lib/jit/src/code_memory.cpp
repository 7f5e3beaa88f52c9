#include "code_memory.h"

#include "checks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>

namespace velkor::jit {

namespace {

constexpr std::uint64_t kMagic = 0x65646f63746a6c76ull;  // identifies a block's header

// Sits in front of the code, on the first (later read-only) page.
struct alignas(16) BlockHeader {
    std::uint64_t magic;
    std::size_t total_size;
    std::size_t code_pages_size;
};
constexpr std::size_t kHeaderSize = 64;
static_assert(sizeof(BlockHeader) <= kHeaderSize);

// Pages are mapped this many bytes at a time; a larger block gets a mapping of its own size.
constexpr std::size_t kChunkSize = std::size_t(4) << 20;

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

BlockHeader* header_of(std::uint8_t* code) { return reinterpret_cast<BlockHeader*>(code - kHeaderSize); }

// Runs of pages for blocks, taken from large mappings and given back to a free list, so that a
// block costs no mapping, unmapping or first-touch faults once its pages have been used. Free
// runs are read+write and never executable; a mapping goes back to the system only through
// release_free_code_memory. All members are guarded by `mutex_`; any thread may allocate and free.
class PageArena {
public:
    std::uint8_t* take(std::size_t size) {
        std::lock_guard lock(mutex_);
        auto fit = by_size_.lower_bound(size);
        if (fit == by_size_.end()) {
            const std::size_t mapped = size > kChunkSize ? size : kChunkSize;
            void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (base == MAP_FAILED) return nullptr;
            chunks_.emplace(static_cast<std::uint8_t*>(base), mapped);
            fit = insert(static_cast<std::uint8_t*>(base), mapped);
        }
        const std::size_t run = fit->first;
        std::uint8_t* at = fit->second;
        erase(fit);
        if (run > size) insert(at + size, run - size);
        return at;
    }

    // The run must be read+write again.
    void give_back(std::uint8_t* at, std::size_t size) {
        std::lock_guard lock(mutex_);
        // Joins the free runs on either side, when they touch this one.
        auto next = by_address_.lower_bound(at);
        if (next != by_address_.end() && at + size == next->first) {
            size += next->second;
            erase_at(next);
        }
        auto previous = by_address_.lower_bound(at);
        if (previous != by_address_.begin()) {
            --previous;
            if (previous->first + previous->second == at) {
                at = previous->first;
                size += previous->second;
                erase_at(previous);
            }
        }
        insert(at, size);
    }

    // Unmaps every mapping that lies wholly inside a free run; returns the bytes unmapped.
    std::size_t release_free_chunks() {
        std::lock_guard lock(mutex_);
        std::size_t released = 0;
        for (auto chunk = chunks_.begin(); chunk != chunks_.end();) {
            std::uint8_t* const begin = chunk->first;
            std::uint8_t* const end = begin + chunk->second;
            auto run = by_address_.upper_bound(begin);
            if (run == by_address_.begin()) {
                ++chunk;
                continue;
            }
            --run;
            std::uint8_t* const run_begin = run->first;
            std::uint8_t* const run_end = run_begin + run->second;
            if (run_begin > begin || run_end < end) {
                ++chunk;
                continue;
            }
            // Runs may have joined across neighbouring mappings: what lies outside this one stays free.
            erase_at(run);
            if (run_begin < begin) insert(run_begin, static_cast<std::size_t>(begin - run_begin));
            if (end < run_end) insert(end, static_cast<std::size_t>(run_end - end));
            munmap(begin, chunk->second);
            released += chunk->second;
            chunk = chunks_.erase(chunk);
        }
        return released;
    }

private:
    using BySize = std::multimap<std::size_t, std::uint8_t*>;

    BySize::iterator insert(std::uint8_t* at, std::size_t size) {
        by_address_.emplace(at, size);
        return by_size_.emplace(size, at);
    }
    void erase(BySize::iterator it) {
        by_address_.erase(it->second);
        by_size_.erase(it);
    }
    void erase_at(std::map<std::uint8_t*, std::size_t>::iterator it) {
        auto [first, last] = by_size_.equal_range(it->second);
        for (auto s = first; s != last; ++s) {
            if (s->second == it->first) {
                by_size_.erase(s);
                break;
            }
        }
        by_address_.erase(it);
    }

    std::mutex mutex_;
    BySize by_size_;                                   // free runs by length, best fit first
    std::map<std::uint8_t*, std::size_t> by_address_;  // the same runs by start, for joining
    std::map<std::uint8_t*, std::size_t> chunks_;      // every mapping, by start
};

PageArena& arena() {
    static PageArena* const instance = new PageArena();  // outlives every static that frees code
    return *instance;
}

}  // namespace

CodeBlock allocate_code_block(std::size_t code_size, std::size_t data_size) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t code_pages = round_up(kHeaderSize + code_size, page);
    const std::size_t total = code_pages + round_up(data_size, page);
    std::uint8_t* bytes = arena().take(total);
    if (bytes == nullptr) return {};
    // Reused pages hold an earlier block: all but the bytes the caller fills start zeroed, as
    // fresh pages are.
    std::memset(bytes, 0, kHeaderSize);
    std::memset(bytes + kHeaderSize + code_size, 0, code_pages - kHeaderSize - code_size);
    std::memset(bytes + code_pages + data_size, 0, total - code_pages - data_size);
    BlockHeader header{kMagic, total, code_pages};
    std::memcpy(bytes, &header, sizeof header);
    return {bytes + kHeaderSize, bytes + code_pages};
}

bool seal_code_block(const CodeBlock& block) {
    BlockHeader* header = header_of(block.code);
    return mprotect(header, header->code_pages_size, PROT_READ | PROT_EXEC) == 0;
}

void free_code_block(std::uint8_t* code) {
    BlockHeader* header = header_of(code);
    if (reinterpret_cast<std::uintptr_t>(code) % 16 != 0 || header->magic != kMagic)
        fail("free_code", "%p is not code made by generate_code", static_cast<void*>(code));
    const std::size_t total = header->total_size;
    // A block whose pages cannot be made writable again is left out of the arena, unusable.
    if (mprotect(header, header->code_pages_size, PROT_READ | PROT_WRITE) != 0) return;
    header->magic = 0;
    arena().give_back(reinterpret_cast<std::uint8_t*>(header), total);
}

std::size_t release_free_code_memory() { return arena().release_free_chunks(); }

}  // namespace velkor::jit
