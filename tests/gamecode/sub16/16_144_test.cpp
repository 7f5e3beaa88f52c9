// View sequence player.
#include "game_test_kit.h"

#include <functional>
#include <map>
#include <memory>

using namespace gvda;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::Range;

namespace {

// Tests a player that runs a timed sequence of step routines, one call per frame. The id at view +
// 0x30 selects a table of 8-byte entries, step indexes the entry and frame counts the frames spent
// on it. SequenceKit writes such a table, installs a fake for each entry and logs which entry ran
// with which count. A step can steer the player through shared memory by changing the counters or
// clearing the id, and the tests then check the log and the counters left behind.
constexpr uint32_t view = 0x80300000;
constexpr uint32_t target = 0x80300100;
constexpr uint32_t flags = 0x8033C84A;
constexpr uint32_t flags2 = 0x8033C848;
constexpr uint32_t step = 0x8033CA5A;
constexpr uint32_t frame = 0x8033CA5C;
constexpr uint32_t last = 0x8032DF54;
constexpr uint32_t yaw_step = 0x8033C75C;
constexpr uint32_t routine_base = 0x80400000;

// The range at flags2 also takes in flags, the one at step also takes in frame, and the one at
// target reaches the halfword at + 0x1E.
const std::initializer_list<Range> changes = {{view, 0x40}, {target, 0x20}, {flags2, 4}, {step, 4}, {last, 1}, {yaw_step, 2}};

struct StepRun {
    int entry;
    int16_t frame;
};

// A hand-made sequence: entry i's step is routine_base + 0x100 * i; each records the frame
// count it sees and may act.
struct SequenceKit {
    Harness h;
    std::vector<StepRun> runs;
    std::map<int, std::function<void(uint8_t*)>> acts;
    // The fakes use runs and acts through the kit, so steps is declared last and is therefore
    // destroyed first. The pointers keep each fake at a fixed address while the vector grows.
    std::vector<std::unique_ptr<IndirectFake>> steps;

    // The fakes capture this, so a kit must stay where it was built and must not be moved.
    SequenceKit(uint8_t id, uint32_t table, const std::vector<int16_t>& durations) {
        h.rdram.write_words(0x8032DF60, {target});
        h.rdram.write({view + 0x30}, {id});
        // The player zeroes this halfword when it resets the counters, so a surviving 0x5555 means
        // no reset took place.
        set16(target + 0x1E, 0x5555);
        for (size_t i = 0; i < durations.size(); ++i) {
            const uint32_t e = table + 8 * static_cast<uint32_t>(i);
            const uint32_t routine = routine_base + 0x100 * static_cast<uint32_t>(i);
            h.rdram.write_words(e, {routine});
            set16(e + 4, static_cast<uint16_t>(durations[i]));
            // The two bytes after the duration are nonzero, so reading the duration as more than a
            // halfword would give a wrong length.
            h.rdram.write({e + 6}, {0xEE, 0xFF});
            const int n = static_cast<int>(i);
            steps.push_back(std::make_unique<IndirectFake>(routine, [this, n](uint8_t* r, velkor_context* c) {
                EXPECT_EQ(gpr(c, reg::a0), view);
                // The count is logged before the act runs, so the log holds what the player passed
                // in, even when the act then overwrites frame.
                runs.push_back({n, lh(r, frame)});
                // acts is consulted on each call, so a test can add an act after building the kit.
                // The count check keeps entries without an act from calling an empty function.
                if (acts.count(n)) acts[n](r);
            }));
        }
    }
    void set16(uint32_t at, uint16_t value) { h.rdram.write({at}, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) h.args({view}).call(func_802994E8, changes);
    }
    int16_t s16(uint32_t at) { return static_cast<int16_t>(h.rdram.half(at)); }
};

bool operator==(const StepRun& a, const StepRun& b) { return a.entry == b.entry && a.frame == b.frame; }
std::ostream& operator<<(std::ostream& o, const StepRun& r) { return o << "(" << r.entry << "," << r.frame << ")"; }

} // namespace

