// Object state routines, object lists and debug text helpers.
#include "behaviour_test_kit.h"

#include <cmath>
#include <deque>

using namespace gvda;
using namespace gvda::testing::objects;
using namespace gvda::testing::behaviour;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

uint32_t fb(float v) { return f32_to_bits(v); }

// func_802B98D4: copies three words from a1 to a0.
struct VectorCopy {
    Fake<fn::func_802B98D4> fake{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 12; i += 4) sw(rdram, gpr(c, reg::a0) + i, lw(rdram, gpr(c, reg::a1) + i));
    }};
};

} // namespace

TEST(Group14_160, PursueOrReturn) {
    struct Case {
        const char* name;
        int16_t level;
        float home_distance, distance;
        int32_t angle_gap;
        float want_speed;
        int32_t want_state;
        bool fast;
    };
    // The near limit at 0x80337DC8 is 500.0.
    const Case cases[] = {
        {"far from home", 5, 700.5f, 100.0f, 0, 3.0f, 7, false},
        {"home limit 700", 5, 700.0f, 400.0f, 0, 9.0f, 1, true},
        {"level 21: limit 200", 21, 200.5f, 100.0f, 0, 3.0f, 7, false},
        {"level 21 at 200", 21, 200.0f, 299.5f, 0, 9.0f, 3, true},
        {"facing away", 5, 10.0f, 100.0f, 8192, 3.0f, 1, false},
        {"facing, just", 5, 10.0f, 100.0f, 8191, 9.0f, 3, true},
        {"near limit", 5, 10.0f, 500.0f, 0, 3.0f, 1, false},
        {"close", 5, 10.0f, 300.0f, 0, 9.0f, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A11A8> gap{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, w(c.angle_gap)); }};
        Fake<fn::func_802A1634> home{[&c](uint8_t*, velkor_context* ctx) { returns_f32(ctx, c.home_distance); }};
        Fake<fn::func_8029F514> animation;
        Fake<fn::func_802C6CA0> last;
        Harness h;
        setup(h);
        action(h, O, 1, 0);
        put_s16(h, 0x8032DDF8, c.level);
        h.rdram.write_f32(0x80337DC8, 500.0f);
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_words(O + 0x160, {0x0001F000});
        h.rdram.write_words(O + 0xC8, {0x00002000});
        h.call(func_802C6FB0, {object_pool});
        expect_args(gap.calls(), {{w(-0x1000), 0x2000}});
        EXPECT_EQ(h.rdram.f32(O + 0xB8), c.want_speed);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_state);
        expect_args(animation.calls(), c.fast ? Rows{{0, fb(1.0f)}, {0, fb(3.0f)}} : Rows{{0, fb(1.0f)}});
        EXPECT_EQ(last.calls().size(), 1u);
        EXPECT_EQ(call_log().back().callee, fn::func_802C6CA0);
    }
}

TEST(Group14_160, Landing) {
    struct Case {
        int32_t sub;
        uint32_t flags;
        bool lands;
        int32_t want_state;
    };
    const Case cases[] = {{0, 1, true, 4}, {1, 1, false, 4}, {0, 2, false, 6}, {0, 3, true, 6}, {2, 0xFFFFFFFC, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sub << " " << c.flags);
        Fake<fn::func_802CA1E0> sound;
        Fake<fn::func_802A50FC> dust;
        Harness h;
        setup(h);
        action(h, O, 4, 0);
        h.rdram.write_words(O + 0x150, {w(c.sub)});
        h.rdram.write_words(O + 0xEC, {c.flags});
        h.rdram.write_f32(O + 0xB0, -7.0f);
        h.call(func_802C7380, {object_pool});
        expect_args(sound.calls(), c.lands ? Rows{{0x50166081}} : Rows{});
        expect_args(dust.calls(), c.lands ? Rows{{1}} : Rows{});
        EXPECT_EQ(h.rdram.f32(O + 0xB0), c.lands ? 0.0f : -7.0f);
        EXPECT_EQ(s32(h, O + 0x150), c.lands ? c.sub + 1 : c.sub);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_state);
    }
}

