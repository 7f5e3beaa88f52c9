/*
 * Pins down how slot map keys are built, reused and retired. A key joins a slot index with a
 * version that rises at each reuse, so an old key stops resolving once its slot is released.
 * Released keys wait in a queue, oldest first, and are reused only when more than 64 are waiting,
 * which is why several tests start with 65 inserts.
 */
#include "velkorui/slot_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using velkorui::SlotMap;

// The low 20 bits are the index and the next 10 the version: 0x00101000 is index 4096 at version
// 1.
constexpr uint32_t index_of(uint32_t key) { return key & 0xFFFFF; }
constexpr uint32_t version_of(uint32_t key) { return (key >> 20) & 0x3FF; }

std::vector<uint32_t> insert_many(SlotMap<int>& map, int count) {
    std::vector<uint32_t> keys;
    // Each value equals its insertion number, so a lookup can be checked against the key's
    // position.
    for (int i = 0; i < count; ++i) keys.push_back(map.insert(i));
    return keys;
}

TEST(SlotMap, ReleasedSlotsWaitUntilMoreThan64KeysAreQueued) {
    SlotMap<int> map;
    const std::vector<uint32_t> keys = insert_many(map, 65);
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(map.release(keys[i]));
    const uint32_t fresh = map.insert(100);
    EXPECT_EQ(index_of(fresh), 65u);
    EXPECT_EQ(version_of(fresh), 1u);

    // Releasing hands back the stored value, here 64. It is also the 65th waiting key, which lets
    // the next insert reuse a slot.
    EXPECT_EQ(map.release(keys[64]), 64);
    const uint32_t reused = map.insert(200);
    EXPECT_EQ(index_of(reused), index_of(keys[0])) << "the oldest released key is reused first";
    EXPECT_EQ(version_of(reused), 2u);
    EXPECT_EQ(*map.find(reused), 200);
    EXPECT_EQ(map.find(keys[0]), nullptr) << "the old key does not name the reused slot";
    // Slots 0 to 65 have been opened, but only 65 and the reused 0 are in use.
    EXPECT_EQ(map.size(), 2u);
}

TEST(SlotMap, ASlotReleasedAtVersion1023IsRetired) {
    SlotMap<int> map;
    for (uint32_t key : insert_many(map, 65)) map.release(key);
    // Each insert takes the oldest waiting key and its release queues it again at the back, so
    // slot 0 comes round every 65 inserts.
    uint32_t key = 0;
    for (;;) {
        key = map.insert(0);
        if (index_of(key) == 0 && version_of(key) == 1023) break;
        map.release(key);
    }
    const size_t waiting = map.num_free_keys();
    ASSERT_TRUE(map.release(key));
    EXPECT_EQ(map.num_free_keys(), waiting) << "the key of version 1024 does not exist, so none is queued";
    for (uint32_t version = 0; version < 1024; ++version) {
        EXPECT_EQ(map.find(version << 20), nullptr) << "version " << version;
    }
    for (int i = 0; i < 200; ++i) EXPECT_NE(index_of(map.insert(i)), 0u);
}

TEST(SlotMap, The4097thSlotOpensPage1) {
    SlotMap<int> map;
    const std::vector<uint32_t> keys = insert_many(map, 4097);
    EXPECT_EQ(map.num_pages(), 2u);
    // A page holds 4096 slots: index 0xFFF is the last on page 0 and 0x1000 the first on page 1,
    // both at version 1.
    EXPECT_EQ(keys[4095], 0x00100FFFu);
    EXPECT_EQ(keys[4096], 0x00101000u);
    EXPECT_EQ(*map.find(keys[4096]), 4096);
}

TEST(SlotMap, KeysThatNameNothingNeverResolve) {
    SlotMap<int> map;
    EXPECT_EQ(map.find(0x00100000), nullptr) << "no page yet";
    const std::vector<uint32_t> keys = insert_many(map, 3);
    // Three inserts gave out indices 0 to 2 at version 1, and each case departs from those keys in
    // its own way.
    struct Case {
        const char* what;
        uint32_t key;
    } cases[] = {
        {"wrong version", keys[1] + (1u << 20)},
        {"version 0", keys[1] & 0xFFFFF},
        {"index past the highest handed out", 3u | 1u << 20},
        {"missing page", 0x00101000u},
        {"none", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(map.find(c.key), nullptr) << c.what;
    // Bit 30 lies just above the version field.
    EXPECT_EQ(*map.find(keys[1] | 0x40000000u), 1) << "bit 30 is ignored";
    ASSERT_TRUE(map.release(keys[1]));
    EXPECT_EQ(map.find(keys[1]), nullptr);
    EXPECT_EQ(map.find(keys[1] + (1u << 20)), nullptr) << "a released slot's next key is not handed out yet";
    EXPECT_FALSE(map.release(keys[1]));
}

} // namespace
