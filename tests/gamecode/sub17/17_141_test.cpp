// Main-segment routines 0x80246B14-0x8027FF00.
#include "game_test_kit.h"

#include <array>
#include <vector>

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t pad = 0x80300000;       // the record that 0x8033AFA8 names
constexpr uint32_t other_pad = 0x80300010; // the record that 0x8033AFC4 names
constexpr uint32_t entries = 0x80301000;
constexpr gvda::testing::Range pads{pad, 0x20};
constexpr gvda::testing::Range script{entries, 0x10};
constexpr gvda::testing::Range cursor{0x8032D5F0, 4};

uint32_t bits(float f) { return f32_to_bits(f); }

} // namespace

TEST(Group17_141, RetraceClientBySelector) {
    struct Case {
        uint32_t selector;
        uint32_t client_1, client_2;
    };
    constexpr uint32_t record = 0x80302000;
    for (const Case& c : {Case{1, record, 0}, Case{2, 0, record}, Case{3, 0, 0}}) {
        Harness h;
        // The two values land in the record whatever the selector; the selector decides which of
        // the two words at 0x8032D560 gets the record's address. Selector 3 fills the record and
        // registers it nowhere.
        h.args({c.selector, record, 0x11111111, 0x22222222}).call(func_80246B14, {{record, 8}, {0x8032D560, 8}});
        EXPECT_EQ(h.rdram.word(record), 0x11111111u);
        EXPECT_EQ(h.rdram.word(record + 4), 0x22222222u);
        EXPECT_EQ(h.rdram.word(0x8032D560), c.client_1);
        EXPECT_EQ(h.rdram.word(0x8032D564), c.client_2);
    }
}