TEST(Group14_160, Struck) {
    struct Case {
        const char* name;
        int32_t sub, count, health;
        uint32_t stomped;
        int32_t want_sub, want_count, want_health, want_state;
        float want_y;
        bool burst;
    };
    // y is 100.0.
    const Case cases[] = {
        {"shake, odd", 1, 3, 5, 0, 1, 4, 5, 2, 108.0f, false},
        {"shake, even", 1, 4, 5, 0, 1, 5, 5, 2, 92.0f, false},
        {"shake, last", 1, 9, 5, 0, 1, 10, 5, 2, 108.0f, false},
        {"shake over", 1, 10, 5, 0, 10, 10, 5, 2, 100.0f, false},
        {"not stomped", 0, 6, 5, 0, 0, 0, 5, 2, 100.0f, false},
        {"stomped", 0, 6, 5, 1, 1, 0, 4, 2, 100.0f, true},
        {"last hit", 0, 6, 1, 1, 1, 0, 0, 8, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A3754> stomp{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.stomped); }};
        Fake<fn::func_802CA1E0> sound;
        VectorCopy copy;
        std::vector<float> burst_x;
        Fake<fn::func_802AAE8C> knock{[&](uint8_t* rdram, velkor_context*) { burst_x.push_back(lwc1(rdram, O + 0xA0)); }};
        Fake<fn::func_802AE0CC> spawner;
        Fake<fn::func_802A50FC> dust;
        Harness h;
        setup(h);
        action(h, O, 2, 0);
        h.rdram.write_words(O + 0x150, {w(c.sub)});
        h.rdram.write_words(O + 0xF8, {w(c.count)});
        h.rdram.write_words(O + 0x184, {w(c.health)});
        put_position(h, O, 1.0f, 100.0f, 3.0f);
        put_position(h, player, 11.0f, 12.0f, 13.0f);
        h.call(func_802C7428, {object_pool});
        EXPECT_EQ(s32(h, O + 0x150), c.want_sub);
        EXPECT_EQ(s32(h, O + 0xF8), c.want_count);
        EXPECT_EQ(s32(h, O + 0x184), c.want_health);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_state);
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), 1.0f);
        expect_args(sound.calls(), c.stomped ? Rows{{0x935AC081}, {0x5147C081}} : Rows{});
        if (c.burst) {
            expect_args(knock.calls(), {{0, 0, fb(100.0f)}});
            EXPECT_EQ(burst_x, std::vector<float>{11.0f}); // at the player's position
            expect_args(spawner.calls(), {{20, 138, fb(3.0f), 4}});
            expect_args(dust.calls(), {{1}});
        } else {
            EXPECT_EQ(knock.calls().size() + spawner.calls().size() + dust.calls().size(), 0u);
        }
    }
}

TEST(Group14_160, StoodOn) {
    struct Case {
        const char* name;
        int32_t sub;
        uint32_t on, still_on, stomped;
        int32_t want_sub, want_state, want_spawns;
        bool breaks, child;
    };
    const Case cases[] = {
        {"still on", 1, O, 1, 0, 1, 0, 0, false, false},
        {"stepped off", 1, O, 0, 0, 0, 0, 0, false, false},
        {"someone else's", 0, parent, 0, 1, 0, 0, 0, false, false},
        {"stomped", 0, O, 0, 1, 0, 8, 5, true, false},
        {"stood on", 0, O, 0, 0, 1, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_802A3CFC> on{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.still_on); }};
        Fake<fn::func_802A3754> stomp{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.stomped); }};
        Fake<fn::func_802A1B8C> spawn_five;
        Fake<fn::func_802A1BDC> one_child;
        Harness h;
        setup(h);
        action(h, O, 0, 0);
        h.rdram.write_words(O + 0x150, {w(c.sub)});
        h.rdram.write_words(player + 0x214, {c.on});
        h.call(func_802C75FC, {object_pool});
        EXPECT_EQ(s32(h, O + 0x150), c.want_sub);
        EXPECT_EQ(s32(h, O + 0x14C), c.want_state);
        EXPECT_EQ(s32(h, O + 0x198), c.want_spawns);
        expect_args(spawn_five.calls(), c.breaks ? Rows{{O, 5, fb(20.0f)}} : Rows{});
        EXPECT_EQ(one_child.calls().size(), c.child ? 1u : 0u);
        EXPECT_EQ(stomp.calls().size(), c.sub == 0 && c.on == O ? 1u : 0u);
    }
}

