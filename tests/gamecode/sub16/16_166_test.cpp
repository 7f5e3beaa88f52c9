// Counting display, blinking prompt and three-choice menu.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <string>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t list = 0x80310000;
constexpr uint32_t head = 0x8033B06C;
constexpr uint32_t state = 0x80300000;
// The count as currently shown, a signed word that moves toward `target`, which is a halfword.
constexpr uint32_t tally = 0x803316D0;
constexpr uint32_t counter = 0x803316CC;
constexpr uint32_t done = 0x803316C8;
constexpr uint32_t high = 0x8032DD8C;
constexpr uint32_t target = 0x8033B262;
constexpr uint32_t phase = 0x803613F0;
constexpr uint32_t alpha = 0x803613F8;
constexpr uint32_t selection = 0x80300100;

// Shared by the tests here as the memory a call may change. The frame counter, target, high flag,
// phase and alpha are not in it, because the code under test only reads them.
const std::initializer_list<Range> changes = {{list, 0x400}, {head, 4}, {tally, 4}, {done, 1}, {state + 0xAD, 1}, {selection, 1}};

// One text as the drawing service received it. The coordinates are cut to the signed low halves of
// their registers, and the text keeps its 0xFF terminator, so its size is one more than its glyph
// count.
struct Drawn {
    uint32_t kind;
    int16_t x, y;
    std::vector<uint8_t> text;
};

std::vector<uint8_t> read_text(uint8_t* r, uint32_t at) {
    std::vector<uint8_t> out;
    // Stops after 40 bytes if no terminator is found; the longest text planted here has 21.
    for (uint32_t i = 0; i < 40; ++i) {
        out.push_back(lbu(r, at + i));
        if (out.back() == 0xFF) break;
    }
    return out;
}

// The screen's services: texts drawn append a marker {0xD7000000 | n, 0} for the n-th text.
struct ScreenKit {
    Harness h;
    // The fakes below record into these vectors through a captured pointer to the kit, so a kit
    // must stay where it was built.
    std::vector<Drawn> drawn;
    std::vector<uint32_t> sounds;
    static void append(uint8_t* r, uint32_t a, uint32_t b) {
        const uint32_t at = lw(r, head);
        sw(r, at, a);
        sw(r, at + 4, b);
        sw(r, head, at + 8);
    }
    // The marker number is the count after recording, so the first text is 1. This places each
    // text among the other commands of the list.
    Fake<fn::func_802D7B84> text{[this](uint8_t* r, velkor_context* c) {
        drawn.push_back({gpr(c, reg::a0), static_cast<int16_t>(gpr(c, reg::a1)), static_cast<int16_t>(gpr(c, reg::a2)), read_text(r, gpr(c, reg::a3))});
        append(r, 0xD7000000 | static_cast<uint32_t>(drawn.size()), 0);
    }};
    // Writes digits as glyph codes rather than ASCII and ends them with 0xFF: 42 becomes 4, 2,
    // 0xFF.
    Fake<fn::func_802D8B34> digits{[](uint8_t* r, velkor_context* c) {
        const std::string s = std::to_string(gpr_s(c, reg::a0));
        uint32_t at = gpr(c, reg::a1);
        for (char ch : s) sb(r, at++, static_cast<uint8_t>(ch - '0'));
        sb(r, at, 0xFF);
    }};
    // Each sound must come with the same position argument, whichever test runs; the ids are kept
    // in the order played.
    Fake<fn::func_8031EB00> sound{[this](uint8_t*, velkor_context* c) {
        EXPECT_EQ(gpr(c, reg::a1), 0x803331F0u);
        sounds.push_back(gpr(c, reg::a0));
    }};
    ScreenKit() {
        sub16::plant_sine_table(h);
        h.rdram.write_words(head, {list});
        // The code reaches the state block through this pointer. Its byte at 0xAD starts at 7, so
        // a single increment shows as 8.
        h.rdram.write_words(0x8032D93C, {state});
        h.rdram.write({state + 0xAD}, {7});
        h.rdram.write(0x803316F4, {0x35, 0xFF});
        h.rdram.write(0x803316F8, {0x36, 0xFF});
        // The two prompts differ in length, 9 and 16 bytes with terminators, which is how the
        // tests tell them apart.
        h.rdram.write(0x803316D8, {1, 2, 3, 4, 5, 6, 7, 8, 0xFF});
        h.rdram.write(0x803316E4, {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 0xFF});
    }
    void set16(uint32_t at, uint16_t value) { h.rdram.write({at}, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }
    std::vector<uint32_t> words() {
        std::vector<uint32_t> out;
        for (uint32_t at = list; at < h.rdram.word(head); at += 4) out.push_back(h.rdram.word(at));
        return out;
    }
};

} // namespace