TEST(Group17_141, PadScriptReplaysEachEntryForItsCount) {
    Harness h;
    h.rdram.write_words(0x8033AFA8, {pad});
    h.rdram.write_words(0x8033AFC4, {other_pad});
    h.rdram.write_words(0x8032D5F0, {entries});
    // An entry is four bytes: a count, two bytes copied to the pad's third and fourth, and a
    // button byte. The button byte's upper half moves to the top of the button halfword and its
    // lower half stays: 0xA5 gives 0xA005, and the kept 0x1000 makes 0xB005.
    h.rdram.write(entries, {2, 0x11, 0xEE, 0xA5, 1, 0x22, 0xDD, 0x3C, 0, 0, 0, 0});
    h.rdram.write(pad, {0x10, 0xC0, 0x55, 0x55}); // bit 0x1000 is kept, 0x00C0 cleared first
    h.rdram.write(other_pad, {0x12, 0x34, 0x56, 0x78});

    struct Frame {
        std::vector<uint8_t> pad;
        uint32_t cursor;
    };
    const Frame frames[] = {
        {{0xB0, 0x05, 0x11, 0xEE}, entries},      // 0xA << 12 | 5, with 0x1000 kept
        {{0xB0, 0x05, 0x11, 0xEE}, entries + 4},  // second call: on to the next entry
        {{0x30, 0x0C, 0x22, 0xDD}, entries + 8},
        {{0x00, 0x80, 0x00, 0x00}, entries + 8},  // count 0 ends the script and stays
    };
    // The frames depend on one another: nothing is planted again, so the pad, the cursor and the
    // counts carry over. The count is lowered in the script itself, 2 to 1 to 0, and the cursor
    // moves on when it reaches 0.
    for (const Frame& f : frames) {
        h.call(func_80248498, {pads, script, cursor});
        EXPECT_EQ(h.rdram.read(pad, 4), f.pad);
        EXPECT_EQ(h.rdram.word(0x8032D5F0), f.cursor);
        EXPECT_EQ(h.rdram.read(other_pad, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    }
    EXPECT_EQ(h.rdram.byte(entries), 0u);

    // Without a script only the two bits of the pad are cleared.
    h.rdram.write_words(0x8032D5F0, {0});
    h.rdram.write(pad, {0xFF, 0xFF, 0x12, 0x34});
    h.rdram.write(other_pad, {0x12, 0x34, 0x56, 0x78});
    // With the cursor word 0, neither the cursor nor the entries may change, so the range is the
    // pads alone. 0xFFFF loses 0x00C0 and becomes 0xFF3F, and the other pad is left alone instead
    // of zeroed.
    h.call(func_80248498, {pads});
    EXPECT_EQ(h.rdram.read(pad, 4), (std::vector<uint8_t>{0xFF, 0x3F, 0x12, 0x34}));
    EXPECT_EQ(h.rdram.read(other_pad, 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
}

TEST(Group17_141, SoundModeDispatch) {
    for (uint32_t mode : {1u, 2u, 4u}) {
        Fake<fn::func_803210D4> one;
        Fake<fn::func_80320E3C> two;
        Harness h;
        // The flag byte is the last of its aligned word, so the write starts at 0x8032D600 and
        // puts 0x10 in the fourth place. The mode is ORed in: mode 4 calls neither routine but
        // still leaves 0x14.
        h.rdram.write(0x8032D603 & ~3u, {0, 0, 0, 0x10});
        h.args({mode}).call(func_80248C58, {{0x8032D603, 1}});
        ASSERT_EQ(one.calls().size(), mode == 1 ? 1u : 0u);
        ASSERT_EQ(two.calls().size(), mode == 2 ? 1u : 0u);
        if (mode == 1) {
            EXPECT_EQ(one.calls()[0].a[0], 1u);
        }
        if (mode == 2) {
            EXPECT_EQ(two.calls()[0].a[0], 0u);
            EXPECT_EQ(two.calls()[0].a[1], 60u);
            EXPECT_EQ(two.calls()[0].a[2], 40u);
        }
        EXPECT_EQ(h.rdram.byte(0x8032D603), 0x10u | mode);
    }
}

TEST(Group17_141, AreaCameraStepPassesTheAreaWord) {
    // The camera call is skipped when the area word is 0; the other two calls are made either way.
    // The area's word at 0x24 is handed on unchanged.
    for (uint32_t area : {0x80303000u, 0u}) {
        Fake<fn::func_8027B164> count;
        Fake<fn::func_8024B13C> step;
        Fake<fn::func_802868F8> camera;
        Harness h;
        h.rdram.write_words(0x8032DDCC, {area});
        if (area != 0) {
            h.rdram.write_words(area + 0x24, {0x80304000});
        }
        h.args({0x55}).call(func_8024B390);
        EXPECT_EQ(count.calls().size(), 1u);
        ASSERT_EQ(step.calls().size(), 1u);
        EXPECT_EQ(step.calls()[0].a[0], 0x55u);
        ASSERT_EQ(camera.calls().size(), area != 0 ? 1u : 0u);
        if (area != 0) {
            EXPECT_EQ(camera.calls()[0].a[0], 0x80304000u);
        }
    }
}

TEST(Group17_141, PlayerChangeBySelector) {
    constexpr uint32_t player = 0x80305000;
    struct Case {
        uint32_t selector, accepted, request, v0;
    };
    // Selector 1 requests 0x20000, the other two tried request 0x40000. A nonzero answer other
    // than 1 accepts as well, as 7 shows, and v0 is still 1. On acceptance bits 0x11 are cleared
    // at player + 4; a refusal changes nothing there.
    for (const Case& c : {Case{1, 1, 0x20000, 1}, Case{2, 1, 0x40000, 1}, Case{0, 7, 0x40000, 1}, Case{1, 0, 0, 0}}) {
        Fake<fn::func_8024C8FC> test([&c](uint8_t*, velkor_context* ctx) { set_gpr(ctx, reg::v0, c.accepted); });
        Fake<fn::func_8027A0A8> change;
        Harness h;
        h.rdram.write_words(0x8032D93C, {player});
        h.rdram.write_words(player + 4, {0xFFFFFFFF});
        h.args({c.selector}).sets({reg::v0}).call(func_8024CA68, {{player + 4, 4}});
        EXPECT_EQ(h.v0(), c.v0);
        ASSERT_EQ(test.calls().size(), 1u);
        EXPECT_EQ(test.calls()[0].a[0], player);
        ASSERT_EQ(change.calls().size(), c.v0);
        if (c.v0 != 0) {
            EXPECT_EQ(change.calls()[0].a[0], c.request);
        }
        EXPECT_EQ(h.rdram.word(player + 4), c.v0 != 0 ? 0xFFFFFFEEu : 0xFFFFFFFFu);
    }
}

TEST(Group17_141, CeilingAbovePosition) {
    Fake<fn::func_80381264> ceiling([](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, 321.0f); });
    Harness h;
    constexpr uint32_t position = 0x80306000;
    h.rdram.write_words(position, {bits(10.0f), bits(20.0f), bits(-30.0f)});
    h.args({position, bits(5.5f), 0x80306100}).sets_float({0}).call(func_80251AFC);
    EXPECT_EQ(h.f0(), 321.0f); // the ceiling height comes back in f0
    ASSERT_EQ(ceiling.calls().size(), 1u);
    EXPECT_EQ(ceiling.calls()[0].f12, 10.0f);
    EXPECT_EQ(ceiling.calls()[0].f14, 85.5f);
    // The third float travels in a2 as raw bits, since the calling convention passes only the
    // first two floats in f12 and f14.
    EXPECT_EQ(ceiling.calls()[0].a[2], bits(-30.0f));
    EXPECT_EQ(ceiling.calls()[0].a[3], 0x80306100u);
}

TEST(Group17_141, ActionStepCallsInOrder) {
    for (uint32_t ready : {1u, 0u}) {
        // The test indexes the log from 0 and checks its exact length, so entries left by the
        // previous pass have to go first.
        gvda::testing::call_log().clear();
        // A callee may change its argument registers: the caller sets each call's own.
        Fake<fn::func_80255A34> first([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::a0, 0x11);
            set_gpr(ctx, reg::a1, 0x22);
            set_gpr(ctx, reg::a2, 0x33);
        });
        Fake<fn::func_802509B8> second([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::a0, 0x44);
            set_gpr(ctx, reg::a1, 0x55);
            set_gpr(ctx, reg::a2, 0x66);
        });
        Fake<fn::func_80250940> test([ready](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::a0, 0x99); // a callee may change its argument registers
            set_gpr(ctx, reg::v0, ready);
        });
        Fake<fn::func_80252CF4> act;
        Harness h;
        h.args({0x80307000, 0x1234, 0x5678}).call(func_80274EB0);
        const auto& log = gvda::testing::call_log();
        // When func_80250940 returns 0 the fourth call is left out. The values 0x11 to 0x99
        // planted by the fakes would show up here if the routine reused a register instead of
        // setting it again; a2 of the last call has to be set to 0 explicitly.
        ASSERT_EQ(log.size(), ready ? 4u : 3u);
        EXPECT_EQ(log[0].callee, fn::func_80255A34);
        EXPECT_EQ(log[0].a[0], 0x80307000u);
        EXPECT_EQ(log[1].callee, fn::func_802509B8);
        EXPECT_EQ(log[1].a[0], 0x80307000u);
        EXPECT_EQ(log[1].a[1], 0x1234u);
        EXPECT_EQ(log[2].callee, fn::func_80250940);
        EXPECT_EQ(log[2].a[0], 0x80307000u);
        if (ready) {
            EXPECT_EQ(log[3].callee, fn::func_80252CF4);
            EXPECT_EQ(log[3].a[0], 0x80307000u);
            EXPECT_EQ(log[3].a[1], 0x5678u);
            EXPECT_EQ(log[3].a[2], 0u);
        }
    }
}