TEST(Group14_160, Settle) {
    struct Case {
        int32_t timer;
        float y, floor;
        float want_y;
        bool spawns;
    };
    // The limit at 0x80337DD4 is 50.0.
    const Case cases[] = {{0, 7.0f, 50.5f, 50.5f, true}, {0, 70.0f, 50.0f, 50.0f, false}, {3, 50.5f, 0.0f, 50.5f, true}, {3, 50.0f, 99.0f, 50.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.timer << " " << c.y);
        Fake<fn::func_80381BA0> floor{[&c](uint8_t*, velkor_context* ctx) { returns_f32(ctx, c.floor); }};
        std::vector<uint32_t> counters;
        Fake<fn::func_8029EB04> spawn{[&](uint8_t* rdram, velkor_context* ctx) { counters.push_back(lw(rdram, gpr(ctx, reg::sp) + 0x1C)); }};
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        put_position(h, O, 2.0f, c.y, -4.0f);
        h.rdram.write_f32(0x80337DD4, 50.0f);
        h.call(func_802C7A70, {object_pool});
        if (c.timer == 0) {
            ASSERT_EQ(floor.calls().size(), 1u);
            EXPECT_EQ(floor.calls()[0].f12, 2.0f);
            EXPECT_EQ(floor.calls()[0].f14, -4.0f);
        } else {
            EXPECT_EQ(floor.calls().size(), 0u);
        }
        EXPECT_EQ(h.rdram.f32(O + 0xA4), c.want_y);
        expect_args(spawn.calls(), c.spawns ? Rows(3, {O, 0x80330D0C}) : Rows{});
        const std::vector<uint32_t> want_counters = c.spawns ? std::vector<uint32_t>{0, 1, 2} : std::vector<uint32_t>{};
        EXPECT_EQ(counters, want_counters);
    }
}

TEST(Group14_160, Carried) {
    for (uint32_t held : {0x00000080u, 0xFFFFFF7Fu}) {
        SCOPED_TRACE(held);
        Fake<fn::func_8029F120> follow;
        Harness h;
        setup(h);
        put_s16(h, 0x8033B1E6, -20);
        h.rdram.write_words(player + 0xF4, {held});
        h.rdram.write_words(player + 0xE0, {0x000101FF});
        put_s16(h, O + 0x74, 3);
        h.call(func_802C7CAC, {object_pool});
        expect_args(follow.calls(), {{O, player}});
        EXPECT_EQ(h.rdram.f32(O + 0xA4), -15.0f);
        const bool let_go = held != 0x00000080u;
        EXPECT_EQ(h.rdram.word(player + 0xE0), let_go ? 0x0000017Fu : 0x000101FFu);
        EXPECT_EQ(h.rdram.half(O + 0x74), let_go ? 0u : 3u);
    }
}

