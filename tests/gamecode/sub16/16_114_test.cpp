// Menu screen objects, screen drawing and tile images.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t button = 0x80300000;
constexpr uint32_t style_at = 0x801A7D14;

// Plants and reads the fields of one object by their offset from button; d is the exception and
// takes a full address. The functions under test keep their progress in the object itself: 0xF4
// says which motion is running and 0xF8 counts its frames, so a test can enter a motion at a
// chosen frame by planting both.
struct Kit {
    Harness h;
    void f(uint32_t offset, float v) { h.rdram.write_f32(button + offset, v); }
    void w(uint32_t offset, int32_t v) { h.rdram.write_words(button + offset, {static_cast<uint32_t>(v)}); }
    void d(uint32_t at, double v) { h.rdram.write_f64(at, v); }
    float real(uint32_t offset) { return h.rdram.f32(button + offset); }
    int32_t word(uint32_t offset) { return static_cast<int32_t>(h.rdram.word(button + offset)); }
    void call(velkor_func_t* fn) { h.args({button}).call(fn, {{button, 0x260}}); }
    void constants() {
        // Distinct values whose sums round differently in single and double precision.
        d(0x801A7F48, 30.1);
        d(0x801A7F50, 1.3);
        d(0x801A7F58, 1.7);
        d(0x801A7F60, 2.3);
        d(0x801A7F68, 2.9);
        d(0x801A7F70, 0.07);
        d(0x801A7F78, 0.09);
    }
};

// Widens, adds, and rounds to float once at the end. Adding 1.3f in single precision would round
// the constant first, and the result could differ in its last bit.
float through_double(float a, double b) { return static_cast<float>(static_cast<double>(a) + b); }

} // namespace