// The count already equals its target, so nothing moves and only the drawing is examined. The
// three texts stand 16 apart, at x 100, 116 and 132, and the 0xFFFF in the upper half of the first
// argument is ignored.
TEST(Group16_166, TheCountingDisplayDrawsTheIconTheSignAndTheValue) {
    ScreenKit k;
    k.h.rdram.write_words(tally, {42});
    k.set16(target, 42);
    k.h.args({0xFFFF0064, 0x00000050}).call(func_802DCF30, changes);
    ASSERT_EQ(k.drawn.size(), 3u);
    EXPECT_EQ(k.drawn[0].kind, 2u);
    EXPECT_EQ(k.drawn[0].x, 100);
    EXPECT_EQ(k.drawn[0].y, 80);
    EXPECT_EQ(k.drawn[0].text, (std::vector<uint8_t>{0x35, 0xFF}));
    EXPECT_EQ(k.drawn[1].x, 116);
    EXPECT_EQ(k.drawn[1].text, (std::vector<uint8_t>{0x36, 0xFF}));
    EXPECT_EQ(k.drawn[2].x, 132);
    EXPECT_EQ(k.drawn[2].y, 80);
    EXPECT_EQ(k.drawn[2].text, (std::vector<uint8_t>{4, 2, 0xFF}));
    EXPECT_EQ(k.words(), (std::vector<uint32_t>{0x06000000, 0x02011B60, 0xFB000000, 0xFFFFFFFF, 0xD7000001, 0, 0xD7000002, 0, 0xD7000003, 0,
                                                0x06000000, 0x02011BC8}));
}

// Each case is a single call, that is one frame of the count.
TEST(Group16_166, TheCountRisesTowardTheTarget) {
    struct Case {
        int32_t value;
        int16_t target;
        uint32_t counter;
        int8_t high;
        int32_t after;
        std::vector<uint32_t> sounds;
        uint8_t player;
        bool done;
    };
    // `tick` goes with each step up, `mark` with reaching 50, 100 or 150, and `end` with reaching
    // the target while the high flag is set.
    const uint32_t tick = 0x70150081, mark = 0x3058FF81, end = 0x70222081;
    // With a target of 70 or less the count steps only on odd counter values; from 71 on it steps
    // on even ones too. The target decides, not the distance: 99 toward 120 still moves at counter
    // 2. The done byte is set when a call starts at or above the target, so the step from 39 to 40
    // leaves it clear, while 130 against 120 is pulled back to 120 and is done at once.
    const std::vector<Case> cases = {
        {0, 0, 1, 0, 0, {}, 7, true},
        {10, 40, 3, 0, 11, {tick}, 7, false},
        {10, 40, 4, 0, 10, {}, 7, false},
        {10, 70, 4, 0, 10, {}, 7, false},
        {10, 71, 4, 0, 11, {tick}, 7, false},
        {10, 120, 2, 0, 11, {tick}, 7, false},
        {49, 120, 2, 0, 50, {tick, mark}, 8, false},
        {99, 120, 2, 0, 100, {tick, mark}, 8, false},
        {149, 160, 2, 0, 150, {tick, mark}, 8, false},
        {50, 120, 2, 0, 51, {tick}, 7, false},
        {39, 40, 1, 1, 40, {tick, end}, 7, false},
        {39, 40, 1, 0, 40, {tick}, 7, false},
        {39, 40, 2, 1, 39, {}, 7, false},
        {130, 120, 1, 0, 120, {}, 7, true},
        {-5, -3, 0, 0, -5, {}, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " to " << c.target << " frame " << c.counter);
        ScreenKit k;
        k.h.rdram.write_words(tally, {static_cast<uint32_t>(c.value)});
        k.set16(target, static_cast<uint16_t>(c.target));
        k.h.rdram.write_words(counter, {c.counter});
        k.h.rdram.write({high}, {static_cast<uint8_t>(c.high)});
        k.h.args({0, 0}).call(func_802DCF30, changes);
        EXPECT_EQ(static_cast<int32_t>(k.h.rdram.word(tally)), c.after);
        EXPECT_EQ(k.sounds, c.sounds);
        // The player's byte rises by one exactly where `mark` sounds.
        EXPECT_EQ(k.h.rdram.byte(state + 0xAD), c.player);
        EXPECT_EQ(k.h.rdram.byte(done), c.done ? 1u : 0u);
        EXPECT_EQ(k.drawn.size(), 3u);
        ASSERT_EQ(k.digits.calls().size(), 1u);
        EXPECT_EQ(k.digits.calls()[0].a[0], static_cast<uint32_t>(c.value)); // drawn before the count moves
    }
}

