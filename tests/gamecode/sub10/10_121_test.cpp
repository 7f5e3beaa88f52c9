// Screen borders and the frame's draw routine.
#include "patch_kit.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::SymbolFake;

namespace {

constexpr uint32_t dl_head = 0x8033B06C;
constexpr uint32_t list = 0x80500000;

std::vector<uint32_t> written(Harness& h) { return gvda::testing::appended(h, list); }

// Runs one drawing function on a fresh Harness and returns the words it appended. The border
// symbol answers with border, but has to be asked with 8, which the function under test passes in.
std::vector<uint32_t> run(velkor_func_t* f, uint32_t border, uint32_t a0 = 0) {
    Harness h;
    h.rdram.write_words(dl_head, {list});
    h.rdram.write_words(0x8033B05C, {0x80100000});
    // Three framebuffer addresses, 4 bytes apart; the index 1 planted below picks 0x80300000.
    h.rdram.write_words(0x8033B050, {0x80200000, 0x80300000, 0x80380000});
    h.rdram.write_words(0x8032D5DC, {0x00010000}); // framebuffer index 1
    SymbolFake b(patch::symbol::screen_border_size, SymbolFake::returns(border));
    h.args({a0}).call(f, {{dl_head, 4}, {list, 0x100}});
    EXPECT_EQ(b.calls()[0].a[0], 8u);
    return written(h);
}

} // namespace

// A fill rectangle has its lower right corner in the first word, in quarter units and inclusive.
// 0xF64FC39C holds 0x4FC / 4 = 319 and 0x39C / 4 = 231; 0x020 / 4 = 8 in the second word is the
// first row.
TEST(Group10_121, ClearsCoverTheRowsBetweenTheBorders) {
    // Border 8: rows 8 to 231 (lry 0x39C); border 0: rows 0 to 239.
    EXPECT_EQ(run(func_80247284, 8), (std::vector<uint32_t>{0xE7000000, 0, 0xB9000201, 0, 0xFE000000, 0x80100000,
                                                             0xFF10013F, 0x80100000, 0xF7000000, 0xFFFCFFFC,
                                                             0xF64FC39C, 0x020}));
    EXPECT_EQ(run(func_80247284, 0).back(), 0u);
    EXPECT_EQ(run(func_80247284, 0)[10], 0xF64FC3BCu);
    EXPECT_EQ(run(func_802474B8, 8, 0x00010001),
              (std::vector<uint32_t>{0xE7000000, 0, 0xB900031D, 0x0F0A4000, 0xBA001402, 0x00300000, 0xF7000000,
                                     0x00010001, 0xF64FC39C, 0x020, 0xE7000000, 0, 0xBA001402, 0}));
    EXPECT_EQ(run(func_802474B8, 0, 0x00010001)[8], 0xF64FC3BCu);
}

// Unlike the fill rectangle, the scissor's lower edge is exclusive: 0x3A0 / 4 = 232 ends on row
// 231, and 0x3C0 / 4 = 240 on row 239.
TEST(Group10_121, ScissorOfTheFrameBetweenTheBorders) {
    EXPECT_EQ(run(func_802473C8, 8), (std::vector<uint32_t>{0xE7000000, 0, 0xBA001402, 0, 0xFF10013F, 0x80300000,
                                                             0xED000020, 0x005003A0}));
    const std::vector<uint32_t> widened = run(func_802473C8, 0);
    EXPECT_EQ(widened[6], 0xED000000u);
    EXPECT_EQ(widened[7], 0x005003C0u);

    // The index is read unsigned.
    Harness h;
    h.rdram.write_words(dl_head, {list});
    // As a signed half 0x8002 would be -32766 and point far below the table; unsigned, it selects
    // 0x8033B050 + 0x20008.
    h.rdram.write_words(0x8032D5DC, {0x80020000});
    h.rdram.write_words(0x8033B050 + 4 * 0x8002, {0x80390000});
    SymbolFake b(patch::symbol::screen_border_size, SymbolFake::returns(8));
    h.call(func_802473C8, {{dl_head, 4}, {list, 0x40}});
    EXPECT_EQ(written(h)[5], 0x80390000u);
}

TEST(Group10_121, BorderBarsOnlyWithABorder) {
    // The scissor is opened to all 240 rows first, as the bars lie outside the bordered area and
    // would otherwise be cut away.
    const std::vector<uint32_t> setup = {0xE7000000, 0, 0xED000000, 0x005003C0, 0xB900031D, 0x0F0A4000,
                                         0xBA001402, 0x00300000, 0xF7000000, 0};
    std::vector<uint32_t> bars = setup;
    bars.insert(bars.end(), {0xF64FC01C, 0, 0xF64FC3BC, 0x3A0}); // rows 0 to 7 and 232 to 239
    EXPECT_EQ(run(func_8024784C, 8), bars);
    EXPECT_EQ(run(func_8024784C, 0), setup);
}

