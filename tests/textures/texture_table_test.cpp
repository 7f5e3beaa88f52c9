// The texture table: slots by hash, replacements with their pool references, eviction by age.
#include <qeld/textures/texture_table.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace QELD;

// A texture with only its size fields set and no render texture behind it, which is enough for the
// table's bookkeeping.
std::unique_ptr<Texture> sized(uint32_t width, uint32_t height, uint32_t mipmaps = 1, uint64_t bytes = 0) {
    auto texture = std::make_unique<Texture>();
    texture->width = width;
    texture->height = height;
    texture->mipmaps = mipmaps;
    texture->memorySize = bytes;
    return texture;
}

// Looks in the map directly, because a call to use() would record a use and change what a later
// eviction sees.
bool present(TextureTable& table, uint64_t hash) { return table.hashToSlot.count(hash) != 0; }

TEST(TextureTable, EvictionByAge) {
    struct Step {
        uint64_t hash, created;
        std::vector<uint64_t> uses;
    };
    struct Case {
        const char* name;
        std::vector<Step> slots;
        uint64_t evictAt;
        std::vector<uint64_t> evicted; // in the order of the walk
        std::vector<uint64_t> kept;
    };
    // A slot's age is its last use minus its creation, held between 8 and 128, and the slot is
    // freed once it has been idle for that many frames. Created at 100 and last used at 103, its
    // age 3 becomes 8: idle 7 at frame 110 keeps it, idle 8 at 111 frees it. An age of 500 becomes
    // 128, so it goes at 500 + 128 = 628. In the last case the later use, 120, must stand: idle 7
    // against age 20 keeps the slot, while 105 would give idle 22 against 8.
    const Case cases[] = {
        {"age 3 counts as 8: kept at 110", {{1, 100, {103}}}, 110, {}, {1}},
        {"age 3 counts as 8: freed at 111", {{1, 100, {103}}}, 111, {1}, {}},
        {"age 500 counts as 128: kept at 627", {{1, 0, {500}}}, 627, {}, {1}},
        {"age 500 counts as 128: freed at 628", {{1, 0, {500}}}, 628, {1}, {}},
        {"frame 200: the young slot goes, the old stays, the walk stops at a use in 200",
         {{1, 0, {150}}, {2, 180, {190}}, {3, 195, {200}}, {4, 0, {10}}},
         200,
         {2},
         {1, 3, 4}},
        {"a use in an earlier frame keeps the later one", {{1, 100, {120, 105}}}, 127, {}, {1}},
    };
    // In the frame 200 case the walk goes from the least recent use on. Slot 1 is idle 50 against
    // 128 and stays, slot 2 is idle 10 against age 10 and goes, and slot 3 was used in frame 200,
    // which ends the walk. Slot 4 has been idle for 190 frames but was touched last, so it lies
    // behind slot 3 and is not reached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureTable table;
        for (const Step& step : c.slots) table.add(step.hash, step.created, sized(4, 4));
        TextureUse use;
        // Uses in frame order, as draws make them; the slot listed first is used first.
        for (const Step& step : c.slots) {
            for (uint64_t frame : step.uses) EXPECT_TRUE(table.use(step.hash, frame, use));
        }
        std::vector<uint64_t> evicted;
        EXPECT_EQ(table.evict(c.evictAt, evicted), !c.evicted.empty());
        EXPECT_EQ(evicted, c.evicted);
        for (uint64_t hash : c.kept) EXPECT_TRUE(present(table, hash)) << hash;
        // No slot here has a replacement, so each freed slot hands over exactly one texture, its
        // own.
        EXPECT_EQ(table.deleteList.size(), c.evicted.size());
    }
}

TEST(TextureTable, AddReusesTheMostRecentlyFreedSlotWithItsVersionPlusOne) {
    TextureTable table;
    table.add(10, 0, sized(4, 4));
    table.add(11, 0, sized(4, 4));
    table.add(12, 50, sized(4, 4));
    std::vector<uint64_t> evicted;
    ASSERT_TRUE(table.evict(40, evicted)); // 10 and 11, not 12 (created later than its last use)
    EXPECT_EQ(evicted, (std::vector<uint64_t>{10, 11}));
    // Free slots are taken from the back, like a stack. Hash 10 was freed before 11, so the back
    // is the slot that 11 had.
    const uint32_t freedLast = table.freeSlots.back();
    // Read after the eviction, so the increase checked below comes from the add alone.
    const uint32_t version = table.versions[freedLast];
    table.add(20, 41, sized(8, 2));
    EXPECT_EQ(table.hashToSlot.at(20), freedLast);
    EXPECT_EQ(table.versions[freedLast], version + 1);
    TextureUse use;
    ASSERT_TRUE(table.use(20, 41, use));
    EXPECT_EQ(use.slot, freedLast);
    // The third element is the mipmap count, not a depth.
    EXPECT_EQ(use.size, (std::array<float, 3>{8.0f, 2.0f, 1.0f}));
}

