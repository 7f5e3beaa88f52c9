// Menu-segment profiling timers, text and image input, and start routine.
#include "../sub11/scene_test_support.h"

#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::Logged;
using menu_test::logged;
using scene_test::b;

namespace {

constexpr uint32_t timing_switch = 0x801BA428;
// A table of 32 records of 36 bytes each.
constexpr uint32_t timers = 0x801BA430;
constexpr uint32_t timer = 0x80300000;

} // namespace

TEST(Group12_179, ATimerAccumulatesTheWrappedDifferenceNeverBelowZero) {
    struct Case {
        uint32_t start, sum, now;
        int32_t expected_sum;
    };
    const std::vector<Case> cases = {
        {1000, 50, 1600, 650},
        {0xFFFFFF00, 10, 0x00000100, 0x20A},        // the count wrapped
        {5000, 100, 4000, 0},                        // later start: negative, kept at 0
        {5000, 1000, 4000, 0},                       // exactly 0
        {5000, 1001, 4000, 1},
        {0, 0x7FFFFFF0, 0x20, 0},                    // past the signed range: negative, 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        Harness h;
        h.rdram.write_words(timing_switch, {1});
        // Start count, latest count, running sum, an unrelated word, the sum divided by the rate,
        // another unrelated word, and the word that marks a timer as in use.
        h.rdram.write_words(timer, {c.start, 0x12345678, c.sum, 0x0BADF00D, 0xFFFFFFFF, 0xEEEEEEEE, 0x801B0000});
        Fake<fn::func_8019B080> clock{[&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.now); }};
        // A float result is returned in register f0, so v0 plays no part here.
        Fake<fn::func_8019B0B0> rate{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 3.0f); }};
        h.args({timer}).call(func_8018CCC0, {{timer, 0x14}});
        EXPECT_EQ(h.rdram.word(timer + 0x04), c.now);
        EXPECT_EQ(h.rdram.word(timer + 0x08), static_cast<uint32_t>(c.expected_sum));
        EXPECT_EQ(b(h.rdram.f32(timer + 0x10)), b(static_cast<float>(c.expected_sum) / 3.0f));
        // The latest count also becomes the new start, so a second call adds only the time since
        // this one and counts nothing twice.
        EXPECT_EQ(h.rdram.word(timer + 0x00), c.now);
        // This word lies inside the range the call may change, so it needs a check of its own.
        EXPECT_EQ(h.rdram.word(timer + 0x0C), 0x0BADF00Du);
        EXPECT_EQ(h.rdram.word(timer + 0x14), 0xEEEEEEEEu);
    }
    // With the switch at zero the routine returns before reading the clock, and no range is
    // listed, so the record has to stay as it was.
    Harness h;
    h.rdram.write_words(timing_switch, {0});
    h.rdram.write_words(timer, {1, 2, 3, 4, 5});
    Fake<fn::func_8019B080> clock;
    h.args({timer}).call(func_8018CCC0);
    EXPECT_TRUE(call_log().empty());
}

TEST(Group12_179, EveryTimerInUseIsAccumulated) {
    Harness h;
    for (const uint32_t i : {0u, 7u, 31u}) {
        // A nonzero word at +0x18 marks a timer as in use. The first and last entries are included
        // to catch a loop that starts late or ends early.
        h.rdram.write_words(timers + 36 * i + 0x18, {0x801B0000 + i});
    }
    Fake<fn::func_8018CC54> address{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, timers + 36 * gpr(ctx, reg::a0)); }};
    Fake<fn::func_8018CCC0> accumulate;
    h.call(func_8018CD9C);
    // The address of every entry is asked for, used or not, since the mark can only be read from
    // the entry itself.
    ASSERT_EQ(address.calls().size(), 32u);
    EXPECT_EQ(address.calls()[31].a[0], 31u);
    ASSERT_EQ(accumulate.calls().size(), 3u);
    EXPECT_EQ(accumulate.calls()[0].a[0], timers);
    EXPECT_EQ(accumulate.calls()[1].a[0], timers + 36 * 7);
    EXPECT_EQ(accumulate.calls()[2].a[0], timers + 36 * 31);
}

