// Current-object helper routines.
#include "object_fixture.h"

#include <cmath>
#include <vector>

using namespace gvda;
using namespace sub18;
using gvda::testing::Fake;

namespace {

// Queue entries are pairs of words, 8 bytes each, so entry n starts at queue + 8 * n. The entry
// count is a single byte held elsewhere, at queue_count.
constexpr uint32_t queue = 0x80361498;
constexpr uint32_t queue_count = 0x80332F44;
constexpr uint32_t pass_flags = 0x8033D480;
constexpr uint32_t model_table_pointer = 0x8032DDC4;
constexpr uint32_t box = 0x80337810;

// func_8031EB00's contract: appends {a0, a1} to the request queue and counts it.
void append_request(uint8_t* rdram, velkor_context* ctx) {
    // The count before the append is also the index of the new entry. With a count of 2 the pair
    // lands at queue + 16 and queue + 20, and the count becomes 3.
    const uint8_t n = lbu(rdram, queue_count);
    sw(rdram, queue + 8 * n, gpr(ctx, reg::a0));
    sw(rdram, queue + 8 * n + 4, gpr(ctx, reg::a1));
    sb(rdram, queue_count, static_cast<uint8_t>(n + 1));
}

} // namespace

// The routine looks at bit 0 of the halfword at obj + 0x02 and queues its argument only when that
// bit is set. The flags 0xFFFE carry every bit except that one and must queue nothing, so a plain
// nonzero test would not pass.
TEST(Group18_101, SoundRequestOnlyWhenFlagBit0IsSet) {
    struct Case {
        int32_t flags;
        bool queued;
    };
    for (const Case& c : {Case{0x0001, true}, Case{0xFFFF, true}, Case{0xFFFE, false}, Case{0x0000, false}}) {
        Harness h;
        plant_objects(h);
        half(h, obj + 0x02, c.flags);
        // Starting from two queued entries puts the new one at a nonzero offset, which shows that
        // it is appended and does not overwrite the first.
        h.rdram.write(queue_count, {2});
        Fake<fn::func_8031EB00> request(append_request);
        h.args({0x50308081});
        h.call(func_802CA190, {{queue + 16, 8}, {queue_count, 1}});
        EXPECT_EQ(h.rdram.byte(queue_count), c.queued ? 3 : 2) << c.flags;
        if (c.queued) {
            EXPECT_EQ(h.rdram.word(queue + 16), 0x50308081u);
            // The second word is the address obj + 0x54 itself, not a value loaded from there.
            EXPECT_EQ(h.rdram.word(queue + 20), obj + 0x54);
        }
    }
}

// The order matters here: the word at obj + 0x124 has to be zero by the time the floor search
// runs. A check after the call could not tell an early clear from a late one, so the fake for the
// floor search samples the word while it runs.
TEST(Group18_101, ResetClearsThenFindsTheFloorWithZeroOffsets) {
    Harness h;
    plant_objects(h);
    word(h, obj + 0x124, 77);
    word(h, obj + 0x9C, 5);
    Fake<fn::func_802A05D4> clear_overlap([](uint8_t* rdram, velkor_context*) { sw(rdram, obj + 0x9C, 0); });
    Fake<fn::func_8029F620> flag;
    // The value -1 can't be mistaken for a cleared word, so a later 0 proves that the floor fake
    // ran and read zero.
    int32_t secondary_at_floor = -1;
    Fake<fn::func_802A0234> floor([&](uint8_t* rdram, velkor_context*) {
        secondary_at_floor = lw_s(rdram, obj + 0x124);
    });
    h.call(func_802A0474, {{obj + 0x9C, 4}, {obj + 0x124, 4}});
    EXPECT_EQ(callee_order(), (std::vector<uint32_t>{fn::func_802A05D4, fn::func_8029F620, fn::func_802A0234}));
    EXPECT_EQ(secondary_at_floor, 0);
    EXPECT_EQ(floor.calls()[0].f12, 0.0f);
    EXPECT_EQ(floor.calls()[0].f14, 0.0f);
    // Negative zero compares equal to 0.0f, so the two checks above would accept it. The sign bit
    // has to be tested separately to require positive zero.
    EXPECT_FALSE(std::signbit(floor.calls()[0].f12));
}

