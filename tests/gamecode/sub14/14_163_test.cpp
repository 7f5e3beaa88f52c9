// Menu text printing, cursor, dialog box and pause-menu screens.
#include "object_test_kit.h"
#include "gvda/records.h"

#include <vector>

using namespace gvda;
using namespace gvda::testing::objects;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

// The word at head is the write pointer of the command list: a routine stores its next eight-byte
// command where this word points and then moves it on.
constexpr uint32_t head = 0x8033B06C;
constexpr uint32_t list = 0x80310000;
// 0x400 bytes give room for 128 commands of two words.
constexpr Range list_range{list, 0x400};
constexpr uint32_t text = 0x80311000;

using Words = std::vector<std::array<uint32_t, 2>>;

// Points the write pointer at the start of the buffer. A test has to do this before it calls a
// drawing routine, because emitted takes the list to begin at that same address.
void start_list(Harness& h) { h.rdram.write_words(head, {list}); }

// Reads the commands back as pairs of words, from the start of the buffer up to, but not
// including, the address now in head. A pointer that has not moved gives an empty result.
Words emitted(Harness& h) {
    Words out;
    for (uint32_t at = list; at < h.rdram.word(head); at += 8) {
        out.push_back({h.rdram.word(at), h.rdram.word(at + 4)});
    }
    return out;
}

// Segmented addresses: segment s at 0x80500000 + s x 0x10000.
uint32_t segment(uint32_t address) { return 0x80500000 + ((address >> 24) << 16) + (address & 0xFFFF); }

// Stands in for the address translation by applying segment to a0 and returning the result in v0.
// For example, 0x0700B840 becomes 0x80500000 + 0x70000 + 0xB840 = 0x8057B840, so data planted
// there is what the routine under test reads.
struct Segments {
    Fake<fn::func_80277F50> fake{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, segment(gpr(c, reg::a0))); }};
};

// The matrix makers as their contracts say: each appends its matrix command; the fake's
// matrix address carries the call's first value so the order shows in the words.
struct Matrices {
    // The first argument picks the command word: 1 gives 0x01040040, other values give 0x01000040.
    // The second word keeps the top half of the float in a1, so -160.0f (0xC3200000) shows up as
    // 0x00A0C320. Floats that differ in their low half look the same here, which is why tests also
    // compare the recorded arguments.
    Fake<fn::func_802D7070> translate{[](uint8_t* rdram, velkor_context* c) {
        records::append_command(rdram, gpr(c, reg::a0) == 1 ? 0x01040040 : 0x01000040, 0x00A00000 | (gpr(c, reg::a1) >> 16));
    }};
    Fake<fn::func_802D7280> scale{[](uint8_t* rdram, velkor_context* c) {
        records::append_command(rdram, 0x01000040, 0x00B00000 | (gpr(c, reg::a1) >> 16));
    }};
    Fake<fn::func_802D7174> turn{[](uint8_t* rdram, velkor_context* c) {
        records::append_command(rdram, 0x01000040, 0x00C00000 | (gpr(c, reg::a1) >> 16));
    }};
};

// Writes the codes as given and adds no terminator, so the caller must supply the closing 0xFF.
void put_text(Harness& h, uint32_t at, std::initializer_list<uint8_t> codes) { h.rdram.write(at, codes); }

} // namespace

