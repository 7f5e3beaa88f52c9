// Exchange action, routed walker, rare spawner and carrying by a moving object.
#include "game_test_kit.h"
#include "sub15_kit.h"
#include "sub15_object_kit.h"

#include <cmath>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using namespace gvda::testing::sub15;

namespace {

constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80313000;
constexpr uint32_t carrier = 0x80316000;
constexpr uint32_t child = 0x80318000;
// Covers offsets 0 to 0x1FF, which takes in every field of obj that these tests plant or check, so
// the calls can name the whole object instead of single words.
const Range object_bytes{obj, 0x200};

// One full turn has 4096 steps, and adding 1024 to an index turns the sine into the cosine. The
// sum is done in double and narrowed once, so the expected values below carry a single rounding.
float entry(uint32_t i) { return static_cast<float>(std::sin(2 * M_PI * static_cast<double>(i) / 4096.0)); }

// func_80379440 for angles about y only: rows (c, 0, -s), (0, 1, 0), (s, 0, c), the
// translation a1 in the last row; quarter turns exact.
void rotation(uint8_t* rdram, velkor_context* ctx) {
    // The matrix goes to a0, the translation comes from a1 and the angles from a2 as three
    // halfwords, of which only the middle one is used. The x and z angles that the carrier test
    // plants therefore do not affect its expected positions.
    const uint32_t m = gpr(ctx, reg::a0), t = gpr(ctx, reg::a1);
    const int16_t a = lh(rdram, gpr(ctx, reg::a2) + 2);
    const double r = static_cast<double>(a) * M_PI / 32768.0;
    float c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
    // In floating point the cosine of a quarter turn comes out as a tiny nonzero number. Rounding
    // at multiples of 0x4000 gives clean 0, 1 and -1, which lets the carrier test compare
    // positions exactly.
    if (a % 0x4000 == 0) {
        c = std::round(c);
        s = std::round(s);
    }
    const float rows[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, lwc1(rdram, t), lwc1(rdram, t + 4), lwc1(rdram, t + 8), 1};
    for (uint32_t i = 0; i < 16; ++i) {
        swc1(rdram, m + 4 * i, rows[i]);
    }
}

// func_8029F200 (row vector times the matrix) and func_8029F274 (the transposed product).
void times(uint8_t* rdram, velkor_context* ctx, bool transposed) {
    const uint32_t m = gpr(ctx, reg::a0), out = gpr(ctx, reg::a1), in = gpr(ctx, reg::a2);
    // The input is read in full and the result stored only at the end, so the output may share its
    // address with the input.
    float v[3], r[3];
    for (uint32_t i = 0; i < 3; ++i) {
        v[i] = lwc1(rdram, in + 4 * i);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        r[i] = 0.0f;
        for (uint32_t j = 0; j < 3; ++j) {
            // For a pure rotation the transposed product is the inverse, so it undoes what the
            // plain product with the same matrix does. The translation row takes no part in
            // either.
            r[i] += transposed ? lwc1(rdram, m + 16 * i + 4 * j) * v[j] : v[j] * lwc1(rdram, m + 16 * j + 4 * i);
        }
    }
    for (uint32_t i = 0; i < 3; ++i) {
        swc1(rdram, out + 4 * i, r[i]);
    }
}

} // namespace

