// Menu page texts and messages.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::CallList;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// Word in memory that holds the address of the next free display-list command. A routine that
// appends a command moves it on by 8 bytes.
constexpr uint32_t dl_head = 0x8033B06C;
// Page plants this address as the list head, so whatever lies between it and the head after a call
// was written by that call.
constexpr uint32_t dl = 0x80380000;
constexpr uint32_t alpha = 0x801A7D18;
constexpr uint32_t direction = 0x801A7D30;
constexpr uint32_t message = 0x801A7D34;
constexpr uint32_t level = 0x801A7D38;
constexpr uint32_t timer = 0x801A7D3C;
constexpr uint32_t buttons = 0x801B99F8;

using Command = std::pair<uint32_t, uint32_t>;

// Walks the list in steps of 8 bytes from dl up to the head and gives each command as its two
// words. A head still equal to dl gives an empty vector. The head must have been planted at dl
// beforehand, or the walk covers memory that holds no commands.
std::vector<Command> commands(Harness& h) {
    std::vector<Command> out;
    for (uint32_t at = dl; at < h.rdram.word(dl_head); at += 8) {
        out.emplace_back(h.rdram.word(at), h.rdram.word(at + 4));
    }
    return out;
}

// The command index of the display-list head when a drawing routine ran.
std::vector<uint32_t>* drawn_at = nullptr;
// As a plain function it has no object of its own, so it reaches the running Page through
// drawn_at. The value noted is the number of commands already written: a head at dl + 0x10 gives
// 2, which means the drawing came after the second command and before the third.
void note_position(uint8_t* rdram, velkor_context*) {
    if (drawn_at != nullptr) {
        drawn_at->push_back((lw(rdram, dl_head) - dl) / 8);
    }
}

// The constructor makes this object's vector the target of note_position, and the destructor
// clears the target so that no note reaches a dead vector. While two Pages are alive the notes go
// to the newer one, and once that one ends they go to neither.
struct Page {
    Harness h;
    std::vector<uint32_t> at; // where each text, label and name was drawn, in order
    Fake<fn::func_802D7B84> big{note_position};
    Fake<fn::func_802D77DC> titled{note_position};
    Fake<fn::func_802D7E88> names{note_position};
    Fake<fn::func_80173EE4> label{note_position};
    // Gives back the x it was passed less 3, a change that a test can recognise: the main page
    // passes 254 and must then draw the option name at 251.
    Fake<fn::func_802D8844> width{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) - 3); }};
    Page() {
        h.rdram.write_words(dl_head, {dl});
        drawn_at = &at;
    }
    ~Page() { drawn_at = nullptr; }
    // A copy would have its own vector while drawn_at still pointed into the first object, so
    // copying is ruled out.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    void run(velkor_func_t* f, std::initializer_list<uint32_t> args = {}) {
        // Each pair is a start address and a byte count. The 16 bytes from 0x801A7D30 take in
        // direction, message, level and timer, the 8 bytes from 0x801A7D1C hold two floats, and
        // 0x400 bytes of list leave room for 128 commands.
        h.args(args).call(f, {{dl_head, 4}, {dl, 0x400}, {0x801A7D30, 16}, {0x801A7D1C, 8}, {0x801B99F0, 2}});
    }
};

// The index first names the argument register that starts the triple, so with four recorded
// registers it must be 0 or 1. The big text routine has its x in a1 and needs 1, while the title
// and name routines have it in a0 and need 0. For the label routine, 0 gives slot, x and y
// instead.
std::vector<std::array<uint32_t, 3>> xy_text(const CallList& calls, int first) {
    std::vector<std::array<uint32_t, 3>> out;
    for (const Call& c : calls) {
        out.push_back({c.a[first], c.a[first + 1], c.a[first + 2]});
    }
    return out;
}

} // namespace