TEST(Group14_163, TextPrinterGoldenWords) {
    Segments segments;
    Harness h;
    start_list(h);
    // The table of glyph pointers is planted at the translated address, since the printer reaches
    // it through the faked translation. 242 entries cover codes 0 to 0xF1, which takes in both
    // marks used below.
    const uint32_t table = segment(0x0700B840);
    for (uint32_t c = 0; c < 242; ++c) {
        h.rdram.write_words(table + 4 * c, {0x07100000 + 0x40 * c});
    }
    // Advance widths by character code: code 0 moves x on by 7 and code 1 by 6.
    h.rdram.plant_table<uint8_t>(0x80331370, {7, 6});
    // A glyph, a blank (0x9E), a mark (0xF0), a second glyph, a mark with no glyph after it
    // (0xF1), then the end. The 0x00 behind the terminator would add six more commands if the
    // printer ran past 0xFF.
    put_text(h, text, {0x00, 0x9E, 0xF0, 0x01, 0xF1, 0xFF, 0x00});
    // The high halves 0xAB00 and 0xCD00 are filler that must not affect the position.
    h.args({0xAB00000A, 0xCD000003, text}).call(func_802D7E88, {list_range, {head, 4}}); // s16 x 10, y 3
    // The table address is translated once for the whole string, not once per character.
    ASSERT_EQ(segments.fake.calls().size(), 1u);
    EXPECT_EQ(segments.fake.calls()[0].a[0], 0x0700B840u);
    // Six commands draw one character. Just the texture address and the two rectangle words
    // differ: w0 holds the lower right corner and w1 the upper left, in quarter pixels, so x = 10
    // is stored as 40 and x + 8 = 18 as 72.
    const auto glyph = [](uint32_t texture, uint32_t w0, uint32_t w1) {
        return Words{{0xFD680000, texture}, {0xE6000000, 0}, {0xF3000000, 0x0703F800}, {w0, w1}, {0xB3000000, 0}, {0xB2000000, 0x04000400}};
    };
    Words want = glyph(0x07100000, 0xE4000000 | (72 << 12) | 44, (40u << 12) | 12); // (10, 3)-(18, 11)
    Words second = glyph(0x07100040, 0xE4000000 | (116 << 12) | 44, (84u << 12) | 12); // x = 21 after the blank
    // The mark comes before glyph 1 in the string but is drawn after it, at the x already moved
    // on: 21 + 6 = 27, stored as 108. Its top is 3 - 7 = -4, which is -16 in quarter pixels and
    // wraps to 0xFF0 in the 12-bit field. Its bottom is 4, stored as 16.
    Words marked = glyph(0x07100000 + 0x40 * 240, 0xE4000000 | (140 << 12) | 16, (108u << 12) | 0xFF0); // y - 7 = -4
    want.insert(want.end(), second.begin(), second.end());
    want.insert(want.end(), marked.begin(), marked.end());
    EXPECT_EQ(emitted(h), want); // the trailing mark (0xF1) is dropped with the string
}

TEST(Group14_163, TextPrinterEmptyAndBlank) {
    Segments segments;
    Harness h;
    start_list(h);
    put_text(h, text, {0xFF});
    h.args({10, 20, text}).call(func_802D7E88, {list_range, {head, 4}});
    EXPECT_TRUE(emitted(h).empty());
    // The first call left the write pointer at the start, so this second call can reuse the
    // buffer. Blanks emit no commands, and the one visible glyph accounts for all six words.
    put_text(h, text, {0x9E, 0x9E, 0x00, 0xFF});
    h.rdram.plant_table<uint8_t>(0x80331370, {7});
    h.args({10, 20, text}).call(func_802D7E88, {list_range, {head, 4}});
    const Words words = emitted(h);
    ASSERT_EQ(words.size(), 6u);
    EXPECT_EQ(words[3][1], (72u << 12) | 80); // x = 18: two blanks of 4
}

TEST(Group14_163, CursorSteps) {
    constexpr uint32_t index = 0x80312000;
    constexpr uint32_t pad = 0x80312100;
    // prev is the direction remembered from the last frame: 0 for none, 1 for towards the minimum,
    // 2 for towards the maximum. hold counts the frames the stick has been held. The want fields
    // are the same bytes after one call.
    struct Case {
        const char* name;
        uint32_t mode;
        int16_t x, y;
        uint8_t prev, hold, start;
        uint8_t want, want_prev, want_hold;
        bool sound;
    };
    // The stick must go beyond 60, so exactly 60 or -60 counts as released and clears both bytes.
    // At a limit the index stays put and no sound plays, yet direction and hold count are still
    // recorded. A hold count of 10 drops to 8 and the direction is cleared, which lets the next
    // frame count as a new press.
    const Case cases[] = {
        {"down in a vertical menu", 1, 0, -61, 0, 0, 1, 2, 2, 1, true},
        {"up", 1, 0, 61, 0, 0, 2, 1, 1, 1, true},
        {"60 is not enough", 1, 0, 60, 0, 0, 2, 2, 0, 0, false},
        {"-60 is not enough", 1, 0, -60, 0, 0, 2, 2, 0, 0, false},
        {"at the max", 1, 0, -61, 0, 0, 3, 3, 2, 1, false},
        {"at the min", 1, 0, 61, 0, 0, 1, 1, 1, 1, false},
        {"held", 1, 0, -61, 2, 4, 1, 1, 2, 5, false},
        {"held ten frames", 1, 0, -61, 2, 10, 1, 1, 0, 8, false},
        {"right in a horizontal menu", 2, 61, 0, 0, 0, 1, 2, 2, 1, true},
        {"left", 2, -61, 0, 0, 0, 2, 1, 1, 1, true},
        {"60 is not enough sideways", 2, 60, 0, 0, 0, 2, 2, 0, 0, false},
        {"-60 is not enough sideways", 2, -60, 0, 0, 0, 2, 2, 0, 0, false},
        {"released", 1, 0, 0, 2, 7, 2, 2, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_8031EB00> sound;
        Harness h;
        // The routine reaches the stick through a pointer held at this address, with x in the
        // first halfword and y in the second.
        h.rdram.write_words(0x8032D5EC, {pad});
        put_s16(h, pad, c.x);
        put_s16(h, pad + 2, c.y);
        h.rdram.write(0x80331498, {c.prev});
        h.rdram.write(0x8033149C, {c.hold});
        h.rdram.write(index, {c.start});
        // The limits arrive as 0x101 and 0x103, but the cursor stops at 1 and 3, so just their low
        // bytes count.
        h.args({c.mode, index, 0x101, 0x103}).call(func_802D862C, {{index, 1}, {0x80331498, 8}});
        EXPECT_EQ(h.rdram.byte(index), c.want);
        EXPECT_EQ(h.rdram.byte(0x80331498), c.want_prev);
        EXPECT_EQ(h.rdram.byte(0x8033149C), c.want_hold);
        // The sound marks an actual move of the index, not a mere push of the stick.
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x7000F881u);
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        }
    }
}