TEST(Group17_141, NodeWalkOfChildAndNext) {
    constexpr uint32_t node = 0x80308000, child = 0x80308100, next = 0x80308200;
    struct Case {
        uint32_t child, next;
    };
    for (const Case& c : {Case{child, next}, Case{child, 0}, Case{0, next}, Case{0, 0}}) {
        std::vector<std::pair<uint32_t, uint32_t>> walked; // node, its parent word at the call
        Fake<fn::func_8027DEA8> walk([&walked](uint8_t* rdram, velkor_context* ctx) {
            walked.emplace_back(gpr(ctx, reg::a0), lw(rdram, gpr(ctx, reg::a0) + 0x0C));
        });
        Harness h;
        h.rdram.write_words(node + 0x10, {c.next, c.child});
        h.rdram.write_words(child + 0x0C, {0x77});
        h.rdram.write_words(next + 0x0C, {0x88});
        h.args({node}).call(func_8027DA10, {{child + 0x0C, 4}});
        // The child goes first, and during its walk its parent word at 0x0C names the node;
        // afterwards that word is 0. The sibling is walked with its own parent word, 0x88,
        // untouched. An absent child keeps 0x77, and no walk is made for a null link.
        std::vector<std::pair<uint32_t, uint32_t>> expected;
        if (c.child) {
            expected.emplace_back(child, node);
        }
        if (c.next) {
            expected.emplace_back(next, 0x88);
        }
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(h.rdram.word(child + 0x0C), c.child ? 0u : 0x77u);
    }
}

namespace {

constexpr uint32_t root = 0x80310000, camera = 0x80310100, object = 0x80310200, node = 0x80310400;
constexpr uint32_t model = 0x80310600, children = 0x80310700, camera_view = 0x80310800, given = 0x80310900;
// The depth is a halfword, followed by the stack of 64-byte matrices, indexed by depth. 0x8033C2E8
// - 0x8033BAE8 is 0x800, room for 32 of them; the words from fixed_at on hold the address of the
// fixed copy for the same depth.
constexpr uint32_t depth_at = 0x8033BAE0, stack_at = 0x8033BAE8, fixed_at = 0x8033C2E8, state = 0x8033C378;
constexpr uint32_t block = 0x80350000;
// The range ends at 0x80311000, so the animation cursor and values planted from there on count as
// read-only for the routines.
constexpr gvda::testing::Range scene{0x80310000, 0x1000};
constexpr gvda::testing::Range matrices{depth_at, 0x8033C3A8 - depth_at};
constexpr gvda::testing::Range graph_words{0x8032DEF0, 0x18};

using Matrix = std::array<double, 16>;

Matrix matrix_of(Harness& h, uint32_t at) {
    Matrix m{};
    for (uint32_t i = 0; i < 16; ++i) {
        m[i] = h.rdram.f32(at + 4 * i);
    }
    return m;
}
void put_matrix(Harness& h, uint32_t at, const Matrix& m) {
    for (uint32_t i = 0; i < 16; ++i) {
        h.rdram.write_f32(at + 4 * i, static_cast<float>(m[i]));
    }
}
// The affine product of row-vector matrices: rows 0-2 the 3x3 product, row 3 transformed and
// moved by b's translation.
Matrix affine(const Matrix& a, const Matrix& b) {
    Matrix t{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            // With parent_matrix a point (10, 20, 30) gives x = -20 + 100 = 80, y = 10 + 200 = 210
            // and z = 30 + 300 = 330. The fourth column is not computed: it stays 0 from the
            // initialiser until t[15] is set.
            t[4 * r + c] = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c] + (r == 3 ? b[12 + c] : 0.0);
        }
    }
    t[15] = 1.0;
    return t;
}
const Matrix parent_matrix = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 200, 300, 1}; // a quarter turn, moved

