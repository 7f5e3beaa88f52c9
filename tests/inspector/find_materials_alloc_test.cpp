/*
 * Counts heap allocations around a repeated lookup, holding that a key resolved once is answered
 * again without allocating.
 */
#include <gtest/gtest.h>

#include "malloc_counter.h"
#include "qeld/preset_draw_call.h"

namespace {

TEST(FindMaterials, SecondLookupAllocatesNothing) {
    QELD::DrawCallPresets library;
    QELD::MaterialPresets materials;
    materials["m"];
    for (const char* name : {"a", "b"}) library.presets[name].materialPresetName = "m";
    QELD::DrawCallKey key;
    key.combineL = 4;
    // Resolves the key first, so whatever this call allocates stays out of the count.
    library.findMaterials(key, materials);
    const long before = mallocCount.load();
    auto [first, last] = library.findMaterials(key, materials);
    EXPECT_EQ(mallocCount.load(), before);
    EXPECT_EQ(std::distance(first, last), 2);
}

} // namespace
