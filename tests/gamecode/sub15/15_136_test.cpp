// Object condition tests, floor-kind lookup and state dispatch.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t active_object = 0x80361160;
constexpr uint32_t primary_object = 0x80361158;
constexpr uint32_t player_action = 0x8033B17C;
constexpr uint32_t player_speed = 0x8033B1C4;
constexpr uint32_t controller_pointer = 0x8032D5E4;
// Word kept between calls of func_802A5358; it remembers that the current rise was already
// reported.
constexpr uint32_t latch = 0x80361270;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t primary = 0x80311000;
constexpr uint32_t pad = 0x80300100;

} // namespace

// Both conditions are needed: the primary object's word at 0x214 points to this object, and the
// action equals 0x0080023C exactly. The last case points 0x260 bytes further on, to a different
// object.
TEST(Group15_136, HeldByThePrimaryObject) {
    struct Case {
        uint32_t holding, action, result;
    };
    const Case cases[] = {{obj, 0x0080023C, 1}, {obj, 0x0080023D, 0}, {obj + 0x260, 0x0080023C, 0}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(primary_object, {primary});
        h.rdram.write_words(primary + 0x214, {c.holding});
        h.rdram.write_words(player_action, {c.action});
        h.sets({reg::v0}).call(func_802A3754);
        EXPECT_EQ(h.v0(), c.result);
    }
}

TEST(Group15_136, SpeedAboveOrActionBit) {
    struct Case {
        float speed;
        int32_t limit;
        uint32_t action, result;
    };
    // The limit is a signed integer and the comparison is strict: 20.0 against 20 fails and -3
    // against -4 passes. Bit 0x800 of the action is enough by itself, while 0x7FF, with each lower
    // bit set, is not.
    const Case cases[] = {{20.5f, 20, 0, 1}, {20.0f, 20, 0, 0}, {-3.0f, -4, 0, 1}, {10.0f, 20, 0x800, 1}, {10.0f, 20, 0x7FF, 0}};
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_f32(player_speed, c.speed);
        h.rdram.write_words(player_action, {c.action});
        h.sets({reg::v0}).args({static_cast<uint32_t>(c.limit)}).call(func_802A404C);
        EXPECT_EQ(h.v0(), c.result) << c.speed;
    }
}

// An unlisted level stores -1 without a query. Otherwise a nonzero kind from the first floor is
// stored at once; kind 0 causes a second query further down, whose kind is stored even when it is
// 0 again. A query that finds no floor leaves the old word in place.
TEST(Group15_136, FloorKindUnderTheObject) {
    struct Case {
        bool listed;
        int first_room;  // -100: no floor
        int second_room; // -100: no floor
        int32_t result;  // 0x5A5A: unchanged
        int queries;
    };
    const Case cases[] = {
        {false, 3, 3, -1, 0},
        {true, -100, 3, 0x5A5A, 1},
        {true, -2, 3, -2, 1},
        {true, 0, 9, 9, 2},
        {true, 0, 0, 0, 2},
        {true, 0, -100, 0x5A5A, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_room);
        constexpr uint32_t floor_a = 0x80320000, floor_b = 0x80320100;
        Fake<fn::func_802A40B8> listed([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.listed ? 1 : 0); });
        int query = 0;
        Fake<fn::func_80381900> floor([&](uint8_t* rdram, velkor_context* ctx) {
            // The counter has already moved on when the next line reads it, so query == 1 there
            // means the first call.
            const int room = query++ == 0 ? c.first_room : c.second_room;
            const uint32_t surface = room == -100 ? 0 : (query == 1 ? floor_a : floor_b);
            if (surface != 0) {
                // The kind is a signed byte at offset 5 of the surface, so -2 must come back as -2
                // and not as 254.
                sb(rdram, surface + 5, static_cast<uint8_t>(room));
            }
            sw(rdram, gpr(ctx, reg::a3), surface);
            set_f32(ctx, 0, 250.0f);
        });
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0x1A0, {0x5A5A});
        h.rdram.plant_table<float>(obj + 0xA0, {1.0f, 300.0f, 3.0f});
        h.rdram.write(0x8032DDF8, {0xFF, 0x85});
        // The two surfaces are among the ranges because the floor fake writes their kind bytes
        // during the call.
        h.call(func_802A4120, {{obj + 0x1A0, 4}, {floor_a, 8}, {floor_b, 8}});
        EXPECT_EQ(static_cast<int32_t>(h.rdram.word(obj + 0x1A0)), c.result);
        ASSERT_EQ(listed.calls().size(), 1u);
        // The halfword 0xFF85 is read as signed: 0xFF85 - 0x10000 = -0x7B.
        EXPECT_EQ(static_cast<int32_t>(listed.calls()[0].a[0]), -0x7B);
        EXPECT_EQ(listed.calls()[0].a[1], 0x80330014u);
        ASSERT_EQ(floor.calls().size(), static_cast<size_t>(c.queries));
        if (c.queries >= 1) {
            EXPECT_EQ(floor.calls()[0].f12, 1.0f);
            EXPECT_EQ(floor.calls()[0].f14, 300.0f);
            EXPECT_EQ(bits_to_f32(floor.calls()[0].a[2]), 3.0f);
        }
        if (c.queries == 2) {
            EXPECT_EQ(floor.calls()[1].f12, 1.0f);
            // The second query starts at 150, which is 100 under the 250 that the first one
            // returned, so it can find a floor beneath the first.
            EXPECT_EQ(floor.calls()[1].f14, 150.0f);
            EXPECT_EQ(bits_to_f32(floor.calls()[1].a[2]), 3.0f);
            // Both queries use the same stack slot, so the second surface replaces the first.
            EXPECT_EQ(floor.calls()[1].a[3], floor.calls()[0].a[3]);
        }
    }
}