TEST(Group11_105, MessageTextsAreDrawnAtTheTextAlphaLessTheFadeLevel) {
    struct Case {
        uint8_t alpha, level;
        uint32_t colour;
    };
    // The last byte of the colour is alpha less level, taken in 8 bits. 250 - 250 gives 0x00 and
    // 250 - 0 gives 0xFA, while 100 - 150 is -50 and wraps to 0xCE instead of stopping at zero.
    const Case cases[] = {{250, 250, 0xFFFFFF00}, {250, 0, 0xFFFFFFFA}, {100, 150, 0xFFFFFFCE}};
    for (const Case& c : cases) {
        Page p;
        p.h.rdram.write(alpha, {c.alpha});
        p.h.rdram.write(level, {c.level});
        // 0x102 and 0xFFFF0005 must reach the text routine as 2 and 5, so the upper bits of both
        // arguments have to be dropped on the way.
        p.run(func_80173C6C, {0x102, 0xFFFF0005, 35, 0x801A7DE8});
        EXPECT_EQ(commands(p.h), (std::vector<Command>{{0x06000000, 0x02011B60}, {0xFB000000, c.colour}, {0x06000000, 0x02011BC8}}));
        EXPECT_EQ(p.big.calls().at(0).a, (std::array<uint32_t, 4>{2, 5, 35, 0x801A7DE8}));
        Page q;
        q.h.rdram.write(alpha, {c.alpha});
        q.h.rdram.write(level, {c.level});
        // 0xFFFFFFF6 is -10, and a negative x has to arrive with its sign bits intact.
        q.run(func_80173D64, {0xFFFFFFF6, 190, 0x801A7DF4});
        EXPECT_EQ(commands(q.h), (std::vector<Command>{{0x06000000, 0x02011CC8}, {0xFB000000, c.colour}, {0x06000000, 0x02011D50}}));
        EXPECT_EQ(xy_text(q.titled.calls(), 0).at(0), (std::array<uint32_t, 3>{0xFFFFFFF6, 190, 0x801A7DF4}));
    }
}

