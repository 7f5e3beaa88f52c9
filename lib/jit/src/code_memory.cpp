#include "code_memory.h"

#include "checks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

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

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

BlockHeader* header_of(std::uint8_t* code) { return reinterpret_cast<BlockHeader*>(code - kHeaderSize); }

}  // namespace

CodeBlock allocate_code_block(std::size_t code_size, std::size_t data_size) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t code_pages = round_up(kHeaderSize + code_size, page);
    const std::size_t total = code_pages + round_up(data_size, page);
    void* base = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return {};
    auto* bytes = static_cast<std::uint8_t*>(base);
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
    munmap(header, header->total_size);
}

}  // namespace velkor::jit