// The two floats go to obj + 0x200 and obj + 0x204 in argument order. They are compared as raw
// words, so a conversion to another format on the way would show.
TEST(Group18_101, SizeValuesKeepTheBitPatterns) {
    Harness h;
    plant_objects(h);
    h.float_args(1.5f, -2.25f);
    h.call(func_802A19F0, {{obj + 0x200, 8}});
    EXPECT_EQ(h.rdram.word(obj + 0x200), bits(1.5f));
    EXPECT_EQ(h.rdram.word(obj + 0x204), bits(-2.25f));
}

// The count at obj + 0xF4 is compared with 10 before it is incremented. A count of 9 is stored as
// 10 without deactivating, 10 deactivates and is still stored as 11, and 11 does nothing more
// because the test is for equality.
TEST(Group18_101, MovesByVelocityAndDeactivatesOnCount10) {
    for (const int32_t count : {9, 10, 11}) {
        Harness h;
        plant_objects(h);
        // Six floats in a row fill the position at 0xA0 and the velocity at 0xAC. Each axis gets
        // its own sum: 1 + 0.5 = 1.5, 2 - 4 = -2 and 3 + 10 = 13.
        floats(h, obj + 0xA0, {1.0f, 2.0f, 3.0f, 0.5f, -4.0f, 10.0f});
        word(h, obj + 0xF4, count);
        Fake<fn::func_802A0568> deactivate;
        h.call(func_802A399C, {{obj + 0xA0, 12}, {obj + 0xF4, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA0), 1.5f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), -2.0f);
        EXPECT_EQ(h.rdram.f32(obj + 0xA8), 13.0f);
        EXPECT_EQ(s32_at(h, obj + 0xF4), count + 1);
        ASSERT_EQ(deactivate.calls().size(), count == 10 ? 1u : 0u) << count;
        if (count == 10) {
            EXPECT_EQ(deactivate.calls()[0].a[0], obj);
        }
    }
}

// Neither call names a memory range or a result register, in contrast to the routines that store
// or return something.
TEST(Group18_101, EmptyCallbacksChangeNothing) {
    Harness h;
    plant_objects(h);
    h.call(func_802A3A3C);
    h.call(func_802A4110);
}

TEST(Group18_101, BobsUpOnEvenFramesDownOnOddAndReportsFrame2N) {
    struct Case {
        int32_t frame, n, step;
        float y_after;
        uint32_t v0;
    };
    // The height starts at 10. Frame 3 with step 3 gives 7, and frame 5 with step -2 gives 12,
    // because subtracting a negative step raises the object. Frame 5 with n = 2 must return 0,
    // which rules out comparing n with frame / 2 rounded down. Frame -2 counts as even and equals
    // 2 * -1, so it returns 1.
    const Case cases[] = {
        {0, 0, 3, 13.0f, 1}, {3, 0, 3, 7.0f, 0}, {4, 2, 3, 13.0f, 1}, {5, 2, -2, 12.0f, 0}, {-2, -1, 1, 11.0f, 1},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xA4, 10.0f);
        word(h, obj + 0x154, c.frame);
        h.args({sext(c.n), sext(c.step)}).sets({reg::v0});
        h.call(func_802A3D40, {{obj + 0xA4, 4}});
        EXPECT_EQ(h.rdram.f32(obj + 0xA4), c.y_after) << c.frame;
        EXPECT_EQ(h.v0(), c.v0) << c.frame;
    }
}

// The fake spawner returns third, and the routine fills in that object: the second argument goes
// to 0x1B0, the first to 0x144, and the word at 0x188 is copied from the current object. The new
// object's address is also the return value.
TEST(Group18_101, SpawnsModel122AndCopiesTheParameters) {
    Harness h;
    plant_objects(h);
    word(h, obj + 0x188, 0x00AB0000);
    Fake<fn::func_8029EDCC> spawn(returns(third));
    h.args({7, 0x1234}).sets({reg::v0});
    h.call(func_802A3E80, {{third + 0x144, 4}, {third + 0x188, 4}, {third + 0x1B0, 4}});
    ASSERT_EQ(spawn.calls().size(), 1u);
    EXPECT_EQ(spawn.calls()[0].a[0], obj);
    EXPECT_EQ(spawn.calls()[0].a[1], 122u);
    EXPECT_EQ(spawn.calls()[0].a[2], 0x1300080Cu);
    EXPECT_EQ(h.rdram.word(third + 0x1B0), 0x1234u);
    EXPECT_EQ(h.rdram.word(third + 0x188), 0x00AB0000u);
    EXPECT_EQ(h.rdram.word(third + 0x144), 7u);
    EXPECT_EQ(h.v0(), third);
}

