// Environment particle sets: the inward spiral and the outward drift.
#include "game_test_kit.h"
#include "sub16_support.h"

#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;

namespace {

constexpr uint32_t particles = 0x80320000;

// Record layout: flag at 0, then words at 4 to 0x14, a float at 0x18 and a word at 0x1C. The
// spiral uses the radius word as the distance from the origin. The drift uses the same word as an
// age that grows by 10 per call.
struct Particle {
    uint8_t alive;
    int32_t x, y, z, angle, radius;
    float f18;
    int32_t base;
};

struct Kit {
    Harness h;
    Kit(int32_t count, int16_t ox, int16_t oy, int16_t oz) {
        h.rdram.write_words(0x80361400, {particles});
        // This count is a full word, unlike the origin below, which is three signed halfwords in a
        // row from 0x80361422.
        h.rdram.write_words(0x8036143C, {static_cast<uint32_t>(count)});
        h.rdram.write({0x80361422}, {static_cast<uint8_t>(static_cast<uint16_t>(ox) >> 8), static_cast<uint8_t>(ox),
                                     static_cast<uint8_t>(static_cast<uint16_t>(oy) >> 8), static_cast<uint8_t>(oy),
                                     static_cast<uint8_t>(static_cast<uint16_t>(oz) >> 8), static_cast<uint8_t>(oz)});
        sub16::plant_sine_table(h);
        // every byte of the array distinct from what the routines write
        std::vector<uint8_t> fill(56 * 4);
        for (size_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<uint8_t>(0xA0 + i % 37);
        h.rdram.write({particles}, fill);
    }
    void put(uint32_t i, const Particle& p) {
        const uint32_t at = particles + 56 * i;
        h.rdram.write({at}, {p.alive});
        h.rdram.write_words(at + 4, {static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y), static_cast<uint32_t>(p.z),
                                     static_cast<uint32_t>(p.angle), static_cast<uint32_t>(p.radius)});
        h.rdram.write_f32(at + 0x18, p.f18);
        h.rdram.write_words(at + 0x1C, {static_cast<uint32_t>(p.base)});
    }
    Particle get(uint32_t i) {
        const uint32_t at = particles + 56 * i;
        auto w = [&](uint32_t o) { return static_cast<int32_t>(h.rdram.word(at + o)); };
        return Particle{h.rdram.byte(at), w(4), w(8), w(12), w(16), w(20), h.rdram.f32(at + 0x18), w(0x1C)};
    }
    // Uses the low 16 bits of the angle, 16 angle units per entry. The cosine table starts 0x1000
    // bytes, a quarter turn, later.
    float sine(uint32_t a) { return h.rdram.f32(0x80386000 + 4 * (static_cast<uint16_t>(a) >> 4)); }
    float cosine(uint32_t a) { return h.rdram.f32(0x80387000 + 4 * (static_cast<uint16_t>(a) >> 4)); }
};

// Just the array: the routines are not expected to write the origin or the count.
const std::initializer_list<Range> changes = {{particles, 56 * 4}};

// Left empty, it makes any draw a failure, which the tests of live particles rely on.
struct Randoms {
    std::vector<float> values;
    size_t next = 0;
    Fake<fn::func_80383CB4> fake{[this](uint8_t*, velkor_context* x) {
        ASSERT_LT(next, values.size());
        set_f32(x, 0, values[next++]);
    }};
};

} // namespace