TEST(Group16_166, ANewHighCountShowsThePromptOnceTheCountIsDone) {
    // The flag counts as set for any non-zero byte tried, including -1. The prompt then follows
    // the three usual texts as the fourth.
    for (int8_t h : {0, 1, -1}) {
        ScreenKit k;
        k.h.rdram.write_words(tally, {40});
        k.set16(target, 40);
        k.h.rdram.write({high}, {static_cast<uint8_t>(h)});
        k.h.args({0, 0}).call(func_802DCF30, changes);
        ASSERT_EQ(k.drawn.size(), h != 0 ? 4u : 3u);
        if (h != 0) {
            EXPECT_EQ(k.drawn[3].x, 109);
            EXPECT_EQ(k.drawn[3].text, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0xFF}));
        }
    }
}

TEST(Group16_166, ThePromptPulsesBetween150And250) {
    struct Case {
        uint16_t phase;
        uint32_t which;
        uint8_t v;
        bool second;
    };
    // The brightness is 200 plus 50 times the sine of the phase, with the sum truncated. Phase
    // 0x0800 gives 209.75 and so 209; 0xE800 gives 172.2 and so 172, where truncating the negative
    // part first would give 173. Only the low byte of `which` selects the prompt: 0x100 picks the
    // first, 0xFF the second.
    for (const Case& c : {Case{0, 0, 200, false}, Case{0x4000, 0, 250, false}, Case{0xC000, 0, 150, false}, Case{0x0800, 0, 209, false},
                          Case{0xE800, 0, 172, false}, Case{0, 1, 200, true}, Case{0, 0x100, 200, false}, Case{0, 0xFF, 200, true}}) {
        SCOPED_TRACE(::testing::Message() << c.phase << " " << c.which);
        ScreenKit k;
        k.set16(phase, c.phase);
        k.h.args({c.which}).call(func_802DCD04, changes);
        // The same value fills the top three bytes and the lowest stays at 0xFF, so only the grey
        // level pulses.
        const uint32_t grey = (uint32_t{c.v} << 24) | (uint32_t{c.v} << 16) | (uint32_t{c.v} << 8) | 0xFF;
        EXPECT_EQ(k.words(), (std::vector<uint32_t>{0x06000000, 0x02011B60, 0xFB000000, grey, 0xD7000001, 0, 0x06000000, 0x02011BC8}));
        ASSERT_EQ(k.drawn.size(), 1u);
        EXPECT_EQ(k.drawn[0].kind, 2u);
        EXPECT_EQ(k.drawn[0].x, c.second ? 70 : 109);
        EXPECT_EQ(k.drawn[0].y, c.second ? 67 : 36);
        EXPECT_EQ(k.drawn[0].text.size(), c.second ? 16u : 9u);
    }
}