// The node in a1 holds a pointer at 0x08 to the data that is changed. Reason 1 stores 300, 300 and
// 0 in three consecutive halfwords. The reasons 2 and 0xFFFFFFFF show that other nonzero values
// are ignored, and the result is 0 either way.
TEST(Group18_101, NodeCallbackSetsTheHalfwordsOnlyForReason1) {
    for (const uint32_t reason : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        Harness h;
        h.rdram.write_words(peer + 0x08, {third});
        // A nonzero start value makes the store of 0 visible; without it, clearing this halfword
        // and leaving it alone would look the same.
        half(h, third + 0x1C, 9);
        h.args({reason, peer}).sets({reg::v0});
        h.call(func_802A45E4, {{third + 0x18, 6}});
        const bool set = reason == 1;
        EXPECT_EQ(s16_at(h, third + 0x18), set ? 300 : 0) << reason;
        EXPECT_EQ(s16_at(h, third + 0x1A), set ? 300 : 0);
        EXPECT_EQ(s16_at(h, third + 0x1C), set ? 0 : 9);
        EXPECT_EQ(h.v0(), 0u);
    }
}

// The new bits are merged into the stored word: 0x41 with 0x0A gives 0x4B, so the old bits 0x40
// and 0x01 survive. The routine returns the updated word, not the previous one.
TEST(Group18_101, PassFlagsGainTheBitsAndReturnTheWord) {
    Harness h;
    h.rdram.write_words(pass_flags, {0x00000041});
    h.args({0x0000000A}).sets({reg::v0});
    h.call(func_802A4750, {{pass_flags, 4}});
    EXPECT_EQ(h.rdram.word(pass_flags), 0x4Bu);
    EXPECT_EQ(h.v0(), 0x4Bu);
}

TEST(Group18_101, AnswerHalfwordCountsTheStageAndReleasesUnlessBit10) {
    struct Case {
        uint32_t flags;
        int32_t stage, stage_after;
        bool released;
    };
    // The flags 0xEF hold all the low bits except 0x10 and still release, so that bit alone holds
    // the release back. The stage goes up by one in every case, including from -1 to 0.
    for (const Case& c : {Case{0x00, 4, 5, true}, Case{0x10, 4, 5, false}, Case{0xEF, -1, 0, true}}) {
        Harness h;
        plant_objects(h);
        half(h, obj + 0x92, c.stage);
        Fake<fn::func_80257640> hand_over(returns(0));
        // The answer arrives with its upper half filled, and only the low halfword 0x8003 is
        // stored. The 4 writable bytes at obj + 0x90 are this answer and the stage halfword behind
        // it.
        h.args({c.flags, 0xFFFF8003});
        h.call(func_802A48FC, {{obj + 0x90, 4}});
        EXPECT_EQ(h.rdram.half(obj + 0x90), 0x8003u);
        EXPECT_EQ(s16_at(h, obj + 0x92), c.stage_after);
        ASSERT_EQ(hand_over.calls().size(), c.released ? 1u : 0u) << c.flags;
        if (c.released) {
            EXPECT_EQ(hand_over.calls()[0].a[0], 0u);
        }
    }
}

TEST(Group18_101, ModelTestComparesTheTableEntryWithTheModelWord) {
    struct Case {
        uint32_t a0;
        uint32_t v0;
    };
    // Only the low 16 bits of the index count, so 0x10003 selects entry 3 just as 3 does.
    for (const Case& c : {Case{3, 1}, Case{2, 0}, Case{0x10003, 1}}) {
        Harness h;
        plant_objects(h);
        h.rdram.write_words(model_table_pointer, {third});
        // Entries are 4 bytes, so these two words are entries 2 and 3 of the table at third. The
        // object's model word equals entry 3, hence 1 for index 3 and 0 for index 2.
        h.rdram.write_words(third + 8, {0x80250000, 0x80260000});
        h.rdram.write_words(obj + 0x14, {0x80260000});
        h.args({c.a0}).sets({reg::v0});
        h.call(func_802A4F04);
        EXPECT_EQ(h.v0(), c.v0) << c.a0;
    }
}