TEST(TextureTable, AHashAddedAgainKeepsItsNewSlotWhenTheOldOneIsFreed) {
    TextureTable table;
    table.add(7, 0, sized(4, 4));
    // The second add takes slot 1 and points the hash at it, while slot 0 still exists with the
    // same hash. Evicting at 20 frees slot 0 only, since slot 1 was created at 100. Freeing must
    // not erase the map entry, which by then belongs to slot 1.
    table.add(7, 100, sized(4, 4));
    std::vector<uint64_t> evicted;
    ASSERT_TRUE(table.evict(20, evicted));
    TextureUse use;
    ASSERT_TRUE(table.use(7, 101, use));
    EXPECT_EQ(use.slot, 1u);
}

TEST(TextureTable, UseReportsReplacementsUnlessDisabled) {
    TextureTable table;
    table.add(1, 0, sized(16, 8));
    std::unique_ptr<Texture> replacement = sized(64, 16, 5);
    // The third argument is the half-texel shift flag, the fourth says whether the slot takes a
    // reference in the replacement pool. The table gets a bare pointer here, and the test keeps
    // ownership.
    table.replace(1, replacement.get(), true, false);
    table.replace(99, replacement.get(), true, false); // no slot: nothing
    struct Case {
        uint64_t hash;
        bool enabled;
        bool found, hasReplacement, hasMipmaps, shifted;
        std::array<float, 2> scale;
        std::array<float, 3> size;
    };
    // The scale is the replacement's size over the original's: 64 / 16 = 4 and 16 / 8 = 2. With
    // replacements disabled, the same slot reports its own 16x8 size and a scale of 1, though the
    // replacement stays attached.
    const Case cases[] = {
        {1, true, true, true, true, true, {4.0f, 2.0f}, {64.0f, 16.0f, 5.0f}},
        {1, false, true, false, false, false, {1.0f, 1.0f}, {16.0f, 8.0f, 1.0f}},
        {2, true, false, false, false, false, {1.0f, 1.0f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hash) + (c.enabled ? " enabled" : " disabled"));
        table.replacementsEnabled = c.enabled;
        TextureUse use;
        // A stale value from an earlier draw: a miss has to reset it to 0, not leave it as it was.
        use.slot = 5;
        EXPECT_EQ(table.use(c.hash, 1, use), c.found);
        EXPECT_EQ(use.hasReplacement, c.hasReplacement);
        EXPECT_EQ(use.hasMipmaps, c.hasMipmaps);
        EXPECT_EQ(use.shiftedByHalf, c.shifted);
        EXPECT_EQ(use.scale, c.scale);
        if (c.found) EXPECT_EQ(use.size, c.size);
        else EXPECT_EQ(use.slot, 0u);
    }
}

TEST(TextureTable, TheSameReplacementAgainChangesOnlyTheShiftBit) {
    TextureTable table;
    table.add(1, 0, sized(4, 4));
    std::unique_ptr<Texture> replacement = sized(8, 8);
    table.replace(1, replacement.get(), false, false);
    const uint32_t version = table.versions[0];
    const uint32_t changes = table.changeCount;
    // The pointer is the one already set, so only the shift bit may change. Raising the version or
    // the change count would report a new texture where there is none.
    table.replace(1, replacement.get(), true, false);
    EXPECT_TRUE(table.shiftedByHalf.get(0));
    EXPECT_EQ(table.versions[0], version);
    EXPECT_EQ(table.changeCount, changes);
    // Same size but another object: identity decides what counts as a change, not the dimensions.
    std::unique_ptr<Texture> other = sized(8, 8);
    table.replace(1, other.get(), false, false);
    EXPECT_EQ(table.versions[0], version + 1);
    EXPECT_EQ(table.changeCount, changes + 1);
}

