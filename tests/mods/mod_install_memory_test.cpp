// Installing a large member streams it: the heap stays small while 200 MiB reach the disk.
#include "mod_test_support.h"

#include "velkor/mod_install.h"

#include <gtest/gtest.h>

// The replaced operators below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Both counters are constant-initialized, so they are ready even for allocations made by other
// objects' static initializers. They are atomic because the replaced operators may run on any
// thread.
std::atomic<size_t> heap_in_use{0};
std::atomic<size_t> heap_peak{0};

// Counts the usable size that malloc really granted, not the size asked for, so that operator
// delete can subtract the same figure. The loop raises the peak: a failed exchange reloads `peak`,
// and the loop ends once this value is stored or another thread has stored one at least as high.
void count_allocation(void* p) {
    const size_t now = heap_in_use += malloc_usable_size(p);
    size_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

void* operator new(size_t size) {
    // malloc(0) may return null, which would look like a full heap, so an empty request asks for
    // one byte.
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    count_allocation(p);
    return p;
}

void operator delete(void* p) noexcept {
    if (p != nullptr) {
        // The size has to be read before the block is freed.
        heap_in_use -= malloc_usable_size(p);
        std::free(p);
    }
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }

using namespace velkor::mods;
using namespace velkor::mods::test;

TEST(ModInstallMemory, ALargeMemberIsStreamedToDisk) {
    constexpr size_t padding_size = size_t(200) << 20;
    ConfigFolder folder;
    const fs::path dropped = folder.root() / "big.zip";
    size_t package_size = 0;
    {
        velkor::zip::test::TestZipEntry manifest;
        manifest.name = "mod.json";
        const std::string text = manifest_json("big").dump();
        manifest.data.assign(text.begin(), text.end());
        velkor::zip::test::TestZipEntry padding;
        padding.name = "padding.bin";
        // 16 varied bytes a KiB: the member compresses about as far as packages do, not as far
        // as the ratio that marks a member declaring more than it holds.
        padding.data.assign(padding_size, 0);
        uint32_t seed = 1;
        for (size_t at = 0; at < padding_size; at += 1024) {
            for (size_t k = 0; k < 16; k++) padding.data[at + k] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
        }
        std::vector<uint8_t> package = velkor::zip::test::writeTestZip({manifest, padding});
        padding.data.clear();
        padding.data.shrink_to_fit();
        package_size = package.size();

        velkor::zip::test::TestZipEntry member;
        member.name = "big.nvm";
        member.data = std::move(package);
        member.method = 8;
        const std::vector<uint8_t> archive = velkor::zip::test::writeTestZip({member});
        write_file(dropped, std::string(archive.begin(), archive.end()));
    }

    // Taken after the block above has released its buffers. Resetting the peak to this value
    // discards the high mark left by building the archives, so `growth` covers the preparation
    // alone.
    const size_t baseline = heap_in_use.load();
    heap_peak = baseline;
    ModInstallation installation;
    prepare_mod_installation({dropped}, installation);
    const size_t growth = heap_peak.load() - baseline;

    EXPECT_TRUE(installation.error_messages.empty());
    ASSERT_EQ(installation.entries.size(), 1u);
    EXPECT_EQ(installation.entries.front().mod_id, "big");
    EXPECT_EQ(fs::file_size(folder.mods() / "big.nvm.new"), package_size);
    // The limit is 16 MiB against a member of 200 MiB. Blocks taken directly from malloc, not
    // through operator new, are not in the count.
    EXPECT_LT(growth, size_t(16) << 20) << "heap grew by " << growth << " bytes";
}