// The result is 1 in a single step, the one that reaches 250. The pages change their message in
// that same step, so a result that came earlier or twice would swap texts at the wrong time.
TEST(Group11_105, TheFadeRunsUpInFiftiesToTwoHundredFiftyThenBackDown) {
    Harness h;
    h.rdram.write(direction, {1});
    std::vector<uint32_t> levels, results;
    // Twelve steps cover five up, five down and two more at the bottom, which show that the level
    // stays at 0 and the fade does not start again by itself.
    for (int step = 0; step < 12; ++step) {
        h.sets({reg::v0}).call(func_80173E54, {{direction, 1}, {level, 1}});
        levels.push_back(h.rdram.byte(level));
        results.push_back(h.v0());
    }
    EXPECT_EQ(levels, (std::vector<uint32_t>{50, 100, 150, 200, 250, 200, 150, 100, 50, 0, 0, 0}));
    EXPECT_EQ(results, (std::vector<uint32_t>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(h.rdram.byte(direction), 0u);
}

// The texts stand 16 apart, starting at the label's x. A count of 99 leaves the digits a third
// place at 122, whereas 100 drops the second text and puts the digits there, at 106. A slot
// without data gets one text and no count.
TEST(Group11_105, ASlotLabelShowsItsCountWithRoomForTwoDigits) {
    struct Case {
        uint32_t has_data, count;
        std::vector<std::array<uint32_t, 3>> texts; // x, y, text (0 for the digits)
    };
    const Case cases[] = {
        {1, 99, {{90, 76, 0x801A7DBC}, {106, 76, 0x801A7DC0}, {122, 76, 0}}},
        {1, 100, {{90, 76, 0x801A7DBC}, {106, 76, 0}}},
        {0, 0, {{90, 76, 0x801A7DB8}}},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80279E44> data([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.has_data); });
        Fake<fn::func_8027A010> count([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.count); });
        // Writes the number's digits and the end code into the buffer a1.
        Fake<fn::func_802D8B34> digits([](uint8_t* rdram, velkor_context* ctx) {
            // For 100 this writes 10, 0 and the end code instead of three digits. That is enough
            // here, because the test looks at the first byte alone and compares it with count /
            // 10.
            sb(rdram, gpr(ctx, reg::a1), static_cast<uint8_t>(gpr(ctx, reg::a0) / 10));
            sb(rdram, gpr(ctx, reg::a1) + 1, static_cast<uint8_t>(gpr(ctx, reg::a0) % 10));
            sb(rdram, gpr(ctx, reg::a1) + 2, 0xFF);
        });
        // The first byte of each text is taken at the moment of drawing, so digits written after
        // the draw call would be noticed.
        std::vector<uint8_t> first_bytes;
        Fake<fn::func_802D7B84> big(
            [&](uint8_t* rdram, velkor_context* ctx) { first_bytes.push_back(lbu(rdram, gpr(ctx, reg::a3))); });
        Harness h;
        // The fixed texts start with 0xE1, 0xE2 and 0xE3, which differ from the digit bytes 9 and
        // 10, so a fixed text drawn last cannot pass for the count.
        h.rdram.write(0x801A7DB8, {0xE1, 0xFF, 0, 0, 0xE2, 0xFF, 0, 0, 0xE3, 0xFF});
        h.args({0x302, 90, 76}).call(func_80173EE4);
        if (c.has_data) {
            EXPECT_EQ(first_bytes.back(), c.count / 10); // the digits are drawn once written
        }
        // The slot argument 0x302 is cut down to 2 before the data query gets it.
        EXPECT_EQ(data.calls().at(0).a[0], 2u);
        if (c.has_data) {
            EXPECT_EQ(count.calls().at(0).a[0], 2u);
            EXPECT_EQ(count.calls().at(0).a[1], 0u);
            EXPECT_EQ(count.calls().at(0).a[2], 24u);
            EXPECT_EQ(digits.calls().at(0).a[0], c.count);
        }
        auto drawn = xy_text(big.calls(), 1);
        // The loop below uses one index for both vectors, so a wrong number of texts has to end
        // the test here.
        ASSERT_EQ(drawn.size(), c.texts.size());
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i][0], c.texts[i][0]);
            EXPECT_EQ(drawn[i][1], c.texts[i][1]);
            // A text of 0 means the digits buffer, whose address is known from the call that
            // filled it. The conditional looks that call up just for such entries, so the case
            // without data, which makes no digits, does not run at(0) on an empty list.
            EXPECT_EQ(drawn[i][2], c.texts[i][2] ? c.texts[i][2] : digits.calls().at(0).a[1]);
            EXPECT_EQ(big.calls()[i].a[0], 2u);
        }
    }
}

TEST(Group11_105, TheMainPageDrawsItsThreeBlocks) {
    Page p;
    p.h.rdram.write(alpha, {120});
    // The option number picks from names 8 bytes apart that begin at 0x801A7D80: 2 gives
    // 0x801A7D90, the text expected at x 251 below.
    p.h.rdram.write(0x801A7D40, {2});
    p.run(func_80173FD4);
    // Alpha 120 is 0x78, and with no fade level planted the three blocks share the colour
    // 0xFFFFFF78.
    const uint32_t white = 0xFFFFFF00 + 120;
    EXPECT_EQ(commands(p.h), (std::vector<Command>{{0x06000000, 0x02011B60}, {0xFB000000, white}, {0x06000000, 0x02011BC8},
                                                   {0x06000000, 0x02011CC8}, {0xFB000000, white}, {0x06000000, 0x02011D50},
                                                   {0x06000000, 0x0700BC40}, {0xFB000000, white}, {0x06000000, 0x0700BC98}}));
    EXPECT_EQ(xy_text(p.big.calls(), 1).at(0), (std::array<uint32_t, 3>{93, 35, 0x801A7DC4}));
    EXPECT_EQ(xy_text(p.label.calls(), 0),
              (std::vector<std::array<uint32_t, 3>>{{0, 92, 78}, {1, 209, 78}, {2, 92, 118}, {3, 209, 118}}));
    EXPECT_EQ(xy_text(p.titled.calls(), 0),
              (std::vector<std::array<uint32_t, 3>>{
                  {52, 39, 0x801A7DD0}, {117, 39, 0x801A7DD8}, {177, 39, 0x801A7DE0}, {251, 39, 0x801A7D90}}));
    EXPECT_EQ(p.width.calls().at(0).a[0], 254u);
    // The float travels in an integer register, so its bit pattern is what gets compared.
    EXPECT_EQ(p.width.calls().at(0).a[2], f32_to_bits(10.0f));
    EXPECT_EQ(xy_text(p.names.calls(), 0),
              (std::vector<std::array<uint32_t, 3>>{
                  {92, 65, 0x801A7D98}, {207, 65, 0x801A7DA0}, {92, 105, 0x801A7DA8}, {207, 105, 0x801A7DB0}}));
    // Each block's texts lie between its colour and its closing call: header and labels,
    // titles and the option name, then the slot names.
    EXPECT_EQ(p.at, (std::vector<uint32_t>{2, 2, 2, 2, 2, 5, 5, 5, 5, 8, 8, 8, 8}));
}