namespace {

constexpr uint32_t scene = 0x80401000;

// Sets up one run of func_8027B3B4 with its callees faked. The fakes capture this and read border
// and the two results when they are called, so a test can change them after construction, and the
// object must stay where it was built.
struct Frame {
    Harness h;
    uint32_t border = 8;
    uint32_t menus_result = 0;
    uint32_t transition_result = 0;
    SymbolFake b{patch::symbol::screen_border_size, [this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, border); }};
    Fake<fn::func_8027E130> prepare;
    Fake<fn::func_802E3D2C> scene_drawing;
    Fake<fn::func_802D6C88> text;
    Fake<fn::func_802DAB58> after_text;
    Fake<fn::func_80256E88> after_text_2;
    Fake<fn::render_menus_and_dialogs> menus{
        [this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, menus_result); }};
    Fake<fn::func_802479BC> fill;
    Fake<fn::func_80247620> fill_without_scene;
    Fake<fn::func_802CCBE8> transition{
        [this](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, transition_result); }};
    Fake<fn::func_8027A83C> colour;

    Frame(bool with_scene) {
        h.rdram.write_words(dl_head, {list});
        h.rdram.write_words(0x8032DDCC, {with_scene ? scene : 0});
        h.rdram.write_words(scene + 4, {0x11});
        // The halfword at DC is the transition's wait count and starts at 0. D8 is 0 as well, so
        // there is no fill argument until a test plants one.
        h.rdram.write_words(0x8032DDD4, {0x22, 0, 0x00000000, 0x44, 0x00FF00FF}); // D4, D8, DC, E0, E4
    }
    void run() {
        // What a frame may change: the list and its head, the words at D4, D8 and DC, the first
        // four bytes of the transition record, and the two halves that take the menu result.
        h.call(func_8027B3B4, {{dl_head, 4}, {list, 0x100}, {0x8032DDD4, 12}, {0x8033BAB0, 4}, {0x8033BACE, 4}});
    }
};

} // namespace

TEST(Group10_121, FrameWithASceneDrawsBetweenTheBorders) {
    Frame f(true);
    f.menus_result = 0x00000005;
    f.run();
    const Call& p = f.prepare.calls()[0];
    EXPECT_EQ(p.a, (std::array<uint32_t, 4>{0x11, 0x22, 0, 0x44}));
    std::vector<fn::Id> order;
    for (const Call& c : call_log()) {
        if (c.callee != fn::count) {
            order.push_back(c.callee);
        }
    }
    EXPECT_EQ(order, (std::vector<fn::Id>{fn::func_8027E130, fn::func_802E3D2C, fn::func_802D6C88, fn::func_802DAB58,
                                          fn::func_80256E88, fn::render_menus_and_dialogs}));
    EXPECT_EQ(written(f.h), (std::vector<uint32_t>{0x03800010, 0x0032DE60, 0xED000020, 0x005003A0, 0xED000000,
                                                   0x005003C0, 0xED000020, 0x005003A0, 0xED000020, 0x005003A0}));
    // A menu result other than 0 goes to both halves; a result of 0 is stored in the first alone,
    // as the next test shows.
    EXPECT_EQ(f.h.rdram.half(0x8033BACE), 5u);
    EXPECT_EQ(f.h.rdram.half(0x8033BAD0), 5u);
    EXPECT_EQ(f.h.rdram.word(0x8032DDD4), 0u);
    EXPECT_TRUE(f.transition.calls().empty());
}

TEST(Group10_121, WidenedFrameWithAFillArgument) {
    Frame f(true);
    f.border = 0;
    f.h.rdram.write_words(0x8032DDD8, {0x77});
    f.h.rdram.write_words(0x8033BAD0, {0x00090000});
    f.run();
    EXPECT_EQ(f.fill.calls()[0].a[0], 0x77u);
    // One scissor fewer than in the frame without a fill argument, and each covers all 240 rows
    // because the border is 0.
    EXPECT_EQ(written(f.h), (std::vector<uint32_t>{0x03800010, 0x0032DE60, 0xED000000, 0x005003C0, 0xED000000,
                                                   0x005003C0, 0xED000000, 0x005003C0}));
    EXPECT_EQ(f.h.rdram.half(0x8033BACE), 0u);
    EXPECT_EQ(f.h.rdram.half(0x8033BAD0), 9u); // kept when the pass returns 0
    EXPECT_EQ(f.h.rdram.word(0x8032DDD8), 0u);
}