// The angle runs from the object in a0 to the one in a1, but the field that turns belongs to the
// current object. Fields 15 and 18 use the horizontal distance sqrt(9 + 16) = 5 and the height
// difference 6. Fields 16 and 19 use dz = 4 and dx = 3 and need no square root.
TEST(Group18_101, TurnsTheCurrentObjectsFieldTowardPitchOrYaw) {
    struct Case {
        uint32_t n;
        float f12, f14; // expected arctangent arguments
        bool via_sqrt;
    };
    // A = (1, 10, 2), B = (4, 4, 6): dx = 3, dz = 4, height A - B = 6.
    const Case cases[] = {{15, 5.0f, 6.0f, true}, {18, 5.0f, 6.0f, true}, {16, 4.0f, 3.0f, false},
                          {19, 4.0f, 3.0f, false}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h, obj);
        floats(h, peer + 0xA0, {1.0f, 10.0f, 2.0f});
        floats(h, third + 0xA0, {4.0f, 4.0f, 6.0f});
        const uint32_t field = obj + 0x88 + 4 * c.n;
        // The upper half is filler that must not reach the turn routine. It is gone from the
        // stored result too, since the whole word is written back.
        h.rdram.write_words(field, {0x7FFF7000}); // s16 0x7000
        Fake<fn::func_80323A50> root([](uint8_t*, velkor_context* ctx) {
            set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12)));
        });
        Fake<fn::func_8037A9A8> atan(returns(0xFFFFC000)); // -0x4000
        Fake<fn::func_8029E530> turn(turn_angle);
        // The field number and the step both carry junk in their upper halves. Only the low 16
        // bits may be used: the step has to reach the turn routine as 0x0800.
        h.args({peer, third, 0xFFFF0000 | c.n, 0x00010800}).sets({reg::v0});
        h.call(func_8029E714, {{field, 4}});
        EXPECT_EQ(root.calls().size(), c.via_sqrt ? 1u : 0u);
        if (c.via_sqrt) {
            EXPECT_EQ(root.calls()[0].f12, 25.0f);
        }
        ASSERT_EQ(atan.calls().size(), 1u);
        EXPECT_EQ(atan.calls()[0].f12, c.f12) << c.n;
        EXPECT_EQ(atan.calls()[0].f14, c.f14) << c.n;
        ASSERT_EQ(turn.calls().size(), 1u);
        EXPECT_EQ(turn.calls()[0].a[0], 0x7000u);
        EXPECT_EQ(turn.calls()[0].a[1], 0xFFFFC000u);
        EXPECT_EQ(turn.calls()[0].a[2], 0x0800u);
        // 0x7000 toward -0x4000: d = (s16)0x5000 > 0x800, so it moves up by the step.
        EXPECT_EQ(h.rdram.word(field), 0x00007800u);
        // The return value is the target angle from the arctangent, not the partly turned angle
        // now in the field.
        EXPECT_EQ(h.v0(), 0xFFFFC000u);
    }
}

// Index 17 lies between the handled ones and must reach none of the three callees. The field keeps
// its upper half 0x7FFF, so it isn't even rewritten with its own angle, and the result is 0.
TEST(Group18_101, AnotherFieldIndexTurnsNothing) {
    Harness h;
    plant_objects(h, obj);
    const uint32_t field = obj + 0x88 + 4 * 17;
    h.rdram.write_words(field, {0x7FFF7000});
    Fake<fn::func_80323A50> root;
    Fake<fn::func_8037A9A8> atan(returns(0xFFFFC000));
    Fake<fn::func_8029E530> turn(turn_angle);
    h.args({peer, third, 17, 0x0800}).sets({reg::v0});
    h.call(func_8029E714);
    EXPECT_TRUE(gvda::testing::call_log().empty());
    EXPECT_EQ(h.rdram.word(field), 0x7FFF7000u);
    EXPECT_EQ(h.v0(), 0u);
}