TEST(Group15_152, ExchangeAction) {
    struct Case {
        const char* name;
        int32_t parameter;
        uint32_t finished;
        int32_t action_after;
        float y_after;
        std::vector<Expected> calls;
    };
    // Both endings share these three calls and differ only in the size, 200 for the exchange and
    // 100 for the burst.
    auto pieces = [](float size) {
        return std::vector<Expected>{{fn::func_802AAE8C, {0, 0, bits(size)}},
                                     {fn::func_802AE0CC, {20, 138, bits(3.0f), 4}},
                                     {fn::func_802A50FC, {1}}};
    };
    const Expected talk{fn::func_802A4BE4, {2, 2, 162, 115}};
    // The order is part of what is checked: the conversation has to report its end before the
    // angles, the effects and the sound follow.
    std::vector<Expected> exchanged = {talk, {fn::func_8029E96C, {obj, 0, 0, 0}}, {fn::func_8029F6BC}, {fn::func_802A05B4}};
    for (const Expected& e : pieces(200.0f)) {
        exchanged.push_back(e);
    }
    // The first two floats travel in f12 and f14, so a0 and a1 have nothing to compare; the third
    // float goes in a2 as its bits.
    exchanged.push_back({fn::func_802F2B88, {skip, skip, bits(340.0f)}, {180.0f, -1234.5f}});
    exchanged.push_back({fn::func_802CA1E0, {0x5147C081}});
    std::vector<Expected> burst = pieces(100.0f);
    burst.push_back({fn::func_802CA144, {0x500CA081}});
    burst.push_back({fn::func_802A0568, {obj}});
    // finished is what the conversation returns. At 0 that call is the only one and the action
    // stays 2; at 1 the object rises from 50 to 150 and goes to action 9. With parameter 0 there
    // is no conversation at all, even though finished is 1, and the object is ended after the
    // burst.
    const Case cases[] = {
        {"exchanged", 3, 1, 9, 150.0f, exchanged},
        {"talking", 3, 0, 2, 50.0f, {talk}},
        {"parameter 0 bursts", 0, 1, 2, 50.0f, burst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A4BE4> conversation(gives(c.finished));
        Fake<fn::func_8029E96C> angles;
        Fake<fn::func_8029F6BC> mark;
        Fake<fn::func_802A05B4> overlap_off;
        Fake<fn::func_802AAE8C> effect;
        Fake<fn::func_802AE0CC> spread;
        Fake<fn::func_802A50FC> request;
        Fake<fn::func_802F2B88> traveller;
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802CA144> carrier_sound;
        Fake<fn::func_802A0568> end;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, 2, 0, 0);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.parameter)});
        h.rdram.write_f32(obj + 0xA4, 50.0f);
        // The height is read from this global, so an odd number is planted to tell it from a
        // constant in the code.
        h.rdram.write_f32(0x80337DD0, -1234.5f);
        h.call(func_802C7858, {object_bytes});
        expect_calls(c.calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after);
    }
}

TEST(Group15_152, ExchangeObjectPerFrame) {
    struct Case {
        int32_t action, parameter;
        float limit; // 0: no height gate
    };
    // The parameter picks the limit, 2000 when it is 1 and 1000 when it is 0. Action 9 makes
    // neither of the last two calls, while its neighbour 8 still does; the limit of 0 is only this
    // table's mark for that and is not passed on.
    const Case cases[] = {{2, 1, 2000.0f}, {2, 0, 1000.0f}, {9, 1, 0.0f}, {8, 0, 1000.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action * 10 + c.parameter);
        Fake<fn::func_802A2320> flags;
        Fake<fn::func_802A3E30> handler;
        Fake<fn::func_802A2348> step;
        Fake<fn::func_802A4564> gate(gives(1));
        Fake<fn::func_803839CC> object_step;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary, c.action, 0, 0);
        h.rdram.write_words(obj + 0x144, {static_cast<uint32_t>(c.parameter)});
        h.call(func_802C79D8);
        // 0xFFFFFFEC is -20 as a signed word.
        std::vector<Expected> calls = {{fn::func_802A2320}, {fn::func_802A3E30, {0x80330CE4}}, {fn::func_802A2348, {0xFFFFFFEC}}};
        if (c.limit != 0.0f) {
            calls.push_back({fn::func_802A4564, {}, {c.limit}});
            calls.push_back({fn::func_803839CC});
        }
        expect_calls(calls);
    }
}

TEST(Group15_152, RareSpawner) {
    // Only the low byte of the draw counts: 0x1200 spawns although its high byte is set, while
    // 0x0080 and 0xFFFF do not. With evenly spread draws that is one call in 256.
    for (const uint32_t draw : {0x1200u, 0x0000u, 0x0001u, 0x0080u, 0xFFFFu}) {
        SCOPED_TRACE(draw);
        Fake<fn::func_80383BB0> random(gives(draw));
        Fake<fn::func_8029EB04> spawn(gives(child));
        Fake<fn::func_8029F59C> animation;
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        h.call(func_802C7DFC);
        if ((draw & 0xFF) == 0) {
            // The animation must be given the address the spawn call returned, which is why that
            // fake hands out child and not 0.
            expect_calls({{fn::func_80383BB0}, {fn::func_8029EB04, {obj, 0x80330D54}}, {fn::func_8029F59C, {child, 0x0301C2B0, 0}}});
        } else {
            expect_calls({{fn::func_80383BB0}});
        }
    }
}