TEST(TextureTable, APooledReplacementLeavesTheUnreferencedListWhileASlotHoldsIt) {
    TextureTable table;
    ReplacementMap& map = table.replacementMap;
    // The flag after the path marks a texture as pooled. Only pooled ones count towards
    // cachedBytes and enter the unreferenced list, so the 500 bytes of b.png appear in neither.
    Texture* pooled = map.addLoadedTexture(sized(8, 8, 1, 1000), 0, "a.png", true, table.deleteList);
    Texture* preload = map.addLoadedTexture(sized(8, 8, 1, 500), 0, "b.png", false, table.deleteList);
    EXPECT_EQ(map.cachedBytes, 1000u);
    EXPECT_EQ(map.unreferencedList.size(), 1u);
    table.add(1, 0, sized(4, 4));
    table.add(2, 0, sized(4, 4));
    table.replace(1, pooled, false, true);
    table.replace(2, pooled, false, true);
    EXPECT_TRUE(map.unreferencedList.empty());
    // Two slots hold the texture, but its 1000 bytes count once: usedBytes follows the first and
    // the last reference, not each one.
    EXPECT_EQ(map.usedBytes, 1000u);
    map.evict(table.deleteList); // limit 0: only unreferenced pooled textures go
    EXPECT_EQ(map.getFromRelativePath(0, "a.png"), pooled);
    // Replacing a pooled texture gives back that slot's reference. One of two is left, so the
    // texture stays in use.
    table.replace(1, preload, false, false);
    EXPECT_EQ(map.usedBytes, 1000u) << "slot 2 still holds it";
    std::vector<uint64_t> evicted;
    // Both slots have been idle far longer than their age allows. Freeing slot 2 drops the last
    // reference, which makes the texture unreferenced again and open to the map's own eviction
    // below.
    ASSERT_TRUE(table.evict(500, evicted));
    EXPECT_EQ(map.usedBytes, 0u);
    // The path is marked as requested for layer 0. Evicting its texture must remove the mark as
    // well, or the path would still look requested and not be loaded again.
    map.layerRequestedPaths.resize(1);
    map.layerRequestedPaths[0].insert("a.png");
    map.evict(table.deleteList);
    EXPECT_EQ(map.getFromRelativePath(0, "a.png"), nullptr);
    EXPECT_EQ(map.getFromRelativePath(0, "b.png"), preload);
    EXPECT_TRUE(map.layerRequestedPaths[0].empty()) << "a later use requests it again";
    EXPECT_EQ(map.cachedBytes, 0u);
}

TEST(TextureTable, AddingALoadedKeyAgainKeepsTheLoadedTexture) {
    TextureTable table;
    ReplacementMap& map = table.replacementMap;
    Texture* first = map.addLoadedTexture(sized(8, 8, 1, 100), 1, "x.dds", true, table.deleteList);
    std::unique_ptr<Texture> second = sized(8, 8, 1, 100);
    const Texture* secondAddress = second.get();
    // The loaded texture wins because slots may already point at it. The newcomer goes to the
    // delete list, and the byte count and unreferenced list do not grow a second time.
    EXPECT_EQ(map.addLoadedTexture(std::move(second), 1, "x.dds", true, table.deleteList), first);
    ASSERT_EQ(table.deleteList.size(), 1u);
    EXPECT_EQ(table.deleteList[0].get(), secondAddress);
    EXPECT_EQ(map.cachedBytes, 100u);
    EXPECT_EQ(map.unreferencedList.size(), 1u);
    // The layer is part of the key, so two layers can hold the same relative path without
    // clashing.
    EXPECT_NE(ReplacementMap::key(0, "x.dds"), ReplacementMap::key(1, "x.dds"));
}

TEST(TextureTable, ClearHandsEveryTextureToTheDeleteList) {
    TextureTable table;
    ReplacementMap& map = table.replacementMap;
    Texture* pooled = map.addLoadedTexture(sized(8, 8, 1, 100), 0, "a.png", true, table.deleteList);
    map.lowMipTextures["a.png"].texture = sized(2, 2, 1, 50);
    // The low mip texture was put in the map by hand, so its 50 bytes are counted by hand too.
    map.usedBytes = 50;
    map.cachedLimitBytes = 7;
    table.add(1, 0, sized(4, 4));
    table.replace(1, pooled, false, true);
    // The slots let go of their replacements before the map hands its textures over, so that no
    // slot keeps a pointer to a texture that is about to be deleted.
    table.clearReplacements();
    map.clear(table.deleteList);
    // The pooled texture and the low mip one. The slot's own 4x4 texture stays in the table, which
    // is why the use below still finds it.
    EXPECT_EQ(table.deleteList.size(), 2u);
    EXPECT_EQ(map.usedBytes, 0u);
    EXPECT_EQ(map.cachedBytes, 0u);
    // The limit is a setting, not a count, so clearing keeps it.
    EXPECT_EQ(map.cachedLimitBytes, 7u);
    TextureUse use;
    ASSERT_TRUE(table.use(1, 0, use));
    EXPECT_FALSE(use.hasReplacement);
}

} // namespace