// The matrix routines of the scene walk as their service entries say.
struct MatrixFakes {
    Fake<fn::func_80379F60> product{[](uint8_t* rdram, velkor_context* c) {
        Matrix a{}, b{};
        for (uint32_t i = 0; i < 16; ++i) {
            a[i] = lwc1(rdram, gpr(c, reg::a1) + 4 * i);
            b[i] = lwc1(rdram, gpr(c, reg::a2) + 4 * i);
        }
        const Matrix t = affine(a, b);
        for (uint32_t i = 0; i < 16; ++i) {
            swc1(rdram, gpr(c, reg::a0) + 4 * i, static_cast<float>(t[i]));
        }
    }};
    Fake<fn::func_8037A29C> scale{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 16; ++i) {
            // i / 4 is the row, so the three scale factors apply to rows 0 to 2, and the
            // translation in row 3 keeps a factor of 1.
            const float f = i < 12 ? lwc1(rdram, gpr(c, reg::a2) + 4 * (i / 4)) : 1.0f;
            swc1(rdram, gpr(c, reg::a0) + 4 * i, lwc1(rdram, gpr(c, reg::a1) + 4 * i) * f);
        }
    }};
    // rotation and translation: the angles planted are all 0, so the rotation is the identity
    Fake<fn::func_80379440> place{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 16; ++i) {
            swc1(rdram, gpr(c, reg::a0) + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        }
        for (uint32_t i = 0; i < 3; ++i) {
            sw(rdram, gpr(c, reg::a0) + 0x30 + 4 * i, lw(rdram, gpr(c, reg::a1) + 4 * i));
        }
    }};
    Fake<fn::func_80378F24> translation{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 16; ++i) {
            swc1(rdram, gpr(c, reg::a0) + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        }
        for (uint32_t i = 0; i < 3; ++i) {
            sw(rdram, gpr(c, reg::a0) + 0x30 + 4 * i, lw(rdram, gpr(c, reg::a1) + 4 * i));
        }
    }};
    // These two record their arguments and write nothing, so after a billboard the new matrix is
    // not meaningful and the tests check the calls instead.
    Fake<fn::func_80379798> billboard;
    Fake<fn::func_8037A434> fixed;
    Fake<fn::func_80278F2C> pool{[](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, block); }};
};

// What the walk saw at each ring it was given.
struct Walked {
    // Copied while the walk runs, because the routine restores the depth and clears the model's
    // parent and the graph object word afterwards.
    uint32_t ring, depth, graph_object, parent;
};

// A scene with matrix depth 2 and one object node that is visible and in the root's area. A test
// changes single fields before call(); with no further change the node takes the
// position-and-angles path.
struct SceneKit : MatrixFakes {
    Harness h;
    uint32_t visible = 1;
    std::vector<Walked> walked;
    Fake<fn::func_8027D518> visibility{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, visible); }};
    Fake<fn::func_8027CF38> animation;
    Fake<fn::func_8027DEA8> walk{[this](uint8_t* rdram, velkor_context* c) {
        const uint32_t ring = gpr(c, reg::a0);
        walked.push_back({ring, lhu(rdram, depth_at), lw(rdram, 0x8032DF00), lw(rdram, ring + 0x0C)});
    }};
    SceneKit() {
        h.rdram.write_words(0x8032DEF0, {root});
        // The root's area byte at 0x14 and the node's at 0x18 have to agree, or the node is passed
        // over.
        h.rdram.write(root + 0x14, {5});
        h.rdram.write_words(0x8032DEFC, {camera});
        h.rdram.write(camera + 0x38, {0xED, 0xCC}); // roll -0x1234
        h.rdram.write(depth_at, {0, 2});
        put_matrix(h, stack_at + 64 * 2, parent_matrix);
        // the object node: area 5, position (10, 20, 30), angles 0, scale (2, 3, 4)
        h.rdram.write(node + 0x18, {5});
        for (uint32_t i = 0; i < 3; ++i) {
            h.rdram.write_f32(node + 0x20 + 4 * i, 10.0f * (i + 1));
            h.rdram.write_f32(node + 0x2C + 4 * i, 2.0f + i);
        }
        h.rdram.write_words(node + 0x14, {model});
        h.rdram.write_words(node + 0x10, {children});
        h.rdram.write(state, {3});
    }
    void call() { h.args({node}).call(func_8027D6FC, {scene, matrices, graph_words}); }
};

} // namespace

