// Environment particles around a moving point.
#include "unit16c_support.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using unit16c::w;

namespace {

// Base of the particle array; Kit stores this address in the pointer at 0x80361400. Each record
// takes 56 bytes, so record i starts at particles + 56 * i.
constexpr uint32_t particles = 0x80320000;

// The part of a 56-byte record that these tests look at: the flag byte at offset 0 and three words
// at offsets 4, 8 and 12.
struct P {
    uint8_t alive;
    int32_t x, y, z;
};

struct Kit {
    Harness h;
    Kit(int16_t count, int32_t lx, int32_t ly, int32_t lz) {
        h.rdram.write_words(0x80361400, {particles});
        h.rdram.write_words(0x80361408, {w(lx), w(ly), w(lz)});
        // The count is a big-endian halfword. The bytes 0x01 0x23 after it expose a read of the
        // wrong width: a count of 1 fetched as a word would be 0x00010123.
        h.rdram.write({0x80361414}, {static_cast<uint8_t>(static_cast<uint16_t>(count) >> 8), static_cast<uint8_t>(count), 0x01, 0x23});
        // Four records of nonzero bytes, so a record that a test never puts does not pass for an
        // empty one.
        std::vector<uint8_t> fill(56 * 4);
        for (size_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<uint8_t>(0x90 + i % 41);
        h.rdram.write({particles}, fill);
        // The three doubles scale the kind 1 drift: dx is divided by 3, dy multiplied by 0.75 and
        // dz divided by 7.
        h.rdram.write({0x80338288}, be(3.0));
        h.rdram.write({0x80338290}, be(0.75));
        h.rdram.write({0x80338298}, be(7.0));
    }
    // Lays out a double most significant byte first; 3.0 (0x4008000000000000) becomes 40 08
    // followed by six zero bytes.
    static std::vector<uint8_t> be(double d) {
        uint64_t b;
        std::memcpy(&b, &d, 8);
        std::vector<uint8_t> out(8);
        for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(b >> (56 - 8 * i));
        return out;
    }
    // Writes the flag byte and the three coordinates; the other bytes of the record keep the fill
    // pattern.
    void put(uint32_t i, const P& p) {
        const uint32_t at = particles + 56 * i;
        h.rdram.write({at}, {p.alive});
        h.rdram.write_words(at + 4, {w(p.x), w(p.y), w(p.z)});
    }
    P get(uint32_t i) {
        const uint32_t at = particles + 56 * i;
        return P{h.rdram.byte(at), static_cast<int32_t>(h.rdram.word(at + 4)), static_cast<int32_t>(h.rdram.word(at + 8)),
                 static_cast<int32_t>(h.rdram.word(at + 12))};
    }
};

// Shared by both kinds, so it also covers the last point. That kind 2 leaves that point alone
// therefore has to be checked by value.
const std::initializer_list<Range> changes = {{particles, 56 * 4}, {0x80361408, 12}};

// Hands out the listed values in call order, and next tells how many were drawn. Drawing past the
// end of the list fails the test. The lambda captures this, so the object must stay where it was
// built.
struct Randoms {
    std::vector<float> values;
    size_t next = 0;
    Fake<fn::func_80383CB4> fake{[this](uint8_t*, velkor_context* x) {
        ASSERT_LT(next, values.size());
        set_f32(x, 0, values[next++]);
    }};
};

// func_802DE360 of the tests: the answers given in order; records (i, x, y, z).
struct Near {
    std::vector<uint32_t> answers;
    Fake<fn::func_802DE360> fake{[this](uint8_t*, velkor_context* x) {
        // The current call is already recorded when the lambda runs, hence the minus 1: the first
        // call takes answers[0].
        const size_t n = fake.calls().size() - 1;
        ASSERT_LT(n, answers.size());
        sub16::returns_v0(x, answers[n]);
    }};
};

} // namespace

TEST(Group16_173, KindOneCarriesNearParticlesWithThePoint) {
    struct Case {
        int32_t lx, ly, lz;  // the last point; the point is (100, 50, -20)
        float r1, r2;
        P before, after;
    };
    // Each coordinate is jitter + drift + old value, truncated toward zero. In the first row 2 *
    // 0.75 - 1 = 0.5, so x is 10.5 -> 10, and 2 * 0.25 - 1 = -0.5 makes z 29.5 -> 29. Height has
    // no jitter and loses 2.
    const Case cases[] = {
        // no movement: only the jitter, and the fall of 2
        {100, 50, -20, 0.75f, 0.25f, {1, 10, 20, 30}, {1, 10, 18, 29}},
        {100, 50, -20, 0.0f, 0.999f, {1, -10, 20, -30}, {1, -11, 18, -29}},
        // dx = 110: 36.67 -> 36; dy = -30: -22.5 -> -22; dz = -90: -12.86 -> -12
        {-10, 80, 70, 0.5f, 0.5f, {1, 1000, 0, -500}, {1, 1036, -24, -512}},
        // dx = -10: -3.33 -> -3 (toward zero), r 0.1: -0.8 - 3 + 5 = 1.2 -> 1
        {110, 49, -27, 0.1f, 0.9f, {1, 5, 5, 5}, {1, 1, 3, 6}},  // dy = 1: 0.75 -> 0
        // dx = 120000: 40000 -> -25536; dy = 50000: 37500 -> -28036; dz = 280000: 40000 -> -25536 (each cut to s16)
        {-119900, -49950, -280020, 0.5f, 0.5f, {1, 1000, 0, -500}, {1, -24536, -28038, -26036}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before.x << " " << c.lx);
        Kit k(1, c.lx, c.ly, c.lz);
        k.put(0, c.before);
        Near near{{0x101}};
        Randoms random{{c.r1, c.r2}};
        k.h.args({100, 50, w(-20)}).call(func_802DE458, changes);
        ASSERT_EQ(near.fake.calls().size(), 1u);
        EXPECT_EQ(near.fake.calls()[0].a, (std::array<uint32_t, 4>{0, 100, 50, w(-20)}));
        // One draw for x and one for z.
        EXPECT_EQ(random.next, 2u);
        const P p = k.get(0);
        EXPECT_EQ(p.alive, 1);  // the flag is the test's low byte
        EXPECT_EQ(p.x, c.after.x);
        EXPECT_EQ(p.y, c.after.y);
        EXPECT_EQ(p.z, c.after.z);
        // The current point replaces the last one, so the next call measures its movement from
        // here.
        EXPECT_EQ(k.h.rdram.word(0x80361408), 100u);
        EXPECT_EQ(k.h.rdram.word(0x8036140C), 50u);
        EXPECT_EQ(k.h.rdram.word(0x80361410), w(-20));
    }
}

TEST(Group16_173, KindOneDriftSumsInSingles) {
    // (2r - 1) + drift + x in that order: 2^24 + 1 is lost when the jitter is added last
    Kit k(1, 0, 0, 0);
    // Above 2^24 singles are 2 apart. Adding the drift to x first gives 16777217, a tie that
    // rounds to the even 16777216, and the 0.5 added afterwards is lost as well.
    k.put(0, {1, 16777216, 0, 16777216});
    Near near{{1}};
    Randoms random{{0.75f, 0.75f}};
    k.h.args({3, 0, 7}).call(func_802DE458, changes);  // dx = 3, dz = 7 -> drifts 1
    // (0.5 + 1) + 16777216 = 16777217.5 -> 16777218 in f32
    EXPECT_EQ(k.get(0).x, 16777218);
    EXPECT_EQ(k.get(0).z, 16777218);
}

TEST(Group16_173, KindOneBearsFarParticlesAgain) {
    // the point (100, 50, -20), last (90, 0, -5000): dx = 10, dz = 4980 -> 2 dz = 9960
    Kit k(2, 90, 0, -5000);
    // One flag starts at 1 and the other at 0, yet both particles are born again: the near test's
    // answer decides, not the old flag.
    k.put(0, {1, 7, 8, 9});
    k.put(1, {0, 7, 8, 9});
    Near near{{0, 0}};
    // Three draws per birth, in the order x, z, y.
    Randoms random{{0.5f, 0.25f, 0.75f, 0.0f, 0.999f, 0.1f}};
    k.h.args({100, 50, w(-20)}).call(func_802DE458, changes);
    ASSERT_EQ(near.fake.calls().size(), 2u);
    EXPECT_EQ(near.fake.calls()[1].a[0], 1u);
    EXPECT_EQ(random.next, 6u);
    const P a = k.get(0), b = k.get(1);
    EXPECT_EQ(a.alive, 1);
    EXPECT_EQ(a.x, 0 + 100 + 20);             // 0.5 * 400 - 200 + x + 2 dx
    EXPECT_EQ(a.z, -100 - 20 + 9960);          // 0.25
    // The height ranges over 0 to 200 above the point, and the point's own rise (dy = 50) is not
    // added.
    EXPECT_EQ(a.y, 150 + 50);                  // 0.75 * 200 + y
    EXPECT_EQ(b.alive, 1);
    EXPECT_EQ(b.x, -200 + 100 + 20);
    // Evaluated in singles from left to right: 399.6 - 200 - 20 + 9960 = 10139.6, cut to 10139.
    EXPECT_EQ(b.z, static_cast<int32_t>(0.999f * 400.0f - 200.0f - 20.0f + 9960.0f));
    EXPECT_EQ(b.y, static_cast<int32_t>(0.1f * 200.0f + 50.0f));
}

TEST(Group16_173, KindOneDoublesTheMoveAsAnS16) {
    // dx = 20000: 2 dx = 40000 -> -25536 as s16
    Kit k(1, 0, 0, 0);
    k.put(0, {0, 7, 8, 9});
    Near near{{0}};
    Randoms random{{0.5f, 0.5f, 0.0f}};
    k.h.args({20000, w(-3), 0}).call(func_802DE458, changes);
    // A jitter of 0, plus the point's 20000, plus the wrapped double move: -5536.
    EXPECT_EQ(k.get(0).x, 20000 - 25536);
    EXPECT_EQ(k.get(0).y, -3);
    EXPECT_EQ(k.get(0).z, 0);
}

TEST(Group16_173, KindTwoKeepsNearParticlesAndBearsTheOthers) {
    Kit k(3, 1, 2, 3);
    k.put(0, {0, 7, 8, 9});
    k.put(1, {1, 70, 80, 90});
    k.put(2, {1, 700, 800, 900});
    // The answers give a birth, a kept particle and another birth, so six draws suffice; the kept
    // one consumes none.
    Near near{{0, 1, 0x100}};
    Randoms random{{0.5f, 0.0f, 0.999f, 0.25f, 0.75f, 0.1f}};
    k.h.args({w(-100), 300, 1000}).call(func_802DED38, changes);
    ASSERT_EQ(near.fake.calls().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(near.fake.calls()[i].a, (std::array<uint32_t, 4>{i, w(-100), 300, 1000}));
    EXPECT_EQ(random.next, 6u);
    const P a = k.get(0), b = k.get(1), c = k.get(2);
    EXPECT_EQ(a.alive, 1);
    EXPECT_EQ(a.x, -100);
    EXPECT_EQ(a.z, 800);
    // Kind 2 spreads the height over 400 centred on the point, where kind 1 uses 200 above it:
    // 199.6 + 300 = 499.6 -> 499.
    EXPECT_EQ(a.y, static_cast<int32_t>(0.999f * 400.0f - 200.0f + 300.0f));
    EXPECT_EQ(b.alive, 1);
    EXPECT_EQ(b.x, 70);
    // A kept particle does not fall here, unlike kind 1 with its step of 2.
    EXPECT_EQ(b.y, 80);
    EXPECT_EQ(b.z, 90);
    EXPECT_EQ(c.alive, 1);  // a near test of 0x100 is the byte 0: born again
    EXPECT_EQ(c.x, -100 - 100);
    EXPECT_EQ(c.z, 1000 + 100);
    EXPECT_EQ(c.y, static_cast<int32_t>(0.1f * 400.0f - 200.0f + 300.0f));
    EXPECT_EQ(k.h.rdram.word(0x80361408), 1u);  // kind 2 keeps the last point
}

TEST(Group16_173, OnlyTheCountedParticlesAreVisited) {
    // The count is signed: -1 must visit nothing, while read unsigned it would be 65535.
    for (int16_t count : {int16_t{0}, int16_t{-1}, int16_t{1}}) {
        for (bool kind1 : {true, false}) {
            SCOPED_TRACE(::testing::Message() << count << " " << kind1);
            Kit k(count, 5, 6, 7);
            k.put(0, {0, 7, 8, 9});
            k.put(1, {0, 7, 8, 9});
            Near near{{0, 0}};
            // Exactly one birth's worth of draws, so a second birth would run out and fail.
            Randoms random{{0.5f, 0.5f, 0.5f}};
            k.h.args({10, 20, 30}).call(kind1 ? func_802DE458 : func_802DED38, changes);
            EXPECT_EQ(near.fake.calls().size(), count == 1 ? 1u : 0u);
            EXPECT_EQ(k.get(1).x, 7);
            // Kind 1 bears at 10 + 2 * (10 - 5) = 20; kind 2 has no movement term and gives 10.
            EXPECT_EQ(k.get(0).x, count == 1 ? (kind1 ? 20 : 10) : 7);
            // Kind 1 stores the new point even when the count is 0 or negative and no particle is
            // visited.
            EXPECT_EQ(k.h.rdram.word(0x80361408), kind1 ? 10u : 5u);
            EXPECT_EQ(k.h.rdram.word(0x80361410), kind1 ? 30u : 7u);
        }
    }
}

TEST(Group16_173, TheArrayIsGivenBackOnce) {
    struct Case {
        uint8_t flag;
        uint32_t a;
        bool freed;
        uint8_t flag_after;
    };
    // Release needs a nonzero flag and a nonzero array address; 0x80 shows that any set bit
    // counts. With a null array nothing is released, but the flag is still cleared.
    const Case cases[] = {{1, 0x80320000, true, 0}, {0x80, 0x80320000, true, 0}, {1, 0, false, 0}, {0, 0x80320000, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.flag) << " " << c.a);
        Harness h;
        // The flag is the middle byte, at 0x80331750. Its neighbours are nonzero and outside the
        // range given to call, so a wider write would stand out.
        h.rdram.write({0x8033174F}, {0x21, c.flag, 0x22});
        h.rdram.write_words(0x8033B494, {0x80334440});
        Fake<fn::func_80278D74> release;
        h.args({c.a}).call(func_802DE0BC, {{0x80331750, 1}});
        ASSERT_EQ(release.calls().size(), c.freed ? 1u : 0u);
        if (c.freed) {
            // The word stored at 0x8033B494 goes first and the array address second.
            EXPECT_EQ(release.calls()[0].a[0], 0x80334440u);
            EXPECT_EQ(release.calls()[0].a[1], c.a);
        }
        EXPECT_EQ(h.rdram.byte(0x80331750), c.flag_after);
    }
}