TEST(Group12_179, TheInputHookCopiesTheRecordAndReportsOnKey0x2000) {
    for (const uint16_t mask : {uint16_t{0x2000}, uint16_t{0xDFFF}, uint16_t{0xFFFF}}) {
        Harness h;
        const uint32_t record = 0x80310000;
        // Seven bytes are planted but six are copied. The 0x99 behind the destination must
        // survive, and 0x55 must not arrive.
        h.rdram.write(record, {static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask), 0x11, 0x22, 0x33, 0x44, 0x55});
        h.rdram.write(0x801BB006, {0x99});
        Fake<fn::func_8018C86C> report;
        h.args({record}).call(func_8019C930, {{0x801BB000, 6}});
        EXPECT_EQ(h.rdram.read(0x801BB000, 7),
                  (std::vector<uint8_t>{static_cast<uint8_t>(mask >> 8), static_cast<uint8_t>(mask), 0x11, 0x22, 0x33, 0x44, 0x99}));
        EXPECT_EQ(report.calls().size(), (mask & 0x2000) != 0 ? 1u : 0u);
    }
}

namespace {

constexpr uint32_t line = 0x801BACD8;
// It lies 256 bytes after the line, directly behind its last character.
constexpr uint32_t read_index = 0x801BADD8;
constexpr uint32_t value = 0x80320000;

// The line services as their entries give them, over the planted text line.
struct Line {
    Harness h;
    std::vector<std::string> tokens;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    // Looks at the current character without moving the index; the byte is sign-extended as a
    // signed char.
    Fake<fn::func_80197B44> peek{[](uint8_t* rdram, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(static_cast<int32_t>(lb(rdram, line + lw(rdram, read_index)))));
    }};
    Fake<fn::func_80197B70> take{[](uint8_t* rdram, velkor_context* ctx) {
        const int32_t c = lb(rdram, line + lw(rdram, read_index));
        // The terminator is never stepped over, so repeated calls at the end of the text keep
        // giving zero.
        if (c != 0) {
            sw(rdram, read_index, lw(rdram, read_index) + 1);
        }
        set_gpr(ctx, reg::v0, static_cast<uint32_t>(c));
    }};
    Fake<fn::func_80197C54> is_end{[](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == '\n' || gpr(ctx, reg::a0) == '\r');
    }};
    Fake<fn::func_80197C8C> is_blank{[](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) == ' ' || gpr(ctx, reg::a0) == '\t');
    }};
    Fake<fn::func_8018D7E8> number{[this](uint8_t* rdram, velkor_context* ctx) {
        EXPECT_EQ(gpr(ctx, reg::sp) % 8, 0u); // the token lies in the caller's aligned frame
        const std::string t = menu_test::text_at(h.rdram, gpr(ctx, reg::a0));
        tokens.push_back(t);
        // std::stoi throws on empty text and on values out of range, so empty tokens and those
        // longer than nine characters count as 0 here.
        set_gpr(ctx, reg::v0, t.empty() || t.size() > 9 ? 0 : static_cast<uint32_t>(std::stoi(t)));
        (void)rdram;
    }};
    explicit Line(const std::string& text, uint32_t index = 0) {
        menu_test::plant_text(h.rdram, line, text);
        h.rdram.write_words(read_index, {index});
        // Stale bytes where the routine's frame goes: the token must be terminated there.
        const uint32_t sp = gpr(h.ctx.get(), reg::sp);
        h.rdram.write(sp - 0x400, std::vector<uint8_t>(0x400, 'Z'));
        // A leftover value, so a test can see that zero is stored even when no token was found.
        h.rdram.write_words(value, {0xEEEEEEEE});
    }
    uint32_t run() {
        h.args({value}).sets({reg::v0}).call(func_80198028, {{value, 4}, {read_index, 4}});
        return h.v0();
    }
};

} // namespace