TEST(Group16_114, TheTurnsBySteps) {
    struct Case {
        const char* name;
        velkor_func_t* func;
        int32_t sign; // +1 turn away, -1 back
        int32_t c;
        float z, rest;
        double z_step; // what the z offset gains this frame
    };
    // The z offset at 0x140 depends on the z at 0xA8 and the rest value at 0x104. func_80170488
    // adds its step while z is below rest + 30.1, so with a rest of 10 it moves at 39.0 and not at
    // 40.2. The two back functions move it while z is above rest, and func_80170710 moves it in
    // both of its cases whatever z is.
    const Case cases[] = {
        {"away 1, first frame, within reach", func_80170488, 1, 0, 40.0f, 10.0f, 1.3},
        {"away 1, tilt turns at 8", func_80170488, 1, 8, 40.1f, 10.0f, 1.3}, // in double 30.1 + 10 lies above 40.1f
        {"away 1, c 7", func_80170488, 1, 7, 40.2f, 10.0f, 0.0},
        {"away 1, last frame", func_80170488, 1, 15, 39.0f, 10.0f, 1.3},
        {"away 2, every frame", func_80170710, 1, 3, 100.0f, 0.0f, -2.3},
        {"away 2, last frame", func_80170710, 1, 15, 100.0f, 0.0f, -2.3},
        {"back 1, beyond rest", func_801705DC, -1, 0, 10.5f, 10.0f, -1.7},
        {"back 1, at rest", func_801705DC, -1, 9, 10.0f, 10.0f, 0.0},
        {"back 1, last frame", func_801705DC, -1, 15, 12.0f, 10.0f, -1.7},
        {"back 2, beyond rest", func_80170838, -1, 8, 10.25f, 10.0f, 2.9},
        {"back 2, last frame at rest", func_80170838, -1, 15, 9.0f, 10.0f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit k;
        k.constants();
        k.w(0xF4, c.sign > 0 ? 1 : 3);
        k.w(0xF8, c.c);
        k.w(0xD0, 0x1000);
        // One step up gives 0x8400, which no longer fits a signed 16-bit value; the field is a
        // full word and has to stay positive.
        k.w(0xD4, 0x7C00);
        k.f(0xA8, c.z);
        k.f(0x104, c.rest);
        k.f(0xFC, 33.3f);
        k.f(0x100, -7.7f);
        k.f(0x138, 5.1f);
        k.f(0x13C, -2.2f);
        k.f(0x140, 0.35f);
        k.call(c.func);
        EXPECT_EQ(k.word(0xD4), 0x7C00 + c.sign * 0x800);
        // This angle runs one way for frames 0 to 7 and back for frames 8 to 15, so it ends where
        // it began. The one at 0xD4 keeps its direction and covers 16 * 0x800 = 0x8000 in a turn.
        EXPECT_EQ(k.word(0xD0), 0x1000 + (c.c < 8 ? c.sign : -c.sign) * 0x800);
        const float z_after = c.z_step == 0.0 ? 0.35f : through_double(0.35f, c.z_step);
        EXPECT_EQ(std::bit_cast<uint32_t>(k.real(0x140)), std::bit_cast<uint32_t>(z_after));
        // The last frame clears the counter and sets the offsets outright instead of adding a
        // sixteenth: to 0 after turning away, to the values saved at 0xFC and 0x100 after turning
        // back. Motion 1 then becomes 2, and motion 3 becomes 0.
        if (c.c == 15) {
            EXPECT_EQ(k.word(0xF8), 0);
            EXPECT_EQ(k.word(0xF4), c.sign > 0 ? 2 : 0);
            EXPECT_EQ(k.real(0x138), c.sign > 0 ? 0.0f : 33.3f);
            EXPECT_EQ(k.real(0x13C), c.sign > 0 ? 0.0f : -7.7f);
        } else {
            EXPECT_EQ(k.word(0xF8), c.c + 1);
            EXPECT_EQ(k.word(0xF4), c.sign > 0 ? 1 : 3);
            // Each earlier frame moves the offsets by a sixteenth of the saved values, towards 0
            // when turning away and towards the saved values when turning back. Division and sum
            // are done in double and rounded once.
            const double s = c.sign > 0 ? -1.0 : 1.0;
            EXPECT_EQ(k.real(0x138), static_cast<float>(static_cast<double>(5.1f) + s * (static_cast<double>(33.3f) / 16.0)));
            EXPECT_EQ(k.real(0x13C), static_cast<float>(static_cast<double>(-2.2f) + s * (static_cast<double>(-7.7f) / 16.0)));
        }
    }
}

TEST(Group16_114, ATurnAwayAndBackEndsAtTheSavedOffsets) {
    for (float saved : {0.0f, 48.3f}) {
        SCOPED_TRACE(saved);
        Kit k;
        k.constants();
        k.f(0xFC, saved);
        k.f(0x100, -saved / 3);
        k.f(0x138, saved);
        k.f(0x13C, -saved / 3);
        k.w(0xF4, 1);
        // The counter starts at 0 in fresh memory, so 16 calls run frames 0 to 15. The last one
        // resets it, which is why the way back can start without planting 0xF8 again.
        for (int i = 0; i < 16; ++i) k.call(func_80170488);
        EXPECT_EQ(k.word(0xF4), 2);
        EXPECT_EQ(k.real(0x138), 0.0f);
        // Motion 2 is where the turn away comes to rest; the way back is started by storing 3 from
        // outside.
        k.w(0xF4, 3);
        for (int i = 0; i < 16; ++i) {
            k.call(func_801705DC);
            // With nothing saved, the step is 0, so the offset must not leave 0 in any frame.
            if (saved == 0.0f) {
                EXPECT_EQ(k.real(0x138), 0.0f);
            }
        }
        EXPECT_EQ(k.word(0xF4), 0);
        EXPECT_EQ(k.word(0xD4), 0);
        EXPECT_EQ(k.word(0xD0), 0);
        // Exact equality holds because the last frame copies the saved value; sixteen rounded
        // additions of 48.3 / 16 might not add up to it.
        EXPECT_EQ(k.real(0x138), saved);
        EXPECT_EQ(k.real(0x13C), -saved / 3);
    }
}

TEST(Group16_114, ThePressGoesInAndOutByStyle) {
    struct Case {
        uint8_t style;
        int32_t c;
        float delta;
    };
    // Style 1 subtracts 20 in frames 0 to 3 and adds 20 in frames 4 to 7, and style 2 does the
    // reverse. Style 0 is checked at frame 7 only, where it goes the way of style 2.
    const Case cases[] = {{1, 0, -20.0f}, {1, 3, -20.0f}, {1, 4, 20.0f}, {1, 7, 20.0f},
                          {2, 0, 20.0f},  {2, 3, 20.0f},  {2, 4, -20.0f}, {0, 7, -20.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.style} << " " << c.c);
        Kit k;
        k.h.rdram.write(style_at, {c.style});
        k.w(0xF4, 4);
        k.w(0xF8, c.c);
        k.f(0x140, 3.5f);
        k.call(func_8017096C);
        EXPECT_EQ(k.real(0x140), 3.5f + c.delta);
        EXPECT_EQ(k.word(0xF8), c.c == 7 ? 0 : c.c + 1);
        EXPECT_EQ(k.word(0xF4), c.c == 7 ? 0 : 4);
    }
    // Four steps one way and four back cancel out. Style 1 goes from -100 to -180 and returns,
    // style 2 goes to -20 and returns; these are whole numbers that a float holds exactly, so no
    // rounding is left over.
    for (uint8_t style : {1, 2}) { // a whole press comes back to where it started
        Kit k;
        k.h.rdram.write(style_at, {style});
        k.w(0xF4, 4);
        k.f(0x140, -100.0f);
        for (int i = 0; i < 8; ++i) k.call(func_8017096C);
        EXPECT_EQ(k.real(0x140), -100.0f);
        EXPECT_EQ(k.word(0xF4), 0);
    }
}