TEST(Group14_163, CursorRepeatWhileHeld) {
    constexpr uint32_t index = 0x80312000;
    constexpr uint32_t pad = 0x80312100;
    Fake<fn::func_8031EB00> sound;
    Harness h;
    h.rdram.write_words(0x8032D5EC, {pad});
    put_s16(h, pad + 2, -100);
    // Starting at 0 with limits 0 and 200 keeps the index far from the maximum, so a frame without
    // a step comes from the repeat timing alone.
    h.rdram.write(index, {0});
    std::vector<int> steps;
    for (int frame = 1; frame <= 18; ++frame) {
        const uint8_t before = h.rdram.byte(index);
        h.args({1, index, 0, 200}).call(func_802D862C, {{index, 1}, {0x80331498, 8}});
        if (h.rdram.byte(index) != before) {
            steps.push_back(frame);
        }
    }
    // Frame 1 steps and sets the hold count to 1, and frame 10 brings it to 10. Frame 11 drops it
    // to 8 and clears the direction, so frame 12 steps again. From there the count runs 9, 10, 8,
    // which gives one step every three frames.
    EXPECT_EQ(steps, (std::vector<int>{1, 12, 15, 18}));
}

TEST(Group14_163, CentredTextAndSmallRoutines) {
    Harness h;
    h.rdram.plant_table<uint8_t>(0x80331370, {7, 6, 5});
    put_text(h, text, {0, 1, 2, 0xFF});
    h.args({160, text, f32_to_bits(10.0f)}).sets({reg::v0}).call(func_802D8844);
    // The three widths add up to 7 + 6 + 5 = 18, and half of that is taken off the centre x.
    EXPECT_EQ(h.v0(), 151u); // 160 - (int)(18 / 2.0)
    put_text(h, text, {0, 2, 0xFF});
    // The centre is read as a signed halfword, so 0x10005 means 5. Widths 7 + 5 = 12 put the start
    // at -1, and a negative start is returned as it is, not clamped.
    h.args({0x10005, text}).sets({reg::v0}).call(func_802D8844);
    EXPECT_EQ(static_cast<int32_t>(h.v0()), 5 - 6);
    // An empty string has width 0, so the centre comes back unchanged, with its sign kept.
    put_text(h, text, {0xFF});
    h.args({static_cast<uint32_t>(-3), text}).sets({reg::v0}).call(func_802D8844);
    EXPECT_EQ(static_cast<int32_t>(h.v0()), -3);

    // The input is cut to a signed halfword and negative values become 0. 0x18000 is cut to
    // 0x8000, which is negative and gives 0, while 0x17FFF is cut to 0x7FFF and passes through.
    for (const auto& [in, want] : {std::pair{0x5u, 5u}, {0xFFFFFFFBu, 0u}, {0x18000u, 0u}, {0x0u, 0u}, {0x1u, 1u}, {0x17FFFu, 0x7FFFu}}) {
        h.args({in}).sets({reg::v0}).call(func_802D9800);
        EXPECT_EQ(h.v0(), want) << in;
    }

    h.rdram.write(0x803613FE, {9});
    h.call(func_802DB350, {{0x803613FE, 1}});
    EXPECT_EQ(h.rdram.byte(0x803613FE), 0u);
}

