// Scheduler task completion and task submission.
#include "game_test_kit.h"

#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t running = 0x8032D568;
constexpr uint32_t audio_task_word = 0x8032D56C;
constexpr uint32_t graphics_task_word = 0x8032D570;
constexpr uint32_t audio_enabled = 0x8032D57C;
constexpr uint32_t task = 0x80300000;
constexpr uint32_t graphics = 0x80301000;
constexpr uint32_t queue = 0x80302000;

// The default comparison lets whole vectors of calls be compared at once.
struct Seen {
    fn::Id callee;
    uint32_t a0;
    bool operator==(const Seen&) const = default;
};

// Turns the log into callee and first argument pairs. The argument is kept for the listed callees
// alone; for the others it is set to 0, so a leftover register value cannot upset a comparison.
std::vector<Seen> seen(std::initializer_list<fn::Id> with_argument) {
    std::vector<Seen> out;
    for (const auto& call : call_log()) {
        bool has = false;
        for (fn::Id id : with_argument) {
            has = has || id == call.callee;
        }
        out.push_back({call.callee, has ? call.a[0] : 0});
    }
    return out;
}

// Replaces the routines that completion can call, so a test sees each of them in the log. The
// yield query alone needs an answer; the others just record.
struct Fakes {
    Fake<fn::osSpTaskYielded_velkor> yielded;
    Fake<fn::func_8027E520> graphics_stamp;
    Fake<fn::func_8027E5CC> audio_stamp;
    Fake<fn::func_8024651C> start;
    Fake<fn::func_80246648> complete_at_once;
    Fake<fn::osSendMesg_velkor> send;
    explicit Fakes(uint32_t yielded_answer)
        : yielded([yielded_answer](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, yielded_answer); }) {}
};

const std::initializer_list<fn::Id> with_a0 = {fn::osSpTaskYielded_velkor, fn::func_8027E520, fn::func_8024651C,
                                               fn::osSendMesg_velkor};

} // namespace

// A task of kind 1 in state 2 has been asked to yield, so completion asks whether it did. Answer 0
// means it finished first: it is stamped and its state becomes 3. Answer 1 leaves it in state 2
// with no graphics stamp. The audio task's turn follows in both rows: func_8024651C starts it with
// 2 while audio is on, and func_80246648 is called instead while audio is off.
TEST(Group16_110, YieldRequestedTaskLetsThePendingAudioTaskStart) {
    struct Case {
        const char* what;
        uint32_t yielded_answer;
        uint8_t audio;
        uint32_t state_after;
        std::vector<Seen> calls;
    } cases[] = {
        {"finished anyway, audio on", 0, 1, 3,
         {{fn::osSpTaskYielded_velkor, task}, {fn::func_8027E520, 1}, {fn::func_8027E5CC, 0}, {fn::func_8024651C, 2}}},
        {"yielded, audio off", 1, 0, 2,
         {{fn::osSpTaskYielded_velkor, task}, {fn::func_8027E5CC, 0}, {fn::func_80246648, 0}}},
    };
    for (const Case& c : cases) {
        Fakes fakes(c.yielded_answer);
        Harness h;
        h.rdram.write_words(running, {task});
        h.rdram.write_words(task, {1});
        h.rdram.write_words(task + 0x48, {2});
        h.rdram.write(audio_enabled, {c.audio});
        h.call(func_802467FC, {{running, 4}, {task + 0x48, 4}});
        EXPECT_EQ(h.rdram.word(running), 0u) << c.what;
        EXPECT_EQ(h.rdram.word(task + 0x48), c.state_after) << c.what;
        EXPECT_EQ(seen(with_a0), c.calls) << c.what;
    }
}