// A timer of exactly 20 sets direction to 1. The message changes later, in the step that takes the
// level from 200 to 250, and that step also puts direction back to 0. A level of 100 on its way
// down leaves message 1 as it is.
TEST(Group11_105, PageFourTogglesItsTwoMessagesAfterEachFade) {
    struct Case {
        int16_t timer;
        uint8_t message, level, direction;
        uint8_t message_after, direction_after;
    };
    const Case cases[] = {{20, 0, 0, 0, 0, 1},   {5, 0, 200, 1, 1, 0}, {5, 1, 200, 1, 0, 0},
                          {5, 1, 100, 0, 1, 0}, {19, 0, 0, 0, 0, 0},  {21, 0, 0, 0, 0, 0}}; // armed at 20 only
    for (const Case& c : cases) {
        Page p;
        Fake<fn::func_80174324> line;
        // The timer is a halfword stored with its high byte first, so 20 becomes 0x00, 0x14.
        p.h.rdram.write(timer, {static_cast<uint8_t>(c.timer >> 8), static_cast<uint8_t>(c.timer)});
        p.h.rdram.write(message, {c.message});
        p.h.rdram.write(level, {c.level});
        p.h.rdram.write(direction, {c.direction});
        p.run(func_801743AC);
        EXPECT_EQ(p.h.rdram.byte(message), c.message_after);
        EXPECT_EQ(p.h.rdram.byte(direction), c.direction_after);
        // The line routine gets the message as it stands after the toggle, so the new text belongs
        // to the same frame.
        EXPECT_EQ(line.calls().at(0).a[0], c.message_after);
        EXPECT_EQ(xy_text(p.titled.calls(), 0).at(1), (std::array<uint32_t, 3>{135, 35, 0x801A7D68}));
        EXPECT_EQ(xy_text(p.label.calls(), 0).at(3), (std::array<uint32_t, 3>{3, 211, 119}));
    }
}

