// Handler of action 0x00000383 and a display-list building callback.
#include "c0_handlers.h"

using namespace gvda;
using namespace sub13;
using namespace sub13::c0;
using gvda::testing::Fake;
using gvda::testing::Harness;

// Tests the handler func_8027546C with scripted animation ends, and the callback func_802761D0
// with faked vector, field and pool services. The handler tests plant input, state and held flags,
// then check action changes, animations and the taking of the object. For the callback, plant lays
// out a view, a node and stamps, and Services records the vectors passed on. Code 1 refreshes the
// field when the stamp is old and then builds a list, while code 4 sets the field from stored
// vectors.
TEST(Group13_120, TakingAnObjectOut) {
    struct Case {
        uint16_t input, state;
        std::vector<bool> ends; // answers of func_80250940, in order
        uint32_t held_flags;
        Made released, changes;
        uint16_t state_after;
        std::vector<uint32_t> played;
        uint8_t byte0a;
        size_t takes;
    };
    // Input bit 0x0400 wins over 0x0004. In state 0 the end of the animation takes the object, and
    // the same call goes on into state 1, so the {true, false} row asks twice. In state 1, held
    // flag 0x4 selects animation 89, byte 2 and action 0x08000208; otherwise 107, 1 and 0x08000207
    // apply. State 2 asks nothing.
    const Case cases[] = {
        {0x0404, 0, {}, 0, {{0x00020226, 0}}, {}, 0, {}, 0x77, 0},
        {0x0004, 0, {}, 0, {{0x0100088C, 0}}, {}, 0, {}, 0x77, 0},
        {0xFBFB, 0, {false}, 0, {}, {}, 0, {}, 0x77, 0}, // every input bit but the two leave bits
        {0, 0, {false}, 0, {}, {}, 0, {}, 0x77, 0},
        {0, 0, {true, false}, 0, {}, {}, 1, {107}, 1, 1},
        {0, 1, {false}, 0x4, {}, {}, 1, {89}, 2, 0},
        {0, 1, {true}, 0x4, {}, {{0x08000208, 0}}, 1, {89}, 2, 0},
        {0, 1, {true}, 0x3, {}, {{0x08000207, 0}}, 1, {107}, 1, 0},
        {0, 2, {}, 0x4, {}, {}, 2, {}, 0x77, 0},
    };
    for (const Case& c : cases) {
        Animation animation;
        size_t asked = 0;
        // at() throws if the handler asks more often than scripted, and the later check of asked
        // catches it asking less.
        Fake<fn::func_80250940> end([&](uint8_t*, velkor_context* ctx) { returns(ctx, c.ends.at(asked++) ? 1 : 0); });
        Changes changes;
        Fake<fn::func_8024C66C> take;
        Fake<fn::func_80251120> once;
        Fake<fn::func_80255A34> ground;
        Player h;
        h.input(c.input);
        h.state(c.state);
        h.rdram.write_words(m + 0x7C, {held});
        h.rdram.write_words(held + 0x190, {c.held_flags});
        // 0x77 is a marker, so rows that expect it show the byte was not written.
        h.rdram.write(body + 0x0A, {0x77});
        h.handle(func_8027546C);
        EXPECT_EQ(changes.released(), c.released) << c.input << " " << c.state;
        EXPECT_EQ(changes.made(), c.changes);
        // The leave tests return their change's result; the change at the animation's end
        // drops it (the new action runs on the next frame).
        EXPECT_EQ(h.v0(), c.released.empty() ? 0u : 1u);
        EXPECT_EQ(h.state(), c.state_after);
        EXPECT_EQ(animation.played(), c.played);
        EXPECT_EQ(h.rdram.byte(body + 0x0A), c.byte0a);
        EXPECT_EQ(asked, c.ends.size());
        ASSERT_EQ(take.calls().size(), c.takes);
        ASSERT_EQ(once.calls().size(), c.takes);
        if (c.takes != 0) {
            EXPECT_EQ(take.calls()[0].a[0], m);
            EXPECT_EQ(a3(once.calls()[0]), (std::array<uint32_t, 3>{m, 0x24068081, 0x20000}));
        }
        // func_80255A34 has to come last, and is skipped when an input exit has already changed
        // the action.
        ASSERT_EQ(ground.calls().size(), c.released.empty() ? 1u : 0u);
        if (!ground.calls().empty()) {
            EXPECT_EQ(ground.calls()[0].a[0], m);
            EXPECT_EQ(callees().back(), fn::func_80255A34);
        }
    }
}