TEST(Group12_179, ATokenIsReadUpToItsBlankOrLineEnd) {
    struct Case {
        std::string text;
        uint32_t index;
        uint32_t result, value, index_after;
        std::string token;
    };
    // Leading blanks are skipped, and the blank or line end after a token is consumed with it. In
    // "  42 7" the digits are at 2 and 3 and the blank at 4, so the index ends at 5; a second read
    // from there takes the 7 and stops at 6, on the terminator. A text of blanks alone gives
    // result 0, yet the conversion still runs on an empty token.
    const std::vector<Case> cases = {
        {"  42 7", 0, 1, 42, 5, "42"},   {"  42 7", 5, 1, 7, 6, "7"},  {"\t-15\nx", 0, 1, static_cast<uint32_t>(-15), 5, "-15"},
        {"9", 0, 1, 9, 1, "9"},          {"", 0, 0, 0, 0, ""},          {"   ", 0, 0, 0, 3, ""},
        {"12\t3", 0, 1, 12, 3, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Line l(c.text, c.index);
        EXPECT_EQ(l.run(), c.result);
        EXPECT_EQ(l.h.rdram.word(value), c.value);
        EXPECT_EQ(l.h.rdram.word(read_index), c.index_after);
        ASSERT_EQ(l.tokens.size(), 1u);
        EXPECT_EQ(l.tokens[0], c.token);
        ASSERT_EQ(l.push.calls().size(), 1u);
        EXPECT_EQ(l.push.calls()[0].a[0], 0x801B8ACCu);
        EXPECT_EQ(l.pop.calls().size(), 1u);
    }
}

TEST(Group12_179, ALineEndWhereATokenShouldStartStopsTheGame) {
    FatalTrap trap;
    for (const std::string text : {"\n5", "\r"}) {
        // The line end is the very first character here, with no blank before it, and this is what
        // makes it fatal.
        Line l(text);
        EXPECT_FATAL(l.run(), 0x801B8AD4);
    }
    Line l(" \n5"); // a blank first: the line end then ends an empty token
    EXPECT_EQ(l.run(), 0u);
}

TEST(Group12_179, ATokenHoldsAtMost255Characters) {
    // A line filling all 256 bytes of its buffer, without a terminator of its own (the
    // read index that follows it starts with a zero byte).
    Line l("");
    l.h.rdram.write(line, std::vector<uint8_t>(256, '1'));
    // The result tells whether the token has characters, not what it is worth: the number fake
    // gives 0 for 255 digits, and the result is still 1.
    EXPECT_EQ(l.run(), 1u);
    ASSERT_EQ(l.tokens.size(), 1u);
    EXPECT_EQ(l.tokens[0], std::string(255, '1'));
    // The 256th character is left unread, which keeps room for the terminator in a 256-byte token
    // buffer.
    EXPECT_EQ(l.h.rdram.word(read_index), 255u);
}

TEST(Group12_179, TheEndOfDataTestGivesBit4) {
    for (const uint32_t flags : {0u, 4u, 0xFFFFFFFFu, 0xFFFFFFFBu}) {
        Harness h;
        h.rdram.write_words(0x80330000 + 0x0C, {flags});
        h.args({0x80330000}).sets({reg::v0}).call(func_8018E128);
        // The result is the masked bit itself, so it is 4 and not 1 when set.
        EXPECT_EQ(h.v0(), flags & 4);
    }
}

namespace {

constexpr uint32_t file = 0x80340000, name = 0x80341000, pixels = 0x80350000;

struct Image {
    Harness h;
    std::vector<uint8_t> data;
    // How far the read fake has come in `data`; successive reads continue from here.
    uint32_t position = 0;
    // Setting this to zero makes the open fail, and a zero `buffer` makes the allocation fail.
    uint32_t file_record = file;
    uint32_t buffer = pixels;
    Fake<fn::func_8018E16C> open{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, file_record); }};
    Fake<fn::func_8018E4C4> size{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, static_cast<uint32_t>(data.size())); }};
    Fake<fn::func_8019BD58> alloc{[this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, buffer); }};
    Fake<fn::func_8018E37C> read{[this](uint8_t* rdram, velkor_context* ctx) {
        // The arguments are destination, element size and element count, so the bytes to copy are
        // the product.
        const uint32_t n = gpr(ctx, reg::a1) * gpr(ctx, reg::a2);
        for (uint32_t i = 0; i < n; ++i) {
            sb(rdram, gpr(ctx, reg::a0) + i, data[position++]);
        }
    }};
    Fake<fn::func_8019B53C> print;
    Fake<fn::func_8018E4A8> done;
    Fake<fn::func_801A45E0> make{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 0x80360000); }};
    // The fatal report never returns: the trap ends the call where it is made.
    Fake<fn::func_8018D1F8> fatal{[](uint8_t*, velkor_context* ctx) {
        throw menu_test::FatalReport{gpr(ctx, reg::a0), 0, 0, 0};
    }};
    void run() {
        // The fifth argument goes on the stack, and the routine has to pass it on the same way.
        h.args({name, 31, 33, 0x44}).stack_args({0x55}).sets({reg::v0}).call(func_801A4724, {{pixels, 0x100}});
    }
};

} // namespace