TEST(Group11_105, TheSubPagesDrawTheirTitlesAfterTheirMessageLine) {
    struct Case {
        velkor_func_t* page;
        std::vector<std::array<uint32_t, 3>> titles;
    };
    const std::vector<Case> cases = {
        {func_801743AC, {{44, 35, 0x801A7D54}, {135, 35, 0x801A7D68}, {231, 35, 0x801A7D74}}},
        {func_801749B0, {{44, 35, 0x801A7D54}, {128, 35, 0x801A7D5C}, {230, 35, 0x801A7D74}}},
        {func_801755A8, {{44, 35, 0x801A7D54}, {127, 35, 0x801A7D5C}, {233, 35, 0x801A7D68}}},
    };
    for (const Case& c : cases) {
        Page p;
        // With the logic routines of pages five and six replaced, the planted message 3 reaches
        // their line routines unchanged.
        Fake<fn::func_80174804> logic5;
        Fake<fn::func_80175404> logic6;
        Fake<fn::func_80174324> line4;
        Fake<fn::func_801746F8> line5;
        Fake<fn::func_80175238> line6;
        p.h.rdram.write(alpha, {77});
        p.h.rdram.write(message, {3});
        p.run(c.page);
        EXPECT_EQ(xy_text(p.titled.calls(), 0), c.titles);
        EXPECT_EQ(xy_text(p.label.calls(), 0),
                  (std::vector<std::array<uint32_t, 3>>{{0, 90, 76}, {1, 211, 76}, {2, 90, 119}, {3, 211, 119}}));
        EXPECT_EQ(xy_text(p.names.calls(), 0),
                  (std::vector<std::array<uint32_t, 3>>{
                      {89, 62, 0x801A7D98}, {211, 62, 0x801A7DA0}, {89, 105, 0x801A7DA8}, {211, 105, 0x801A7DB0}}));
        EXPECT_TRUE(p.big.calls().empty()); // no header off the main page
        // The faked line adds no commands, so the counts start with the page's own blocks: four
        // labels after two commands, three titles after five and four slot names after eight.
        EXPECT_EQ(p.at, (std::vector<uint32_t>{2, 2, 2, 2, 5, 5, 5, 8, 8, 8, 8}));
        // The log puts the calls of different fakes into one sequence, which their separate call
        // lists cannot show.
        const auto& log = gvda::testing::call_log();
        ASSERT_GE(log.size(), 2u);
        // No logic routine is faked for page four, whose toggle has its own test above, so the
        // order is checked for the other two pages.
        if (c.page != func_801743AC) {
            EXPECT_EQ(log[0].callee, c.page == func_801749B0 ? fn::func_80174804 : fn::func_80175404);
            EXPECT_EQ(log[1].callee, c.page == func_801749B0 ? fn::func_801746F8 : fn::func_80175238);
            EXPECT_EQ(log[1].a[0], 3u);
        }
    }
}

TEST(Group11_105, PagesFiveAndSixChooseTheirMessagesBySubState) {
    struct Case {
        velkor_func_t* logic;
        uint32_t button;
        int32_t sub_state;
        int16_t timer;
        uint8_t message, level;
        uint8_t message_after;
        bool armed;
    };
    // Rows at level 200 finish their fade within the call and so show the follow-up message: in
    // sub state 0, page five goes from 0 to 2 and from 2 back to 0. Rows at level 0 show whether
    // the timer starts a fade.
    const Case cases[] = {
        {func_80174804, 5, 0, 0, 0, 200, 2, false}, {func_80174804, 5, 0, 0, 2, 200, 0, false},
        {func_80174804, 5, 1, 20, 4, 0, 4, true},   {func_80174804, 5, 1, 0, 1, 200, 4, false},
        {func_80174804, 5, 2, 0, 3, 200, 0, false}, {func_80174804, 5, 2, 0, 1, 200, 3, false},
        {func_80175404, 6, 0, 20, 2, 0, 2, true},   {func_80175404, 6, 0, 0, 0, 200, 2, false},
        {func_80175404, 6, 1, 0, 3, 200, 1, false}, {func_80175404, 6, 2, 20, 3, 0, 3, true},
        {func_80175404, 6, 2, 0, 3, 200, 0, false},
        // The timer at 20 arms only with its own message.
        {func_80174804, 5, 1, 20, 1, 0, 1, false}, {func_80175404, 6, 0, 20, 0, 0, 0, false},
        {func_80175404, 6, 2, 5, 3, 0, 3, false},   {func_80174804, 5, 0, 20, 0, 0, 0, false},
        // Only at 20 exactly.
        {func_80174804, 5, 1, 21, 4, 0, 4, false},  {func_80175404, 6, 0, 19, 2, 0, 2, false},
        {func_80175404, 6, 2, 21, 3, 0, 3, false},
    };
    for (const Case& c : cases) {
        Page p;
        constexpr uint32_t object = 0x80310000;
        // The table holds one pointer per button. Button 5 is at 0x801B99F8 + 0x14 = 0x801B9A0C,
        // and the object it points to keeps its sub state at 0x10C.
        p.h.rdram.write_words(buttons + 4 * c.button, {object});
        p.h.rdram.write_words(object + 0x10C, {static_cast<uint32_t>(c.sub_state)});
        p.h.rdram.write(timer, {static_cast<uint8_t>(c.timer >> 8), static_cast<uint8_t>(c.timer)});
        p.h.rdram.write(message, {c.message});
        p.h.rdram.write(level, {c.level});
        // Level 200 needs direction 1 so that a single step reaches 250; rows at level 0 begin
        // with the fade at rest.
        p.h.rdram.write(direction, {static_cast<uint8_t>(c.level == 200 ? 1 : 0)});
        p.run(c.logic);
        EXPECT_EQ(p.h.rdram.byte(message), c.message_after) << c.button << "/" << c.sub_state;
        // Rows that finish a fade are neither armed nor at level 0, so both branches pass them by
        // and their message is the check that counts.
        if (c.armed) {
            EXPECT_EQ(p.h.rdram.byte(direction), 1u);
            EXPECT_EQ(p.h.rdram.byte(level), 50u); // the fade starts in the same frame
        } else if (c.level == 0) {
            EXPECT_EQ(p.h.rdram.byte(direction), 0u);
            EXPECT_EQ(p.h.rdram.byte(level), 0u);
        }
        // In sub state 1 page six also sets two neighbouring floats.
        if (c.button == 6 && c.sub_state == 1) {
            EXPECT_EQ(p.h.rdram.f32(0x801A7D1C), 43.0f);
            EXPECT_EQ(p.h.rdram.f32(0x801A7D20), 80.0f);
        }
    }
}