// The wait count runs down first, and the transition is called when the frame finds it at 0. Once
// the transition reports its end, the active byte is cleared; an odd type then sets the finished
// byte, an even one resets the colour to 0, 0, 0.
TEST(Group10_121, TransitionStepOfTheFrame) {
    struct Case {
        const char* what;
        uint16_t wait;
        uint8_t type;
        uint32_t result;
        uint8_t active_after, finished_after;
        uint16_t wait_after;
        bool colour_reset;
    };
    const Case cases[] = {
        {"waiting", 3, 8, 0, 1, 0, 2, false},
        {"running", 0, 8, 0, 1, 0, 0, false},
        {"over, even", 0, 8, 1, 0, 0, 0, true},
        {"over, odd", 0, 9, 1, 0, 1, 0, false},
        {"over, odd and negative", 0, 0x89, 1, 0, 1, 0, false}, // the type is a signed byte
    };
    for (const Case& c : cases) {
        Frame f(true);
        f.transition_result = c.result;
        // The bytes in order are active 1, the type, the duration and finished 0, so type 8 gives
        // 0x01089E00.
        f.h.rdram.write_words(0x8033BAB0, {0x01009E00u | (uint32_t{c.type} << 16)}); // duration 0x9E, unsigned
        f.h.rdram.write_words(0x8032DDDC, {uint32_t{c.wait} << 16});
        f.run();
        EXPECT_EQ(f.h.rdram.byte(0x8033BAB0), c.active_after) << c.what;
        EXPECT_EQ(f.h.rdram.byte(0x8033BAB3), c.finished_after) << c.what;
        EXPECT_EQ(f.h.rdram.half(0x8032DDDC), c.wait_after) << c.what;
        ASSERT_EQ(f.transition.calls().size(), c.wait == 0 ? 1u : 0u) << c.what;
        if (c.wait == 0) {
            // 0x89 arrives as 0xFFFFFF89, which is -119, while 0x9E stays 158. In C++ -119 % 2 is
            // -1, so this case also covers an odd type whose remainder is not 1.
            const uint32_t type = static_cast<uint32_t>(static_cast<int8_t>(c.type));
            EXPECT_EQ(f.transition.calls()[0].a, (std::array<uint32_t, 4>{0, type, 0x9E, 0x8033BAB4}));
        }
        ASSERT_EQ(f.colour.calls().size(), c.colour_reset ? 1u : 0u) << c.what;
        if (c.colour_reset) {
            EXPECT_EQ(f.colour.calls()[0].a, (std::array<uint32_t, 4>{0, 0, 0, f.colour.calls()[0].a[3]}));
        }
    }
}

TEST(Group10_121, FrameWithoutASceneDrawsTextAndClears) {
    for (const bool fill : {false, true}) {
        Frame f(false);
        f.h.rdram.write_words(0x8033BAB0, {0x01080000}); // a transition is set, but never runs here
        if (fill) {
            f.h.rdram.write_words(0x8032DDD8, {0x66});
        }
        f.run();
        EXPECT_EQ(f.text.calls().size(), 1u);
        EXPECT_TRUE(f.transition.calls().empty());
        EXPECT_TRUE(f.prepare.calls().empty());
        if (fill) {
            // With a fill argument, func_80247620 receives it together with the clear colour from
            // E4, and the frame itself writes no command. Without one, the frame writes the clear
            // in that colour.
            EXPECT_EQ(f.fill_without_scene.calls()[0].a[0], 0x66u);
            EXPECT_EQ(f.fill_without_scene.calls()[0].a[1], 0x00FF00FFu);
            EXPECT_TRUE(written(f.h).empty());
        } else {
            // The colour clear, with a fresh border query.
            EXPECT_EQ(written(f.h), (std::vector<uint32_t>{0xE7000000, 0, 0xB900031D, 0x0F0A4000, 0xBA001402,
                                                           0x00300000, 0xF7000000, 0x00FF00FF, 0xF64FC39C, 0x020,
                                                           0xE7000000, 0, 0xBA001402, 0}));
            EXPECT_EQ(f.b.calls().size(), 2u);
        }
        EXPECT_EQ(f.h.rdram.word(0x8032DDD8), 0u);
    }
}

TEST(Group10_121, FinishedTransitionSkipsTheScene) {
    Frame f(true);
    // This is the state an odd type leaves at its end: active 0, finished 1. The scene pointer is
    // set, yet the scene is not prepared, while text is still drawn and the word at D4 still
    // cleared.
    f.h.rdram.write_words(0x8033BAB0, {0x00090001}); // finished byte set
    f.run();
    EXPECT_TRUE(f.prepare.calls().empty());
    EXPECT_EQ(f.text.calls().size(), 1u);
    EXPECT_EQ(f.h.rdram.word(0x8032DDD4), 0u);
}
