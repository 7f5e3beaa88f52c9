/*
 * Exercises reserving, committing, protecting and releasing address space by touching the pages
 * themselves. A range is reserved first, then partly or wholly committed, and released with the
 * size it was reserved with. Accesses meant to fault run in a death-test child, so the parent
 * survives to release its own range.
 */
#include "velkor/platform/virtual_memory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>

namespace vp = velkor::platform;

namespace {

// Eight times the committed window, so the byte just past that window still belongs to this
// reservation and not to some unrelated mapping.
constexpr size_t reserve_size = 0x100000000ull; // 4 GiB
constexpr size_t commit_size = 0x20000000ull;   // 512 MiB

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers catch the fault themselves and end the process their own way.
#define EXPECT_SEGFAULT(statement) EXPECT_DEATH(statement, "")
#else
#define EXPECT_SEGFAULT(statement) EXPECT_EXIT(statement, testing::KilledBySignal(SIGSEGV), "")
#endif

} // namespace

TEST(VirtualMemory, CommittedWindowIsUsableUpToItsLastByte) {
    // The volatile pointer keeps the compiler from dropping or folding the accesses that are being
    // tested.
    auto* base = static_cast<volatile uint8_t*>(vp::reserve_memory(reserve_size));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(vp::commit_memory((void*)base, commit_size));
    EXPECT_EQ(base[0], 0);
    base[0] = 0x11;
    base[commit_size - 1] = 0x5A;
    EXPECT_EQ(base[commit_size - 1], 0x5A);
    EXPECT_TRUE(vp::release_memory((void*)base, reserve_size));
}

TEST(VirtualMemoryDeathTest, OneBytePastTheCommittedWindowFaults) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* base = static_cast<volatile uint8_t*>(vp::reserve_memory(reserve_size));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(vp::commit_memory((void*)base, commit_size));
    EXPECT_SEGFAULT(base[commit_size] = 1);
    vp::release_memory((void*)base, reserve_size);
}

TEST(VirtualMemoryDeathTest, ProtectedPagesRejectWrites) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const size_t page = vp::page_size();
    auto* base = static_cast<volatile uint8_t*>(vp::reserve_memory(4 * page));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(vp::commit_memory((void*)base, 4 * page));
    base[page] = 7;
    ASSERT_TRUE(vp::protect_memory((void*)base, 4 * page, vp::MemoryAccess::read));
    EXPECT_EQ(base[page], 7);
    // The read above shows that the contents survive the protection change; this write must fault.
    EXPECT_SEGFAULT(base[page] = 8);
    vp::release_memory((void*)base, 4 * page);
}