TEST(Group14_163, DialogOpenAndReset) {
    Harness h;
    // An id of -1 means no dialog is open, and opening depends on it. The kind starts at 1 to show
    // that opening sets it to 0.
    put_s16(h, 0x80331484, -1);
    h.rdram.write(0x80331480, {1});
    h.args({0x10007, 0x12345678}).call(func_802D8CC4, {{0x80331480, 8}, {0x803613F4, 4}});
    EXPECT_EQ(h.rdram.half(0x80331484), 7u);
    EXPECT_EQ(h.rdram.word(0x803613F4), 0x12345678u);
    EXPECT_EQ(h.rdram.byte(0x80331480), 0u);
    h.rdram.write(0x80331480, {1});
    // Id 7 is still stored, so this request with id 9 is ignored.
    h.args({9, 0x99}).call(func_802D8CC4);
    EXPECT_EQ(h.rdram.half(0x80331484), 7u); // open: nothing changes
    EXPECT_EQ(h.rdram.word(0x803613F4), 0x12345678u);
    h.sets({reg::v0}).call(func_802D8C6C);
    EXPECT_EQ(h.v0(), 7u);

    // Both kinds get the same reset, but kind 1 also makes the camera call with argument 2.
    for (uint8_t kind : {0, 1}) {
        SCOPED_TRACE(int(kind));
        Fake<fn::func_8024B798> close;
        Fake<fn::func_8028BD34> camera;
        Harness g;
        g.rdram.write(0x80331480, {kind});
        g.rdram.write(0x80331470, {2});
        put_s16(g, 0x80331484, 4);
        put_s16(g, 0x80331488, 5);
        put_s16(g, 0x8033148C, 6);
        g.rdram.write(0x80331494, {7});
        g.rdram.write_words(0x803314A0, {8});
        g.call(func_802D8D90, {{0x80331470, 0x40}});
        ASSERT_EQ(close.calls().size(), 1u);
        EXPECT_EQ(close.calls()[0].a[0], 0u);
        EXPECT_EQ(close.calls()[0].a[1], 0u);
        ASSERT_EQ(camera.calls().size(), kind == 1 ? 1u : 0u);
        if (kind == 1) {
            EXPECT_EQ(camera.calls()[0].a[0], 2u);
        }
        // These are the values the box drawing reads as scale divisor and angle. An opening box
        // therefore starts at 1/19 of its size, turned by 90 x 4 = 360 degrees if it is the dark
        // kind.
        EXPECT_EQ(g.rdram.f32(0x80331478), 19.0f);
        EXPECT_EQ(g.rdram.f32(0x80331474), 90.0f);
        EXPECT_EQ(g.rdram.byte(0x80331470), 0u);
        EXPECT_EQ(g.rdram.half(0x80331484), 0xFFFFu);
        EXPECT_EQ(g.rdram.half(0x80331488), 0u);
        EXPECT_EQ(g.rdram.half(0x8033148C), 0u);
        EXPECT_EQ(g.rdram.byte(0x80331494), 0u);
        EXPECT_EQ(g.rdram.word(0x803314A0), 0u);
        EXPECT_EQ(g.rdram.byte(0x80331480), kind); // the kind stays
    }
}

