// Tethered object: tether limit and follower sub-states.
#include "game_test_kit.h"
#include "object_fixture.h"

#include <cmath>
#include <vector>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;
using namespace sub18;

namespace {

constexpr gvda::testing::Range whole_obj{obj, 0x260};
// Listed for calls in which the partner may be moved: in sub-state 2 a stretched tether rewrites
// its position and vertical velocity.
constexpr gvda::testing::Range whole_partner{third, 0x260};
// The object's +0xF4 points here. The block holds the tether as three floats, the object's
// position minus the partner's, which is why its range is 12 bytes.
constexpr uint32_t block = 0x80206000;
constexpr gvda::testing::Range tether_block{block, 12};

// Groups the fakes for func_80300940 so that they exist before the call and last until its checks
// are done. With the sub-state handlers replaced, what changes in memory is the work of
// func_80300940 itself: the distance test, the dispatch, the tether and the response.
struct StateOneFakes {
    Fake<fn::func_802A2320> status;
    Fake<fn::func_803000E4> s0a;
    Fake<fn::func_803002F4> s0b;
    Fake<fn::func_803004F0> s1;
    Fake<fn::func_8030059C> s2;
    Fake<fn::func_80300778> s3;
    Fake<fn::func_803008A8> s4;
    Fake<fn::func_803008EC> s5;
    Fake<fn::func_802A2348> physics;
    Fake<fn::func_802FFDAC> chain;
    Fake<fn::func_802FB938> interaction;
    // hit is what the interaction check reports. Most tests pass 0 to keep the response out of the
    // way; InteractionResponse passes 1 to set it off.
    explicit StateOneFakes(uint32_t hit) : interaction(returns(hit)) {}
};

// Plants the common objects first and then writes the tether's own fields: the partner link at
// +0x68, the block at +0xF4, state 1 and both positions. unit goes to +0xF8, and the tether limit
// is five times that, so 10 allows a length of 50. The sub-state at +0x1AC and the step at +0x150
// are not written here, so a test that needs particular values sets them afterwards.
void plant_tether(Harness& h, float unit, std::array<float, 3> self, std::array<float, 3> partner) {
    plant_objects(h);
    word(h, obj + 0x68, third);
    word(h, obj + 0xF4, block);
    word(h, obj + 0x14C, 1);
    h.rdram.write_f32(obj + 0xF8, unit);
    floats(h, obj + 0xA0, {self[0], self[1], self[2]});
    floats(h, third + 0xA0, {partner[0], partner[1], partner[2]});
}

} // namespace

// The distance at +0x15C must exceed 4000 to end state 1: 4000.0 carries on and 4000.5 moves to
// state 2. Ending also leaves the routine early, since neither the status call nor the interaction
// check is made, and it clears the velocities planted at +0xB0 and +0xB8.
TEST(Group18_140, FarFromTheOtherEndsStateOne) {
    for (float d : {4000.0f, 4000.5f}) {
        StateOneFakes f(0);
        Harness h;
        plant_tether(h, 10.0f, {0, 0, 0}, {0, 0, 0});
        h.rdram.write_f32(obj + 0x15C, d);
        floats(h, obj + 0xB0, {5.0f, 0.0f, 6.0f});
        h.call(func_80300940, {whole_obj, tether_block});
        const bool ends = d > 4000.0f;
        EXPECT_EQ(s32_at(h, obj + 0x14C), ends ? 2 : 1);
        EXPECT_EQ(f.status.calls().size(), ends ? 0u : 1u);
        EXPECT_EQ(f.interaction.calls().size(), ends ? 0u : 1u);
        if (ends) {
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 0.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
        }
    }
    // Only in sub-state 0.
    StateOneFakes f(0);
    Harness h;
    plant_tether(h, 10.0f, {0, 0, 0}, {0, 0, 0});
    // Sub-state 2 with a distance of 9000 must keep state 1 and still run its handler.
    word(h, obj + 0x1AC, 2);
    h.rdram.write_f32(obj + 0x15C, 9000.0f);
    h.call(func_80300940, {whole_obj, tether_block, whole_partner});
    EXPECT_EQ(s32_at(h, obj + 0x14C), 1);
    EXPECT_EQ(f.s2.calls().size(), 1u);
}