TEST(Group18_101, AnimationRateBecomes16Dot16Truncated) {
    struct Case {
        float rate;
        uint32_t fixed;
    };
    // The rate is multiplied by 65536 and cut toward zero. A rate of 1/131072 gives 0.5 and so
    // becomes 0, while -1.75 gives -114688, which is 0xFFFE4000.
    for (const Case& c : {Case{1.0f, 0x10000}, Case{0.5f, 0x8000}, Case{1.0f / 131072.0f, 0}, Case{-1.75f, 0xFFFE4000}}) {
        Harness h;
        plant_objects(h);
        h.rdram.write_words(obj + 0x120, {0x80210000});
        Fake<fn::func_8037C708> select;
        // The rate follows an integer argument, so it travels as raw bits in a1 instead of in a
        // float register.
        h.args({5, bits(c.rate)});
        h.call(func_8029F514, {{obj + 0x178, 4}});
        ASSERT_EQ(select.calls().size(), 1u);
        EXPECT_EQ(select.calls()[0].a[0], obj);
        // The callee gets the address of the table entry, not its content: 0x80210000 + 4 * 5 =
        // 0x80210014.
        EXPECT_EQ(select.calls()[0].a[1], 0x80210014u);
        EXPECT_EQ(select.calls()[0].a[2], c.fixed) << c.rate;
        EXPECT_EQ(h.rdram.word(obj + 0x178), 5u);
    }
}

// The result is 1 outside the square and 0 inside. Each axis is tested by itself, so the corner
// (110, 210) is still inside although it is farther than 10 from home.
TEST(Group18_101, HomeSquareIsStrictSoTheEdgeIsInside) {
    struct Case {
        float x, z;
        uint32_t v0;
    };
    // Home (100, 200), half-side 10.
    const Case cases[] = {{90.0f, 200.0f, 0}, {110.0f, 210.0f, 0}, {89.5f, 200.0f, 1}, {110.5f, 200.0f, 1},
                          {100.0f, 189.0f, 1}, {100.0f, 211.0f, 1}, {100.0f, 190.0f, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        floats(h, obj + 0xA0, {c.x, 0.0f, c.z});
        floats(h, obj + 0x164, {100.0f, 0.0f, 200.0f});
        h.float_args(10.0f).sets({reg::v0});
        h.call(func_802A16AC);
        EXPECT_EQ(h.v0(), c.v0) << c.x << "," << c.z;
    }
}

TEST(Group18_101, MovementStatusFollowsTheActivePath) {
    struct Case {
        int32_t active;
        uint32_t status;
        uint32_t wall_test, floor_test; // results of func_802A1F3C, func_802A1D7C
        float y;                        // floor is 1.0
        uint32_t status_after;
        std::vector<uint32_t> order;
    };
    const std::vector<uint32_t> only_step{fn::func_802A20F4};
    const std::vector<uint32_t> all{fn::func_802A1F3C, fn::func_802A20F4, fn::func_802A1D7C};
    // The first two rows skip both tests, and the results of 9 planted there must have no effect.
    // They clear 0x4A78, while the full path clears only 0x4A00 and then sets 0x200 if either test
    // returned nonzero. Both paths set 0x80 when the object ends up above the floor; a height
    // equal to the floor does not count, as the rows with y = 1.0 show.
    const Case cases[] = {
        {0x0002, 0xFFFFFF7F, 9, 9, 5.0f, 0xFFFFB587, only_step},
        {0x0008, 0xFFFFFF7F, 9, 9, 1.0f, 0xFFFFB507, only_step},
        {0x0005, 0xFFFFFF7F, 0, 0, 5.0f, 0xFFFFB5FF, all},
        {0x0000, 0x00004A00, 1, 0, 0.5f, 0x00000200, all},
        {0x0000, 0x00000000, 0, 7, 1.0f, 0x00000200, all},
    };
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        half(h, obj + 0x74, c.active);
        word(h, obj + 0xEC, static_cast<int32_t>(c.status));
        // The height of 100 is far above the floor at 1. If the comparison used it instead of the
        // height after the step, the rows that end at or below the floor would wrongly gain 0x80.
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        h.rdram.write_f32(obj + 0xE8, 1.0f);
        Fake<fn::func_802A1F3C> wall(returns(c.wall_test));
        // The step places the object; the height test must see where it put it.
        Fake<fn::func_802A20F4> step([&](uint8_t* rdram, velkor_context*) { swc1(rdram, obj + 0xA4, c.y); });
        Fake<fn::func_802A1D7C> floor(returns(c.floor_test));
        h.args({0x0001FFC4});
        h.call(func_802A21D4, {{obj + 0xEC, 4}, {obj + 0xA4, 4}});
        EXPECT_EQ(h.rdram.word(obj + 0xEC), c.status_after) << std::hex << c.active << " " << c.status;
        EXPECT_EQ(callee_order(), c.order);
        if (!floor.calls().empty()) {
            // The argument 0x0001FFC4 is cut to its low halfword and sign-extended, so the floor
            // test receives -60.
            EXPECT_EQ(floor.calls()[0].a[0], 0xFFFFFFC4u);
        }
    }
}