TEST(Group12_179, AnImageFileBecomes16BitPixels) {
    struct Case {
        std::vector<uint8_t> data;
        std::vector<uint16_t> pixels;
    };
    // Each byte keeps its top five bits: the first goes to bits 1 to 5, the second to 6 to 10, the
    // third to 11 to 15, and bit 0 is always set. For 0x08, 0x10, 0x18 that is 1 << 1, 2 << 6 and
    // 3 << 11, plus 1, or 0x1883. The pixel count is the size divided by three, rounded down, so
    // two bytes give no pixels.
    const std::vector<Case> cases = {
        {{0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x08, 0x10, 0x18, 0x07}, {0x003F, 0xF801, 0x1883}}, // the 10th byte is not read
        {{0xFF, 0xFF}, {}},
        {{0x12, 0xF7, 0x85}, {0x8785}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.size());
        Image im;
        im.data = c.data;
        std::vector<uint8_t> dirty(0x100, 0xEE);
        im.h.rdram.write(pixels, dirty);
        im.run();
        // The caller gets the pixel buffer back, not the record that func_801A45E0 returned; that
        // one only appears in the second message.
        EXPECT_EQ(im.h.v0(), pixels);
        ASSERT_EQ(im.open.calls().size(), 1u);
        EXPECT_EQ(im.open.calls()[0].a[0], name);
        EXPECT_EQ(im.open.calls()[0].a[1], 0x801B94F8u);
        ASSERT_EQ(im.alloc.calls().size(), 1u);
        EXPECT_EQ(im.alloc.calls()[0].a[0], 2 * c.pixels.size());
        ASSERT_EQ(im.read.calls().size(), c.pixels.size());
        for (const auto& r : im.read.calls()) {
            EXPECT_EQ(r.a[1], 3u);
            EXPECT_EQ(r.a[2], 1u);
            EXPECT_EQ(r.a[3], file);
        }
        for (uint32_t i = 0; i < c.pixels.size(); ++i) {
            EXPECT_EQ(im.h.rdram.half(pixels + 2 * i), c.pixels[i]) << i;
        }
        // The halfword after the last pixel still has its fill, so nothing is written past the
        // end.
        EXPECT_EQ(im.h.rdram.half(pixels + 2 * static_cast<uint32_t>(c.pixels.size())), 0xEEEEu);
        ASSERT_EQ(im.print.calls().size(), 2u);
        // The fourth register is compared with itself, so only the first three arguments count.
        EXPECT_EQ(im.print.calls()[0].a, (std::array<uint32_t, 4>{0x801B9534, name, static_cast<uint32_t>(c.data.size()),
                                                                  im.print.calls()[0].a[3]}));
        EXPECT_EQ(im.print.calls()[1].a[0], 0x801B9554u);
        EXPECT_EQ(im.print.calls()[1].a[1], name);
        EXPECT_EQ(im.print.calls()[1].a[2], 0x80360000u);
        ASSERT_EQ(im.done.calls().size(), 1u);
        EXPECT_EQ(im.done.calls()[0].a[0], file);
        ASSERT_EQ(im.make.calls().size(), 1u);
        EXPECT_EQ(im.make.calls()[0].a, (std::array<uint32_t, 4>{pixels, 31, 33, 0x44}));
        EXPECT_EQ(im.make.calls()[0].stack[0], 0x55u);
    }
}

TEST(Group12_179, AnImageThatCannotBeOpenedOrHeldStopsTheGame) {
    {
        Image im;
        im.file_record = 0;
        // A failed open stops before any memory is taken, and a failed allocation below stops
        // before any byte is read.
        EXPECT_FATAL(im.run(), 0x801B94FC);
        EXPECT_TRUE(im.alloc.calls().empty());
    }
    {
        Image im;
        im.data = {1, 2, 3};
        im.buffer = 0;
        EXPECT_FATAL(im.run(), 0x801B9510);
        EXPECT_TRUE(im.read.calls().empty());
    }
}

namespace {
// Thrown by the frame fake as the way out of a loop that never returns.
struct Stop {};
} // namespace

