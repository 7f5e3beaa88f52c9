// Texture table uses allocate nothing once the slots exist. The global allocator of this
// program counts the allocations of the thread that asks for it.
#include <qeld/textures/texture_table.h>

#include <gtest/gtest.h>

#include "counting_allocator.h"

namespace {

using namespace QELD;

TEST(TextureTableAllocations, UsesAllocateNothingOnceWarm) {
    TextureTable table;
    constexpr uint64_t kSlots = 4096;
    for (uint64_t hash = 1; hash <= kSlots; hash++) {
        auto texture = std::make_unique<Texture>();
        texture->width = 8;
        texture->height = 8;
        table.add(hash * 0x9E3779B97F4A7C15ull, 0, std::move(texture));
    }
    TextureUse use;
    countingAllocations = true;
    allocationCount = 0;
    uint64_t found = 0;
    for (uint64_t i = 0; i < 100000; i++) {
        found += table.use(((i * 2654435761u) % kSlots + 1) * 0x9E3779B97F4A7C15ull, i / 1000, use);
        found += table.use(0x1234, i / 1000, use); // a hash without a slot
    }
    countingAllocations = false;
    EXPECT_EQ(found, 100000u);
    EXPECT_EQ(allocationCount, 0u);
    // The counter sees allocations: adding a slot makes one.
    countingAllocations = true;
    table.add(1, 0, std::make_unique<Texture>());
    countingAllocations = false;
    EXPECT_GT(allocationCount, 0u);
}

} // namespace
