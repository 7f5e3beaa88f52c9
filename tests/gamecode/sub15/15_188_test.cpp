// Sound request queue, channel switches and small sound settings.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// switches is a row of ten bytes, one per switch. queue holds two bytes per entry, the id first
// and then the priority, and six entries fill its 12 bytes. count is a single byte kept apart from
// the queue, and player_flags is a word.
constexpr uint32_t switches = 0x80333208;
constexpr uint32_t table = 0x80364B78;
constexpr uint32_t queue = 0x80364B88;
constexpr uint32_t count = 0x80333238;
constexpr uint32_t player_flags = 0x80222618;

using Entry = std::pair<uint8_t, uint8_t>; // id, priority

// Writes the entries as packed id and priority pairs and sets the count byte to match. There is no
// check against the six-entry limit, so a longer list would run past the queue's 12 bytes.
void plant_queue(Harness& h, const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes;
    for (const auto& [id, priority] : entries) {
        bytes.push_back(id);
        bytes.push_back(priority);
    }
    // With no entries only the count changes, and the old queue bytes stay in memory.
    if (!bytes.empty()) {
        h.rdram.write(queue, bytes);
    }
    h.rdram.write(count, {static_cast<uint8_t>(entries.size())});
}

// The caller passes n, not the count byte, because a request placed behind the front can leave
// more entries in memory than the count says.
std::vector<Entry> read_queue(Harness& h, size_t n) {
    std::vector<Entry> out;
    for (size_t i = 0; i < n; ++i) {
        out.emplace_back(h.rdram.byte(queue + 2 * i), h.rdram.byte(queue + 2 * i + 1));
    }
    return out;
}

} // namespace