TEST(Group14_163, DialogBoxGoldenWords) {
    constexpr uint32_t record = 0x80312200;
    struct Case {
        const char* name;
        uint8_t kind, state;
        Words want;
    };
    // Scale divisor 2.0 (1/2 = 0x3F00), angle 22.5 (x4 = 90.0, 0x42B4); K1 10.0, K2 4.0 (10 - 2 = 8.0,
    // 0x4100); K3 0.25: 3 lines give 0.85 (0x3F59).
    const Words tail = {{0x01040040, 0x00A0C0E0}, {0x01000040, 0x00B03F8C}, {0x06000000, 0x02011C48}, {0xBD000000, 0}};
    // Adds the commands that close the sequence for every kind and state, so a case lists just
    // what comes before them.
    const auto with = [&tail](Words head_words) {
        head_words.insert(head_words.end(), tail.begin(), tail.end());
        return head_words;
    };
    // States 0 and 3 are animated and add the scale command; the dark box also turns, while the
    // light box shifts by the 8.0 worked out above. In states 1 and 2 the box stands still, with
    // just its position and colour. A kind other than 0 or 1 gets no colour command at all.
    const Case cases[] = {
        {"dark box opening", 0, 0, with({{0x01000040, 0x00A0C320}, {0x01000040, 0x00B03F00}, {0x01000040, 0x00C042B4}, {0xFB000000, 0x00000096}})},
        {"dark box closing", 0, 3, with({{0x01000040, 0x00A0C320}, {0x01000040, 0x00B03F00}, {0x01000040, 0x00C042B4}, {0xFB000000, 0x00000096}})},
        {"dark box open", 0, 1, with({{0x01000040, 0x00A0C320}, {0xFB000000, 0x00000096}})},
        {"light box opening", 1, 0, with({{0x01000040, 0x00A0C320}, {0x01000040, 0x00A04100}, {0x01000040, 0x00B03F00}, {0xFB000000, 0xFFFFFF96}})},
        {"light box open", 1, 2, with({{0x01000040, 0x00A0C320}, {0xFB000000, 0xFFFFFF96}})},
        {"other kind", 2, 0, with({{0x01000040, 0x00A0C320}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrices matrices;
        Harness h;
        start_list(h);
        put_s16(h, record + 6, -160); // s16 x and y
        put_s16(h, record + 8, -40);
        h.rdram.write(0x80331480, {c.kind});
        h.rdram.write(0x80331470, {c.state});
        h.rdram.write_f32(0x80331474, 22.5f);
        h.rdram.write_f32(0x80331478, 2.0f);
        h.rdram.write_f64(0x803381A0, 4.0);
        h.rdram.write_f64(0x803381A8, 10.0);
        h.rdram.write_f64(0x803381B0, 0.25);
        // The line count 0x103 is cut to its low byte, 3, which is the 3 in the height sum 3 / 5.0
        // + 0.25.
        h.args({record, 0x103}).call(func_802D8E2C, {list_range, {head, 4}});
        EXPECT_EQ(emitted(h), c.want);
        ASSERT_GE(matrices.translate.calls().size(), 2u);
        // The list words hold half of each float, so the full arguments are checked here. The
        // first translation places the box from the record's signed x and y, and the last one
        // belongs to the shared tail.
        EXPECT_EQ(matrices.translate.calls()[0].a, (std::array<uint32_t, 4>{2, f32_to_bits(-160.0f), f32_to_bits(-40.0f), 0}));
        EXPECT_EQ(matrices.translate.calls().back().a, (std::array<uint32_t, 4>{1, f32_to_bits(-7.0f), f32_to_bits(5.0f), 0}));
        const auto& last_scale = matrices.scale.calls().back();
        EXPECT_EQ(last_scale.a, (std::array<uint32_t, 4>{2, f32_to_bits(1.1f), f32_to_bits(static_cast<float>(3 / 5.0 + 0.25)), f32_to_bits(1.0f)}));
        if (c.kind <= 1 && (c.state == 0 || c.state == 3)) {
            EXPECT_EQ(matrices.scale.calls()[0].a, (std::array<uint32_t, 4>{2, f32_to_bits(0.5f), f32_to_bits(0.5f), f32_to_bits(1.0f)}));
        }
        if (c.kind == 0 && c.state == 0) {
            ASSERT_EQ(matrices.turn.calls().size(), 1u);
            EXPECT_EQ(matrices.turn.calls()[0].a, (std::array<uint32_t, 4>{2, f32_to_bits(90.0f), 0, 0}));
            // The first four arguments travel in registers, so the fifth, 1.0f, has to be read
            // from the stack.
            EXPECT_EQ(matrices.turn.calls()[0].stack_words<1>()[0], f32_to_bits(1.0f));
        }
    }
}

TEST(Group14_163, DialogBoxComputesInDoubleWithTheDoubleConstants) {
    // K1 - K2 / scale and lines / 5.0 + K3 in double, rounded to single when passed: in single
    // they give 0x40183DB8 and 0x3F333334.
    constexpr uint32_t record = 0x80312200;
    Matrices matrices;
    Harness h;
    start_list(h);
    h.rdram.write(0x80331480, {1});
    h.rdram.write(0x80331470, {0});
    h.rdram.write_f32(0x80331478, 14.6f);
    h.rdram.write_f64(0x803381A0, 17.1);
    h.rdram.write_f64(0x803381A8, 3.55);
    h.rdram.write_f64(0x803381B0, 0.1);
    h.args({record, 3}).call(func_802D8E2C, {list_range, {head, 4}});
    // An opening light box makes three translations: position, shift and tail. The middle one
    // carries the value worked out in double, 3.55 - 17.1 / 14.6, about 2.37877.
    ASSERT_EQ(matrices.translate.calls().size(), 3u);
    EXPECT_EQ(matrices.translate.calls()[1].a[1], 0x40183DB9u);
    ASSERT_GE(matrices.scale.calls().size(), 1u);
    EXPECT_EQ(matrices.scale.calls().back().a[2], 0x3F333333u);
}

TEST(Group14_163, CaptionFades) {
    struct Case {
        int16_t frames, duration;
        uint16_t alpha;
        int16_t want_index, want_frames;
        uint16_t want_alpha;
    };
    // With a duration of 30, alpha rises by 50 a frame while the count is below 5, holds at 250 up
    // to frame 35, and falls by 50 from frame 36. At frame 41 the last 50 is used up, so the index
    // becomes -1 and the counter and alpha return to 0.
    const Case cases[] = {
        {0, 30, 0, 2, 1, 50},   {4, 30, 200, 2, 5, 250},  {5, 30, 250, 2, 6, 250}, {35, 30, 250, 2, 36, 250},
        {36, 30, 250, 2, 37, 200}, {40, 30, 100, 2, 41, 50}, {41, 30, 50, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " " << c.alpha);
        Fake<fn::func_802D7384> projection;
        // The made-up result 77 must reappear as the x given to the print call, which ties the two
        // calls together.
        Fake<fn::func_802D8844> centre{[](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, 77); }};
        Fake<fn::func_802D77DC> print;
        Harness h;
        start_list(h);
        put_s16(h, 0x80331610, 2);
        put_s16(h, 0x8033160C, static_cast<int16_t>(c.alpha));
        put_s16(h, 0x80331614, c.duration);
        put_s16(h, 0x80331618, c.frames);
        put_s16(h, 0x803613FA, -20); // s16 x and y
        put_s16(h, 0x803613FC, -30);
        // Caption index 2 selects the third four-byte pointer in this table, hence the offset of
        // 8.
        h.rdram.write_words(0x803315E4 + 8, {text});
        h.call(func_802DAB58, {list_range, {head, 4}, {0x8033160C, 0x10}});
        // The colour takes the alpha from before this frame's update, so the final frame is still
        // drawn at 50 before the caption is cleared.
        EXPECT_EQ(emitted(h), (Words{{0x06000000, 0x02011CC8}, {0xFB000000, 0xFFFFFF00u | (c.alpha & 0xFF)}, {0x06000000, 0x02011D50}}));
        EXPECT_EQ(projection.calls().size(), 1u);
        ASSERT_EQ(centre.calls().size(), 1u);
        EXPECT_EQ(centre.calls()[0].a[0], static_cast<uint32_t>(-20));
        EXPECT_EQ(centre.calls()[0].a[1], text);
        EXPECT_EQ(centre.calls()[0].a[2], f32_to_bits(10.0f));
        ASSERT_EQ(print.calls().size(), 1u);
        EXPECT_EQ(print.calls()[0].a[0], 77u);
        // The stored y counts up from the bottom while printing counts down from the top: 240 -
        // (-30) = 270.
        EXPECT_EQ(print.calls()[0].a[1], 270u);
        EXPECT_EQ(print.calls()[0].a[2], text);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80331610)), c.want_index);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80331618)), c.want_frames);
        EXPECT_EQ(h.rdram.half(0x8033160C), c.want_alpha);
    }
    // With index -1 the routine must return before it makes a call or adds a command.
    Harness h;
    start_list(h);
    put_s16(h, 0x80331610, -1);
    h.call(func_802DAB58);
    EXPECT_TRUE(call_log().empty());
    EXPECT_TRUE(emitted(h).empty());
}