// Code 1 copies twelve bytes to offset 0x18 of the record that the node points to at offset 8. The
// other codes leave the record zero, and the return value is 0 for each.
TEST(Group15_136, HalfwordCopyOnCodeOne) {
    constexpr uint32_t node = 0x80320000, record = 0x80321000;
    for (const uint32_t code : {1u, 0u, 2u}) {
        Harness h;
        h.rdram.write_words(node + 8, {record});
        h.rdram.write(0x8033D2C0, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C});
        h.sets({reg::v0}).args({code, node, 0x77}).call(func_802A462C, {{record + 0x18, 12}, {gvda::testing::stack_top + 8, 4}});
        EXPECT_EQ(h.v0(), 0u);
        // The third argument is stored in its o32 slot, 8 bytes above the stack top, whatever the
        // code is.
        EXPECT_EQ(h.rdram.word(gvda::testing::stack_top + 8), 0x77u);
        const std::vector<uint8_t> want = code == 1 ? std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
                                                    : std::vector<uint8_t>(12, 0);
        EXPECT_EQ(h.rdram.read(record + 0x18, 12), want) << code;
    }
}

TEST(Group15_136, GrabTestAlwaysClearsTheContacts) {
    struct Case {
        uint32_t contacts, held, result;
        size_t held_checks;
    };
    // Bits 0x8000 and 0x4000 must both be set to succeed without asking whether the object is
    // held. One of them alone is not enough, and the held test then decides the result.
    const Case cases[] = {{0xC000, 0, 1, 0}, {0x8000, 0, 0, 1}, {0x4000, 1, 1, 1}, {0x0001, 0, 0, 1}};
    for (const Case& c : cases) {
        Fake<fn::func_802A3754> held([&](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.held); });
        Harness h;
        h.rdram.write_words(active_object, {obj});
        h.rdram.write_words(obj + 0x134, {c.contacts});
        h.sets({reg::v0}).call(func_802A51AC, {{obj + 0x134, 4}});
        EXPECT_EQ(h.v0(), c.result) << c.contacts;
        // The contacts are cleared on success and on failure, so they cannot be counted again by a
        // later call.
        EXPECT_EQ(h.rdram.word(obj + 0x134), 0u);
        EXPECT_EQ(held.calls().size(), c.held_checks);
    }
}

TEST(Group15_136, StickRiseReportsOncePerRise) {
    // One harness serves the whole sequence, because the latch in its memory has to carry over
    // from frame to frame.
    Harness h;
    h.rdram.write_words(controller_pointer, {pad});
    // A rise is a magnitude above 40 while the latch is clear; the latch clears again under 30.
    // After the first 50, the drop to 35 keeps it, the drop to 20 releases it, and the next 50
    // reports again.
    const std::pair<float, uint32_t> frames[] = {{50.0f, 1}, {50.0f, 0}, {35.0f, 0}, {20.0f, 0}, {35.0f, 0}, {50.0f, 1},
                                                 // 30.0 keeps the latch, 40.0 is no rise
                                                 {30.0f, 0}, {50.0f, 0}, {20.0f, 0}, {40.0f, 0}, {40.5f, 1}};
    for (const auto& [magnitude, result] : frames) {
        h.rdram.write_f32(pad + 0x0C, magnitude);
        h.sets({reg::v0}).call(func_802A5358, {{latch, 4}});
        EXPECT_EQ(h.v0(), result) << magnitude;
    }
    // Bit 0x8000 of the halfword at 0x12 reports regardless of the latch. The stick at 50 could
    // not do so here, since 40.5 has just set it.
    h.rdram.write(pad + 0x12, {0x80, 0x00});
    h.rdram.write_f32(pad + 0x0C, 50.0f);
    h.sets({reg::v0}).call(func_802A5358, {{latch, 4}});
    EXPECT_EQ(h.v0(), 1u); // the button, with the latch still set
}

TEST(Group15_136, ActionHandlerTable) {
    Fake<fn::func_802A3E30> dispatch;
    Harness h;
    h.call(func_802A5AA0);
    ASSERT_EQ(dispatch.calls().size(), 1u);
    EXPECT_EQ(dispatch.calls()[0].a[0], 0x8033006Cu);
}