TEST(Group15_188, SwitchesByMask) {
    Harness h;
    h.rdram.write(switches, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x77});
    // 0xFC05 has bits 0, 2 and 10 to 15 set. Only switches 0 and 2 turn on: there are ten
    // switches, so the higher bits must be ignored, and the 0x77 just past the row must survive.
    h.args({2, 0xFC05}).call(func_8032174C, {{switches, 10}});
    EXPECT_EQ(h.rdram.read(switches, 11), (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x77}));
    h.rdram.write(switches, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // 0x10201 has bits 0, 9 and 16 set, so the first and last switches are cleared and bit 16 has
    // no effect.
    h.args({2, 0x10201}).call(func_8032180C, {{switches, 10}});
    EXPECT_EQ(h.rdram.read(switches, 10), (std::vector<uint8_t>{0, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
}

TEST(Group15_188, ByteTableSetter) {
    Harness h;
    // Both arguments are cut to a byte: index 0x1FF becomes 0xFF and value 0x1234 becomes 0x34.
    h.args({0x1FF, 0x1234}).call(func_803218D8, {{table + 0xFF, 1}});
    EXPECT_EQ(h.rdram.byte(table + 0xFF), 0x34u);
}

TEST(Group15_188, RequestQueue) {
    struct Case {
        const char* name;
        uint32_t player;
        uint32_t id;
        // The low byte is the id, so 0x1105 is looked up and started as 5.
        uint32_t parameter;
        // The high byte of the low 16 bits is the priority: 0x0920 gives 9, and 0x4000 gives 0x40.
        std::vector<Entry> before;
        bool player_enabled;
        std::vector<Entry> after;
        // Kept apart from after.size() because the two can differ: inserting {8, 7} between two
        // entries leaves three in memory and a count of 2.
        uint8_t count_after;
        // The player, id and parameter that func_80320544 receives, already cut to size.
        std::vector<std::array<uint32_t, 3>> started;
        std::vector<uint32_t> handed_back;
    };
    const std::vector<Case> cases = {
        {"a set player starts at once", 3, 0x1105, 0xABCD, {{1, 9}}, false, {{1, 9}}, 1, {{3, 5, 0xABCD}}, {}},
        {"an empty queue starts it", 0, 7, 0x4000, {}, false, {{7, 0x40}}, 1, {{0, 7, 0x4000}}, {}},
        {"a seventh request is dropped", 0, 7, 0x4000, {{1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}}, false,
         {{1, 9}, {2, 9}, {3, 9}, {4, 9}, {5, 9}, {6, 9}}, 6, {}, {}},
        {"the front again restarts it", 0, 1, 0x0920, {{1, 9}, {2, 5}}, false, {{1, 9}, {2, 5}}, 2, {{0, 1, 0x0920}}, {}},
        {"a queued one behind hands the front back", 0, 2, 0x0500, {{1, 9}, {2, 5}}, false, {{1, 9}, {2, 5}}, 2, {}, {1}},
        {"with the player enabled nothing happens", 0, 2, 0x0500, {{1, 9}, {2, 5}}, true, {{1, 9}, {2, 5}}, 2, {}, {}},
        {"below every priority goes to the front", 0, 8, 0x0100, {{1, 9}, {2, 5}}, false, {{8, 1}, {1, 9}, {2, 5}}, 3,
         {{0, 8, 0x0100}}, {}},
        {"above the front goes to the front", 0, 8, 0x0A00, {{1, 9}, {2, 5}}, false, {{8, 10}, {1, 9}, {2, 5}}, 3,
         {{0, 8, 0x0A00}}, {}},
        {"behind the front keeps the count", 0, 8, 0x0700, {{1, 9}, {2, 5}}, false, {{1, 9}, {8, 7}, {2, 5}}, 2, {}, {}},
        {"equal priority goes before", 0, 8, 0x0500, {{1, 9}, {2, 5}, {3, 2}}, false, {{1, 9}, {8, 5}, {2, 5}, {3, 2}}, 3,
         {}, {}},
        {"priorities above 0x7F are unsigned", 0, 8, 0x1000, {{1, 0x90}, {2, 5}}, false, {{1, 0x90}, {8, 0x10}, {2, 5}}, 2,
         {}, {}},
        {"the id and parameter are cut to 8 and 16 bits", 0, 0x301, 0x10920, {{1, 9}, {2, 5}}, false, {{1, 9}, {2, 5}}, 2,
         {{0, 1, 0x0920}}, {}},
        {"a flag of 0x100 is the byte 0", 0x100, 7, 0x4000, {}, false, {{7, 0x40}}, 1, {{0, 7, 0x4000}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80320544> start;
        Fake<fn::func_80321BAC> hand_back;
        Harness h;
        plant_queue(h, c.before);
        // The disabled value sets every bit except the top one, so these cases show that the top
        // bit alone marks the player as enabled.
        h.rdram.write_words(player_flags, {c.player_enabled ? 0x80000000u : 0x7FFFFFFFu});
        h.args({c.player, c.id, c.parameter}).call(func_803219AC, {{queue, 12}, {count, 1}});
        EXPECT_EQ(read_queue(h, c.after.size()), c.after);
        EXPECT_EQ(h.rdram.byte(count), c.count_after);
        ASSERT_EQ(start.calls().size(), c.started.size());
        for (size_t i = 0; i < c.started.size(); ++i) {
            EXPECT_EQ(start.calls()[i].a[0], c.started[i][0]);
            EXPECT_EQ(start.calls()[i].a[1], c.started[i][1]);
            EXPECT_EQ(start.calls()[i].a[2], c.started[i][2]);
        }
        ASSERT_EQ(hand_back.calls().size(), c.handed_back.size());
        for (size_t i = 0; i < c.handed_back.size(); ++i) {
            EXPECT_EQ(hand_back.calls()[i].a[0], c.handed_back[i]);
        }
    }
}

// An entry left past the counted ones is not searched: a request below both counted ones
// still starts at once and goes to the front.
TEST(Group15_188, AStaleEntryPastTheCountIsNotSearched) {
    Fake<fn::func_80320544> start;
    Harness h;
    plant_queue(h, {{1, 9}, {2, 5}, {6, 8}});
    // plant_queue set the count to 3. Lowering it to 2 leaves {6, 8} in memory behind the counted
    // entries.
    h.rdram.write(count, {2});
    h.args({0, 8, 0x0100}).call(func_803219AC, {{queue, 12}, {count, 1}});
    ASSERT_EQ(start.calls().size(), 1u);
    EXPECT_EQ(start.calls()[0].a[1], 8u);
    EXPECT_EQ(h.rdram.byte(count), 3u);
    // Both counted entries move up one place, and {2, 5} lands on the slot that held the stale
    // pair.
    EXPECT_EQ(h.rdram.read(queue, 6), (std::vector<uint8_t>{8, 1, 1, 9, 2, 5}));
}

TEST(Group15_188, FrontQuery) {
    Harness h;
    plant_queue(h, {});
    // The count is 0 while the bytes look like an entry. The answer must come from the count, or
    // 0x3412 would be returned instead of 0xFFFF.
    h.rdram.write(queue, {0x12, 0x34});
    h.sets({reg::v0}).call(func_80321D5C);
    EXPECT_EQ(h.v0(), 0xFFFFu);
    plant_queue(h, {{0x21, 0x83}});
    h.sets({reg::v0}).call(func_80321D5C);
    // The priority is the high byte and the id the low byte, so {0x21, 0x83} reads as 0x8321.
    EXPECT_EQ(h.v0(), 0x8321u);
    plant_queue(h, {{0xA1, 0x83}}); // both bytes read unsigned
    h.sets({reg::v0}).call(func_80321D5C);
    EXPECT_EQ(h.v0(), 0x83A1u);
}

TEST(Group15_188, PendingVolumeRequestEnds) {
    for (const uint8_t pending : {1, 0}) {
        // The call log is shared between fakes and passes, so without this the second pass would
        // find the first pass's two calls.
        gvda::testing::call_log().clear();
        Fake<fn::func_80320F68> volume;
        Fake<fn::func_80320678> request;
        Harness h;
        h.rdram.write(0x80364B82, {pending});
        // Non-zero start values make the clearing visible when a request is pending, and the lack
        // of it when none is.
        h.rdram.write(0x80333230, {5});
        h.rdram.write(0x80333234, {6});
        h.args({0x12345678}).call(func_80321F48, {{0x80364B82, 1}, {0x80333230, 1}, {0x80333234, 1}});
        if (pending == 0) {
            EXPECT_TRUE(gvda::testing::call_log().empty());
            EXPECT_EQ(h.rdram.byte(0x80333230), 5u);
            continue;
        }
        EXPECT_EQ(h.rdram.byte(0x80364B82), 0u);
        EXPECT_EQ(h.rdram.byte(0x80333230), 0u);
        EXPECT_EQ(h.rdram.byte(0x80333234), 0u);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].callee, fn::func_80320F68);
        // The argument is cut to 16 bits, 0x12345678 to 0x5678, and both calls receive the same
        // cut value. The volume call has to come first.
        EXPECT_EQ(log[0].a[0], 0x5678u);
        EXPECT_EQ(log[1].callee, fn::func_80320678);
        EXPECT_EQ(log[1].a[0], 1u);
        EXPECT_EQ(log[1].a[1], 0x5678u);
    }
}

TEST(Group15_188, FixedMusicCue) {
    Fake<fn::func_80320544> start;
    Fake<fn::func_80320F68> volume;
    Harness h;
    // No arguments are set, so the values checked below come from the function itself.
    h.call(func_803221F4, {{0x8033322C, 1}});
    ASSERT_EQ(start.calls().size(), 1u);
    EXPECT_EQ(start.calls()[0].a[0], 1u);
    EXPECT_EQ(start.calls()[0].a[1], 28u);
    EXPECT_EQ(start.calls()[0].a[2], 0u);
    EXPECT_EQ(h.rdram.byte(0x8033322C), 148u);
    ASSERT_EQ(volume.calls().size(), 1u);
    EXPECT_EQ(volume.calls()[0].a[0], 50u);
}