TEST(Group11_105, TheMessageLinesOfPagesFourToSix) {
    struct Case {
        velkor_func_t* line;
        uint32_t message;
        uint8_t all_slots;
        bool title; // func_80173C6C, else func_80173D64
        uint32_t x;
        uint32_t text;         // for a text copied into the frame: its source
        uint32_t copied = 0;   // the bytes copied into the frame, 0 for a text used in place
    };
    // Message 0 of func_801746F8 depends on the byte at 0x801A7D48: 1 gives the small text and 0
    // the title. Message 3 of func_80175238 alters its text, so it is left to the next test.
    const Case cases[] = {
        {func_80174324, 0, 0, true, 95, 0x801A7DE8},  {func_80174324, 1, 0, false, 99, 0x801A7DF4},
        {func_801746F8, 0, 1, false, 119, 0x801A7E6C}, {func_801746F8, 0, 0, true, 104, 0x801A7E0C},
        {func_801746F8, 1, 0, false, 109, 0x801A7E18}, {func_801746F8, 2, 0, false, 101, 0x801A7E2C},
        {func_801746F8, 3, 0, false, 110, 0x801A7E44}, {func_801746F8, 4, 0, false, 110, 0x801A7E58},
        {func_80175238, 0, 0, true, 98, 0x801A7E84, 11}, {func_80175238, 1, 0, false, 90, 0x801A7E90, 6},
        {func_80175238, 2, 0, false, 100, 0x801A7E98, 21}, {func_80175238, 4, 0, false, 100, 0x801A7EC4, 17},
    };
    for (const Case& c : cases) {
        Fake<fn::func_80173C6C> big;
        Fake<fn::func_80173D64> small;
        Fake<fn::func_80174CA8> extra;
        Harness h;
        // The 84 bytes are numbered 1 to 84 and differ from one another, so a copy taken from a
        // wrong offset shows up. The text at 0x801A7EC4, for example, starts with 65.
        std::vector<uint8_t> texts(0x801A7ED8 - 0x801A7E84);
        for (size_t i = 0; i < texts.size(); ++i) {
            texts[i] = static_cast<uint8_t>(i + 1);
        }
        h.rdram.write(0x801A7E84, texts);
        h.rdram.write(0x801A7D48, {c.all_slots});
        h.args({c.message}).call(c.line);
        const auto& calls = c.title ? big.calls() : small.calls();
        ASSERT_EQ(calls.size(), 1u) << c.message;
        // The title routine has a leading argument, so its x, y and text sit one register later
        // than those of the small text routine.
        EXPECT_EQ(calls[0].a[c.title ? 1 : 0], c.x);
        EXPECT_EQ(calls[0].a[c.title ? 2 : 1], c.title ? 35u : 190u);
        if (c.title) {
            EXPECT_EQ(calls[0].a[0], 2u);
        }
        const uint32_t text = calls[0].a[c.title ? 3 : 2];
        if (c.copied == 0) {
            EXPECT_EQ(text, c.text);
        } else {
            // A copied text must have a new address with the same bytes behind it; equal addresses
            // would mean that the source itself was passed on.
            EXPECT_NE(text, c.text);
            EXPECT_EQ(h.rdram.read(text, c.copied), h.rdram.read(c.text, c.copied)) << "message " << c.message;
        }
    }
    // A message number past the last one, 2 for page four and 5 for the other two, must draw
    // nothing.
    for (velkor_func_t* line : {func_80174324, func_801746F8, func_80175238}) {
        Fake<fn::func_80173C6C> big;
        Fake<fn::func_80173D64> small;
        Harness h;
        h.args({line == func_80174324 ? 2u : 5u}).call(line);
        EXPECT_TRUE(gvda::testing::call_log().empty());
    }
}

