// Fatal report and call-name trace: the pieces of a report, the trace list, push and pop.
#include "menu_test_support.h"

#include <csignal>
#include <unistd.h>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using menu_test::FatalTrap;

namespace {

constexpr uint32_t trace_stack = 0x801BA328;
constexpr uint32_t trace_depth = 0x801A8410;
constexpr uint32_t format_at = 0x80200000;

constexpr uint32_t piece_trace_line = 0x801B8434;
constexpr uint32_t piece_d = 0x801B8440;
constexpr uint32_t piece_f = 0x801B8444;
constexpr uint32_t piece_s = 0x801B8448;
constexpr uint32_t piece_c = 0x801B844C;
constexpr uint32_t piece_x = 0x801B8450;
constexpr uint32_t piece_other = 0x801B8454;
constexpr uint32_t piece_backslash = 0x801B8458;
constexpr uint32_t piece_newline = 0x801B845C;
constexpr uint32_t piece_char = 0x801B8460;
constexpr uint32_t piece_before = 0x801B8464;
constexpr uint32_t piece_after = 0x801B8468;

struct Piece {
    uint32_t piece;
    uint32_t value; // a1, or a2 for the double piece
    uint32_t value_low = 0; // a3 of the double piece
    bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p) {
    return out << std::hex << "{0x" << p.piece << ", 0x" << p.value << ", 0x" << p.value_low << "}";
}

// The pieces a faked formatter received, the values as the piece takes them.
std::vector<Piece> pieces_of(const gvda::testing::CallList& calls) {
    std::vector<Piece> out;
    for (const auto& c : calls) {
        if (c.a[0] == piece_f) {
            out.push_back({c.a[0], c.a[2], c.a[3]});
        } else if (c.a[0] == piece_newline || c.a[0] == piece_backslash || c.a[0] == piece_before ||
                   c.a[0] == piece_after) {
            out.push_back({c.a[0], 0});
        } else {
            out.push_back({c.a[0], c.a[1]});
        }
    }
    return out;
}

} // namespace

TEST(Group11_131, TheReportPrintsEachPieceThenTheTraceThenHalts) {
    struct Case {
        const char* format;
        uint32_t a1, a2, a3;
        std::initializer_list<uint32_t> stack;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"%d", 5, 0, 0, {}, {{piece_d, 5}}},
        {"%q%d", 7, 0, 0, {}, {{piece_other, 'q'}, {piece_d, 7}}},
        // The first double skips a1: the list pointer is aligned up to 8 first.
        {"%f", 0x11111111, 0x3FF80000, 0x00000001, {}, {{piece_f, 0x3FF80000, 0x00000001}}},
        {"%d%f", 3, 0x40000000, 0x2, {}, {{piece_d, 3}, {piece_f, 0x40000000, 0x2}}},
        {"ab%", 0, 0, 0, {}, {{piece_char, 'a'}, {piece_char, 'b'}, {piece_other, 0}}},
        {"x\n\\%c%s%x", 0x80FFFF41, 0x80201000, 0xBEEF, {},
         {{piece_char, 'x'}, {piece_newline, 0}, {piece_backslash, 0}, {piece_c, 0xFFFFFF80}, {piece_s, 0x80201000},
          {piece_x, 0xBEEF}}},
        {"%d%d%d%d%d", 1, 2, 3, {4, 5}, {{piece_d, 1}, {piece_d, 2}, {piece_d, 3}, {piece_d, 4}, {piece_d, 5}}},
        {"\xE9", 0, 0, 0, {}, {{piece_char, 0xFFFFFFE9}}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_8019B53C> print;
        Fake<fn::func_8019BB0C> halt;
        Harness h;
        menu_test::plant_text(h.rdram, format_at, c.format);
        h.args({format_at, c.a1, c.a2, c.a3}).stack_args(c.stack).call(func_8018D298);

        std::vector<Piece> expected = c.pieces;
        expected.push_back({piece_before, 0});
        expected.push_back({piece_after, 0});
        EXPECT_EQ(pieces_of(print.calls()), expected) << ::testing::PrintToString(std::string(c.format));
        ASSERT_EQ(halt.calls().size(), 1u);
        EXPECT_EQ(halt.calls()[0].a[0], 0xFFFFFFFFu);
        // a0-a3 went to the caller's home words, a1-a3 there running on into the stack words.
        const uint32_t home = gvda::testing::stack_top;
        EXPECT_EQ(h.rdram.word(home + 4), c.a1);
        EXPECT_EQ(h.rdram.word(home + 8), c.a2);
        EXPECT_EQ(h.rdram.word(home + 12), c.a3);
    }
}

