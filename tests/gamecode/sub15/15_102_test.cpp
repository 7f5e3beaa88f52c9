// Start-up thread and signal-processor task start.
#include "game_test_kit.h"

#include <cstdio>
#include <cstdlib>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Checks the start of a task record, a one-byte request flag and the order of thread 1's start-up
// calls. The routines' callees are replaced by fakes that write to one shared call log, so a test
// can compare order and arguments across different callees. That log outlives a single run, which
// is why it is cleared before its positions are read. Thread 1's entry ends in an idle loop, so
// its checks sit inside the last fake it reaches. That fake prints a verdict and ends the child
// process, and the parent test matches the printed text.
constexpr uint32_t running_task = 0x8032D568;
constexpr uint32_t audio_record = 0x8032D56C;
constexpr uint32_t graphics_record = 0x8032D570;
constexpr uint32_t audio_request = 0x8032D57C;
constexpr uint32_t hold_main_thread = 0x8032D590;
constexpr uint32_t boot_word = 0x80000300;

} // namespace

// Kind 2 picks the record whose address is held at audio_record; 0, 1 and 3 all pick the graphics
// one. Kinds on both sides of 2 are tried so that a range comparison would not pass for an
// equality test.
TEST(Group15_102, TaskStartPicksTheRecordByKind) {
    constexpr uint32_t audio = 0x80301000;
    constexpr uint32_t graphics = 0x80302000;
    struct Case {
        uint32_t kind;
        uint32_t started;
    };
    for (const Case c : {Case{2, audio}, Case{0, graphics}, Case{1, graphics}, Case{3, graphics}}) {
        SCOPED_TRACE(c.kind);
        // The size check below expects exactly two entries, so calls left by the previous kind
        // must go first.
        gvda::testing::call_log().clear();
        // The load leaves a0 changed, as any callee may: the start must get the record again.
        Fake<fn::osSpTaskLoad_velkor> load([](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::a0, 0x80399990); });
        Fake<fn::osSpTaskStartGo_velkor> go;
        Harness h;
        h.rdram.write_words(audio_record, {audio});
        h.rdram.write_words(graphics_record, {graphics});
        h.args({c.kind}).call(func_8024651C, {{running_task, 4}, {c.started + 0x48, 4}});
        // Two marks are left by a start: the global word points to the chosen record, and the
        // record's own word at +0x48 becomes 1.
        EXPECT_EQ(h.rdram.word(running_task), c.started);
        EXPECT_EQ(h.rdram.word(c.started + 0x48), 1u);
        const auto& log = gvda::testing::call_log();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].callee, fn::osSpTaskLoad_velkor);
        EXPECT_EQ(log[0].a[0], c.started);
        EXPECT_EQ(log[1].callee, fn::osSpTaskStartGo_velkor);
        // The load fake has put 0x80399990 into a0, so this holds only if the routine sets a0
        // again before the second call.
        EXPECT_EQ(log[1].a[0], c.started);
    }
}

TEST(Group15_102, AudioRequestSetsOnlyTheFlagByte) {
    Harness h;
    // The neighbours hold nonzero values so that a wider store would show: a word store would
    // overwrite the 0x11 at +1.
    h.rdram.write(audio_request, {0, 0x11, 0x22, 0x33});
    h.call(func_80246C9C, {{audio_request, 1}});
    EXPECT_EQ(h.rdram.byte(audio_request), 1u);
    EXPECT_EQ(h.rdram.byte(audio_request + 1), 0x11u);
    h.call(func_802461EC);
}

namespace {

// Runs thread 1's entry with every OS routine faked; the fake of the priority drop, the last
// step before the idle loop, checks the calls so far and ends the child process with the
// verdict.
void run_thread_one(uint32_t boot, int8_t hold) {
    gvda::testing::call_log().clear();
    Fake<fn::osCreateViManager_velkor> vi_manager;
    Fake<fn::osViSetMode_velkor> mode;
    Fake<fn::osViBlack_velkor> black;
    Fake<fn::osViSetSpecialFeatures_velkor> features;
    Fake<fn::osCreatePiManager_velkor> pi_manager;
    Fake<fn::func_80246338> create;
    Fake<fn::osStartThread_velkor> start;
    Fake<fn::osSetThreadPri_velkor> priority([=](uint8_t*, velkor_context*) {
        const auto& log = gvda::testing::call_log();
        std::vector<fn::Id> want = {fn::osCreateViManager_velkor, fn::osViSetMode_velkor,
                                    fn::osViBlack_velkor, fn::osViSetSpecialFeatures_velkor,
                                    fn::osViSetSpecialFeatures_velkor, fn::osCreatePiManager_velkor,
                                    fn::func_80246338};
        // A held main thread drops one entry from the list, giving eight calls instead of nine.
        // The priority call is therefore at index 7 or 8, and is read through back() further down.
        if (hold == 0) {
            want.push_back(fn::osStartThread_velkor);
        }
        want.push_back(fn::osSetThreadPri_velkor);
        // Comparing sizes first keeps the fixed indexes below in range; every later check is
        // joined with ok &&, so a short log is not indexed.
        bool ok = log.size() == want.size();
        for (size_t i = 0; ok && i < want.size(); ++i) {
            ok = log[i].callee == want[i];
        }
        // Boot word 1 selects the first record; 0 and 7 both select the second.
        const uint32_t mode_record = boot == 1 ? 0x803350B0u : 0x80335510u;
        ok = ok && log[0].a[0] == 254 && log[1].a[0] == mode_record && log[2].a[0] == 1 && log[3].a[0] == 0x40 &&
             log[4].a[0] == 0x02;
        ok = ok && log[5].a == std::array<uint32_t, 4>{150, 0x8033ADF0, 0x8033AE40, 32};
        ok = ok && log[6].a == std::array<uint32_t, 4>{0x8033A8E0, 3, 0x802469B8, 0} &&
             log[6].stack[0] == 0x80202E00 && log[6].stack[1] == 100;
        if (hold == 0) {
            // The thread started must be the same record that was passed first to func_80246338.
            ok = ok && log[7].a[0] == 0x8033A8E0;
        }
        ok = ok && log.back().a[0] == 0 && log.back().a[1] == 0;
        // Both verdicts end with the same exit status, so the text alone tells success from
        // failure.
        std::printf(ok ? "start-up order as expected\n" : "start-up order wrong\n");
        // _Exit does not flush stdio buffers, so without this the verdict could be lost.
        std::fflush(stdout);
        // Without the exit handlers: this forked child has none of the parent's other threads,
        // which the static objects' destructors would wait for.
        std::_Exit(1);
    });
    Harness h;
    h.rdram.write_words(boot_word, {boot});
    h.rdram.write(hold_main_thread, {static_cast<uint8_t>(hold)});
    h.args({0x1234}).call(func_80246CF0);
}

} // namespace

TEST(Group15_102, ThreadOneStartsTheManagersAndTheMainThread) {
    EXPECT_GAME_EXIT(run_thread_one(1, 0), "start-up order as expected");
}

TEST(Group15_102, AnyOtherBootWordPicksTheSecondVideoMode) {
    EXPECT_GAME_EXIT(run_thread_one(0, 0), "start-up order as expected");
    EXPECT_GAME_EXIT(run_thread_one(7, 0), "start-up order as expected");
}

// The hold byte is written as 0xFF, the signed value -1, which shows that a negative value holds
// the thread as well.
TEST(Group15_102, AHeldMainThreadIsCreatedButNotStarted) {
    EXPECT_GAME_EXIT(run_thread_one(1, -1), "start-up order as expected");
}