TEST(Group16_144, EntriesRunForTheirDurationThenTheNextStarts) {
    SequenceKit k(145, 0x8032F544, {5, 2, 3});
    k.frames(9);
    // Nine frames are split 5 + 2 + 2, which leaves the third entry one frame short of its
    // duration of 3 and both step and frame at 2.
    EXPECT_EQ(k.runs, (std::vector<StepRun>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
    EXPECT_EQ(k.s16(step), 2);
    EXPECT_EQ(k.s16(frame), 2);
    EXPECT_EQ(k.h.rdram.half(target + 0x1E), 0x5555u);
}

// A duration of 0 marks the end: its step still runs, but the player then resets the counters and
// target + 0x1E and never goes on to the entry after it.
TEST(Group16_144, ADurationOfZeroResetsTheCountersEveryFrame) {
    SequenceKit k(145, 0x8032F544, {0, 4});
    k.set16(step, 0);
    k.frames(3);
    EXPECT_EQ(k.runs, (std::vector<StepRun>{{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(k.s16(step), 0);
    EXPECT_EQ(k.s16(frame), 0);
    EXPECT_EQ(k.h.rdram.half(target + 0x1E), 0u);
}

TEST(Group16_144, HoldingAndRestartingTheFrameCounter) {
    {
        SequenceKit k(145, 0x8032F544, {3, 3});
        // 0x7FFF holds the entry: the count neither advances nor ends it, so six frames stay on an
        // entry of three.
        k.acts[0] = [](uint8_t* r) { sh(r, frame, 0x7FFF); };
        k.frames(6);
        EXPECT_EQ(k.runs.size(), 6u);
        for (const StepRun& r : k.runs) EXPECT_EQ(r.entry, 0);
        EXPECT_EQ(k.s16(step), 0);
        EXPECT_EQ(k.s16(frame), 0x7FFF);
    }
    {
        // the counter stops counting at 0x3FFF
        SequenceKit k(145, 0x8032F544, {0x4000, 3});
        // The duration of 0x4000 is one more than the count can reach, so this entry never ends by
        // itself.
        k.set16(frame, 0x3FFE);
        k.frames(3);
        EXPECT_EQ(k.runs, (std::vector<StepRun>{{0, 0x3FFE}, {0, 0x3FFF}, {0, 0x3FFF}}));
        EXPECT_EQ(k.s16(frame), 0x3FFF);
    }
    {
        SequenceKit k(145, 0x8032F544, {2, 3});
        // 0x8000 is negative as a signed halfword and restarts the sequence, so the next frame
        // runs entry 0 from count 0, although entry 1 had two frames left.
        k.acts[1] = [](uint8_t* r) { sh(r, frame, 0x8000); };
        k.frames(4);
        EXPECT_EQ(k.runs, (std::vector<StepRun>{{0, 0}, {0, 1}, {1, 0}, {0, 0}}));
        EXPECT_EQ(k.h.rdram.half(target + 0x1E), 0u);
    }
    {
        // the duration is the one of the entry whose step ran, read before the step moves the index
        SequenceKit k(145, 0x8032F544, {1, 0, 5});
        // Entry 0 lasts one frame and moves the index to 1, and the player then advances it to 2.
        // Had the duration come from entry 1, its 0 would have reset the index to 0.
        k.acts[0] = [](uint8_t* r) { sh(r, step, 1); };
        k.frames(1);
        EXPECT_EQ(k.s16(step), 2);
        EXPECT_EQ(k.s16(frame), 0);
    }
}

TEST(Group16_144, AStepThatClearsTheIdEndsTheSequenceAndNamesIt) {
    for (bool ends : {false, true}) {
        SequenceKit k(172, 0x8032F4D4, {4});
        k.h.rdram.write({last}, {0x33});
        if (ends) k.acts[0] = [](uint8_t* r) { sb(r, view + 0x30, 0); };
        k.frames(1);
        // The id must be remembered from before the step, since by now the byte in the view is 0.
        EXPECT_EQ(k.h.rdram.byte(last), ends ? 172u : 0x33u);
        EXPECT_EQ(k.h.rdram.byte(view + 0x30), ends ? 0u : 172u);
    }
    // with no id at all nothing is named
    SequenceKit k(0, 0x8032F4D4, {4});
    k.h.rdram.write({last}, {0x33});
    k.frames(1);
    EXPECT_TRUE(k.runs.empty());
    EXPECT_EQ(k.h.rdram.byte(last), 0x33u);
}

TEST(Group16_144, EveryIdFindsItsTable) {
    const std::map<int, uint32_t> tables = {
        {130, 0x8032F574}, {131, 0x8032F59C}, {133, 0x8032F5F4}, {134, 0x8032F634}, {135, 0x8032F63C}, {139, 0x8032F554},
        {140, 0x8032F5C4}, {141, 0x8032F5DC}, {142, 0x8032F674}, {143, 0x8032F74C}, {144, 0x8032F734}, {145, 0x8032F544},
        {147, 0x8032F65C}, {149, 0x8032F774}, {150, 0x8032F69C}, {151, 0x8032F784}, {152, 0x8032F6F4}, {153, 0x8032F70C},
        {154, 0x8032F714}, {155, 0x8032F71C}, {156, 0x8032F72C}, {157, 0x8032F794}, {158, 0x8032F7A4}, {160, 0x8032F64C},
        {161, 0x8032F76C}, {162, 0x8032F7D4}, {163, 0x8032F7D4}, {164, 0x8032F6CC}, {165, 0x8032F754}, {166, 0x8032F75C},
        {167, 0x8032F764}, {168, 0x8032F6DC}, {169, 0x8032F7B4}, {170, 0x8032F7C4}, {171, 0x8032F7EC}, {172, 0x8032F4D4},
        {173, 0x8032F60C}, {174, 0x8032F534}, {175, 0x8032F74C}, {176, 0x8032F624}, {177, 0x8032F564}, {178, 0x8032F56C},
        {179, 0x8032F6AC}, {180, 0x8032F6BC}, {181, 0x8032F6FC},
    };
    // one entry in every table, each with a duration of its own: the entry of the id's
    // table is the one whose duration the frame count reaches
    SequenceKit k(0, 0x8032F4D4, {});
    // Some ids share a table, such as 162 and 163, so durations are kept by table address and each
    // table is written once. One entry per table is also all that fits, because some tables start
    // only 8 bytes apart.
    std::map<uint32_t, int16_t> duration_of;
    int ran = 0;
    IndirectFake routine(routine_base, [&ran](uint8_t*, velkor_context*) { ++ran; });
    for (const auto& [id, table] : tables) {
        if (duration_of.count(table)) continue;
        // The size is read before the insertion below, so the first table gets 100, the next 101
        // and so on.
        const int16_t d = static_cast<int16_t>(100 + duration_of.size());
        duration_of[table] = d;
        // Shifting by 16 puts the duration in the high half of the second word, which is the
        // halfword at + 4.
        k.h.rdram.write_words(table, {routine_base, static_cast<uint32_t>(d) << 16});
    }
    std::vector<int> ids;
    for (const auto& entry : tables) ids.push_back(entry.first);
    // These ids have no table; they include gaps within the range and values on both sides of it.
    for (int id : {0, 1, 129, 132, 136, 137, 138, 146, 148, 159, 182, 200, 255}) ids.push_back(id);
    for (int id : ids) {
        SCOPED_TRACE(id);
        const auto it = tables.find(id);
        ran = 0;
        k.h.rdram.write({view + 0x30}, {static_cast<uint8_t>(id)});
        k.set16(step, 0);
        const int16_t d = it != tables.end() ? duration_of[it->second] : 50;
        // The count starts one short, so a single frame completes the entry: for a duration of 100
        // it goes from 99 to 100, and the player moves to step 1.
        k.set16(frame, static_cast<uint16_t>(d - 1));
        k.set16(target + 0x1E, 0x5555);
        k.frames(1);
        if (it != tables.end()) {
            EXPECT_EQ(ran, 1);
            EXPECT_EQ(k.s16(step), 1);
            EXPECT_EQ(k.s16(frame), 0);
        } else {
            EXPECT_EQ(ran, 0);
            // An id without a table is treated like an end: the count of 49 set above drops to 0
            // and target + 0x1E is cleared, with no step run.
            EXPECT_EQ(k.s16(frame), 0);
            EXPECT_EQ(k.h.rdram.half(target + 0x1E), 0u);
        }
    }
}

TEST(Group16_144, EachFrameClearsTheViewBitsAndTheYawStep) {
    SequenceKit k(145, 0x8032F544, {4});
    k.set16(flags, 0x0003);
    k.set16(flags2, 0x0101);
    k.set16(yaw_step, 0x0123);
    k.acts[0] = [](uint8_t* r) {
        // These checks sit inside the step because the bits must already be cleared when it runs.
        // Only bit 0 of flags and bit 0x0100 of flags2 go; the other set bits stay.
        EXPECT_EQ(lhu(r, flags), 0x0002u);
        EXPECT_EQ(lhu(r, flags2), 0x0001u);
    };
    k.frames(1);
    // Without this, the checks inside the act would pass unnoticed if the step never ran.
    ASSERT_EQ(k.runs.size(), 1u);
    EXPECT_EQ(k.h.rdram.half(yaw_step), 0u);
}
