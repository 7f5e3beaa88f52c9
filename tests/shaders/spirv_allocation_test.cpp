// Specialising reuses per-thread scratch: once a thread has specialised a module, doing
// it again into the same output allocates nothing.
#include <gtest/gtest.h>

// The replaced global allocator pairs malloc with free; the warning cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "spirv_test_support.h"

namespace {
thread_local bool countAllocations = false;
std::atomic<size_t> allocations{0};
} // namespace

void* operator new(size_t size) {
    if (countAllocations) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

TEST(SpirvAllocation, RepeatedSpecialisationAllocatesNothing) {
    const std::vector<uint32_t> words = qeld_test::readFixture("raster_like_pixel");
    QELD::SpirvSpecializer specializer;
    ASSERT_TRUE(specializer.load(words.data(), words.size() * 4)) << specializer.error();
    const std::vector<QELD::SpecConstant> wide =
        qeld_test::keyConstants({0xFC121824u, 0xFF5FFE38u, 0x00552078u, 0x00100000u, 0x0006000Au});
    const std::vector<QELD::SpecConstant> narrow = qeld_test::keyConstants({0, 0, 0, 0, 0});

    std::vector<uint8_t> output;
    ASSERT_TRUE(QELD::specialize(specializer, {}, output, false)); // warm-up: one run of any kind
    for (bool optimize : {true, false}) {
        for (const auto* constants : {&wide, &narrow}) {
            countAllocations = true;
            const bool ok = QELD::specialize(specializer, *constants, output, optimize);
            countAllocations = false;
            ASSERT_TRUE(ok);
            EXPECT_EQ(allocations.exchange(0), 0u) << "optimize " << optimize;
        }
    }
}

} // namespace