namespace {

constexpr uint32_t node = 0x80310000;
constexpr uint32_t view = 0x80310100;
constexpr uint32_t matrix = 0x80310200;
constexpr uint32_t pool_top = 0x80320000;

// func_80378B34 and func_8037893C write a marker of their source at their destination,
// so the test sees which vector went where; func_80278F2C takes from the top of a pool.
struct Services {
    // Each f32 at a1 rounded half away from zero to an s16 at a0.
    Fake<fn::func_80378B34> round{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 3; ++i) {
            const float f = lwc1(rdram, gpr(ctx, reg::a1) + 4 * i);
            // The cast truncates toward zero, so the added half gives the rounding: -100.5 becomes
            // -101. Zero takes the second branch, and -0.5 still truncates to 0.
            const float r = f > 0.0f ? f + 0.5f : f - 0.5f;
            sh(rdram, gpr(ctx, reg::a0) + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(r)));
        }
    }};
    Fake<fn::func_8037893C> copy{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 6; i += 2) {
            sh(rdram, gpr(ctx, reg::a0) + i, lhu(rdram, gpr(ctx, reg::a1) + i));
        }
        returns(ctx, gpr(ctx, reg::a0));
    }};
    uint32_t list = 0x80123450;
    // The vectors are on the caller's stack and are gone once it returns, so they are copied
    // during the call. The lambda captures this, so a copied Services would still write to the
    // original.
    Fake<fn::func_802DFBC8> field{[this](uint8_t* rdram, velkor_context* ctx) {
        // The three vectors as the callee reads them: V3, V1, V2.
        for (int v = 0; v < 3; ++v) {
            for (uint32_t i = 0; i < 3; ++i) {
                seen[v][i] = static_cast<int16_t>(lhu(rdram, gpr(ctx, reg::a1 + v) + 2 * i));
            }
        }
        returns(ctx, list);
    }};
    uint32_t top = pool_top;
    std::vector<uint32_t> fail_sizes;
    // The pool grows downward from pool_top. A size listed in fail_sizes gets 0 and leaves the top
    // where it was.
    Fake<fn::func_80278F2C> alloc{[this](uint8_t*, velkor_context* ctx) {
        const uint32_t size = gpr(ctx, reg::a0);
        if (std::find(fail_sizes.begin(), fail_sizes.end(), size) != fail_sizes.end()) {
            returns(ctx, 0);
            return;
        }
        top -= size;
        returns(ctx, top);
    }};
    Fake<fn::func_8037A434> fixed;
    std::array<std::array<int16_t, 3>, 3> seen{};
};

void plant(Harness& h, int16_t stamp, int16_t current) {
    h.rdram.write_words(0x8032DEFC, {view});
    h.rdram.plant_table<float>(view + 0x1C, {1.5f, -2.5f, 3.2f, 10.4f, -20.6f, 30.5f});
    h.rdram.plant_table<float>(0x8033C524, {-100.5f, 200.49f, 0.0f});
    h.rdram.plant_table<int16_t>(0x80385FDC, {7, -8, 9});
    h.rdram.plant_table<int16_t>(node + 0x02, {static_cast<int16_t>(0x12F3)});
    // The stamp is at 0x18 and the -7 at 0x1A, which the callback passes as the field's first
    // argument.
    h.rdram.plant_table<int16_t>(node + 0x18, {stamp, -7});
    h.rdram.plant_table<int16_t>(0x8032DF08, {current});
}

} // namespace

TEST(Group13_120, ListThatLoadsTheMatrixAndBranches) {
    Services s;
    Harness h;
    plant(h, 4, 5);
    h.args({1, node, matrix}).sets({reg::v0}).call(func_802761D0, {{node, 0x20}, {pool_top - 0x50, 0x50}});
    ASSERT_EQ(s.alloc.calls().size(), 2u);
    EXPECT_EQ(s.alloc.calls()[0].a[0], 64u);
    EXPECT_EQ(s.alloc.calls()[1].a[0], 16u);
    // The 64-byte matrix is taken first and ends at pool_top; the 16-byte list lies directly below
    // it.
    const uint32_t fixed = pool_top - 64, list = pool_top - 80;
    EXPECT_EQ(h.v0(), list);
    // The first pair of words loads the matrix, with its size 0x40 in the low half. The second
    // pair branches to the field's list. Both addresses lose their upper three bits, so 0x80123450
    // is stored as 0x00123450.
    EXPECT_EQ(h.rdram.word(list + 0), 0x01020040u);
    EXPECT_EQ(h.rdram.word(list + 4), fixed & 0x1FFFFFFF);
    EXPECT_EQ(h.rdram.word(list + 8), 0x06010000u);
    EXPECT_EQ(h.rdram.word(list + 12), 0x00123450u);
    ASSERT_EQ(s.fixed.calls().size(), 1u);
    EXPECT_EQ(s.fixed.calls()[0].a[0], fixed);
    EXPECT_EQ(s.fixed.calls()[0].a[1], matrix);
    ASSERT_EQ(s.round.calls().size(), 3u);
    ASSERT_EQ(s.field.calls().size(), 1u);
    EXPECT_EQ(s.field.calls()[0].a[0], static_cast<uint32_t>(-7));
    // V3 from 0x8033C524, V1 from the view's +0x28, V2 from its +0x1C, each rounded on the stack.
    using V = std::array<int16_t, 3>;
    EXPECT_EQ(s.seen, (std::array<V, 3>{V{-101, 200, 0}, V{10, -21, 31}, V{2, -3, 3}}));
    for (int i = 1; i < 4; ++i) {
        // The vectors must lie inside the callback's own frame, between the stack pointer at the
        // call and the top of the stack.
        EXPECT_LT(s.field.calls()[0].a[i], gvda::testing::stack_top);
        EXPECT_GE(s.field.calls()[0].a[i], s.field.calls()[0].sp);
        EXPECT_EQ(s.field.calls()[0].a[i] % 2, 0u); // three s16 on halfword boundaries
    }
    // Only the upper byte changes, from 0x12 to 0x04; the low byte 0xF3 is kept.
    EXPECT_EQ(h.rdram.half(node + 0x02), 0x04F3u);
    EXPECT_EQ(h.rdram.half(node + 0x18), 5u);
}