TEST(Group16_114, GrowAndShrinkLastTenFrames) {
    struct Case {
        velkor_func_t* func;
        int32_t c;
        double delta;
    };
    // Both motions step the value at 0x108 and end after frame 9, which clears the counter and the
    // motion. Frame 8 is there to show that the end does not come one frame early.
    for (const Case& c : {Case{func_80170A4C, 0, 0.07}, Case{func_80170A4C, 9, 0.07}, Case{func_80170A9C, 8, -0.09},
                          Case{func_80170A9C, 9, -0.09}}) {
        SCOPED_TRACE(c.c);
        Kit k;
        k.constants();
        k.w(0xF4, 5);
        k.w(0xF8, c.c);
        k.f(0x108, 1.1f);
        k.call(c.func);
        EXPECT_EQ(std::bit_cast<uint32_t>(k.real(0x108)), std::bit_cast<uint32_t>(through_double(1.1f, c.delta)));
        EXPECT_EQ(k.word(0xF8), c.c == 9 ? 0 : c.c + 1);
        EXPECT_EQ(k.word(0xF4), c.c == 9 ? 0 : 5);
    }
}

TEST(Group16_114, TheScreenLayerByMenuScreen) {
    struct Case {
        int8_t screen;
        const char* calls;
        int32_t arg; // of func_80175DFC
    };
    // The screen is a signed byte, so -1 is planted as 0xFF and has to select its own page. The
    // shared func_80175DFC gets 0 for screen 7 and 3 for screen 10. Screens 0, 3 and 11 draw
    // nothing after the common start.
    const Case cases[] = {{4, "2d s4 ", -1},  {5, "2d s5 ", -1},  {6, "2d s6 ", -1},  {7, "2d sub ", 0},
                          {10, "2d sub ", 3}, {28, "2d s28 ", -1}, {-1, "2d s-1 ", -1}, {3, "2d ", -1},
                          {11, "2d ", -1},    {0, "2d ", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.screen});
        Kit k;
        k.h.rdram.write(0x801A7D10, {static_cast<uint8_t>(c.screen)});
        k.h.rdram.write(0x801A7D50, {0x77});
        std::string calls;
        // Each fake appends its tag to one shared string, so a single comparison checks both which
        // functions ran and in what order. The string is declared before the fakes and outlives
        // them.
        auto named = [&calls](const char* name) {
            return [&calls, name](uint8_t*, velkor_context*) { calls += name; };
        };
        Fake<fn::func_802D7384> start{named("2d ")};
        Fake<fn::func_801743AC> s4{named("s4 ")};
        Fake<fn::func_801749B0> s5{named("s5 ")};
        Fake<fn::func_801755A8> s6{named("s6 ")};
        Fake<fn::func_80175DFC> sub{named("sub ")};
        Fake<fn::func_801758A0> s28{named("s28 ")};
        Fake<fn::func_80173FD4> main_page{named("s-1 ")};
        Fake<fn::func_80279E44> exists{sub16::one};
        k.h.call(func_801764E0, {{0x801A7D18, 1}, {0x801A7D3C, 2}, {0x801A7D48, 1}, {0x801A7D50, 1}});
        EXPECT_EQ(calls, c.calls);
        if (c.arg >= 0) {
            ASSERT_EQ(sub.calls().size(), 1u);
            EXPECT_EQ(sub.calls()[0].a[0], static_cast<uint32_t>(c.arg));
        }
        // Only screen 4 among these cases clears the byte; the planted 0x77 shows that the others
        // leave it alone.
        EXPECT_EQ(k.h.rdram.byte(0x801A7D50), c.screen == 4 ? 0 : 0x77);
    }
}