TEST(Group17_141, AnObjectNodePushesItsMatrixAndWalksItsModelAndChildren) {
    SceneKit k;
    k.h.rdram.write(node + 0x02, {0x00, 0x21}); // bit 5: the animation is drawn in place
    // A nonzero word at 0x3C makes the routine set up the animation; it is passed as node + 0x38,
    // with 1 for the flag bit.
    k.h.rdram.write_words(node + 0x3C, {0x80320000});
    k.h.rdram.write_words(node + 0x60, {0x5A5A5A5A}); // past the translation copy
    k.call();
    // matrix d+1 = the object's (translation, no turn) times the parent's, rows scaled
    const Matrix object_matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    Matrix want = affine(object_matrix, parent_matrix);
    for (int i = 0; i < 12; ++i) {
        // i / 4 is integer division: rows 0, 1 and 2 are scaled by 2, 3 and 4, after the product
        // with the parent.
        want[i] *= 2.0 + i / 4;
    }
    const Matrix got = matrix_of(k.h, stack_at + 64 * 3);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-4) << i;
    }
    // The finished translation row, (80, 210, 330), is also copied into the node. Scaling leaves
    // row 3 alone, so `want` can be used as it stands.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(k.h.rdram.f32(node + 0x54 + 4 * i), static_cast<float>(want[12 + i])) << i;
    }
    EXPECT_EQ(k.h.rdram.word(node + 0x60), 0x5A5A5A5Au);
    ASSERT_EQ(k.place.calls().size(), 1u);
    EXPECT_EQ(k.place.calls()[0].a[1], node + 0x20);
    EXPECT_EQ(k.place.calls()[0].a[2], node + 0x1A);
    EXPECT_EQ(k.scale.calls().at(0).a[2], node + 0x2C);
    ASSERT_EQ(k.animation.calls().size(), 1u);
    EXPECT_EQ(k.animation.calls()[0].a[0], node + 0x38);
    EXPECT_EQ(k.animation.calls()[0].a[1], 1u);
    EXPECT_EQ(k.visibility.calls().at(0).a[0], node);
    EXPECT_EQ(k.visibility.calls().at(0).a[1], stack_at + 64 * 3);
    // the fixed copy of the new depth, then the model with the node as its parent, then the children
    ASSERT_EQ(k.fixed.calls().size(), 1u);
    EXPECT_EQ(k.fixed.calls()[0].a[0], block);
    EXPECT_EQ(k.fixed.calls()[0].a[1], stack_at + 64 * 3);
    EXPECT_EQ(k.h.rdram.word(fixed_at + 4 * 3), block);
    ASSERT_EQ(k.walked.size(), 2u);
    EXPECT_EQ(k.walked[0].ring, model);
    EXPECT_EQ(k.walked[0].parent, node);
    EXPECT_EQ(k.walked[1].ring, children);
    // Model and children are both walked one level deeper than the start and with the node as the
    // current graph object, so both are placed by the node's matrix.
    for (const Walked& w : k.walked) {
        EXPECT_EQ(w.depth, 3u);
        EXPECT_EQ(w.graph_object, node);
    }
    // What was set for the walk is undone: the model's parent, the depth and the graph object
    // word. The draw state byte goes from 3 to 0.
    EXPECT_EQ(k.h.rdram.word(model + 0x0C), 0u);
    EXPECT_EQ(k.h.rdram.half(depth_at), 2u);
    EXPECT_EQ(k.h.rdram.word(0x8032DF00), 0u);
    EXPECT_EQ(k.h.rdram.byte(state), 0u);
    EXPECT_EQ(k.h.rdram.word(node + 0x50), 0u);
}

TEST(Group17_141, AnObjectNodeTakesAGivenMatrixOrABillboard) {
    {
        SceneKit k;
        // A matrix pointer at 0x50 takes precedence over the node's own position and angles: it is
        // multiplied by the parent at depth 2 and the result goes to depth 3.
        k.h.rdram.write_words(node + 0x50, {given});
        k.call();
        ASSERT_EQ(k.product.calls().size(), 1u);
        EXPECT_EQ(k.product.calls()[0].a[0], stack_at + 64 * 3);
        EXPECT_EQ(k.product.calls()[0].a[1], given);
        EXPECT_EQ(k.product.calls()[0].a[2], stack_at + 64 * 2);
        EXPECT_TRUE(k.place.calls().empty());
        EXPECT_TRUE(k.billboard.calls().empty());
        EXPECT_TRUE(k.animation.calls().empty());
    }
    {
        SceneKit k;
        // Bit 0x04 selects the billboard. It receives the parent matrix itself, so no product
        // follows, while the scale is still applied. The roll reaches a3 sign-extended, 0xEDCC as
        // -0x1234.
        k.h.rdram.write(node + 0x02, {0x00, 0x05});
        k.call();
        ASSERT_EQ(k.billboard.calls().size(), 1u);
        EXPECT_EQ(k.billboard.calls()[0].a, (std::array<uint32_t, 4>{stack_at + 64 * 3, stack_at + 64 * 2, node + 0x20,
                                                                      static_cast<uint32_t>(-0x1234)}));
        EXPECT_TRUE(k.product.calls().empty());
        EXPECT_EQ(k.scale.calls().size(), 1u);
    }
}