// The first two points are opposite corners of the box and count as inside. Each of the other six
// breaks exactly one bound, so a missing or swapped comparison fails its own row.
TEST(Group18_101, FixedBoxIncludesItsBounds) {
    struct Case {
        float x, y, z;
        uint32_t v0;
    };
    // Box x [-10, 10], y [0, 5], z [100, 200].
    const Case cases[] = {{-10.0f, 0.0f, 100.0f, 1}, {10.0f, 5.0f, 200.0f, 1}, {-10.5f, 1.0f, 150.0f, 0},
                          {10.5f, 1.0f, 150.0f, 0},  {0.0f, -0.5f, 150.0f, 0}, {0.0f, 5.5f, 150.0f, 0},
                          {0.0f, 1.0f, 99.0f, 0},    {0.0f, 1.0f, 201.0f, 0}};
    for (const Case& c : cases) {
        Harness h;
        plant_objects(h);
        // The six floats are stored as a low and high bound for x, then for y, then for z.
        h.rdram.plant_table<float>(box, {-10.0f, 10.0f, 0.0f, 5.0f, 100.0f, 200.0f});
        floats(h, obj + 0xA0, {c.x, c.y, c.z});
        h.sets({reg::v0});
        h.call(func_802A24D0);
        EXPECT_EQ(h.v0(), c.v0) << c.x << "," << c.y << "," << c.z;
    }
}

TEST(Group18_101, ObjectSpeedsTurnIntoWorldVelocityThroughTheMatrix) {
    Harness h;
    floats(h, peer + 0xB8, {4.0f, 2.0f, 1.0f}); // r (forward), q (vertical), p (sideways)
    // Rows are 16 bytes apart, and the 9 in each fourth column must stay unused. Each velocity
    // component reads down one column: the sideways speed scales the first row, the vertical speed
    // the second and the forward speed the third.
    floats(h, peer + 0x21C, {1.0f, 2.0f, 1.0e8f, 9.0f, //
                             4.0f, 5.0f, 0.5f, 9.0f,   //
                             7.0f, 8.0f, -2.5e7f, 9.0f});
    h.args({peer});
    h.call(func_802A3124, {{peer + 0xAC, 12}});
    EXPECT_EQ(h.rdram.f32(peer + 0xAC), 37.0f); // (2 * 4 + 1 * 1) + 4 * 7
    EXPECT_EQ(h.rdram.f32(peer + 0xB0), 44.0f); // (2 * 5 + 1 * 2) + 4 * 8
    // (1 + 1e8) rounds to 1e8 before the forward term is added: 0, not 1.
    EXPECT_EQ(h.rdram.f32(peer + 0xB4), 0.0f);
}

TEST(Group18_101, PushesOnlyWhenTheHeightsAreCloserThanTheBand) {
    struct Case {
        float other_y;
        bool pushed;
    };
    // The current object stands at 100: the band is measured from there.
    for (const Case& c : {Case{140.0f, true}, Case{60.0f, true}, Case{150.0f, false}, Case{50.0f, false},
                          Case{-140.0f, false}}) {
        Harness h;
        plant_objects(h);
        h.rdram.write_f32(obj + 0xA4, 100.0f);
        h.rdram.write_f32(peer + 0xA4, c.other_y);
        Fake<fn::func_802A3818> push;
        h.float_args(120.0f, 50.0f);
        h.call(func_802A390C);
        ASSERT_EQ(push.calls().size(), c.pushed ? 1u : 0u) << c.other_y;
        if (c.pushed) {
            // The first float argument is passed on unchanged to the push routine; the band serves
            // only the height test.
            EXPECT_EQ(push.calls()[0].f12, 120.0f);
        }
    }
}