// The graphics task's state decides what follows. State 2 resumes without a stamp, state 0 is
// stamped with 0 and then started, and state 3 is left alone. A zero queue word means nobody is
// told.
TEST(Group16_110, FinishedAudioTaskResumesGraphicsAndTellsItsQueue) {
    struct Case {
        const char* what;
        uint32_t graphics_task, graphics_state, done_queue;
        std::vector<Seen> calls;
    } cases[] = {
        {"graphics yielded", graphics, 2, queue,
         {{fn::func_8027E5CC, 0}, {fn::func_8024651C, 1}, {fn::osSendMesg_velkor, queue}}},
        {"graphics not started", graphics, 0, queue,
         {{fn::func_8027E5CC, 0}, {fn::func_8027E520, 0}, {fn::func_8024651C, 1}, {fn::osSendMesg_velkor, queue}}},
        {"graphics already finished, no queue", graphics, 3, 0, {{fn::func_8027E5CC, 0}}},
        {"no graphics task", 0, 0, queue, {{fn::func_8027E5CC, 0}, {fn::osSendMesg_velkor, queue}}},
    };
    for (const Case& c : cases) {
        Fakes fakes(0);
        Harness h;
        h.rdram.write_words(running, {task});
        h.rdram.write_words(audio_task_word, {task});
        h.rdram.write_words(graphics_task_word, {c.graphics_task});
        h.rdram.write_words(task, {2});
        // Three words in a row: the queue at +0x40, its message at +0x44 and state 1, running, at
        // +0x48.
        h.rdram.write_words(task + 0x40, {c.done_queue, 0x1234, 1});
        // Written even when no graphics task is set. That row thus has a startable task in memory,
        // and the missing start must come from the zero word.
        h.rdram.write_words(graphics + 0x48, {c.graphics_state});
        h.rdram.write(audio_enabled, {1});
        // Eight bytes from running also take in the audio word, since completion clears both.
        h.call(func_802467FC, {{running, 8}, {task + 0x48, 4}});
        EXPECT_EQ(h.rdram.word(running), 0u) << c.what;
        EXPECT_EQ(h.rdram.word(task + 0x48), 3u) << c.what;
        EXPECT_EQ(h.rdram.word(audio_task_word), 0u) << c.what;
        EXPECT_EQ(seen(with_a0), c.calls) << c.what;
        if (!fakes.send.calls().empty()) {
            EXPECT_EQ(fakes.send.calls()[0].a[1], 0x1234u);
            EXPECT_EQ(fakes.send.calls()[0].a[2], 0u);
        }
    }
}

// State 1 means no yield was asked for, so there is no query and the waiting audio task is not
// started: its word still names it afterwards. The finished graphics task goes to state 3 and gets
// a stamp with 1.
TEST(Group16_110, FinishedGraphicsTaskOnlyStampsTheProfiler) {
    Fakes fakes(0);
    Harness h;
    h.rdram.write_words(running, {graphics});
    h.rdram.write_words(audio_task_word, {task});
    h.rdram.write_words(graphics, {1});
    h.rdram.write_words(graphics + 0x48, {1});
    h.call(func_802467FC, {{running, 4}, {graphics + 0x48, 4}});
    EXPECT_EQ(h.rdram.word(graphics + 0x48), 3u);
    EXPECT_EQ(h.rdram.word(audio_task_word), task);
    EXPECT_EQ(seen(with_a0), (std::vector<Seen>{{fn::func_8027E520, 1}}));
}

// Two conditions must both hold: the audio byte is not zero and the submitted task is not null. If
// either fails, the hook is skipped as well as the send.
TEST(Group16_110, AudioTaskIsQueuedOnlyWhileAudioRuns) {
    struct Case {
        uint8_t audio;
        uint32_t submitted;
        bool queued;
    } cases[] = {{1, task, true}, {0, task, false}, {1, 0, false}};
    for (const Case& c : cases) {
        Fake<fn::func_80322F40_velkor> hook;
        Fake<fn::osSendMesg_velkor> send;
        Harness h;
        h.rdram.write(audio_enabled, {c.audio});
        h.args({c.submitted}).call(func_80246BB4);
        if (!c.queued) {
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        ASSERT_EQ(call_log().size(), 2u);
        // The hook has to run before the task is sent to the queue.
        EXPECT_EQ(call_log()[0].callee, fn::func_80322F40_velkor);
        ASSERT_EQ(send.calls().size(), 1u);
        EXPECT_EQ(send.calls()[0].a[0], 0x8033AE20u);
        EXPECT_EQ(send.calls()[0].a[1], task);
        // Zero makes the send non-blocking, so submitting does not wait for room in the queue.
        EXPECT_EQ(send.calls()[0].a[2], 0u);
    }
}