TEST(Group17_141, AnInvisibleObjectWalksNothingAndAnotherAreasPushesNothing) {
    {
        SceneKit k;
        // Visibility is asked with the address of the new matrix at depth 3. When the answer is
        // no, the depth still has to be 2 at the end, with no fixed copy made and nothing walked.
        k.visible = 0;
        k.call();
        EXPECT_TRUE(k.walked.empty());
        EXPECT_TRUE(k.fixed.calls().empty());
        EXPECT_EQ(k.h.rdram.half(depth_at), 2u);
        EXPECT_EQ(k.h.rdram.word(node + 0x50), 0u);
        EXPECT_EQ(k.h.rdram.byte(state), 0u);
    }
    {
        SceneKit k;
        // Area 6 against the root's 5: the routine leaves before its first call, so the given
        // matrix pointer and the draw state of 3 survive, unlike in the invisible case, where both
        // are 0 at the end.
        k.h.rdram.write(node + 0x18, {6});
        k.h.rdram.write_words(node + 0x50, {given});
        k.call();
        EXPECT_TRUE(gvda::testing::call_log().empty());
        EXPECT_EQ(k.h.rdram.half(depth_at), 2u);
        EXPECT_EQ(k.h.rdram.word(node + 0x50), given);
        EXPECT_EQ(k.h.rdram.byte(state), 3u);
    }
}

namespace {

constexpr uint32_t shadow = 0x80310A00, held = 0x80310B00, shadow_list = 0x80360000;
constexpr uint32_t cursor_at = 0x80311000, values = 0x80311100;

struct ShadowKit : MatrixFakes {
    Harness h;
    uint32_t list = shadow_list;
    std::vector<uint32_t> walked;
    std::vector<uint32_t> filed_depths;
    Fake<fn::func_802CF34C> build{[this](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, list); }};
    // The depth at the moment of filing is kept because it is back to 2 before the children are
    // walked, as the walk fake checks.
    Fake<fn::func_8027B904> file{[this](uint8_t* rdram, velkor_context*) { filed_depths.push_back(lhu(rdram, depth_at)); }};
    Fake<fn::func_8037A550> in_camera{[](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 3; ++i) {
            swc1(rdram, gpr(c, reg::a0) + 4 * i, 7.0f * (i + 1));
        }
    }};
    Fake<fn::func_8027DEA8> walk{[this](uint8_t* rdram, velkor_context* c) {
        walked.push_back(gpr(c, reg::a0));
        EXPECT_EQ(lhu(rdram, depth_at), 2u);
    }};
    ShadowKit() {
        h.rdram.write_words(0x8032DEFC, {camera});
        h.rdram.write_words(camera + 0x34, {camera_view});
        put_matrix(h, camera_view, parent_matrix);
        h.rdram.write_words(0x8032DF00, {object});
        for (uint32_t i = 0; i < 3; ++i) {
            h.rdram.write_f32(object + 0x20 + 4 * i, 100.0f * (i + 1));
        }
        h.rdram.write_f32(object + 0x2C, 1.5f);
        h.rdram.write(depth_at, {0, 2});
        // the shadow node: scale 50, opacity 0xC0, kind 1, layer 4
        h.rdram.write(shadow + 0x02, {0x04, 0x01});
        // Halfword scale, opacity byte, kind byte. The layer 4 is the upper byte of the halfword
        // at 0x02.
        h.rdram.write(shadow + 0x14, {0x00, 50, 0xC0, 0x01});
        h.rdram.write_words(shadow + 0x10, {children});
    }
    void call() { h.args({shadow}).call(func_8027D0B8, {scene, matrices}); }
};

} // namespace