TEST(Group14_163, DialogIdScreenGoldenWords) {
    struct Case {
        int16_t frames;
        uint16_t alpha;
        int16_t want_frames;
        uint16_t want_alpha;
        int16_t want_id;
    };
    // Alpha gains 10 a frame up to frame 19, stays as it is from 20 to 250, and loses 10 a frame
    // from 251 to 270. Frame 0 ignores the stored 90 and comes out as 10, so a leftover alpha
    // cannot spoil the fade-in. Frame 271 clears the counter and alpha and sets both the dialog id
    // and the caption index to -1.
    const Case cases[] = {
        {0, 90, 1, 10, 5}, {19, 90, 20, 100, 5}, {20, 90, 21, 90, 5}, {250, 90, 251, 90, 5},
        {251, 90, 252, 80, 5}, {271, 90, 0, 0, -1},
        {270, 90, 271, 80, 5}, {20, 0x015A, 21, 0x015A, 5}, // 270 is not past 270; the colours take the alpha's low byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        Segments segments;
        Matrices matrices;
        Fake<fn::func_802D77DC> print;
        Harness h;
        start_list(h);
        put_s16(h, 0x80331484, 5);
        put_s16(h, 0x80331610, 3);
        put_s16(h, 0x8033160C, static_cast<int16_t>(c.alpha));
        put_s16(h, 0x80331618, c.frames);
        const uint32_t table = segment(0x02010A68);
        // The text is found in steps: entry 5 of the table gives a segmented record address, and
        // the word at 0x0C in that record gives the segmented text address. Table, record and text
        // each need a translation, which makes the three calls checked below.
        h.rdram.write_words(table + 4 * 5, {0x02003000});
        h.rdram.write_words(segment(0x02003000) + 0x0C, {0x02004000});
        h.call(func_802DAD54, {list_range, {head, 4}, {0x8033160C, 0x10}, {0x80331484, 2}});
        const uint32_t a = c.alpha & 0xFF;
        EXPECT_EQ(emitted(h), (Words{{0x01040040, 0x00A042C2}, {0xFB000000, 0xFFFFFF00 | a}, {0x06000000, 0x0700EA58}, {0xBD000000, 0},
                                     {0x06000000, 0x02011CC8}, {0xFB000000, 0x14141400 | a}, {0xFB000000, 0xFFFFFFFF},
                                     {0x06000000, 0x02011D50}, {0xFB000000, 0xC8507800 | a}, {0x06000000, 0x0700F2E8}}));
        ASSERT_EQ(segments.fake.calls().size(), 3u);
        EXPECT_EQ(segments.fake.calls()[1].a[0], 0x02003000u);
        EXPECT_EQ(segments.fake.calls()[2].a[0], 0x02004000u);
        ASSERT_EQ(print.calls().size(), 1u);
        EXPECT_EQ(print.calls()[0].a[0], 38u);
        EXPECT_EQ(print.calls()[0].a[1], 142u);
        EXPECT_EQ(print.calls()[0].a[2], segment(0x02004000));
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80331618)), c.want_frames);
        EXPECT_EQ(h.rdram.half(0x8033160C), c.want_alpha);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80331484)), c.want_id);
        EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80331610)), c.want_id == -1 ? -1 : 3);
    }
}