TEST(Group13_120, ListCallbackBuildsNothing) {
    struct Case {
        uint32_t code;
        uint32_t view_word;
        int16_t stamp;
        uint32_t list;
        std::vector<uint32_t> fail_sizes;
        size_t fields, allocations;
        uint16_t stamp_after;
        int16_t current = 5;
    };
    // The field is set and the stamp copied before memory is requested, so a failed allocation
    // still leaves stamp 5. A failure at 64 ends the work after one request, and at 16 after two.
    // In none of the rows may the halfword at node + 0x02 change.
    const Case cases[] = {
        {1, view, 5, 0x80123450, {}, 0, 0, 5},        // the stamp is current
        {1, view, -32763, 0x80123450, {}, 0, 0, 0x8005, -32763}, // current, both halves read signed
        {1, view, 4, 0, {}, 1, 0, 5},                 // no list to branch to: the stamp is still copied
        {1, view, 4, 0x80123450, {64}, 1, 1, 5},      // the pool is exhausted
        {1, view, 4, 0x80123450, {16}, 1, 2, 5},
        {1, 0, 4, 0x80123450, {}, 0, 0, 4},           // no view record
        {2, view, 4, 0x80123450, {}, 0, 0, 4},
        {0, view, 4, 0x80123450, {}, 0, 0, 4},
    };
    for (const Case& c : cases) {
        Services s;
        s.list = c.list;
        s.fail_sizes = c.fail_sizes;
        Harness h;
        plant(h, c.stamp, c.current);
        h.rdram.write_words(0x8032DEFC, {c.view_word});
        h.args({c.code, node, matrix}).sets({reg::v0}).call(func_802761D0, {{node + 0x18, 2}});
        EXPECT_EQ(h.v0(), 0u) << c.code << " " << c.stamp;
        EXPECT_EQ(s.field.calls().size(), c.fields);
        EXPECT_EQ(s.alloc.calls().size(), c.allocations);
        EXPECT_TRUE(s.fixed.calls().empty());
        EXPECT_EQ(h.rdram.half(node + 0x02), 0x12F3u);
        EXPECT_EQ(h.rdram.half(node + 0x18), c.stamp_after);
    }
}

TEST(Group13_120, CodeFourSetsTheFieldBack) {
    Services s;
    Harness h;
    plant(h, 4, 5);
    h.args({4, node, matrix}).sets({reg::v0}).call(func_802761D0);
    EXPECT_EQ(h.v0(), 0u);
    ASSERT_EQ(s.copy.calls().size(), 3u);
    for (const auto& c : s.copy.calls()) {
        EXPECT_EQ(c.a[1], 0x80385FDCu);
    }
    ASSERT_EQ(s.field.calls().size(), 1u);
    EXPECT_EQ(s.field.calls()[0].a[0], 0u);
    // The copies are made in the order V1, V2, V3 but passed as V3, V1, V2, so the third copy's
    // destination is the first vector argument.
    EXPECT_EQ(s.field.calls()[0].a[1], s.copy.calls()[2].a[0]); // V3
    EXPECT_EQ(s.field.calls()[0].a[2], s.copy.calls()[0].a[0]); // V1
    EXPECT_EQ(s.field.calls()[0].a[3], s.copy.calls()[1].a[0]); // V2
    using V = std::array<int16_t, 3>;
    EXPECT_EQ(s.seen, (std::array<V, 3>{V{7, -8, 9}, V{7, -8, 9}, V{7, -8, 9}}));
    EXPECT_TRUE(s.round.calls().empty());
    EXPECT_TRUE(s.alloc.calls().empty());
}