TEST(Group17_141, AShadowNodeFilesItsShadowAtTheObjectInTheCamerasFrame) {
    ShadowKit k;
    k.call();
    ASSERT_EQ(k.build.calls().size(), 1u);
    const auto& b = k.build.calls()[0];
    EXPECT_EQ(b.f12, 100.0f);
    EXPECT_EQ(b.f14, 200.0f);
    EXPECT_EQ(bits_to_f32(b.a[2]), 300.0f);
    EXPECT_EQ(b.a[3], 75u); // 50 x the object's scale 1.5
    // The fifth and sixth arguments go on the stack: opacity, then kind.
    EXPECT_EQ((b.stack_words<2>()), (std::array<uint32_t, 2>{0xC0, 1}));
    // the shadow's matrix: a translation to the point times the camera's
    const Matrix moved = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 200, 300, 1};
    const Matrix want = affine(moved, parent_matrix);
    const Matrix got = matrix_of(k.h, stack_at + 64 * 3);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-4) << i;
    }
    EXPECT_EQ(k.h.rdram.word(fixed_at + 4 * 3), block);
    ASSERT_EQ(k.file.calls().size(), 1u);
    // The list is filed by physical address: the mask turns 0x80360000 into 0x00360000.
    EXPECT_EQ(k.file.calls()[0].a[0], shadow_list & 0x1FFFFFFF);
    EXPECT_EQ(k.file.calls()[0].a[1], 4u);
    EXPECT_EQ(k.filed_depths, (std::vector<uint32_t>{3}));
    EXPECT_EQ(k.h.rdram.half(depth_at), 2u);
    EXPECT_EQ(k.walked, (std::vector<uint32_t>{children}));
}

TEST(Group17_141, AHeldObjectsShadowTakesItsPointInTheCamerasFrame) {
    ShadowKit k;
    // A nonzero word at 0x8032DF04 switches the source of the point: instead of the object's (100,
    // 200, 300), the builder gets one worked out from the matrix at the current depth and the
    // camera's. The fake's 7, 14 and 21 tell the three components apart.
    k.h.rdram.write_words(0x8032DF04, {held});
    k.call();
    ASSERT_EQ(k.in_camera.calls().size(), 1u);
    EXPECT_EQ(k.in_camera.calls()[0].a[1], stack_at + 64 * 2);
    EXPECT_EQ(k.in_camera.calls()[0].a[2], camera_view);
    const auto& b = k.build.calls().at(0);
    EXPECT_EQ(b.f12, 7.0f);
    EXPECT_EQ(b.f14, 14.0f);
    EXPECT_EQ(bits_to_f32(b.a[2]), 21.0f);
}