TEST(Group12_179, TheStartRoutineSetsUpAndRunsFramesWithoutEnd) {
    Harness h;
    h.rdram.write_words(0x801B54F4, {0x3F4CCCCD});
    int frames = 0;
    Fake<fn::func_8019B53C> print;
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_801A5538> init;
    Fake<fn::func_8017E34C> nothing;
    Fake<fn::func_801A4468> controllers;
    Fake<fn::func_8018C7B4> report;
    Fake<fn::func_8018CEA0> restart;
    Fake<fn::func_8018D088> accumulate;
    Fake<fn::func_801780B0> status;
    Fake<fn::func_801A534C> frame{[&](uint8_t*, velkor_context*) {
        // The fifth frame throws, so four have returned normally and the loop has gone round each
        // time.
        if (++frames == 5) {
            throw Stop{};
        }
    }};
    EXPECT_THROW(h.call(func_80177710), Stop);
    EXPECT_EQ(frames, 5);
    // There are two pushes but a single pop, the one after func_8017E34C; the loop is entered with
    // the first push still open.
    const auto log = logged({{fn::func_8019B53C, 3}, {fn::func_8018D560, 1}, {fn::func_8018CEA0, 1}, {fn::func_8018D088, 1}});
    const std::vector<Logged> expected = {
        {fn::func_8019B53C, {0x801B54C0, 0x801A81E8, 0x801A81E0}},
        {fn::func_8018D560, {0x801B54C8}},
        {fn::func_801A5538, {}},
        {fn::func_8018D560, {0x801B54D0}},
        {fn::func_8017E34C, {}},
        {fn::func_8018D5F0, {}},
        {fn::func_801A4468, {}},
        {fn::func_8018C7B4, {}},
        {fn::func_8018CEA0, {0x801B54E4}},
        {fn::func_8018D088, {0x801B54EC}},
        {fn::func_801780B0, {}},
        {fn::func_801A534C, {}},
        {fn::func_801A534C, {}},
        {fn::func_801A534C, {}},
        {fn::func_801A534C, {}},
        {fn::func_801A534C, {}},
    };
    EXPECT_EQ(log, expected);
    // The setting is copied bit for bit from the planted word at 0x801B54F4. Memory written before
    // the throw can still be read afterwards.
    EXPECT_EQ(h.rdram.word(0x801B9B38), 0x3F4CCCCDu);
    EXPECT_EQ(h.rdram.word(0x801B9B50), b(-34.0f));
    EXPECT_EQ(h.rdram.word(0x801B9B5C), b(34.0f));
    EXPECT_EQ(h.rdram.word(0x801B9AB0), 2u);
    EXPECT_EQ(h.rdram.word(0x801B9B04), 0u);
    // The pointer refers to the storage eight bytes behind itself.
    EXPECT_EQ(h.rdram.word(0x801B9BA0), 0x801B9BA8u);
    // The defaults are set after the set-up and before the empty routine.
    const auto& calls = call_log();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[2].callee, fn::func_801A5538);
}

TEST(Group12_179, SmallRoutinesClearTwoWordsGiveBackTheirArgumentOrDoNothing) {
    {
        Harness h;
        // The third word is a sentinel: two words are cleared and the 7 must stay.
        h.rdram.write_words(0x801B9CB0, {5, 6, 7});
        h.call(func_801781E0, {{0x801B9CB0, 8}});
        EXPECT_EQ(h.rdram.word(0x801B9CB0), 0u);
        EXPECT_EQ(h.rdram.word(0x801B9CB4), 0u);
        EXPECT_EQ(h.rdram.word(0x801B9CB8), 7u);
    }
    {
        Harness h;
        h.args({0x80123456}).sets({reg::v0}).call(func_801A5AEC);
        EXPECT_EQ(h.v0(), 0x80123456u);
        // The argument is also stored in its home slot at the caller's stack pointer, which the
        // calling convention reserves for a0.
        EXPECT_EQ(h.rdram.word(gpr(h.ctx.get(), reg::sp)), 0x80123456u);
    }
    for (velkor_func_t* f : {func_801970E8, func_801A4A48, func_801A5BC0, func_801A5BE8, func_801A6F84}) {
        Harness h;
        h.args({0x801B0000, 0x80300000}).call(f); // nothing may change
        EXPECT_TRUE(call_log().empty());
    }
}