TEST(Group11_131, TheTraceIsListedBetweenTheFramingPieces) {
    Fake<fn::func_8019B53C> print;
    Fake<fn::func_8019BB0C> halt;
    Harness h;
    h.rdram.write_words(trace_stack, {0x801B9114, 0x801B9120, 0x801B914C});
    h.rdram.write_words(trace_depth, {2});
    menu_test::plant_text(h.rdram, format_at, "");
    h.args({format_at}).call(func_8018D298);
    EXPECT_EQ(pieces_of(print.calls()), (std::vector<Piece>{{piece_before, 0},
                                                            {piece_trace_line, 0x801B9114},
                                                            {piece_trace_line, 0x801B9120},
                                                            {piece_after, 0}}));
}

TEST(Group11_131, TheMessageAloneGoesToTheReport) {
    Fake<fn::func_8018D298> report;
    Harness h;
    h.args({0x801B92D8}).call(func_8018D1F8);
    ASSERT_EQ(report.calls().size(), 1u);
    EXPECT_EQ(report.calls()[0].a[0], 0x801B92D8u);
}

TEST(Group11_131, SixtyThreeNestedPushesWorkAndTheSixtyFourthReportsAFullStack) {
    FatalTrap trap;
    Harness h;
    for (uint32_t i = 0; i < 62; ++i) {
        set_gpr(h.ctx.get(), reg::a0, 0x801B0000 + 4 * i);
        func_8018D560(h.rdram.data(), h.ctx.get());
    }
    h.args({0x801B0000 + 4 * 62}).call(func_8018D560, {{trace_stack, 256}, {trace_depth, 4}});
    EXPECT_EQ(h.rdram.word(trace_depth), 63u);
    for (uint32_t i = 0; i <= 62; ++i) {
        EXPECT_EQ(h.rdram.word(trace_stack + 4 * i), 0x801B0000u + 4 * i) << i;
    }
    EXPECT_EQ(h.rdram.word(trace_stack + 4 * 63), 0u); // the terminator after the top entry
    EXPECT_FATAL(h.args({0x801BFFF0}).call(func_8018D560), 0x801B846C);
    EXPECT_EQ(h.rdram.word(trace_stack + 4 * 63), 0x801BFFF0u);
    EXPECT_EQ(h.rdram.word(trace_depth), 64u);
    EXPECT_EQ(h.rdram.word(trace_stack + 4 * 64), 0u); // nothing stored past the stack
}