TEST(Group15_152, RoutedWalker) {
    struct Case {
        const char* name;
        int32_t action, timer, index, frames;
        float x;
        uint32_t turned, gate;
        int32_t action_after, index_after, frames_after;
        float speed_after;
        std::vector<Expected> middle;
        // Rows that leave out the last member get this default; only the last row sets a z of its
        // own.
        float z = -250.75f;
    };
    const Expected turn{fn::func_802C85A4};
    // The frame count is tested before it is raised. With a step of 2 frames, a count of 1 becomes
    // 2, and a count of 2 moves to the next step, resets the count to 0 and already uses the new
    // speed of 4.5. Timer 0 first clears index and count, so 1 and 9 turn into 0 and 1. The turn
    // points are strict: x 300.0 walks on and 299.5 turns, 800.0 runs on and 800.5 turns.
    const Case cases[] = {
        {"first frame resets the steps", 0, 0, 1, 9, 500.0f, 0, 1, 0, 0, 1, 3.5f, {{fn::func_8029F514, {5, bits(1.25f)}}}},
        {"inside a step", 0, 5, 0, 1, 500.0f, 0, 1, 0, 0, 2, 3.5f, {{fn::func_8029F514, {5, bits(1.25f)}}}},
        {"a step ends", 0, 5, 0, 2, 500.0f, 0, 1, 0, 1, 0, 4.5f, {{fn::func_8029F514, {6, bits(0.75f)}}}},
        {"a step of 0 frames lasts one, then the list restarts", 0, 5, 1, 0, 500.0f, 0, 1, 0, 0, 0, 3.5f,
         {{fn::func_8029F514, {5, bits(1.25f)}}}},
        {"x 300 walks on", 0, 5, 0, 0, 300.0f, 0, 1, 0, 0, 1, 3.5f, {{fn::func_8029F514, {5, bits(1.25f)}}}},
        {"below x 300 turns", 0, 5, 0, 0, 299.5f, 0, 1, 1, 0, 1, 9.0f, {}},
        {"turning", 1, 5, 0, 0, 299.5f, 0, 1, 1, 0, 0, 9.0f, {turn}},
        {"turned", 1, 5, 0, 0, 299.5f, 1, 1, 2, 0, 0, 9.0f, {turn}},
        {"running back", 2, 5, 0, 0, 800.0f, 0, 0, 2, 0, 0, 12.0f, {{fn::func_8029F514, {0, bits(2.0f)}}}},
        {"past the turn point", 2, 5, 0, 0, 800.5f, 0, 1, 3, 0, 0, 12.0f, {{fn::func_8029F514, {0, bits(2.0f)}}}},
        {"second turn done", 3, 5, 0, 0, 800.5f, 1, 1, 0, 0, 0, 9.0f, {turn}},
        {"another action", 4, 5, 0, 0, 800.5f, 1, 1, 4, 0, 0, 9.0f, {}},
        // The point ahead summed left to right: x 0x447E1E4C, z 0xC4A86188 (the two offsets summed
        // first give 0x447E1E4B and 0xC4A86189).
        {"a point ahead off the grid", 4, 5, 0, 0, 1000.3f, 1, 1, 4, 0, 0, 9.0f, {}, -1462.54f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A2320> flags;
        Fake<fn::func_802A2348> step;
        Fake<fn::func_8029F514> animation;
        Fake<fn::func_802C85A4> half_turn(gives(c.turned));
        Fake<fn::func_802A4564> gate(gives(c.gate));
        Fake<fn::func_802BED7C> call_out;
        Fake<fn::func_802CA568> print;
        call_log().clear();
        Harness h;
        plant_sine(h);
        place_objects(h, obj, primary, c.action, 0, c.timer);
        // Each step takes four words: frame count, animation, speed and animation rate. A count of
        // -1 ends the list, and the odd values after it would show up in the results if that entry
        // were used as a step.
        h.rdram.write_words(0x80330DAC, {2, 5, bits(3.5f), bits(1.25f), 0, 6, bits(4.5f), bits(0.75f),
                                         0xFFFFFFFF, 7, bits(8.5f), bits(9.25f)});
        h.rdram.write_f32(0x80337DEC, 800.0f);
        h.rdram.write_words(obj + 0x10C, {static_cast<uint32_t>(c.index), static_cast<uint32_t>(c.frames)});
        // 77 is planted so that the check for 0 at the end proves a write, which is expected in
        // every row whatever the action.
        h.rdram.write_words(obj + 0x118, {77});
        h.rdram.write_f32(obj + 0xA0, c.x);
        h.rdram.write_f32(obj + 0xA8, c.z);
        h.rdram.write_f32(obj + 0xB8, 9.0f);
        h.call(func_802C863C, {object_bytes});
        std::vector<Expected> calls = {{fn::func_802A2320}};
        calls.insert(calls.end(), c.middle.begin(), c.middle.end());
        calls.push_back({fn::func_802A2348, {0xFFFFFFB2}});
        calls.push_back({fn::func_802A4564, {}, {1000.0f}});
        // The extra call belongs between the gate and the two prints, and is made only when the
        // gate answers 0.
        if (c.gate == 0) {
            calls.push_back({fn::func_802BED7C, {1}});
        }
        // The coordinates are printed as integers cut towards zero: 299.5 gives 299 and -250.75
        // gives -250, not -251.
        calls.push_back({fn::func_802CA568, {0x803378A4, static_cast<uint32_t>(static_cast<int32_t>(c.x))}});
        calls.push_back({fn::func_802CA568, {0x803378AC, static_cast<uint32_t>(static_cast<int32_t>(c.z))}});
        expect_calls(calls);
        EXPECT_EQ(word_s(h, obj + 0x14C), c.action_after);
        EXPECT_EQ(word_s(h, obj + 0x10C), c.index_after);
        EXPECT_EQ(word_s(h, obj + 0x110), c.frames_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed_after);
        EXPECT_EQ(word_s(h, obj + 0x118), 0);
        // The two products are added to the position one at a time, and the order matters in the
        // last bit, so do not regroup the sum. The z line uses the same angles 1024 steps on,
        // which makes its factors cosines: 3515 becomes 4539 and 443 becomes 1467.
        EXPECT_EQ(h.rdram.f32(obj + 0x100), c.x + entry(3515) * 60.0f + entry(443) * 100.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0x104), c.z + entry(4539) * 60.0f + entry(1467) * 100.0f);
    }
}