TEST(Group17_141, AShadowNodeWithoutAShadowOrARecordStillWalksItsChildren) {
    struct Case {
        const char* name;
        uint32_t camera_word, object_word, list;
        bool builds;
    };
    // Camera or object at 0 stops before the shadow is built. A builder that returns 0 has been
    // called, but then no fixed copy is made and nothing is filed. The children are walked in all
    // three rows.
    const Case cases[] = {
        {"no shadow list", camera, object, 0, true},
        {"no camera", 0, object, shadow_list, false},
        {"no object", camera, 0, shadow_list, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowKit k;
        k.list = c.list;
        k.h.rdram.write_words(0x8032DEFC, {c.camera_word});
        k.h.rdram.write_words(0x8032DF00, {c.object_word});
        k.call();
        EXPECT_EQ(k.build.calls().size(), c.builds ? 1u : 0u);
        EXPECT_TRUE(k.file.calls().empty());
        EXPECT_TRUE(k.fixed.calls().empty());
        EXPECT_EQ(k.h.rdram.half(depth_at), 2u);
        EXPECT_EQ(k.walked, (std::vector<uint32_t>{children}));
    }
}

TEST(Group17_141, AShadowFollowsTheRootOfTheObjectsAnimation) {
    for (const uint8_t kind : {uint8_t{1}, uint8_t{3}, uint8_t{2}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ShadowKit k;
        Fake<fn::func_8037C7D8> index([](uint8_t* rdram, velkor_context* c) {
            // Reads one (count, start) pair and moves the caller's cursor by 4. Frames past the
            // count give the last entry; the unsigned comparison sends negative frames there too.
            // With frame 1, pair (3, 6) gives 7.
            const uint32_t cursor = gpr(c, reg::a1);
            const uint32_t pair = lw(rdram, cursor);
            const uint32_t count = lhu(rdram, pair), start = lhu(rdram, pair + 2);
            const int32_t frame = static_cast<int16_t>(gpr(c, reg::a0));
            set_gpr(c, reg::v0, static_cast<uint32_t>(frame) < count ? start + frame : start + count - 1);
            sw(rdram, cursor, pair + 4);
        });
        // the draw state: frame 1, multiplier 0.5, index pairs x (3, 0), y (3, 3), z (3, 6)
        k.h.rdram.write(state, {kind, 0, 0, 1});
        k.h.rdram.write_f32(state + 4, 0.5f);
        k.h.rdram.write_words(state + 8, {cursor_at, values});
        k.h.rdram.write(cursor_at, {0, 3, 0, 0, 0, 3, 0, 3, 0, 3, 0, 6});
        // Three values per axis, frame 1 being the middle: x 40, y 999, z 60. The y offset must
        // not reach the shadow, and 999 would show in f14 if it did.
        const int16_t table[9] = {0, 40, 0, 0, 999, 0, 0, 60, 0};
        for (uint32_t i = 0; i < 9; ++i) {
            gvda::testing::Rdram& r = k.h.rdram;
            r.write(values + 2 * i, {static_cast<uint8_t>(static_cast<uint16_t>(table[i]) >> 8), static_cast<uint8_t>(table[i])});
        }
        // its first child scales by 2; the object faces +x (yaw 0x4000)
        k.h.rdram.write(children, {0, 28});
        k.h.rdram.write_f32(children + 0x18, 2.0f);
        k.h.rdram.write(object + 0x1C, {0x40, 0x00});
        // Single entries of the sine table: yaw 0x4000 >> 4 is index 0x400, sine 1, and the cosine
        // is read 0x400 entries further on, 0.
        k.h.rdram.plant_table<float>(0x80386000 + 4 * 0x400, {1.0f});
        k.h.rdram.plant_table<float>(0x80386000 + 4 * 0x800, {0.0f});
        k.call();
        const auto& b = k.build.calls().at(0);
        // Kind 2 keeps the object's own point and looks up no index; kinds 1 and 3 follow the
        // animation.
        if (kind == 2) {
            EXPECT_EQ(b.f12, 100.0f);
            EXPECT_EQ(bits_to_f32(b.a[2]), 300.0f);
            EXPECT_TRUE(index.calls().empty());
            continue;
        }
        // x 40 and z 60, times 0.5 x 2, turned a quarter: x += 60, z -= 40
        EXPECT_EQ(b.f12, 160.0f);
        EXPECT_EQ(b.f14, 200.0f);
        EXPECT_EQ(bits_to_f32(b.a[2]), 260.0f);
        // Two lookups, for x and z. The y pair between them is stepped over, and the walk through
        // the pairs uses a copy of the cursor.
        ASSERT_EQ(index.calls().size(), 2u);
        EXPECT_EQ(k.h.rdram.word(state + 8), cursor_at); // the draw state's own cursor stays
    }
}

TEST(Group17_141, ThePairIsSwungRoundTheRaisedSubjectToTheFirstsHeading) {
    constexpr uint32_t subject = 0x80312000, a = 0x80312100, b = 0x80312200;
    std::vector<std::array<float, 3>> centres;
    int measures = 0;
    Fake<fn::func_80378800> copy([](uint8_t* rdram, velkor_context* c) {
        for (uint32_t i = 0; i < 12; i += 4) {
            sw(rdram, gpr(c, reg::a0) + i, lw(rdram, gpr(c, reg::a1) + i));
        }
    });
    Fake<fn::func_8037A69C> measure([&](uint8_t* rdram, velkor_context* c) {
        const uint32_t l = gpr(c, reg::a0);
        centres.push_back({lwc1(rdram, l), lwc1(rdram, l + 4), lwc1(rdram, l + 8)});
        // The outputs differ from call to call, so the final arguments show which measurement they
        // came from: distance 100 or 200, pitch -0x100 or -0x200, heading -0x1000 or -0x2000.
        ++measures;
        swc1(rdram, gpr(c, reg::a2), 100.0f * measures);
        sh(rdram, gpr(c, reg::a3), static_cast<uint16_t>(-0x100 * measures)); // negative: widened signed
        sh(rdram, lw(rdram, gpr(c, reg::sp) + 0x10), static_cast<uint16_t>(-0x1000 * measures));
    });
    Fake<fn::func_8037A788> swing;
    Harness h;
    h.rdram.write_words(0x8032DF60, {subject});
    h.rdram.write_f32(subject + 4, 1.0f);
    h.rdram.write_f32(subject + 8, 2.0f);
    h.rdram.write_f32(subject + 12, 3.0f);
    // The 50.0 is added to the subject's y, 2 + 50 = 52, and both measurements start from that
    // raised point. The swing then mixes them: b keeps its own distance and pitch but takes a's
    // heading.
    h.args({a, b, bits(50.0f), 0x1234}).call(func_8027FF00, {{a, 12}, {b, 12}});
    ASSERT_EQ(measure.calls().size(), 2u);
    EXPECT_EQ(measure.calls()[0].a[1], a);
    EXPECT_EQ(measure.calls()[1].a[1], b);
    const std::array<float, 3> raised = {1.0f, 52.0f, 3.0f};
    EXPECT_EQ(centres, (std::vector<std::array<float, 3>>{raised, raised}));
    ASSERT_EQ(swing.calls().size(), 1u);
    const auto& s = swing.calls()[0];
    EXPECT_EQ(s.a[0], measure.calls()[0].a[0]);
    EXPECT_EQ(s.a[1], b);
    EXPECT_EQ(bits_to_f32(s.a[2]), 200.0f);                // b's distance
    EXPECT_EQ(s.a[3], 0xFFFFFE00u);                        // b's pitch, -0x200
    EXPECT_EQ(s.stack[0], 0xFFFFF000u);                    // a's heading, -0x1000
    // The first point ends up at the raised height, so `a` is an output as well as an input.
    EXPECT_EQ(h.rdram.f32(a + 4), 52.0f);
}