// Past a full stack (a push from another thread after the report) the depth still counts,
// but nothing is stored outside the 64 entries and the list stops at them.
TEST(Group11_131, NothingIsStoredOrListedPastTheSixtyFourEntries) {
    FatalTrap trap;
    Harness h;
    h.rdram.write_words(trace_depth, {64});
    h.rdram.write_words(trace_stack + 4 * 64, {0xA5A5A5A5, 0x5A5A5A5A});
    EXPECT_FATAL(h.args({0x801BFFF0}).call(func_8018D560, {{trace_depth, 4}}), 0x801B846C);
    EXPECT_EQ(h.rdram.word(trace_depth), 65u);
    EXPECT_EQ(h.rdram.word(trace_stack + 4 * 64), 0xA5A5A5A5u);
    EXPECT_EQ(h.rdram.word(trace_stack + 4 * 65), 0x5A5A5A5Au);
    Fake<fn::func_8019B53C> print;
    h.call(func_8018D228);
    EXPECT_EQ(print.calls().size(), 64u);
    // After an underflow (depth -1) a push stores no entry below the stack but still ends it.
    h.rdram.write_words(trace_stack - 4, {0xA5A5A5A5, 0x801B9114});
    h.rdram.write_words(trace_depth, {0xFFFFFFFF});
    h.args({0x801BFFF0}).call(func_8018D560, {{trace_depth, 4}, {trace_stack, 4}});
    EXPECT_EQ(h.rdram.word(trace_depth), 0u);
    EXPECT_EQ(h.rdram.word(trace_stack - 4), 0xA5A5A5A5u);
    EXPECT_EQ(h.rdram.word(trace_stack), 0u);
}

TEST(Group11_131, PopOnlyLowersTheDepth) {
    Harness h;
    h.rdram.write_words(trace_stack, {0x801B9114, 0x801B9120, 0});
    h.rdram.write_words(trace_depth, {2});
    h.call(func_8018D5F0, {{trace_depth, 4}});
    EXPECT_EQ(h.rdram.word(trace_depth), 1u);
    EXPECT_EQ(h.rdram.word(trace_stack + 4), 0x801B9120u);
}

TEST(Group11_131, PoppingMoreThanWasPushedListsTheNamesThenReportsUnderflow) {
    FatalTrap trap;
    Fake<fn::func_8019B53C> print;
    Harness h;
    h.rdram.write_words(trace_stack, {0x801B9114, 0x801B9120, 0, 0x801B914C});
    EXPECT_FATAL(h.call(func_8018D5F0), 0x801B8490);
    EXPECT_EQ(h.rdram.word(trace_depth), 0xFFFFFFFFu);
    EXPECT_EQ(pieces_of(print.calls()), (std::vector<Piece>{{0x801B8488, 0x801B9114}, {0x801B8488, 0x801B9120}}));
    // A full stack lists its 64 names and nothing past them.
    Fake<fn::func_8019B53C> full;
    Harness f;
    for (uint32_t i = 0; i < 64; ++i) {
        f.rdram.write_words(trace_stack + 4 * i, {0x801B9000 + 4 * i});
    }
    f.rdram.write_words(trace_stack + 4 * 64, {0xA5A5A5A5});
    EXPECT_FATAL(f.call(func_8018D5F0), 0x801B8490);
    EXPECT_EQ(full.calls().size(), 64u);
}

TEST(Group11_131, TheTraceListPrintsNothingAtDepthZeroOrBelow) {
    for (const uint32_t depth : {0u, 0xFFFFFFFFu}) {
        Fake<fn::func_8019B53C> print;
        Harness h;
        h.rdram.write_words(trace_stack, {0x801B9114});
        h.rdram.write_words(trace_depth, {depth});
        h.call(func_8018D228);
        EXPECT_TRUE(print.calls().empty());
    }
}

// The real report ends in the halt, which formats its text and then never returns: the
// calling thread waits in the idle loop until the process is stopped.
TEST(Group11_131, AFatalReportEndsInTheIdleLoop) {
    EXPECT_EXIT(
        {
            Fake<fn::func_8019B53C> print([](uint8_t*, velkor_context* ctx) {
                if (gpr(ctx, reg::a0) == 0x801B8ED8) {
                    const char text[] = "halt text formatted\n";
                    [[maybe_unused]] auto n = ::write(2, text, sizeof(text) - 1);
                    ::alarm(1);
                }
            });
            Harness h;
            menu_test::plant_text(h.rdram, format_at, "%d");
            h.args({format_at, 1}).call(func_8018D298);
            std::_Exit(0); // not reached
        },
        ::testing::KilledBySignal(SIGALRM), "halt text formatted");
}