// Sub-state 0 has a second level: the step at +0x150 picks one of two handlers, and step 2 picks
// none. Sub-states 1 to 5 each have one handler, while -1 and 6, just outside the range, run none.
TEST(Group18_140, SubStateDispatch) {
    struct Case {
        int32_t sub, step;
        int which; // index of the fake that runs, -1 none
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{0, 2, -1}, Case{1, 0, 2}, Case{2, 0, 3}, Case{3, 0, 4}, Case{4, 0, 5},
                          Case{5, 0, 6}, Case{6, 0, -1}, Case{-1, 0, -1}}) {
        StateOneFakes f(0);
        Harness h;
        plant_tether(h, 10.0f, {0, 0, 0}, {0, 0, 0});
        word(h, obj + 0x1AC, c.sub);
        word(h, obj + 0x150, c.step);
        h.call(func_80300940, {whole_obj, tether_block, whole_partner});
        // The order here gives which its meaning, so a handler moved in this list needs the
        // indexes in the cases changed too.
        const size_t counts[] = {f.s0a.calls().size(), f.s0b.calls().size(), f.s1.calls().size(), f.s2.calls().size(),
                                 f.s3.calls().size(), f.s4.calls().size(), f.s5.calls().size()};
        // All seven counts are checked, so a second handler running beside the right one also
        // fails. With which at -1 each count must be 0.
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(counts[i], i == c.which ? 1u : 0u) << c.sub << " " << c.step << " " << i;
        }
        // Physics, the chain and the interaction check run for every sub-state.
        EXPECT_EQ(f.physics.calls()[0].a[0], 78u);
        EXPECT_EQ(f.chain.calls().size(), 1u);
        EXPECT_EQ(f.interaction.calls()[0].a[0], 0x80332900u);
        EXPECT_EQ(f.interaction.calls()[0].a[1], 1u);
    }
}