TEST(Group16_175, TheSpiralMovesLiveParticles) {
    // The radius shrinks by 40 first and the new value drives the rest. For 540: the radius
    // becomes 500, the angle gains 3000 - 2 * 500 + 1024 = 3024, and the height 200 changes by 500
    // / 100 - 40 = -35 to 165. The turn before the 1024 is cut to s16: at 20000, 3000 - 40000 =
    // -37000 becomes 28536. The radius is also cut before the division by 100, so 40000 counts as
    // -25536 and gives -255.
    struct Case {
        int32_t radius, angle, base;
        int32_t radius_after, angle_after, base_after;
    };
    // origin (100, -30, -200)
    const Case cases[] = {
        {540, 0x1000, 200, 500, 0x1000 + 3024, 165},
        {1540, 0x1000, 200, 1500, 0x1000 + 1024, 175},
        {40, 0x7000, 200, 0, 0x7000 + 4024, 160},
        {20040, 0x10000, 0, 20000, 0x10000 + 28536 + 1024, 160},
        {40040, 5, 0, 40000, 5 + static_cast<int16_t>(3000 - 80000) + 1024, -255 - 40},
        {-60, -0x20000, 10, -100, -0x20000 + 3200 + 1024, -31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        Kit k(1, 100, -30, -200);
        k.put(0, {1, 7, 8, 9, c.angle, c.radius, 3.5f, c.base});
        Fake<fn::func_802E08A8> alive{sub16::one};
        Fake<fn::func_802E065C> tilt;
        Randoms random;
        k.h.call(func_802E0934, changes);
        ASSERT_EQ(alive.calls().size(), 1u);
        EXPECT_EQ(alive.calls()[0].a[0], 0u);
        const Particle p = k.get(0);
        EXPECT_EQ(p.alive, 1);
        EXPECT_EQ(p.radius, c.radius_after);
        // The stored angle stays a full word and may pass 0xFFFF; the wrap happens at the table
        // lookup.
        EXPECT_EQ(p.angle, c.angle_after);
        const uint32_t a = static_cast<uint32_t>(c.angle_after) & 0xFFFF;
        EXPECT_EQ(p.x, static_cast<int32_t>(k.sine(a) * static_cast<float>(c.radius_after) + 100.0f));
        EXPECT_EQ(p.z, static_cast<int32_t>(k.cosine(a) * static_cast<float>(c.radius_after) + -200.0f));
        EXPECT_EQ(p.base, c.base_after);
        // The routine copies base to y and then hands the addresses of x, y and z to the tilt. The
        // fake leaves them alone, so y still equals base here, while base itself keeps the height
        // for the next step.
        EXPECT_EQ(p.y, c.base_after);
        EXPECT_EQ(p.f18, 3.5f);
        ASSERT_EQ(tilt.calls().size(), 1u);
        EXPECT_EQ(tilt.calls()[0].a[0], particles + 4);
        EXPECT_EQ(tilt.calls()[0].a[1], particles + 8);
        EXPECT_EQ(tilt.calls()[0].a[2], particles + 12);
    }
}

TEST(Group16_175, TheSpiralRebornsDeadParticles) {
    // Draws come in the order radius, angle, height. First row: 0.5 * 1000 = 500, 0.25 * 65536 =
    // 16384 and 0.75 * 100 - 50 + 10 = 35. Truncation is toward zero, so -39.9 in the second row
    // becomes -39.
    struct Case {
        std::vector<float> r;
        int32_t radius, angle, base;
    };
    // origin (100, 10, -200)
    const Case cases[] = {
        {{0.5f, 0.25f, 0.75f}, 500, 16384, 35},
        {{0.9999f, 0.00001f, 0.001f}, 999, 0, -39},
        {{0.0f, 0.5f, 0.0f}, 0, 32768, -40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        Kit k(1, 100, 10, -200);
        k.put(0, {1, 7, 8, 9, 0x1234, 5, 3.5f, 66});
        Fake<fn::func_802E08A8> alive{sub16::zero};
        Fake<fn::func_802E065C> tilt;
        Randoms random{c.r};
        k.h.call(func_802E0934, changes);
        EXPECT_EQ(random.next, 3u);
        const Particle p = k.get(0);
        EXPECT_EQ(p.alive, 1);
        EXPECT_EQ(p.radius, c.radius);
        EXPECT_EQ(p.angle, c.angle);
        EXPECT_EQ(p.x, static_cast<int32_t>(k.sine(static_cast<uint32_t>(c.angle)) * static_cast<float>(c.radius) + 100.0f));
        EXPECT_EQ(p.z, static_cast<int32_t>(k.cosine(static_cast<uint32_t>(c.angle)) * static_cast<float>(c.radius) - 200.0f));
        EXPECT_EQ(p.base, c.base);
        EXPECT_EQ(p.y, c.base);
        // Birth resets this float, while a live particle keeps its 3.5.
        EXPECT_EQ(p.f18, 0.0f);
        EXPECT_EQ(tilt.calls().size(), 1u);
    }
}

// r · 100 - 50 + y left to right: with r = 1e-8 and the origin's y 30, -50 + 30 gives -20; 50 - 30
// taken first gives -19.999998, -19.
TEST(Group16_175, TheSpiralsBornHeightInTheWrittenOrder) {
    Kit k(1, 100, 30, -200);
    k.put(0, {1, 7, 8, 9, 0x1234, 5, 3.5f, 66});
    Fake<fn::func_802E08A8> alive{sub16::zero};
    Fake<fn::func_802E065C> tilt;
    // The third draw is the height. 1e-8 * 100 = 1e-6 is less than half the gap between singles
    // near 50 and vanishes there, but survives near 20, which makes the order visible.
    Randoms random{{0.5f, 0.25f, 1e-8f}};
    k.h.call(func_802E0934, changes);
    EXPECT_EQ(k.get(0).base, -20);
}

TEST(Group16_175, TheDriftMovesLiveParticles) {
    // The age grows by 10 first, then y changes by 50 - age / 30 in whole numbers. Age 1490
    // becomes 1500 and y holds still; 1480 becomes 1490, 1490 / 30 = 49, and y rises by 1; -100
    // becomes -90 and y rises by 53.
    struct Case {
        int32_t age, y;
        int32_t y_after;
    };
    const Case cases[] = {{1490, 300, 300}, {1480, 300, 301}, {1520, 300, 299}, {-100, 300, 353}, {0, -5, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        Kit k(1, 100, 10, -200);
        // The flag starts at 0 and must end at 1. The low half of the angle, 0x2000, is an eighth
        // of a turn, where sine and cosine are equal, so a swap of the two goes unseen here; the
        // next test covers it.
        k.put(0, {0, -7, c.y, 9, 0x12000, c.age, 3.5f, 66});
        Fake<fn::func_802E0E24> alive{sub16::one};
        Randoms random;
        k.h.call(func_802E0EB8, changes);
        const Particle p = k.get(0);
        EXPECT_EQ(p.alive, 1);
        EXPECT_EQ(p.radius, c.age + 10);
        EXPECT_EQ(p.angle, 0x12000);
        // The step of 10 is added to the particle's own position; the origin plays no part once it
        // is born.
        EXPECT_EQ(p.x, static_cast<int32_t>(k.sine(0x2000) * 10.0f + -7.0f));
        EXPECT_EQ(p.z, static_cast<int32_t>(k.cosine(0x2000) * 10.0f + 9.0f));
        EXPECT_EQ(p.y, c.y_after);
        EXPECT_EQ(p.base, 66);
        EXPECT_EQ(p.f18, 3.5f);
    }
}

TEST(Group16_175, TheDriftStepsAlongItsDirectionsSineAndCosine) {
    // angle 0x1000: sine 0.383 moves x, cosine 0.924 moves z (swapped they give x 2, z 12)
    Kit k(1, 100, 10, -200);
    k.put(0, {0, -7, 300, 9, 0x31000, 1490, 3.5f, 66});
    Fake<fn::func_802E0E24> alive{sub16::one};
    k.h.call(func_802E0EB8, changes);
    const Particle p = k.get(0);
    // 3.83 - 7 = -3.17, truncated toward zero to -3.
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.z, 18);
}

TEST(Group16_175, TheDriftRebornsWithoutSettingTheFlag) {
    Kit k(1, 100, 10, -200);
    k.put(0, {1, 7, 8, 9, 0x1234, 5, 3.5f, 66});
    Fake<fn::func_802E0E24> alive{sub16::zero};
    Randoms random{{0.5f, 0.001f}};
    // Pins the order of a birth: one draw for the distance, then the direction, then a second draw
    // for the height.
    Fake<fn::func_80383BB0> direction{[&](uint8_t*, velkor_context* x) {
        EXPECT_EQ(random.next, 1u);
        sub16::returns_v0(x, 0xC000);
    }};
    k.h.call(func_802E0EB8, changes);
    EXPECT_EQ(random.next, 2u);
    const Particle p = k.get(0);
    // The flag went in as 1 and comes out as the test's answer 0, though the particle has a new
    // position. The spiral's birth ends with the flag at 1.
    EXPECT_EQ(p.alive, 0);
    EXPECT_EQ(p.radius, 150);
    EXPECT_EQ(p.angle, 0xC000);
    EXPECT_EQ(p.x, static_cast<int32_t>(k.sine(0xC000) * 150.0f + 100.0f));
    EXPECT_EQ(p.z, static_cast<int32_t>(k.cosine(0xC000) * 150.0f - 200.0f));
    EXPECT_EQ(p.y, -189); // 0.4 - 200 + 10 = -189.6
    // The drift does not use base or the float at 0x18, so both must come through a birth
    // unchanged.
    EXPECT_EQ(p.base, 66);
    EXPECT_EQ(p.f18, 3.5f);
}

// r · 400 - 200 + y left to right: with r = 1e-8 and the origin's y 80, -200 + 80 gives -120; 200 - 80
// taken first gives -119.99999, -119.
TEST(Group16_175, TheDriftsBornHeightInTheWrittenOrder) {
    Kit k(1, 100, 80, -200);
    k.put(0, {1, 7, 8, 9, 0x1234, 5, 3.5f, 66});
    Fake<fn::func_802E0E24> alive{sub16::zero};
    // 1e-8 * 400 = 4e-6 is lost beside 200 but not beside 120, so the sum must start with the
    // subtraction of 200.
    Randoms random{{0.5f, 1e-8f}};
    Fake<fn::func_80383BB0> direction{[](uint8_t*, velkor_context* x) { sub16::returns_v0(x, 0xC000); }};
    k.h.call(func_802E0EB8, changes);
    EXPECT_EQ(k.get(0).y, -120);
}

TEST(Group16_175, OnlyTheCountedParticlesAreTouched) {
    // Three records are planted, so a count of 2 leaves the third as a guard against running one
    // too far; -1 must act like 0.
    for (int32_t count : {0, -1, 2}) {
        for (bool spiral : {true, false}) {
            SCOPED_TRACE(::testing::Message() << count << " " << spiral);
            Kit k(count, 0, 0, 0);
            for (uint32_t i = 0; i < 3; ++i) k.put(i, {1, 7, 8, 9, 0x100, 500, 3.5f, 66});
            const Particle before = k.get(2);
            const Particle first_before = k.get(0);
            // Records the index passed to each alive test, which shows both the number of visits
            // and their order.
            std::vector<uint32_t> asked;
            Fake<fn::func_802E08A8> alive13{[&](uint8_t*, velkor_context* x) {
                asked.push_back(gpr(x, reg::a0));
                sub16::returns_v0(x, 1);
            }};
            Fake<fn::func_802E0E24> alive14{[&](uint8_t*, velkor_context* x) {
                asked.push_back(gpr(x, reg::a0));
                sub16::returns_v0(x, 1);
            }};
            Fake<fn::func_802E065C> tilt;
            k.h.call(spiral ? func_802E0934 : func_802E0EB8, changes);
            EXPECT_EQ(asked, (count == 2 ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>{}));
            if (count == 2) {
                // Both routines change this word for a live particle: the spiral to 460, the drift
                // to 510.
                EXPECT_NE(k.get(1).radius, 500);
                EXPECT_EQ(tilt.calls().size(), spiral ? 2u : 0u);
                if (spiral) {
                    // The second call must get the address of x in record 1, which shows that the
                    // pointers advance by 56 bytes.
                    EXPECT_EQ(tilt.calls()[1].a[0], particles + 56 + 4);
                }
            } else {
                EXPECT_EQ(k.get(0).radius, first_before.radius);
                EXPECT_EQ(tilt.calls().size(), 0u);
            }
            EXPECT_EQ(k.get(2).radius, before.radius);
            EXPECT_EQ(k.get(2).x, before.x);
        }
    }
}