namespace {

// The cursor fake has no body, so the index planted by a test is still the one the menu uses to
// place its cursor and make its choice.
struct MenuFakes {
    Matrices matrices;
    Fake<fn::func_802D862C> cursor;
    Fake<fn::func_802D77DC> print;
    Fake<fn::func_80288624> choose;
};

// Turns the string behind a print call's third argument back into text, so a label can be compared
// by its content. The limit of 40 ends the loop if the pointer leads to memory with no terminator.
std::string printed(Harness& h, const gvda::testing::Call& c) {
    std::string s;
    for (uint32_t at = c.a[2]; h.rdram.byte(at) != 0xFF && s.size() < 40; ++at) {
        s.push_back(static_cast<char>(h.rdram.byte(at)));
    }
    return s;
}

void plant_menu_texts(Harness& h) {
    put_text(h, 0x80331640, {'Q', '1', 0xFF});
    put_text(h, 0x80331650, {'Q', '2', 0xFF});
    put_text(h, 0x80331660, {'Y', 'E', 'S', 0xFF});
    put_text(h, 0x80331674, {'N', 'O', 0xFF});
    put_text(h, 0x80331684, {'G', 'O', 0xFF});
    put_text(h, 0x80331690, {'S', 'T', 'A', 'Y', 0xFF});
    put_text(h, 0x8033169C, {'Q', 'U', 'I', 'T', 0xFF});
    // The text alpha is planted as 0x1C8, but the colour words expect 0xC8, so just the low byte
    // may reach the list.
    put_s16(h, 0x803613F8, 0x1C8);
}

} // namespace