// A tether longer than the limit is scaled back to it, and the sub-state decides which end moves.
// (60, 80, 0) has length 100, so the scale is 0.5 and the vector becomes (30, 40, 0). In sub-state
// 0 the object is put there; in sub-state 2 the partner is moved to the object's position minus
// that vector.
TEST(Group18_140, TetherKeepsItsLimit) {
    struct Case {
        int32_t sub;
        std::array<float, 3> self, partner;
        bool stretched;
    };
    // unit 10: limit 50
    for (const Case& c : {Case{0, {30, 40, 0}, {0, 0, 0}, false}, Case{0, {60, 80, 0}, {0, 0, 0}, true}, Case{2, {60, 80, 0}, {0, 0, 0}, true},
                          Case{2, {3, 4, 12}, {0, 0, 0}, false}, Case{0, {-100, 7, 3}, {5, 1, 2}, true}}) {
        StateOneFakes f(0);
        Harness h;
        plant_tether(h, 10.0f, c.self, c.partner);
        word(h, obj + 0x1AC, c.sub);
        // 7 is neither of the values the routine writes, so it tells three outcomes apart: slack
        // stores 0, a stretched tether in sub-state 0 stores 1, and one in sub-state 2 leaves the
        // 7.
        word(h, obj + 0x108, 7);
        // A marker for the partner's old vertical velocity, which dragging must replace. With the
        // partner lifted from 0 to 40, the new value is 40.
        h.rdram.write_f32(third + 0xB0, 99.0f);
        h.call(func_80300940, {whole_obj, tether_block, whole_partner});
        const float vx0 = c.self[0] - c.partner[0], vy0 = c.self[1] - c.partner[1], vz0 = c.self[2] - c.partner[2];
        const float len = std::sqrt(vx0 * vx0 + vy0 * vy0 + vz0 * vz0);
        if (!c.stretched) {
            EXPECT_EQ(h.rdram.f32(obj + 0x100), len);
            EXPECT_EQ(s32_at(h, obj + 0x108), 0);
            EXPECT_EQ(h.rdram.f32(block), vx0);
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.self[0]);
            EXPECT_EQ(h.rdram.f32(third + 0xA0), c.partner[0]);
            continue;
        }
        // The scale is worked out first and then applied to each part. The checks compare floats
        // exactly, so multiplying by 50 before dividing by len could round differently and fail.
        const float k = 50.0f / len;
        const float vx = vx0 * k, vy = vy0 * k, vz = vz0 * k;
        EXPECT_EQ(h.rdram.f32(obj + 0x100), 50.0f);
        EXPECT_EQ(h.rdram.f32(block), vx);
        EXPECT_EQ(h.rdram.f32(block + 4), vy);
        EXPECT_EQ(h.rdram.f32(block + 8), vz);
        if (c.sub == 0) {
            // The partner holds the object at the limit.
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.partner[0] + vx);
            EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.partner[1] + vy);
            EXPECT_EQ(h.rdram.f32(obj + 0xA8), c.partner[2] + vz);
            EXPECT_EQ(s32_at(h, obj + 0x108), 1);
            EXPECT_EQ(h.rdram.f32(third + 0xA0), c.partner[0]);
        } else {
            // The object drags the partner, whose vertical velocity is its rise.
            EXPECT_EQ(h.rdram.f32(third + 0xA0), c.self[0] - vx);
            EXPECT_EQ(h.rdram.f32(third + 0xA4), c.self[1] - vy);
            EXPECT_EQ(h.rdram.f32(third + 0xA8), c.self[2] - vz);
            EXPECT_EQ(h.rdram.f32(third + 0xB0), (c.self[1] - vy) - c.partner[1]);
            EXPECT_EQ(s32_at(h, obj + 0x108), 7);
            EXPECT_EQ(h.rdram.f32(obj + 0xA0), c.self[0]);
        }
        // Measures the distance again from the stored positions, whichever end moved. The small
        // margin allows for rounding in the scaling and in the sums.
        const float dx = h.rdram.f32(obj + 0xA0) - h.rdram.f32(third + 0xA0);
        const float dy = h.rdram.f32(obj + 0xA4) - h.rdram.f32(third + 0xA4);
        const float dz = h.rdram.f32(obj + 0xA8) - h.rdram.f32(third + 0xA8);
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 50.0f * 1.0001f);
    }
    // Exactly at the limit: slack.
    StateOneFakes f(0);
    Harness h;
    plant_tether(h, 10.0f, {30, 40, 0}, {0, 0, 0});
    h.rdram.write_f32(obj + 0xF8, 10.0f);
    floats(h, obj + 0xA0, {30.0f, 40.0f, 0.0f});
    floats(h, third + 0xA0, {0.0f, 0.0f, 0.0f});
    h.rdram.write_f32(obj + 0xF8, 10.0f);
    word(h, obj + 0x108, 1);
    // Replaces the earlier position. A length of 50 along one axis is exact in float, and it must
    // count as slack, so the 1 planted at +0x108 becomes 0.
    floats(h, obj + 0xA0, {0.0f, 50.0f, 0.0f});
    h.call(func_80300940, {whole_obj, tether_block, whole_partner});
    EXPECT_EQ(h.rdram.f32(obj + 0x100), 50.0f);
    EXPECT_EQ(s32_at(h, obj + 0x108), 0);
}

// A nonzero answer from the interaction check moves sub-state 0 on to step 1, which selects the
// second handler in later calls. The object is thrown straight up: forward speed 0, vertical
// velocity 300.
TEST(Group18_140, InteractionResponse) {
    StateOneFakes f(1);
    Harness h;
    plant_tether(h, 10.0f, {0, 0, 0}, {0, 0, 0});
    h.rdram.write_f32(obj + 0xB8, 9.0f); // moving: stopped by the response
    h.call(func_80300940, {whole_obj, tether_block, whole_partner});
    EXPECT_EQ(s32_at(h, obj + 0x150), 1);
    // The new unit raises the tether limit from 50 to 5 * 180 = 900.
    EXPECT_EQ(h.rdram.f32(obj + 0xF8), 180.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB8), 0.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xB0), 300.0f);
    EXPECT_EQ(h.rdram.f32(obj + 0xE4), -4.0f);
    EXPECT_EQ(s32_at(h, obj + 0x10C), -0x3000);
}