TEST(Group14_160, TalkAndTurn) {
    struct Case {
        const char* name;
        int32_t sub, timer;
        uint32_t ready, talked;
        float distance, player_y;
        int32_t toward;
        int32_t want_sub, want_yaw;
        bool turns;
    };
    // Start yaw 0x4000 (+0xF4); the distance limit at 0x80337DE8 is 1000.0; home y is 0.
    const Case cases[] = {
        {"waits", 0, 3, 0, 0, 100.0f, 0.0f, 0, 0, 0x1234, false},
        {"ready", 0, 3, 1, 0, 100.0f, 0.0f, 0, 1, 0x1234, false},
        {"talking", 1, 3, 0, 0, 100.0f, 0.0f, 0, 1, 0x1234, false},
        {"talked", 1, 3, 0, 1, 100.0f, 0.0f, 0, 2, 0x1234, false},
        {"u = -5375", 2, 3, 0, 0, 100.0f, 0.0f, 0x4000 - 5375, 2, 0x4000 - 5375, true},
        {"u = -5376", 2, 3, 0, 0, 100.0f, 0.0f, 0x4000 - 5376, 2, 0x4000 - 5376, true},
        {"u = -6000", 2, 3, 0, 0, 100.0f, 0.0f, 0x4000 - 6000, 2, 0x4000 - 5376, true},
        {"u = 5375", 2, 3, 0, 0, 100.0f, 0.0f, 0x4000 + 5375, 2, 0x4000 + 5375, true},
        {"u = 5376", 3, 3, 0, 0, 100.0f, 0.0f, 0x4000 + 5376, 3, 0x4000 + 5376, true},
        {"u = 5377", 3, 3, 0, 0, 100.0f, 0.0f, 0x4000 + 5377, 3, 0x4000 + 5376, true},
        {"u wraps", 2, 3, 0, 0, 100.0f, 0.0f, 0x4000 + 0x8000 + 100, 2, 0x4000 - 5376, true},
        {"player far", 2, 3, 0, 0, 1000.0f, 0.0f, 0x4000, 2, 0x1234, false},
        {"player above", 2, 3, 0, 0, 100.0f, 500.0f, 0x4000, 2, 0x1234, false},
        {"player below", 2, 3, 0, 0, 100.0f, -499.5f, 0x4100, 2, 0x4100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VectorCopy copy;
        std::vector<float> placed_x;
        Fake<fn::func_8029E914> place{[&](uint8_t* rdram, velkor_context* ctx) {
            swc1(rdram, O + 0xA0, static_cast<float>(static_cast<int16_t>(gpr(ctx, reg::a1))));
        }};
        Fake<fn::func_802A47A0> ready{[&](uint8_t* rdram, velkor_context* ctx) {
            placed_x.push_back(lwc1(rdram, O + 0xA0));
            returns(ctx, c.ready);
        }};
        Fake<fn::func_802A4960> talk{[&c](uint8_t*, velkor_context* ctx) { returns(ctx, c.talked); }};
        Fake<fn::func_802A3634> absolute{[](uint8_t*, velkor_context* ctx) { returns_f32(ctx, std::fabs(get_f32(ctx, 12))); }};
        Fake<fn::func_802C81B4> move;
        Fake<fn::func_802CA190> sound;
        Harness h;
        setup(h);
        action(h, O, 0, c.timer);
        h.rdram.write_words(O + 0x150, {w(c.sub)});
        h.rdram.write_words(O + 0xF4, {0x4000});
        h.rdram.write_words(O + 0xC8, {0x1234});
        h.rdram.write_words(O + 0x160, {w(c.toward)});
        h.rdram.write_f32(O + 0x15C, c.distance);
        h.rdram.write_f32(0x80337DE8, 1000.0f);
        put_position(h, O, 5.0f, 6.0f, 7.0f);
        h.rdram.write_f32(player + 0xA4, c.player_y);
        h.call(func_802C834C, {object_pool});
        EXPECT_EQ(s32(h, O + 0x150), c.want_sub);
        EXPECT_EQ(s32(h, O + 0xC8), c.want_yaw);
        EXPECT_EQ(h.rdram.f32(O + 0xA0), 5.0f); // put back
        if (c.sub == 0) {
            expect_args(place.calls(), {{O, 1100, 3328, 1164}});
            ASSERT_EQ(ready.calls().size(), 1u);
            EXPECT_EQ(ready.calls()[0].f12, 1000.0f);
            EXPECT_EQ(ready.calls()[0].f14, 30.0f);
            EXPECT_EQ(ready.calls()[0].a[2], 0x7FFFu);
            EXPECT_EQ(placed_x, std::vector<float>{1100.0f});
            EXPECT_EQ(h.rdram.f32(O + 0x15C), 0.0f);
        }
        if (c.sub == 1) {
            expect_args(talk.calls(), {{2, 2, 153, 0}});
        }
        expect_args(move.calls(), c.turns ? Rows{{12, fb(3.0f), 0, 0, 0}} : Rows{});
        expect_args(sound.calls(), c.turns ? Rows{{0x60044001}} : Rows{});
    }
    // The first frame keeps the yaw it starts with.
    VectorCopy copy;
    Fake<fn::func_8029E914> place;
    Fake<fn::func_802A47A0> ready;
    Harness h;
    setup(h);
    action(h, O, 0, 0);
    h.rdram.write_words(O + 0xC8, {0x2345});
    h.call(func_802C834C, {object_pool});
    EXPECT_EQ(h.rdram.word(O + 0xF4), 0x2345u);
}

TEST(Group14_160, SupportObject) {
    struct Case {
        const char* name;
        uint32_t player_obj;
        float floor;
        uint32_t surface, owner;
        uint32_t want;
    };
    // The player stands at y 100.0.
    const Case cases[] = {
        {"on an object's surface", player, 96.5f, 0x80302000, child, child},
        {"just in the air", player, 96.0f, 0x80302000, child, 0},
        {"above the floor", player, 103.5f, 0x80302000, child, child},
        {"plain floor", player, 100.0f, 0x80302000, 0, 0},
        {"no floor", player, 100.0f, 0, child, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fake<fn::func_80381900> floor{[&c](uint8_t* rdram, velkor_context* ctx) {
            sw(rdram, gpr(ctx, reg::a3), c.surface);
            returns_f32(ctx, c.floor);
        }};
        Harness h;
        setup(h);
        put_position(h, player, 1.0f, 100.0f, 3.0f);
        h.rdram.write_words(0x80302000 + 0x2C, {c.owner});
        h.rdram.write_words(0x80330E34, {0xEEEEEEEE});
        h.rdram.write_words(player + 0x214, {0xEEEEEEEE});
        h.call(func_802C89F0, {object_pool, {0x80330E34, 4}});
        ASSERT_EQ(floor.calls().size(), 1u);
        EXPECT_EQ(floor.calls()[0].f12, 1.0f);
        EXPECT_EQ(floor.calls()[0].f14, 100.0f);
        EXPECT_EQ(floor.calls()[0].a[2], fb(3.0f));
        EXPECT_EQ(h.rdram.word(0x80330E34), c.want);
        EXPECT_EQ(h.rdram.word(player + 0x214), c.want);
    }
    Harness h;
    setup(h);
    h.rdram.write_words(0x80361158, {0});
    h.call(func_802C89F0);
    EXPECT_TRUE(call_log().empty());
}

TEST(Group14_160, PlayerPositionCopy) {
    Harness h;
    h.rdram.write_words(0x8033B1AC, {0x11111111, 0x22222222, 0x33333333});
    h.args({0x80302000, 0x80302010, 0x80302020}).sets({reg::v0}).call(func_802C8B4C, {{0x80302000, 0x30}});
    EXPECT_EQ(h.rdram.word(0x80302000), 0x11111111u);
    EXPECT_EQ(h.rdram.word(0x80302010), 0x22222222u);
    EXPECT_EQ(h.rdram.word(0x80302020), 0x33333333u);
    EXPECT_EQ(h.v0(), 0x33333333u);
}

TEST(Group14_160, FirstContactThatIsNotThePlayer) {
    struct Case {
        int16_t count;
        std::vector<uint32_t> entries;
        uint32_t want;
        size_t want_lines;
    };
    const Case cases[] = {
        {0, {child}, 0, 0}, {-1, {child}, 0, 0}, {1, {child}, child, 1}, {2, {player, parent}, parent, 2},
        {2, {player, player}, 0, 2}, {3, {parent, child, player}, parent, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Fake<fn::func_802CA460> line;
        Harness h;
        setup(h);
        h.rdram.write_words(0x8033D260, {1});
        put_s16(h, O + 0x76, c.count);
        for (size_t i = 0; i < c.entries.size(); ++i) h.rdram.write_words(O + 0x78 + 4 * static_cast<uint32_t>(i), {c.entries[i]});
        h.args({O}).sets({reg::v0}).call(func_802C8F40);
        EXPECT_EQ(h.v0(), c.want);
        expect_args(line.calls(), Rows(c.want_lines, {0x80361290, 0x80337DF0, 0}));
    }
}

namespace {
// A list head at `head` with the objects in order, linked through +0x60 back to the head.
void link(Harness& h, uint32_t head, const std::vector<uint32_t>& objects) {
    uint32_t at = head;
    for (uint32_t o : objects) {
        h.rdram.write_words(at + 0x60, {o});
        at = o;
    }
    h.rdram.write_words(at + 0x60, {head});
}
} // namespace

TEST(Group14_160, ClearingTheCollisions) {
    const uint32_t head = 0x80302000;
    Harness h;
    setup(h);
    link(h, head, {O, parent, child, child + 0x260});
    for (uint32_t o : {O, parent, child, player, child + 0x260}) {
        h.rdram.write_words(o + 0x70, {0xFF});
        put_s16(h, o + 0x76, 3);
    }
    h.rdram.write_words(O + 0x9C, {5});
    h.rdram.write_words(parent + 0x9C, {0});
    h.rdram.write_words(child + 0x9C, {w(-2)});
    h.rdram.write_words(player + 0x9C, {5});
    h.rdram.write_words(child + 0x260 + 0x9C, {1});
    h.args({head}).call(func_802C9388, {object_pool, {child + 0x260, 0x260}});
    for (uint32_t o : {O, parent, child}) {
        EXPECT_EQ(h.rdram.word(o + 0x70), 0u);
        EXPECT_EQ(h.rdram.half(o + 0x76), 0u);
    }
    EXPECT_EQ(s32(h, O + 0x9C), 4);
    EXPECT_EQ(s32(h, parent + 0x9C), 0);
    EXPECT_EQ(s32(h, child + 0x9C), -2);
    EXPECT_EQ(s32(h, child + 0x260 + 0x9C), 0);
    EXPECT_EQ(h.rdram.word(player + 0x70), 0xFFu); // not in the list
    EXPECT_EQ(s32(h, player + 0x9C), 5);
}

TEST(Group14_160, ClearingARingWithoutItsHeadStops) {
    // A ring that never comes back to the head: the walk ends at the record count.
    const uint32_t head = 0x80302000;
    Harness h;
    setup(h);
    h.rdram.write_words(head + 0x60, {O});
    h.rdram.write_words(O + 0x60, {parent});
    h.rdram.write_words(parent + 0x60, {O});
    h.rdram.write_words(O + 0x9C, {1000});
    h.args({head}).call(func_802C9388, {object_pool});
    EXPECT_EQ(s32(h, O + 0x9C), 1000 - 120);
}

TEST(Group14_160, PairCollisions) {
    const uint32_t heads = 0x80310000;
    Fake<fn::func_802C93F8> test;
    Harness h;
    setup(h);
    h.rdram.write_words(0x803610E8, {heads});
    link(h, heads, {O, parent});
    for (uint32_t offset : {0x410u, 0x270u, 0x1A0u, 0x208u, 0x3A8u, 0xD0u}) {
        h.rdram.write_words(heads + offset + 0x60, {heads + offset + 0x1000});
    }
    h.call(func_802C94AC, {object_pool});
    Rows want;
    for (uint32_t o : {O, parent}) {
        want.push_back({o, o == O ? parent : heads, heads});
        for (uint32_t offset : {0x410u, 0x270u, 0x1A0u, 0x208u, 0x3A8u, 0xD0u}) {
            want.push_back({o, heads + offset + 0x1000, heads + offset});
        }
    }
    expect_args(test.calls(), want);
}

TEST(Group14_160, PoolThreading) {
    for (int32_t n : {0, 1, 2, 4}) {
        SCOPED_TRACE(n);
        const uint32_t head = 0x80302000, free_list = 0x80302100, first = 0x80303000, size = 0x30;
        Harness h;
        for (uint32_t k = 0; k < 5; ++k) h.rdram.write_words(first + k * size, {0xEEEEEEEE});
        h.rdram.write_words(free_list, {0xEEEEEEEE});
        h.args({head, free_list, first, size}).stack_args({w(n)}).call(func_802C97D0, {{head, 8}, {free_list, 4}, {first, 5 * size}});
        EXPECT_EQ(h.rdram.word(head), head);
        EXPECT_EQ(h.rdram.word(head + 4), head);
        EXPECT_EQ(h.rdram.word(free_list), first);
        const int32_t last = n <= 1 ? 0 : n - 1;
        for (int32_t k = 0; k < last; ++k) EXPECT_EQ(h.rdram.word(first + k * size), first + (k + 1) * size) << k;
        EXPECT_EQ(h.rdram.word(first + last * size), 0u);
        EXPECT_EQ(h.rdram.word(first + (last + 1) * size), 0xEEEEEEEEu);
    }
}

TEST(Group14_160, DebugTextLines) {
    struct Case {
        uint32_t flags;
        int8_t suppress;
        bool first, second;
    };
    const Case cases[] = {{1, 0, true, true}, {1, 1, false, true}, {0, 0, false, false}, {0xFFFFFFFE, 0, false, false}, {3, -1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flags << " " << static_cast<int>(c.suppress));
        Harness h;
        h.rdram.write_words(0x8033D260, {c.flags});
        h.rdram.write(0x80330E94, {static_cast<uint8_t>(c.suppress)});
        {
            Fake<fn::func_802CA460> line;
            h.args({0x80337000, 0x12345678}).call(func_802CA5B8);
            expect_args(line.calls(), c.first ? Rows{{0x80361290, 0x80337000, 0x12345678}} : Rows{});
        }
        Fake<fn::func_802CA460> line;
        h.args({0x80337010, 7}).call(func_802CA568);
        expect_args(line.calls(), c.second ? Rows{{0x803612A0, 0x80337010, 7}} : Rows{});
    }
    Fake<fn::func_802CA680> other;
    Harness h;
    h.call(func_802CA8E8);
    expect_args(other.calls(), {{0x80337F1C, 0}});
}

TEST(Group14_160, MoveFlagLines) {
    Fake<fn::func_802CA460> line;
    Harness h;
    setup(h);
    h.rdram.write_words(0x8033D260, {1});
    h.rdram.write_words(O + 0xEC, {0x00000705}); // bits 0, 2, 8 (and 9, 10 past the nine)
    h.call(func_802CB394);
    expect_args(line.calls(), {{0x80361290, 0x80337F7C, O}, {0x80361290, 0x80337F7C + 24, O}, {0x80361290, 0x80337F7C + 96, O}});
}

TEST(Group14_160, FourHalfWordsCopied) {
    Harness h;
    h.rdram.write(0x8033D2D2, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x88, 0x99});
    h.args({0x80302000}).sets({reg::v0}).call(func_802CB564, {{0x80302008, 8}});
    EXPECT_EQ(h.rdram.word(0x80302008), 0x11223344u);
    EXPECT_EQ(h.rdram.word(0x8030200C), 0x55668899u);
    EXPECT_EQ(h.v0(), 0xFFFF8899u);
}

TEST(Group14_160, TableInterpolation) {
    struct Case {
        int8_t i;
        int32_t n;
        int16_t start, end;
        uint8_t t;
        int16_t want;
    };
    // start + (end - start) x t / (n - 1), then + 0.5 and truncated: 6.67 gives 7, -3.33 gives -2. The last is
    // 6606.498... exactly, which single precision rounds to 6606.5 before the half is added. 7 x 31 / 14 is 15.5
    // and gives 16 (7 x (31 / 14) would be 15.499999 and give 15).
    const Case cases[] = {{0, 5, 100, 200, 0, 100}, {1, 5, 100, 200, 1, 125}, {2, 4, 0, 10, 2, 7}, {3, 4, -10, 10, 1, -2},
                          {-1, 3, 0, 7, 1, 4},      {4, 7, 0, -100, 5, -82},  {5, 3, 1, 2, 1, 2},
                          {6, 278, -30000, 30000, 169, 6607}, {7, 15, 0, 7, 31, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.i));
        Harness h;
        h.rdram.write(0x80330EC0 + c.i, {c.t});
        h.rdram.write(0x80302004, {static_cast<uint8_t>(static_cast<uint16_t>(c.start) >> 8), static_cast<uint8_t>(c.start),
                                   static_cast<uint8_t>(static_cast<uint16_t>(c.end) >> 8), static_cast<uint8_t>(c.end)});
        h.args({w(c.i), w(c.n), 0x80302000}).sets({reg::v0}).call(func_802CBC7C);
        EXPECT_EQ(h.v0(), w(c.want));
    }
}

TEST(Group14_160, SineOffset) {
    struct Case {
        float amplitude, sine;
        int16_t base;
        uint16_t angle;
        int16_t want;
    };
    // Truncation of (a x sine + base) + 0.5: rounds halves up and toward zero below. The last sum is
    // 102.4999996 exactly, which single precision rounds to 102.5.
    const Case cases[] = {{10.0f, 0.25f, 100, 0x1000, 103}, {10.0f, 0.25f, -100, 0x2000, -97}, {2.0f, -0.75f, 0, 0x3010, -1},
                          {4.0f, 0.125f, 7, 0xFFF0, 8}, {0.0f, 1.0f, -5, 0x4000, -4}, {3.0f, bits_to_f32(0x3F555553), 100, 0x1230, 103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Harness h;
        h.rdram.write(0x80302000 + 0x0A, {static_cast<uint8_t>(static_cast<uint16_t>(c.base) >> 8), static_cast<uint8_t>(c.base)});
        h.rdram.plant_table<float>(0x80386000 + 4 * (c.angle >> 4), {c.sine});
        h.args({0x80302000, fb(c.amplitude), 0xABCD0000u | c.angle}).sets({reg::v0}).call(func_802CBF64);
        EXPECT_EQ(h.v0(), w(c.want));
    }
}