TEST(Group16_114, TheAllFilesFlagFadeAndFrameCount) {
    struct Case {
        std::vector<uint32_t> answers; // of func_80279E44 for k = 0, 1, 2 ...
        uint8_t flag;
        uint8_t alpha, alpha_after;
        int16_t frames, frames_after;
    };
    // The four files are asked about in order until an answer is not 1, and the flag is 1 only
    // after four such answers; a 2 counts as a no. The fade adds 10 while it is below 250, in 8
    // bits, so 249 becomes 259 - 256 = 3. The frame count is signed and stops at 1000.
    const Case cases[] = {
        {{1, 1, 1, 1}, 1, 0, 10, 0, 1},      {{1, 0}, 0, 240, 250, 999, 1000}, {{2}, 0, 250, 250, 1000, 1000},
        {{1, 1, 1, 0}, 0, 249, 3, -5, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        Kit k;
        k.h.rdram.write(0x801A7D10, {3});
        k.h.rdram.write(0x801A7D18, {c.alpha});
        // The count is a big-endian halfword, so the high byte goes first: 999 is stored as 0x03,
        // 0xE7.
        k.h.rdram.write(0x801A7D3C, {static_cast<uint8_t>(static_cast<uint16_t>(c.frames) >> 8),
                                     static_cast<uint8_t>(c.frames)});
        // 0x55 is neither possible result, so a flag that was not written would show.
        k.h.rdram.write(0x801A7D48, {0x55});
        size_t asked = 0;
        Fake<fn::func_802D7384> start;
        Fake<fn::func_80279E44> exists{[&](uint8_t*, velkor_context* x) {
            // A question too many fails here instead of reading past the end of the answers.
            ASSERT_LT(asked, c.answers.size());
            EXPECT_EQ(gpr(x, reg::a0), asked);
            sub16::returns_v0(x, c.answers[asked++]);
        }};
        k.h.call(func_801764E0, {{0x801A7D18, 1}, {0x801A7D3C, 2}, {0x801A7D48, 1}});
        EXPECT_EQ(asked, c.answers.size());
        EXPECT_EQ(k.h.rdram.byte(0x801A7D48), c.flag);
        EXPECT_EQ(k.h.rdram.byte(0x801A7D18), c.alpha_after);
        EXPECT_EQ(static_cast<int16_t>(k.h.rdram.half(0x801A7D3C)), c.frames_after);
    }
    // The fade reaches 250 on call 25, and the other 15 calls have to leave it there.
    Kit k; // from 0 in steps of 10 the fade stops at 250
    Fake<fn::func_802D7384> start;
    Fake<fn::func_80279E44> exists{sub16::zero};
    k.h.rdram.write(0x801A7D10, {3});
    for (int i = 0; i < 40; ++i) k.h.call(func_801764E0, {{0x801A7D18, 1}, {0x801A7D3C, 2}, {0x801A7D48, 1}});
    EXPECT_EQ(k.h.rdram.byte(0x801A7D18), 250);
}

TEST(Group16_114, TheTileImageListDrawsFourStrips) {
    Kit k;
    constexpr uint32_t m = 0x80380000, d = 0x80380040;
    constexpr uint32_t choices = 0x80310000, strips = 0x80320000;
    // The byte at index 5 picks word 2 of the table at 0x801A7CE0, which is 0x07000200. That
    // address is resolved by func_80277F50 into the list of four strip addresses.
    k.h.rdram.write(choices, {0, 0, 0, 0, 0, 2}); // image 5 uses set 2
    k.h.rdram.write_words(0x801A7CE0, {0x07000000, 0x07000100, 0x07000200});
    k.h.rdram.write_words(strips, {0x0E001000, 0x0E001A00, 0x0E002400, 0x0E002E00});
    k.h.rdram.write_words(0x801A7C70, {0x0A000200, 0x0A000240, 0x0A000280, 0x0A0002C0});
    // The two tables hold the x and y of 12 images. Image 5 gets 10 * 5 - 0.5 = 49.5 and 200 - 5 =
    // 195, the values the translation is checked against.
    for (uint32_t i = 0; i < 12; ++i) {
        k.h.rdram.write_f32(0x801A7C80 + 4 * i, 10.0f * static_cast<float>(i) - 0.5f);
        k.h.rdram.write_f32(0x801A7CB0 + 4 * i, 200.0f - static_cast<float>(i));
    }
    // The order matters: the first request, for 64 bytes, gets the matrix block, and the second,
    // for 288 bytes, gets the list that is returned.
    std::vector<uint32_t> blocks = {m, d};
    size_t next = 0;
    Fake<fn::func_80278F2C> pool{[&](uint8_t*, velkor_context* x) {
        ASSERT_LT(next, blocks.size());
        sub16::returns_v0(x, blocks[next++]);
    }};
    Fake<fn::func_80277F50> segmented{[](uint8_t*, velkor_context* x) {
        EXPECT_EQ(gpr(x, reg::a0), 0x07000200u);
        sub16::returns_v0(x, strips);
    }};
    Fake<fn::func_80325688> translate;
    k.h.args({5, choices}).sets({reg::v0}).call(func_8016FBB0, {{d, 288}});
    EXPECT_EQ(k.h.v0(), d);
    ASSERT_EQ(pool.calls().size(), 2u);
    EXPECT_EQ(pool.calls()[0].a[0], 64u);
    EXPECT_EQ(pool.calls()[1].a[0], 288u);
    ASSERT_EQ(segmented.calls().size(), 1u);
    ASSERT_EQ(translate.calls().size(), 1u);
    EXPECT_EQ(translate.calls()[0].a[0], m);
    EXPECT_EQ(translate.calls()[0].a[1], std::bit_cast<uint32_t>(49.5f));
    EXPECT_EQ(translate.calls()[0].a[2], std::bit_cast<uint32_t>(195.0f));
    EXPECT_EQ(translate.calls()[0].a[3], 0u);
    // The list is 4 opening words, 16 for each of the 4 strips and 4 closing words: 4 + 64 + 4 =
    // 72 words, the 288 bytes asked of the pool. Within a strip only the image address and the
    // last word change.
    std::vector<uint32_t> expected = {0x01060040, m, 0x06000000, 0x0A000118};
    const uint32_t strip_images[] = {0x0E001000, 0x0E001A00, 0x0E002400, 0x0E002E00};
    for (uint32_t i = 0; i < 4; ++i) {
        for (uint32_t w : {0xFD100000u, strip_images[i], 0xF5100000u, 0x07098270u, 0xE6000000u, 0u, 0xF3000000u,
                           0x0763F067u, 0xE7000000u, 0u, 0xF5102800u, 0x00098270u, 0xF2000000u, 0x0013C04Cu,
                           0x06000000u, 0x0A000200u + 0x40 * i}) {
            expected.push_back(w);
        }
    }
    for (uint32_t w : {0xBD000000u, 0u, 0xB8000000u, 0u}) expected.push_back(w);
    ASSERT_EQ(expected.size(), 72u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(k.h.rdram.word(d + 4 * static_cast<uint32_t>(i)), expected[i]) << "word " << i;
    }
}

TEST(Group16_114, AFullPoolGivesAListThatOnlyEndsOrNone) {
    struct Case {
        uint32_t m, d;
    };
    // Both blocks are requested even when the first request fails. Without the matrix block the
    // list is still returned but holds nothing but its closing pair; without the list block the
    // result is 0. Neither the strip lookup nor the translation may run in these cases.
    for (const Case& c : {Case{0, 0x80380040}, Case{0x80380000, 0}, Case{0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.m << " " << c.d);
        Kit k;
        std::vector<uint32_t> blocks = {c.m, c.d};
        size_t next = 0;
        Fake<fn::func_80278F2C> pool{[&](uint8_t*, velkor_context* x) { sub16::returns_v0(x, blocks[next++]); }};
        Fake<fn::func_80277F50> segmented;
        Fake<fn::func_80325688> translate;
        k.h.args({0, 0x80310000}).sets({reg::v0}).call(func_8016FBB0, {{0x80380040, 8}});
        EXPECT_EQ(k.h.v0(), c.d);
        EXPECT_TRUE(translate.calls().empty());
        EXPECT_TRUE(segmented.calls().empty());
        if (c.d != 0) {
            EXPECT_EQ(k.h.rdram.word(c.d), 0xB8000000u);
            EXPECT_EQ(k.h.rdram.word(c.d + 4), 0u);
        }
    }
}