// The hop count at +0x110 drives this handler, and it advances when +0xEC has a low bit set. At
// count 0 the object must first face its target for more than 60 frames; the following counts hop
// to the side, and count 5 launches into sub-state 3. With no status bit set, nothing but the call
// to func_8030009C happens.
TEST(Group18_140, HopsThenLaunches) {
    struct Case {
        uint32_t status;
        int32_t hops, timer;
        uint32_t faced;
        int32_t hops_after, timer_after, sub_after;
        bool sound;
    };
    // The timer rows test both sides of the limit: 61 starts the hops and 60 does not. The last
    // row has waited 90 frames but is not facing, so its timer goes back to 0 and the wait has to
    // be continuous.
    const Case cases[] = {
        {0x0, 3, 5, 0, 3, 5, 2, false},     // in the air
        {0x1, 4, 5, 0, 5, 5, 2, true},      // the fifth hop
        {0x2, 5, 5, 0, 6, 5, 3, false},     // the sixth: launch
        {0x1, 0, 61, 1, 1, 61, 2, false},   // faced for more than 60 frames
        {0x1, 0, 60, 1, 0, 60, 2, false},
        {0x1, 0, 90, 0, 0, 0, 2, false},    // not facing: the wait restarts
    };
    for (const Case& c : cases) {
        Fake<fn::func_8030009C> grow;
        Fake<fn::func_802CA1E0> sound;
        // A side of -1 goes with a hop heading 0x2000 below the 0x4000 planted at +0x160.
        Fake<fn::func_80383D1C> side(returns(static_cast<uint32_t>(-1)));
        Fake<fn::func_802A2748> aim(returns(0x1234));
        // The distance comes back as a float in f0, but the turn routine receives it as the
        // integer 800, so the handler has to convert it.
        Fake<fn::func_802A1634> distance([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 800.0f); });
        Fake<fn::func_8029E5EC> turn(returns(c.faced));
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x110, c.hops);
        word(h, obj + 0x154, c.timer);
        word(h, obj + 0x1AC, 2);
        word(h, obj + 0x160, 0x4000);
        h.rdram.write_f32(0x80338A90, -10.0f);
        h.rdram.write_f32(0x80338A94, 20.0f);
        h.call(func_8030059C, {whole_obj});
        EXPECT_EQ(grow.calls().size(), 1u);
        EXPECT_EQ(s32_at(h, obj + 0x110), c.hops_after);
        EXPECT_EQ(s32_at(h, obj + 0x154), c.timer_after);
        EXPECT_EQ(s32_at(h, obj + 0x1AC), c.sub_after);
        ASSERT_EQ(sound.calls().size(), c.sound ? 1u : 0u);
        if (c.sound) {
            EXPECT_EQ(sound.calls()[0].a[0], 0x30390081u);
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x4000 - 0x2000);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 30.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 50.0f);
        }
        if (c.sub_after == 3) {
            EXPECT_EQ(h.rdram.f32(obj + 0x164), -10.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x16C), 20.0f);
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x1234);
            EXPECT_EQ(h.rdram.f32(obj + 0xB8), 100.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 50.0f);
        }
        // The turn routine is checked just for cases that wait at count 0 with a status bit set;
        // the hop and launch cases do not rely on it.
        if (c.hops == 0 && c.status != 0) {
            EXPECT_EQ(turn.calls()[0].a[0], 0x4000u);
            EXPECT_EQ(turn.calls()[0].a[1], 800u);
            if (c.hops_after == 1) {
                EXPECT_EQ(h.rdram.f32(obj + 0x128), 200.0f);
            }
        }
    }
}