TEST(Group15_152, CarriedByAMovingObject) {
    struct Case {
        const char* name;
        uint32_t mode, speed_y, angle_y;
        float x, y, z;     // after the carrier's turn
        bool turned;
    };
    // The start at x 1095, z 2005 first takes the carrier's motion of 5 and -5, giving 1100 and
    // 2000; y stays 60 although the carrier's vertical speed is 9. Relative to the carrier at
    // 1000, 2000 that is 100 along x, and a quarter turn makes it -100 along z, hence 1000 and
    // 1900. A turn of 0x00010000 has a low halfword of 0 and counts as none.
    const Case cases[] = {
        {"object, no turn", 0, 0, 0x4000, 1100.0f, 60.0f, 2000.0f, false},
        {"point, no turn", 1, 0, 0x4000, 1100.0f, 60.0f, 2000.0f, false},
        {"a turn's high bits only", 0, 0x00010000, 0x4000, 1100.0f, 60.0f, 2000.0f, false},
        {"object, quarter turn from 0", 0, 0x4000, 0x4000, 1000.0f, 60.0f, 1900.0f, true},
        {"point, quarter turn from a quarter", 1, 0x4000, 0x8000, 1000.0f, 60.0f, 1900.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<int16_t, 3>> built;
        // The argument registers hold nothing defined after a call: the matrix builder leaves
        // sentinels in them, so the caller must set each product's arguments again.
        Fake<fn::func_80379440> matrix([&](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t a = gpr(ctx, reg::a2);
            // The angles are copied here, before the registers are overwritten, because the checks
            // below run long after the routine's own angle buffer is gone.
            built.push_back({lh(rdram, a), lh(rdram, a + 2), lh(rdram, a + 4)});
            rotation(rdram, ctx);
            for (const int r : {reg::a0, reg::a1, reg::a2, reg::a3}) {
                ctx->gpr[r] = gvda::testing::Context::sentinel(r);
            }
        });
        Fake<fn::func_8029F274> back([](uint8_t* rdram, velkor_context* ctx) { times(rdram, ctx, true); });
        Fake<fn::func_8029F200> forward([](uint8_t* rdram, velkor_context* ctx) { times(rdram, ctx, false); });
        // Writes the new position to the three globals, as mode 1 reaches them only through this
        // call; x and y come in f12 and f14, z as bits in a2.
        Fake<fn::func_802C8B8C> store([](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, 0x8033B1AC, get_f32(ctx, 12));
            swc1(rdram, 0x8033B1B0, get_f32(ctx, 14));
            sw(rdram, 0x8033B1B4, gpr(ctx, reg::a2));
        });
        call_log().clear();
        Harness h;
        place_objects(h, obj, primary);
        // The second base is shifted down by 0xA0, so the same three writes land on the point's
        // floats at 0x8033B1AC. Object and point thus start at the same place, and the rows can
        // share their expected positions.
        for (const uint32_t o : {obj, 0x8033B1AC - 0xA0}) {
            h.rdram.write_f32(o + 0xA0, 1095.0f);
            h.rdram.write_f32(o + 0xA4, 60.0f);
            h.rdram.write_f32(o + 0xA8, 2005.0f);
        }
        half(h, 0x80330E20, 0x1234);
        half(h, 0x8033B19E, 0x7000);
        h.rdram.write_f32(carrier + 0xA0, 1000.0f);
        h.rdram.write_f32(carrier + 0xA4, 10.0f);
        h.rdram.write_f32(carrier + 0xA8, 2000.0f);
        h.rdram.write_f32(carrier + 0xAC, 5.0f);
        h.rdram.write_f32(carrier + 0xB0, 9.0f);
        h.rdram.write_f32(carrier + 0xB4, -5.0f);
        h.rdram.write_words(carrier + 0xD0, {0x00000100, c.angle_y, 0x00000200});
        if (c.turned) {
            h.rdram.write_words(carrier + 0x114, {0x00000100, c.speed_y, 0x00000200});
        } else { // only bits above the low halfword
            h.rdram.write_words(carrier + 0x114, {0x00010000, c.speed_y, 0xFFFF0000});
        }
        // The first argument selects what is carried, obj for 0 and the point in the globals for
        // 1. The ranges serve both modes, so the checks after the call make sure that the other
        // one was left alone.
        h.args({c.mode, carrier}).call(func_802C8BC8, {object_bytes, {0x80330E20, 2}, {0x8033B19C, 4}, {0x8033B1AC, 12}});
        const auto& log = call_log();
        // A turn costs two matrix builds and two products, and mode 1 adds the store, so the rows
        // expect 0, 1, 0, 4 and 5 calls.
        ASSERT_EQ(log.size(), (c.turned ? 4u : 0u) + (c.mode ? 1u : 0u));
        if (c.turned) {
            EXPECT_EQ(log[0].callee, fn::func_80379440);
            EXPECT_EQ(log[1].callee, fn::func_8029F274);
            EXPECT_EQ(log[2].callee, fn::func_80379440);
            EXPECT_EQ(log[3].callee, fn::func_8029F200);
            // Each product has to use the matrix built just before it, and the second takes the
            // first one's output as its input: the offset is turned back by the old angles and
            // then forward by the new ones.
            EXPECT_EQ(log[1].a[0], log[0].a[0]);
            EXPECT_EQ(log[3].a[0], log[2].a[0]);
            EXPECT_EQ(log[3].a[2], log[1].a[1]);
            ASSERT_EQ(built.size(), 2u);
            const int16_t now = static_cast<int16_t>(c.angle_y);
            // The old angles are the present ones minus the turn, wrapped to 16 bits. In the last
            // row 0x8000 reads as -32768, and subtracting 0x4000 gives -49152, which wraps to
            // 0x4000. For x and z, 0x100 and 0x200 cancel to 0.
            EXPECT_EQ(built[0], (std::array<int16_t, 3>{0, static_cast<int16_t>(now - 0x4000), 0}));
            EXPECT_EQ(built[1], (std::array<int16_t, 3>{0x100, now, 0x200}));
        }
        if (c.mode) {
            const auto& last = log.back();
            EXPECT_EQ(last.callee, fn::func_802C8B8C);
            EXPECT_EQ(last.f12, c.x);
            EXPECT_EQ(last.f14, c.y);
            EXPECT_EQ(last.a[2], bits(c.z));
            EXPECT_EQ(static_cast<int16_t>(h.rdram.half(0x80330E20)), 0);
            // The point's heading follows the turn, 0x7000 + 0x4000 = 0xB000. It is compared
            // unsigned, since the sum has bit 15 set.
            EXPECT_EQ(h.rdram.half(0x8033B19E), c.turned ? 0xB000 : 0x7000);
            EXPECT_EQ(h.rdram.f32(0x8033B1AC), c.x);
            EXPECT_EQ(h.rdram.f32(0x8033B1B4), c.z);
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1095.0f);
        } else {
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.x);
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y);
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.z);
            // In mode 0 only the object moves: the two halfwords that belong to the carried point
            // keep the values planted before the call.
            EXPECT_EQ(h.rdram.half(0x80330E20), 0x1234);
            EXPECT_EQ(h.rdram.half(0x8033B19E), 0x7000);
        }
    }
}