TEST(Group16_166, TheMenuDrawsThreeLinesAndItsCursor) {
    struct Case {
        uint8_t before, after; // the stick moves it
        int16_t spacing;
        float cursor_y;
    };
    // The cursor stands at 100 minus the spacing for each choice after the first: choice 3 with
    // spacing 17 gives 100 - 34 = 66. Cases where `before` and `after` differ show that the stick
    // is handled before the cursor is placed.
    for (const Case& c : {Case{1, 1, 20, 100.0f}, Case{2, 3, 20, 60.0f}, Case{3, 3, 17, 66.0f}, Case{2, 1, -5, 100.0f}}) {
        SCOPED_TRACE(int(c.after));
        ScreenKit k;
        k.h.rdram.write({selection}, {c.before});
        // Of this halfword only the low byte 0x34 ends up in the colour words.
        k.set16(alpha, 0x1234);
        // Three texts of different lengths, 16, 12 and 21 bytes with terminators, identify which
        // one is on which line.
        k.h.rdram.write(0x80331718, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xFF});
        k.h.rdram.write(0x80331728, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0xFF});
        k.h.rdram.write(0x80331734, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0xFF});
        const uint8_t to = c.after;
        // Stands in for the stick by storing the case's choice straight into the selection byte
        // whose address arrives in a1.
        Fake<fn::func_802D862C> stick{[to](uint8_t* r, velkor_context* ctx) { sb(r, gpr(ctx, reg::a1), to); }};
        std::vector<Drawn> lines;
        Fake<fn::func_802D77DC> line{[&](uint8_t* r, velkor_context* ctx) {
            lines.push_back({0, static_cast<int16_t>(gpr(ctx, reg::a0)), static_cast<int16_t>(gpr(ctx, reg::a1)), read_text(r, gpr(ctx, reg::a2))});
            ScreenKit::append(r, 0xD8000000 | static_cast<uint32_t>(lines.size()), 0);
        }};
        Fake<fn::func_802D7070> matrix{[](uint8_t* r, velkor_context*) { ScreenKit::append(r, 0x01040040, 0x1234); }};
        // x, y and the spacing are the low halves of their registers
        k.h.args({0xABCD0028, 0x12340064, selection, 0x7FFF0000u | static_cast<uint16_t>(c.spacing)}).call(func_802DD838, changes);
        ASSERT_EQ(stick.calls().size(), 1u);
        EXPECT_EQ(stick.calls()[0].a, (std::array<uint32_t, 4>{1, selection, 1, 3}));
        ASSERT_EQ(lines.size(), 3u);
        // The lines are always 20 apart and 12 to the right of the given x of 40. The spacing
        // argument moves the cursor alone, as the cases with 17 and -5 show.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lines[i].x, 52);
            EXPECT_EQ(lines[i].y, 100 - 20 * i);
        }
        EXPECT_EQ(lines[0].text.size(), 16u);
        EXPECT_EQ(lines[1].text.size(), 12u);
        EXPECT_EQ(lines[2].text.size(), 21u);
        EXPECT_EQ(lines[2].text.front(), 3u);
        ASSERT_EQ(matrix.calls().size(), 1u);
        EXPECT_EQ(matrix.calls()[0].a, (std::array<uint32_t, 4>{1, f32_to_bits(40.0f), f32_to_bits(c.cursor_y), f32_to_bits(0.0f)}));
        // The colour with the alpha byte is set twice, once before the lines and once before the
        // cursor. The last command is the pop that balances the cursor's push.
        EXPECT_EQ(k.words(), (std::vector<uint32_t>{0x06000000, 0x02011CC8, 0xFB000000, 0xFFFFFF34, 0xD8000001, 0, 0xD8000002, 0,
                                                    0xD8000003, 0, 0x06000000, 0x02011D50, 0x01040040, 0x1234, 0xFB000000, 0xFFFFFF34,
                                                    0x06000000, 0x02011DC0, 0xBD000000, 0}));
    }
}