TEST(Group11_105, PageSixWritesTheSlotLetterIntoItsFourthTextAndAddsTheExtraPart) {
    Fake<fn::func_80173D64> small;
    Fake<fn::func_80174CA8> extra;
    Harness h;
    h.rdram.write(0x801A7EB0, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF});
    h.rdram.write(0x801A7D2C, {3});
    // The letter is 10 plus the slot number, so slot 3 turns byte 6 of the copy from 'g' into 13.
    h.args({3}).call(func_80175238);
    const uint32_t copy = small.calls().at(0).a[2];
    EXPECT_EQ(h.rdram.read(copy, 9), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f', 13, 'h', 0xFF}));
    EXPECT_EQ(h.rdram.byte(0x801A7EB6), 'g'); // the game's text stays as it is
    // Message 1 has a second part, drawn by a routine of its own at the same place as the text, 90
    // and 190.
    h.args({1}).call(func_80175238);
    EXPECT_EQ(extra.calls().at(0).a[0], 90u);
    EXPECT_EQ(extra.calls().at(0).a[1], 190u);
}

TEST(Group11_105, TheOptionPageShowsTheCurrentOptionInWhite) {
    Page p;
    p.h.rdram.write(alpha, {200});
    p.h.rdram.write(0x801A7D40, {1});
    p.h.rdram.write(0x801A7ED8, {'O', 'P', 'T', 0xFF});
    p.run(func_801758A0);
    // The colour is set anew before each option. Alpha 200 is 0xC8, so option 1 gets 0xFFFFFFC8
    // and its neighbours on both sides get 0x000000C8.
    EXPECT_EQ(commands(p.h), (std::vector<Command>{{0x06000000, 0x02011B60}, {0xFB000000, 0xFFFFFFC8},
                                                   {0x06000000, 0x02011BC8}, {0x06000000, 0x02011CC8},
                                                   {0xFB000000, 0x000000C8}, {0xFB000000, 0xFFFFFFC8},
                                                   {0xFB000000, 0x000000C8}, {0x06000000, 0x02011D50}}));
    EXPECT_EQ(p.h.rdram.read(p.big.calls().at(0).a[3], 4), (std::vector<uint8_t>{'O', 'P', 'T', 0xFF}));
    EXPECT_EQ(xy_text(p.titled.calls(), 0),
              (std::vector<std::array<uint32_t, 3>>{{84, 87, 0x801A7D80}, {158, 87, 0x801A7D88}, {232, 87, 0x801A7D90}}));
    // The halfword ends at 232, the x of the last option drawn, although the current option stands
    // at 158.
    EXPECT_EQ(p.h.rdram.half(0x801B99F0), 232u);
}