// The flag at +0x1B0 allows one bounce. The first contact with bit 0x200 sets it, takes the
// mirrored heading and scales the speed; with the flag set, the same bit changes nothing. Bit
// 0x001 moves on to sub-state 4 if the flag is set, but leaves an object that has not bounced in
// sub-state 3.
TEST(Group18_140, WallBounceAndLandings) {
    struct Case {
        int32_t bounced;
        uint32_t status;
        int32_t bounced_after, sub_after;
        float speed_after;
    };
    for (const Case& c : {Case{0, 0x200, 1, 3, 5.0f}, Case{0, 0x001, 0, 3, 20.0f}, Case{1, 0x201, 1, 4, 10.0f}, Case{1, 0x200, 1, 3, 20.0f}}) {
        Fake<fn::func_802A3268> mirror(returns(0x5555));
        Fake<fn::func_802A2748> aim(returns(0x1111));
        Fake<fn::func_802A1634> distance([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 500.0f); });
        Harness h;
        plant_objects(h);
        word(h, obj + 0x1B0, c.bounced);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        word(h, obj + 0x1AC, 3);
        h.rdram.write_f32(obj + 0xB8, 20.0f);
        // The bounce multiplies the speed by this value: 20 * 0.25 = 5.
        h.rdram.write_f32(0x80338A98, 0.25f);
        h.rdram.write_f32(0x80338A9C, 7.0f);
        h.rdram.write_f32(0x80338AA0, 8.0f);
        h.call(func_80300778, {whole_obj});
        EXPECT_EQ(s32_at(h, obj + 0x1B0), c.bounced_after);
        EXPECT_EQ(s32_at(h, obj + 0x1AC), c.sub_after);
        EXPECT_EQ(h.rdram.f32(obj + 0xB8), c.speed_after);
        if (c.sub_after == 4) {
            EXPECT_EQ(h.rdram.f32(obj + 0x164), 7.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0x16C), 8.0f);
            EXPECT_EQ(h.rdram.f32(obj + 0xB0), 120.0f);
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x1111);
        } else if (c.bounced_after && !c.bounced) {
            EXPECT_EQ(s32_at(h, obj + 0xC8), 0x5555);
        }
    }
    // Sub-state 4 waits for a status bit. Without one, neither the word at 0x8033CBC8 nor the
    // sub-state changes; with bit 2 the word becomes 1 and the sub-state 5. That word lies outside
    // the object, so the call lists it separately.
    for (uint32_t status : {0u, 2u}) {
        Harness h;
        plant_objects(h);
        word(h, obj + 0xEC, static_cast<int32_t>(status));
        word(h, obj + 0x1AC, 4);
        h.call(func_803008A8, {whole_obj, {0x8033CBC8, 4}});
        EXPECT_EQ(h.rdram.word(0x8033CBC8), status ? 1u : 0u);
        EXPECT_EQ(s32_at(h, obj + 0x1AC), status ? 5 : 4);
    }
    // Just the result 0xFFFFFFFF, which is -1 as a signed word, ends state 1 and makes the release
    // call. 0 and 1 keep the state, so a test for zero or nonzero would fail.
    for (uint32_t r : {0xFFFFFFFFu, 0u, 1u}) {
        Fake<fn::func_8029000C> exchange(returns(r));
        Fake<fn::func_80257640> release;
        Harness h;
        plant_objects(h);
        word(h, obj + 0x14C, 1);
        h.call(func_803008EC, {whole_obj});
        EXPECT_EQ(exchange.calls()[0].a[0], 173u);
        EXPECT_EQ(exchange.calls()[0].a[1], obj);
        EXPECT_EQ(s32_at(h, obj + 0x14C), r == 0xFFFFFFFF ? 2 : 1);
        ASSERT_EQ(release.calls().size(), r == 0xFFFFFFFF ? 1u : 0u);
        if (!release.calls().empty()) {
            EXPECT_EQ(release.calls()[0].a[0], 0u);
        }
    }
}

// Clean-up hides the object, gives back the tether block and returns to state 0. An object
// released in sub-state 0 stays in place, while one in sub-state 3 is also removed.
TEST(Group18_140, ReleaseTheBlock) {
    for (int32_t sub : {0, 3}) {
        Fake<fn::func_8029F6BC> hide;
        Fake<fn::func_80278D74> free_block;
        Fake<fn::func_802A0568> remove;
        Harness h;
        plant_objects(h);
        // This word is passed on as the first argument of the call that frees the block; the
        // second is the pointer stored at +0xF4.
        word(h, 0x8036117C, 0x80220000);
        word(h, obj + 0xF4, block);
        word(h, obj + 0x14C, 2);
        word(h, obj + 0x1AC, sub);
        h.call(func_80300DD4, {whole_obj});
        EXPECT_EQ(hide.calls().size(), 1u);
        EXPECT_EQ(free_block.calls()[0].a[0], 0x80220000u);
        EXPECT_EQ(free_block.calls()[0].a[1], block);
        EXPECT_EQ(s32_at(h, obj + 0x14C), 0);
        ASSERT_EQ(remove.calls().size(), sub ? 1u : 0u);
        if (sub) {
            EXPECT_EQ(remove.calls()[0].a[0], obj);
        }
    }
}