TEST(Group14_163, TwoOptionMenuGoldenWords) {
    constexpr uint32_t index = 0x80312000;
    // 3 lies outside the two options: the cursor is still drawn, at 100 + 2 x 40 = 180, but no
    // choice is passed on.
    for (uint8_t chosen : {1, 2, 3}) {
        SCOPED_TRACE(int(chosen));
        MenuFakes fakes;
        Harness h;
        start_list(h);
        plant_menu_texts(h);
        h.rdram.write(index, {chosen});
        h.args({0x12340064, 0x56780032, index, 0x9ABC0028}).call(func_802DBB24, {list_range, {head, 4}}); // s16 100, 50, 40
        ASSERT_EQ(fakes.cursor.calls().size(), 1u);
        // Mode 2 is the horizontal menu of the cursor routine, with the index kept between 1 and
        // 2.
        EXPECT_EQ(fakes.cursor.calls()[0].a, (std::array<uint32_t, 4>{2, index, 1, 2}));
        const float cursor_x = static_cast<float>(100 + (chosen - 1) * 40);
        EXPECT_EQ(emitted(h), (Words{{0x06000000, 0x02011CC8}, {0xFB000000, 0xFFFFFFC8}, {0x06000000, 0x02011D50},
                                     {0x01040040, 0x00A00000 | (f32_to_bits(cursor_x) >> 16)},
                                     {0x06000000, 0x02011DC0}, {0xBD000000, 0}}));
        ASSERT_EQ(fakes.print.calls().size(), 4u);
        const char* want[4] = {"Q1", "Q2", "YES", "NO"};
        // The two question lines stand 32 and 16 above the given y, and the answers share y = 50,
        // set 40 apart by the last argument.
        const int32_t where[4][2] = {{100, 82}, {100, 66}, {100, 50}, {140, 50}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(printed(h, fakes.print.calls()[k]), want[k]);
            EXPECT_EQ(static_cast<int32_t>(fakes.print.calls()[k].a[0]), where[k][0]);
            EXPECT_EQ(static_cast<int32_t>(fakes.print.calls()[k].a[1]), where[k][1]);
        }
        EXPECT_EQ(fakes.matrices.translate.calls()[0].a[2], f32_to_bits(52.0f));
        ASSERT_EQ(fakes.choose.calls().size(), chosen <= 2 ? 1u : 0u);
        if (chosen <= 2) {
            EXPECT_EQ(fakes.choose.calls()[0].a[0], chosen);
        }
    }
}

TEST(Group14_163, ThreeOptionMenuGoldenWords) {
    constexpr uint32_t index = 0x80312000;
    for (uint8_t chosen : {1, 2}) {
        SCOPED_TRACE(int(chosen));
        MenuFakes fakes;
        Harness h;
        start_list(h);
        plant_menu_texts(h);
        h.rdram.write(index, {chosen});
        h.args({0x12340063, 0x5678005D, index, 0x9ABC000F}).call(func_802DBE68, {list_range, {head, 4}}); // s16 99, 93, 15
        ASSERT_EQ(fakes.cursor.calls().size(), 1u);
        // Mode 1 makes this menu vertical, with three options.
        EXPECT_EQ(fakes.cursor.calls()[0].a, (std::array<uint32_t, 4>{1, index, 1, 3}));
        EXPECT_EQ(emitted(h), (Words{{0x06000000, 0x02011CC8}, {0xFB000000, 0xFFFFFFC8}, {0x06000000, 0x02011D50},
                                     {0x01040040, 0x00A00000 | (f32_to_bits(95.0f) >> 16)}, {0xFB000000, 0xFFFFFFC8},
                                     {0x06000000, 0x02011DC0}, {0xBD000000, 0}}));
        ASSERT_EQ(fakes.matrices.translate.calls().size(), 1u);
        // Each option lies 15 lower than the one before, and the cursor sits 2 below its label's
        // y: 91 for the first option and 76 for the second. Its x is 99 - 4 = 95.
        EXPECT_EQ(fakes.matrices.translate.calls()[0].a[2], f32_to_bits(static_cast<float>(93 - (chosen - 1) * 15 - 2)));
        ASSERT_EQ(fakes.print.calls().size(), 3u);
        const char* want[3] = {"GO", "STAY", "QUIT"};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(printed(h, fakes.print.calls()[k]), want[k]);
            EXPECT_EQ(fakes.print.calls()[k].a[0], 99u);
            EXPECT_EQ(static_cast<int32_t>(fakes.print.calls()[k].a[1]), 93 - 15 * k);
        }
    }
    // The third option opens the two-option question.
    MenuFakes fakes;
    // Faking the question screen keeps its commands out of the list, so what remains was written
    // by the three-option menu itself.
    Fake<fn::func_802DBB24> question;
    Harness h;
    start_list(h);
    plant_menu_texts(h);
    h.rdram.write(index, {3});
    h.args({99, 93, index, 15}).call(func_802DBE68, {list_range, {head, 4}});
    // On this path the list ends after the text colour: there is no cursor and no closing command,
    // and two labels are printed instead of three.
    EXPECT_EQ(emitted(h), (Words{{0x06000000, 0x02011CC8}, {0xFB000000, 0xFFFFFFC8}}));
    EXPECT_EQ(fakes.print.calls().size(), 2u);
    ASSERT_EQ(question.calls().size(), 1u);
    // The question gets its own index byte at 0x8033161C, so answering it does not move this
    // menu's selection.
    EXPECT_EQ(question.calls()[0].a, (std::array<uint32_t, 4>{57, 51, 0x8033161C, 110}));
}
