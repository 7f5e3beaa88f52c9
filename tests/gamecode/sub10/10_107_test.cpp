// HUD, menus, dialogs and other 2-D drawing.
#include "patch_kit.h"

#include "gvda/generated.h"
#include "velkor/overlays.h"

#include <string>

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;
using gvda::testing::Range;
using gvda::testing::SymbolFake;
using gvda::testing::ref_mix;
using gvda::testing::ref_usable;
using gvda::testing::words;

namespace {

// Word that holds the address where the next display list command goes. The tests point it at list
// before a call, and a call that draws nothing must leave it there.
constexpr uint32_t dl_head = 0x8033B06C;
constexpr uint32_t list = 0x80500000;
constexpr uint32_t epoch = 0x80812D58;
constexpr uint32_t frame_counter = 0x8032D5D4;
// Handed to call() together with head, because a drawing function changes both the commands in the
// list and the pointer to its end.
constexpr Range dl{list, 0x400};
constexpr Range head{dl_head, 4};

// Words the call appended to the list. This counts from list, so the head word must have been set
// to list before the call.
std::vector<uint32_t> written(Harness& h) { return gvda::testing::appended(h, list); }

// The patch image copied into the test's RDRAM, for the texts the patches pass.
void load_image(Harness& h) {
    // Registration has to come first: read_patch_data is given just the RDRAM and a target
    // address, so the image it copies is the one named here.
    velkor::overlays::register_patches(generated::patch_data, generated::patch_data_size,
                                       generated::patch_section_table, generated::patch_section_table_size);
    velkor::overlays::read_patch_data(h.rdram.data(), static_cast<int32_t>(0x80801000));
}
// Reads bytes up to the terminating zero, which is not part of the result. Texts that belong to
// the patches can be read once load_image has put the image into the RDRAM.
std::string text_at(Harness& h, uint32_t vram) {
    std::string s;
    for (uint8_t c; (c = h.rdram.byte(vram)) != 0; ++vram) {
        s += static_cast<char>(c);
    }
    return s;
}

} // namespace

// Mode 0xFFFF stands for no menu, and then the state picks the dialog: 0x14 has its own function,
// 3 goes to the general one, and 0xFFFF draws none. With a menu mode the state does not matter for
// the choice. The group is written in each case, even when nothing is drawn inside it.
TEST(Group10_107, MenusAndDialogsByModeInsideOneGroup) {
    struct Case {
        uint16_t mode, state;
        fn::Id drawn; // fn::count: none
        // Amount expected to be added to the halfword at 0x803613F0. Modes 4 and 9 draw nothing
        // and still add 0x1000, whereas the dialog for state 0x14 adds nothing.
        uint16_t animation;
    };
    const Case cases[] = {
        {0, 7, fn::func_802DCA88, 0x1000},      {1, 7, fn::func_802DCA88, 0x1000},
        {2, 7, fn::func_802DDAE0, 0x1000},      {3, 7, fn::func_802DDAE0, 0x1000},
        {0xFFFF, 0xFFFF, fn::count, 0},          {0xFFFF, 0x14, fn::func_802DAD54, 0},
        {0xFFFF, 3, fn::func_802DA1AC, 0x1000}, {9, 7, fn::count, 0x1000},
        {4, 7, fn::count, 0x1000},
    };
    // The menu screens give what the player chose when they are left (the caller keeps it); the
    // dialogs give nothing.
    Fake<fn::func_802D7384> prepare;
    // Menus answer 2 and dialogs 7, so a dialog result that leaked into v0 would show up as 7
    // instead of the expected 0.
    Fake<fn::func_802DCA88> m01(SymbolFake::returns(2));
    Fake<fn::func_802DDAE0> m23(SymbolFake::returns(2));
    Fake<fn::func_802DAD54> d14(SymbolFake::returns(7));
    Fake<fn::func_802DA1AC> dialog(SymbolFake::returns(7));
    for (const Case& c : cases) {
        Harness h;
        // RDRAM is big-endian, so a halfword that lives at the word's own address has to go into
        // the upper 16 bits. The bytes below are shifted to the top by the same rule.
        h.rdram.write_words(0x803314F8, {uint32_t{c.mode} << 16});
        h.rdram.write_words(0x80331484, {uint32_t{c.state} << 16});
        // These two bytes and the two halfwords after them feed the group identifier. Their digits
        // all differ, so a wrong order or shift changes the expected value.
        h.rdram.write_words(0x80331470, {0xAB000000});
        h.rdram.write_words(0x80331490, {0xCD000000});
        h.rdram.write_words(0x8033148C, {0x12340000});
        h.rdram.write_words(0x8033147C, {0x56780000});
        // Starts near the top so that the addition wraps: 0xF000 + 0x1000 gives 0 in 16 bits.
        h.rdram.write_words(0x803613F0, {0xF0000000});
        h.rdram.write_words(dl_head, {list});
        h.sets({reg::v0}).call(render_menus_and_dialogs, {head, dl, {0x803613F0, 2}});
        const bool menu = c.drawn == fn::func_802DCA88 || c.drawn == fn::func_802DDAE0;
        EXPECT_EQ(h.v0(), menu ? 2u : 0u) << c.mode << " " << c.state;
        const uint32_t a = (uint32_t{c.mode} << 16) | c.state;
        // The shifted halfword overlaps its neighbours, hence xor and not or: 0xABCD0000 ^
        // 0x00123400 is 0xABDF3400, and with 0x5678 it becomes 0xABDF6278.
        const uint32_t b = (0xABCD0000u ^ (0x1234u << 8)) ^ 0x5678u;
        EXPECT_EQ(written(h), (std::vector<uint32_t>{0x6400000C, ref_usable(ref_mix(ref_mix(a ^ 0x9F111D02) ^ b)),
                                                     0x02010AAD, 0, 0x6400000D, 1}))
            << c.mode << " " << c.state;
        // The preparing call must be the first one logged, before whichever screen is drawn. It
        // happens even when no screen follows.
        ASSERT_EQ(call_log()[0].callee, fn::func_802D7384);
        EXPECT_EQ(call_log().size(), c.drawn == fn::count ? 1u : 2u);
        if (c.drawn != fn::count) {
            EXPECT_EQ(call_log()[1].callee, c.drawn);
        }
        EXPECT_EQ(h.rdram.half(0x803613F0), static_cast<uint16_t>(0xF000 + c.animation)) << c.mode;
    }
}

// The group identifier is the same constant whether or not there is a variable part. A zero
// argument leaves out that part, and a failed allocation leaves out the whole overlay.
TEST(Group10_107, OverlayWithAFixedIdentifier) {
    for (const uint32_t part : {0x80123456u, 0u}) {
        Harness h;
        constexpr uint32_t block = 0x80480000;
        // Both are signed halfwords, at 0x803325F2 and 0x803325F4. 0xFFF6 must reach the
        // translation as -10.0 and not as 65526.0.
        h.rdram.write_words(0x803325F0, {0x0000FFF6, 0x00140000}); // x -10, y 20
        h.rdram.write_words(dl_head, {list});
        Fake<fn::func_80278F2C> take(SymbolFake::returns(block));
        Fake<fn::func_80325688> translate;
        Fake<fn::func_802E30B4> variable;
        h.args({part}).call(func_802E3214, {head, dl});
        // The floats travel in integer registers, so they are compared by their bit patterns. The
        // matrix is built in the block just taken.
        EXPECT_EQ(translate.calls()[0].a, (std::array<uint32_t, 4>{block, f32_to_bits(-10.0f), f32_to_bits(20.0f), 0}));
        // The matrix command carries the block without its top address bit: 0x80480000 appears as
        // 0x00480000.
        std::vector<uint32_t> expected = {0x6400000C, 0x48554450, 0x02010AAD, 0, 0x01040040, 0x00480000,
                                          0x06000000, 0x03029480};
        // A nonzero argument adds two nested lists between the fixed part and the closing words,
        // and it is handed on unchanged to the function that draws the variable part.
        if (part != 0) {
            expected.insert(expected.end(), {0x06000000, 0x03029570, 0x06000000, 0x030295A0});
            EXPECT_EQ(variable.calls()[0].a[0], part);
        }
        expected.insert(expected.end(), {0xBD000000, 0, 0x6400000D, 1});
        EXPECT_EQ(written(h), expected);
    }
    // When the allocation returns zero, the function must give up before it opens the group. A
    // group command without its end would otherwise stay in the list, so the head must not have
    // moved.
    Harness h;
    h.rdram.write_words(dl_head, {list});
    Fake<fn::func_80278F2C> take(SymbolFake::returns(0));
    h.args({1}).call(func_802E3214);
    EXPECT_EQ(h.rdram.word(dl_head), list);
}

// Kinds 0 and 1 have a function each. Kinds 8 to 11 and 16 to 19 share one and differ in its mode,
// which goes up by one for each pair: 8 gives 0, 10 gives 1, 16 gives 2, 18 gives 3. The flag is
// set for mode 2 alone.
TEST(Group10_107, TransitionKindsDrawInsideTheirGroup) {
    struct Case {
        uint32_t kind;
        fn::Id callee;
        uint32_t mode, flag;
    };
    // The kinds without a callee sit at the edges of the handled ranges: 2 and 7, 12 and 15, and
    // 20. They return 0, but their group is still opened and closed.
    const Case cases[] = {
        {0, fn::func_802CBBC4, 0, 0}, {1, fn::func_802CBC20, 0, 0}, {8, fn::func_802CC4D8, 0, 0},
        {9, fn::func_802CC4D8, 0, 0},  {10, fn::func_802CC4D8, 1, 0}, {11, fn::func_802CC4D8, 1, 0},
        {16, fn::func_802CC4D8, 2, 1}, {17, fn::func_802CC4D8, 2, 1}, {18, fn::func_802CC4D8, 3, 0},
        {19, fn::func_802CC4D8, 3, 0}, {2, fn::count, 0, 0},          {7, fn::count, 0, 0},
        {12, fn::count, 0, 0},         {15, fn::count, 0, 0},         {20, fn::count, 0, 0},
    };
    Fake<fn::func_802CBBC4> k0(SymbolFake::returns(7));
    Fake<fn::func_802CBC20> k1(SymbolFake::returns(7));
    Fake<fn::func_802CC4D8> k8(SymbolFake::returns(7));
    for (const Case& c : cases) {
        Harness h;
        h.rdram.write_words(dl_head, {list});
        // 0xF0 is chosen because its top bit is set as a byte, which shows whether a callee gets
        // it sign-extended.
        h.args({0x11, c.kind, 0xF0, 0x33}).sets({reg::v0}).call(func_802CCBE8, {head, dl});
        EXPECT_EQ(written(h), (std::vector<uint32_t>{0x6400000C, 0x5452414E, 0x02012AAD, 0, 0x6400000D, 1}));
        EXPECT_EQ(h.v0(), c.callee == fn::count ? 0u : 7u) << c.kind;
        if (c.callee == fn::count) {
            EXPECT_TRUE(call_log().empty());
            continue;
        }
        const Call& call = call_log()[0];
        EXPECT_EQ(call.callee, c.callee);
        if (c.callee == fn::func_802CC4D8) {
            // The shared function gets the third argument as a signed byte, so 0xF0 arrives as
            // 0xFFFFFFF0 (-16), while kinds 0 and 1 get it as 0xF0. The mode is the fourth
            // argument and the flag the fifth, which is passed on the stack.
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{0x11, 0xFFFFFFF0, 0x33, c.mode})) << c.kind;
            EXPECT_EQ(call.stack[0], c.flag);
        } else {
            EXPECT_EQ(call.a[0], 0x11u);
            EXPECT_EQ(call.a[1], 0xF0u);
            EXPECT_EQ(call.a[2], 0x33u);
        }
    }
}

namespace {

// One byte per triangle, 140 in all: 1 for a triangle that is not interpolated, 0 otherwise.
constexpr uint32_t classes = 0x80812D84;
constexpr uint32_t mesh_pool = 0x80480000;

// A mesh of `count` (0x80361416) and n triangles (0x80361414) whose class-1 triangles
// are those of `uninterpolated`.
struct Mesh {
    Harness h;
    // Triangle indices. The classify fake reads this during the call, so a test must fill it
    // before build().
    std::vector<uint32_t> uninterpolated;
    // Copies three halfwords from a1 to a0, like the real function's effect on a vector, because
    // the values are later handed to classify.
    Fake<fn::func_8037893C> copy{[](uint8_t* rdram, velkor_context* ctx) {
        for (uint32_t i = 0; i < 6; i += 2) {
            sh(rdram, gpr(ctx, reg::a0) + i, lhu(rdram, gpr(ctx, reg::a1) + i));
        }
    }};
    Fake<fn::func_80278F2C> take{SymbolFake::returns(mesh_pool)};
    Fake<fn::func_802DDF38> prepare;
    int16_t first_result = 600;
    // Delivers three halfword results through pointers: two in a2 and a3, the third in the fifth
    // argument, which lies at sp + 16. The second, 0xFFFE, is negative to show that it is
    // sign-extended when passed on.
    Fake<fn::func_802DE114> compute{[this](uint8_t* rdram, velkor_context* ctx) {
        sh(rdram, gpr(ctx, reg::a2), static_cast<uint16_t>(first_result));
        sh(rdram, gpr(ctx, reg::a3), 0xFFFE);
        sh(rdram, lw(rdram, gpr(ctx, reg::sp) + 16), 9);
    }};
    Fake<fn::func_802DE23C> update;
    // The answer is the reverse of the class byte: 0 for a listed triangle, which the builder
    // stores as class 1, and 1 for the others, stored as class 0.
    Fake<fn::func_802DE360> classify{[this](uint8_t*, velkor_context* ctx) {
        const uint32_t i = gpr(ctx, reg::a0);
        bool one = false;
        for (uint32_t u : uninterpolated) {
            one = one || u == i;
        }
        set_gpr(ctx, reg::v0, one ? 0 : 1);
    }};
    Fake<fn::func_802DE458> mode1;
    Fake<fn::func_802DED38> mode2;
    Fake<fn::func_802DE888> mode3;
    Fake<fn::func_802DEF2C> finish;
    // Stands for a vertex load with two recognisable words. The low bits of the first hold the
    // batch's first triangle, so 0x04000005 is the batch that starts at triangle 5.
    Fake<fn::func_802DF334> load{[](uint8_t* rdram, velkor_context* ctx) {
        sw(rdram, gpr(ctx, reg::a0), 0x04000000 | gpr(ctx, reg::a1));
        sw(rdram, gpr(ctx, reg::a0) + 4, 0x0E0E0E0E);
    }};

    // Both halves share one word: n is the upper half at 0x80361414, count the lower at
    // 0x80361416.
    Mesh(int16_t count, int16_t n) {
        h.rdram.write_words(0x80361414, {uint32_t(uint16_t(n)) << 16 | uint16_t(count)});
        // Three vectors of three halfwords, each filled up to eight bytes: {1, 2, 3}, {4, 5, 6}
        // and {7, 8, 9}.
        h.rdram.write_words(0x80331788, {0x00010002, 0x00030000, 0x00040005, 0x00060000, 0x00070008, 0x00090000});
        h.rdram.write_words(0x8033BAE0, {0x00010000});
        h.rdram.write_words(0x8033C2EC, {0x80430040});
        h.rdram.write_words(epoch, {5});
        h.rdram.write_words(frame_counter, {77});
    }
    uint32_t build(uint32_t mode) {
        // The three arguments after the mode are plain markers, distinct so that the tests can
        // follow each one into the callees. The result is the address of the built list, or 0 when
        // none was built.
        h.args({mode, 0xA1, 0xA2, 0xA3}).sets({reg::v0}).call(func_802DF748, {{mesh_pool, 0x1000}, {classes, 140}});
        return h.v0();
    }
};

// Triangle k of a batch of five has the vertices 3k, 3k + 1 and 3k + 2, each written as ten times
// its number. For k = 1 these are 30, 40 and 50, which give 0x001E2832. The index starts again at
// 0 in each batch.
uint32_t tri(uint32_t k) {
    return (((30 * k) << 16) & 0x00FE0000) | (((10 + 30 * k) << 8) & 0xFE00) | ((20 + 30 * k) & 0xFE);
}

} // namespace

TEST(Group10_107, MeshWithOnlyInterpolatedTrianglesWritesOneGroup) {
    Mesh m(7, 7);
    ASSERT_EQ(m.build(1), mesh_pool);
    // The size follows the count: 7 triangles need two batches of five, at 96 bytes each, plus 96
    // bytes for the rest, 288 in total.
    EXPECT_EQ(m.take.calls()[0].a[0], 2u * 96 + 96);
    EXPECT_EQ(m.compute.calls()[0].a[0], 0xA3u);
    EXPECT_EQ(m.compute.calls()[0].a[1], 0xA2u);
    // The mesh is updated from a3's source point into the first vector copied.
    EXPECT_EQ(m.update.calls()[0].a[0], 0xA3u);
    EXPECT_EQ(m.update.calls()[0].a[1], m.copy.calls()[0].a[0]);
    // First result 600 above the limit 250: 350.
    EXPECT_EQ(m.update.calls()[0].a[2], 350u);
    EXPECT_EQ(m.update.calls()[0].a[3], 0xFFFFFFFEu);
    EXPECT_EQ(m.update.calls()[0].stack[0], 9u);
    EXPECT_EQ(m.classify.calls().size(), 7u);
    // Next to its index each triangle gets the first copied vector, here {1, 2, 3}.
    EXPECT_EQ(m.classify.calls()[3].a, (std::array<uint32_t, 4>{3, 1, 2, 3}));
    EXPECT_EQ(m.mode1.calls()[0].a[0], 1u);
    EXPECT_EQ(m.prepare.calls()[0].a[0], 1u);
    EXPECT_EQ(m.prepare.calls()[0].a[1], 0xA1u);
    // The group encloses the two batches, five triangles and then two. The nested list before it,
    // the one after it and the end of the list stay outside.
    const std::vector<uint32_t> expected = {
        0x06000000, 0x0B006A50, 0x6400000C, ref_usable(ref_mix(5 ^ 0xAFBD10EE)), 0x02012AAD, 0, 0x01020040, 0x00430040,
        0x04000000, 0x0E0E0E0E, 0xBF000000, tri(0), 0xBF000000, tri(1), 0xBF000000, tri(2), 0xBF000000, tri(3),
        0xBF000000, tri(4), 0x04000005, 0x0E0E0E0E, 0xBF000000, tri(0), 0xBF000000, tri(1), 0x6400000D, 1,
        0x06000000, 0x0B006AB0, 0xB8000000, 0};
    EXPECT_EQ(words(m.h, mesh_pool, static_cast<uint32_t>(expected.size())), expected);
    EXPECT_EQ(tri(1), 0x001E2832u);
    EXPECT_EQ(tri(4), 0x0078828Cu);
}

// Triangle 6 is left out of the first group and drawn in a second one. The first identifier
// depends on the epoch alone and so stays the same from frame to frame. The second also mixes in
// the frame counter, so it never matches the group of the frame before and nothing is interpolated
// between them.
TEST(Group10_107, UninterpolatedTrianglesGetASecondGroupOfTheFrame) {
    Mesh m(12, 7); // batches 0, 5, 10; the third lies past n
    m.uninterpolated = {6};
    ASSERT_EQ(m.build(2), mesh_pool);
    EXPECT_EQ(m.mode2.calls().size(), 1u);
    EXPECT_EQ(m.update.calls()[0].a[2], 100u); // 600 - 500
    // The last of the seven class bytes is the one for triangle 6.
    EXPECT_EQ(m.h.rdram.read(classes, 7), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1}));
    const uint32_t second = ref_usable(ref_mix(ref_mix(77 ^ 0xFA953405) ^ 5));
    // In the first group the batch at 5 keeps just its first triangle, and the batch at 10 still
    // gets its vertex load although it has no triangle below n. The second group loads the batch
    // at 5 again and draws tri(1), since 6 is position 1 in that batch.
    const std::vector<uint32_t> expected = {
        0x06000000, 0x0B006CD8, 0x6400000C, ref_usable(ref_mix(5 ^ 0xAFBD10EE)), 0x02012AAD, 0, 0x01020040, 0x00430040,
        0x04000000, 0x0E0E0E0E, 0xBF000000, tri(0), 0xBF000000, tri(1), 0xBF000000, tri(2), 0xBF000000, tri(3),
        0xBF000000, tri(4), 0x04000005, 0x0E0E0E0E, 0xBF000000, tri(0), 0x0400000A, 0x0E0E0E0E, 0x6400000D, 1,
        // Class 1: only the batch that holds one, nothing past n.
        0x6400000C, second, 0x02010AAD, 0, 0x01020040, 0x00430040, 0x04000005, 0x0E0E0E0E, 0xBF000000, tri(1),
        0x6400000D, 1, 0x06000000, 0x0B006AB0, 0xB8000000, 0};
    EXPECT_EQ(words(m.h, mesh_pool, static_cast<uint32_t>(expected.size())), expected);
    // The vertex loads get the three vector copies.
    const Call& l = m.load.calls()[0];
    EXPECT_EQ(l.a[2], m.finish.calls()[0].a[0]);
    EXPECT_EQ(l.a[3], m.finish.calls()[0].a[1]);
    EXPECT_EQ(l.stack[0], m.finish.calls()[0].a[2]);

    // The next frame the second identifier changes.
    m.h.rdram.write_words(frame_counter, {78});
    m.build(2);
    // Word 29 is the second identifier: 28 words come before the second group, and its opening
    // command takes the next one. The epoch is still 5, so the change comes from the frame
    // counter.
    EXPECT_EQ(m.h.rdram.word(mesh_pool + 4 * 29), ref_usable(ref_mix(ref_mix(78 ^ 0xFA953405) ^ 5)));
}

// A first result at or below the limit is handed on as 1.
TEST(Group10_107, FirstResultAtTheLimitBecomesOne) {
    // The limit is 250 for mode 1 and 500 for mode 2, and what is handed on is the difference, but
    // at least 1. So 252 gives 2, 251 gives 1, and 250 gives 1 in place of 0. A negative first
    // result ends at 1 as well.
    struct Case {
        uint32_t mode;
        int16_t first;
        uint32_t handed;
    };
    for (const Case c : {Case{1, 250, 1}, Case{1, 251, 1}, Case{1, 252, 2}, Case{3, -7, 1}, Case{2, 500, 1},
                         Case{2, 502, 2}}) {
        Mesh m(5, 5);
        m.first_result = c.first;
        m.build(c.mode);
        ASSERT_EQ(m.update.calls().size(), 1u);
        EXPECT_EQ(m.update.calls()[0].a[2], c.handed) << c.mode << " " << c.first;
    }
}

// The count is bounded by refusal and the triangle number by cutting. A count of 141 returns 0
// before any memory is taken, while 140 is still accepted.
TEST(Group10_107, MeshLimits) {
    Mesh full(141, 10);
    EXPECT_EQ(full.build(1), 0u);
    EXPECT_TRUE(full.take.calls().empty());
    // A triangle count past the 140 class bytes is cut there.
    Mesh long_mesh(140, 300);
    ASSERT_EQ(long_mesh.build(3), mesh_pool);
    EXPECT_EQ(long_mesh.classify.calls().size(), 140u);
    // First byte after the class array, 0x80812D84 + 140. The menu object code keeps its nesting
    // counter there, so a class written too far would disturb it.
    EXPECT_EQ(long_mesh.h.rdram.byte(0x80812E10), 0u);
}

// A group is written just for an object of kind 8 drawn at nesting 0. An object drawn inside
// another one counts as part of the outer one and gets no group of its own.
TEST(Group10_107, MenuObjectsOfKindEightAreGroupedOutermost) {
    constexpr uint32_t object = 0x80401000, draw = 0x80182000, slots = 0x80490000;
    struct Case {
        uint32_t kind;
        uint32_t nesting;
        bool grouped;
    };
    for (const Case c : {Case{8, 0, true}, Case{8, 1, false}, Case{5, 0, false}}) {
        Harness h;
        // The draw function's address is at +0x08 and the kind at +0x0C.
        h.rdram.write_words(object + 0x08, {draw, c.kind});
        h.rdram.write_words(0x80812E10, {c.nesting});
        uint32_t next_slot = slots;
        // Gives out consecutive slots of eight bytes. The opening command takes two of them and
        // the closing one a third, which makes the 24 bytes allowed below.
        Fake<fn::func_8019B158> slot([&](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, next_slot);
            next_slot += 8;
        });
        uint32_t nesting_during = 0;
        // Looks at the counter while the object is being drawn, because after the call it is back
        // at its old value and would show nothing.
        IndirectFake drawn(draw, [&](uint8_t* rdram, velkor_context* ctx) {
            nesting_during = lw(rdram, 0x80812E10);
            EXPECT_EQ(gpr(ctx, reg::a0), object);
        });
        h.args({object}).call(func_8017A9E0, {{slots, 24}, {0x80812E10, 4}});
        EXPECT_EQ(drawn.calls().size(), 1u);
        EXPECT_EQ(nesting_during, c.nesting + 1);
        // The counter must be restored on the way out; left one too high, it would make later
        // objects look nested and they would lose their groups.
        EXPECT_EQ(h.rdram.word(0x80812E10), c.nesting);
        if (c.grouped) {
            EXPECT_EQ(words(h, slots, 6), (std::vector<uint32_t>{0x6400000C, 0, 0x00000001, 0, 0x6400000D, 1}));
            // Slots are taken in drawing order, so the draw call must come third in the log,
            // between the opening and the closing command.
            EXPECT_EQ(call_log()[2].vram, draw); // after the two slots
        } else {
            EXPECT_TRUE(slot.calls().empty());
        }
    }
    Harness h;
    h.rdram.write_words(object + 0x10, {0x00000002}); // byte +0x13 bit 1
    h.args({object}).call(func_8017A9E0);
    EXPECT_TRUE(call_log().empty());
}

// A null object is reported once instead of being read. The message lies in the patch image, so
// the image has to be loaded for the text to be found.
TEST(Group10_107, NullMenuObjectIsReported) {
    Harness h;
    load_image(h);
    Fake<fn::func_8018D1F8> report;
    h.args({0}).call(func_8017A9E0);
    ASSERT_EQ(report.calls().size(), 1u);
    EXPECT_EQ(text_at(h, report.calls()[0].a[0]), "Bad object!");
}

// With memory, the node returns a small list that calls the screen's list inside a group. Without
// memory it returns the screen's list itself, so the screen is kept and just the group is lost.
TEST(Group10_107, MenuScreenNodeDrawsItsListInsideAGroup) {
    constexpr uint32_t node = 0x80401000, screen = 0x80402000, block = 0x80480000;
    for (const uint32_t memory : {block, 0u}) {
        Harness h;
        // This word is both the argument for the screen's list and the first part of the group
        // identifier.
        h.rdram.write_words(node + 0x18, {0x0000ABCD});
        h.rdram.write_words(0x8032D5E4, {screen});
        h.rdram.write_words(screen + 0x18, {0x11});
        h.rdram.write_words(epoch, {3});
        Fake<fn::func_8019C930> prepare;
        // Given without the top address bit. The node must return and call it as 0x80123450.
        Fake<fn::func_8019C9F8> screen_list(SymbolFake::returns(0x00123450));
        Fake<fn::func_8019C9C8> cues(SymbolFake::returns(0x0000FF20));
        Fake<fn::func_80248E54> play;
        Fake<fn::func_80278F2C> take(SymbolFake::returns(memory));
        h.args({1, node}).sets({reg::v0}).call(func_802764B0, {{block, 0x28}, {0x8032D5E0, 4}});
        EXPECT_EQ(prepare.calls()[0].a[0], 0x11u);
        EXPECT_EQ(screen_list.calls()[0].a[0], 0x0000ABCDu);
        EXPECT_EQ(h.rdram.word(0x8032D5E0), 0x8019C874u);
        EXPECT_EQ(play.calls()[0].a[0], 0xFFFFFF20u); // as s16
        // Ten words of four bytes, exactly the list compared below.
        EXPECT_EQ(take.calls()[0].a[0], 0x28u);
        if (memory != 0) {
            EXPECT_EQ(h.v0(), block);
            EXPECT_EQ(words(h, block, 10),
                      (std::vector<uint32_t>{0x6400000C, ref_usable(ref_mix(ref_mix(0xABCD ^ 0x080FB4A1) ^ 3)), 0x02010AAD,
                                             0, 0x06000000, 0x80123450, 0x6400000D, 1, 0xB8000000, 0}));
        } else {
            EXPECT_EQ(h.v0(), 0x80123450u);
        }
    }
    // The screen is prepared only for a nonzero +0x18 of the record and a zero byte at 0x8033BAB0.
    struct Prepared {
        uint32_t word;
        uint8_t byte;
    };
    // Each case breaks one of the two conditions and keeps the other. Skipping the preparation
    // must not skip the screen's list, which is still asked for once.
    for (const Prepared p : {Prepared{0, 0}, Prepared{0x11, 0x01}}) {
        Harness h;
        h.rdram.write_words(0x8032D5E4, {screen});
        h.rdram.write_words(screen + 0x18, {p.word});
        h.rdram.write(0x8033BAB0, {p.byte});
        Fake<fn::func_8019C930> prepare;
        Fake<fn::func_8019C9F8> screen_list(SymbolFake::returns(0x00123450));
        Fake<fn::func_8019C9C8> cues(SymbolFake::returns(0));
        Fake<fn::func_80248E54> play;
        Fake<fn::func_80278F2C> take(SymbolFake::returns(0));
        h.args({1, node}).sets({reg::v0}).call(func_802764B0, {{0x8032D5E0, 4}});
        EXPECT_TRUE(prepare.calls().empty()) << p.word;
        EXPECT_EQ(screen_list.calls().size(), 1u);
    }
    Harness h;
    // With 2 instead of 1 as the first argument the node does nothing at all and returns 0.
    h.args({2, node}).sets({reg::v0}).call(func_802764B0);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_TRUE(call_log().empty());
}

// One sound at most is played, chosen by the first set flag in the order 0x01, 0x02, 0x04, 0x08 or
// 0x10, 0x20, 0x40, 0x80. The reaction (0x100) and the rumble (0x20) are decided apart from it.
TEST(Group10_107, CueSoundsByTheFirstFlagAndTheRumble) {
    struct Case {
        uint32_t flags;
        uint32_t sound; // 0: none
        bool bit8, rumble;
    };
    // 0x06 shows that 0x02 wins over 0x04, and 0x60 that 0x20 wins over 0x40. In 0x121 the sound
    // belongs to 0x01, yet the rumble of 0x20 and the reaction of 0x100 still happen.
    const Case cases[] = {
        {0x01, 0x700A0081, false, false}, {0x06, 0x700B0081, false, false}, {0x04, 0x700C0081, false, false},
        {0x10, 0x70080081, false, false}, {0x08, 0x70080081, false, false}, {0x20, 0x70090081, false, true},
        {0x60, 0x70090081, false, true},  {0x40, 0x70060081, false, false}, {0x80, 0x70070081, false, false},
        {0x100, 0, true, false},          {0x121, 0x700A0081, true, true},  {0, 0, false, false},
    };
    for (const Case& c : cases) {
        Harness h;
        Fake<fn::func_8031EB00> sound;
        Fake<fn::func_80249494> reaction;
        Fake<fn::func_80801A50> rumble;
        h.args({c.flags}).call(func_80248E54);
        ASSERT_EQ(sound.calls().size(), c.sound != 0 ? 1u : 0u) << std::hex << c.flags;
        if (c.sound != 0) {
            EXPECT_EQ(sound.calls()[0].a[0], c.sound) << std::hex << c.flags;
            EXPECT_EQ(sound.calls()[0].a[1], 0x803331F0u);
        }
        ASSERT_EQ(reaction.calls().size(), c.bit8 ? 1u : 0u);
        if (c.bit8) {
            EXPECT_EQ(reaction.calls()[0].a[0], 0x14u);
            EXPECT_EQ(reaction.calls()[0].a[1], 0u);
        }
        ASSERT_EQ(rumble.calls().size(), c.rumble ? 1u : 0u);
        if (c.rumble) {
            EXPECT_EQ(rumble.calls()[0].a[0], 10u);
            EXPECT_EQ(rumble.calls()[0].a[1], 60u);
        }
    }
}

// Words that point into segment 4 within the data are turned into addresses in the copy; other
// words stay as they are. The size is 0x32780, so 0x0403277F is the last value changed, to copy +
// 0x3277F, while 0x03FFFFFF and 0x04032780 lie just outside.
TEST(Group10_107, MenuDataSegmentIsCopiedAndRelocated) {
    Harness h;
    constexpr uint32_t copy = 0x80600000, size = 0x002A6120 - 0x002739A0;
    Fake<fn::func_8019BD90> allocate(SymbolFake::returns(copy));
    Fake<fn::func_801A6F98> rom([](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t to = gpr(ctx, reg::a1);
        sw(rdram, to, 0x04000010);
        sw(rdram, to + 4, 0x03FFFFFF);
        sw(rdram, to + 8, 0x0403277F);
        sw(rdram, to + 12, 0x04032780);
        sw(rdram, to + size - 4, 0x04000000);
        sw(rdram, to + size, 0x04000020); // the word past the copy is not the segment's
    });
    Fake<fn::func_80183B20> pointer(SymbolFake::returns(0x80601234));
    Fake<fn::func_8019BB44> release;
    // The range is one word longer than the segment because the fake itself writes the word behind
    // it.
    h.args({0x04000100}).sets({reg::v0}).call(func_801A7074, {{copy, size + 4}});
    EXPECT_EQ(allocate.calls()[0].a[0], size);
    // The fourth argument is compared with itself, which leaves it open.
    EXPECT_EQ(rom.calls()[0].a, (std::array<uint32_t, 4>{0x002739A0, copy, size, rom.calls()[0].a[3]}));
    EXPECT_EQ(words(h, copy, 4), (std::vector<uint32_t>{copy + 0x10, 0x03FFFFFF, copy + 0x3277F, 0x04032780}));
    EXPECT_EQ(h.rdram.word(copy + size - 4), copy);
    EXPECT_EQ(h.rdram.word(copy + size), 0x04000020u);
    // The argument is relocated by the same rule as the data: 0x04000100 becomes copy + 0x100.
    EXPECT_EQ(pointer.calls()[0].a[0], copy + 0x100);
    EXPECT_EQ(release.calls()[0].a[0], copy);
    EXPECT_EQ(h.v0(), 0x80601234u);
}

// When the allocation fails, the message is reported, the ROM is not read and the result is 0.
TEST(Group10_107, MenuDataSegmentWithoutMemoryStopsWithoutWriting) {
    Harness h;
    load_image(h);
    Fake<fn::func_8019BD90> allocate(SymbolFake::returns(0));
    Fake<fn::func_8018D298> report;
    Fake<fn::func_801A6F98> rom;
    h.args({0x04000100}).sets({reg::v0}).call(func_801A7074);
    EXPECT_EQ(text_at(h, report.calls()[0].a[0]), "Not enough DRAM for DATA segment \n");
    EXPECT_TRUE(rom.calls().empty());
    EXPECT_EQ(h.v0(), 0u);
}

namespace {

// One word per HUD text entry, 52 in all. The word after them, at 0x80810920 + 52 * 4 =
// 0x808109F0, is the current state. In these tests 0x400 marks entries of the right side, 0 those
// of the left, and 0x800 a slot the call did not touch.
constexpr uint32_t anchors = 0x80810920;
constexpr uint32_t text_count = 0x80331360;

// HUD text queue: each entry added counts one more at 0x80331360.
struct Hud {
    Harness h;
    std::vector<std::string> texts;
    std::vector<std::array<uint32_t, 4>> entries;
    Fake<fn::func_802D6554> text{[this](uint8_t* rdram, velkor_context* ctx) { add(rdram, ctx, false); }};
    Fake<fn::func_802D62D8> number{[this](uint8_t* rdram, velkor_context* ctx) { add(rdram, ctx, true); }};

    // Records the entry and then raises the count, as the real queue does. The callers find the
    // slots of their new entries from the count before and after, so without this step no anchor
    // would be set.
    void add(uint8_t* rdram, velkor_context* ctx, bool formatted) {
        texts.push_back(text_at(h, gpr(ctx, reg::a2)));
        // An entry without a number gets 0xFFFFFFFF in its third place. The fourth is always 0.
        entries.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), formatted ? gpr(ctx, reg::a3) : 0xFFFFFFFF, 0});
        sh(rdram, text_count, static_cast<uint16_t>(lh(rdram, text_count) + 1));
    }
    explicit Hud(int16_t queued = 3) {
        load_image(h);
        h.rdram.write_words(text_count, {static_cast<uint32_t>(static_cast<uint16_t>(queued)) << 16});
        h.rdram.write_words(dl_head, {list});
    }
    // The anchor range takes one word more than the 52 slots, since the current state behind them
    // may change during a call.
    void run(velkor_func_t* f) { h.call(f, {{text_count, 2}, {anchors, 52 * 4 + 4}, head, dl}); }
    uint32_t anchor(uint32_t i) { return h.rdram.word(anchors + 4 * i); }
};

} // namespace

// Starting from a count of 3, the three texts take the slots 3 to 5. Slots 2 and 6 on either side
// must keep 0x800.
TEST(Group10_107, LeftCounterClearsTheAnchorsOfItsEntries) {
    Hud hud(3);
    hud.h.rdram.write_words(0x8033B260, {0x00070000});
    hud.run(func_802E3744);
    EXPECT_EQ(hud.texts, (std::vector<std::string>{",", "*", "%d"}));
    EXPECT_EQ(hud.entries[0], (std::array<uint32_t, 4>{22, 209, 0xFFFFFFFF, 0}));
    EXPECT_EQ(hud.entries[1][0], 38u);
    EXPECT_EQ(hud.entries[2], (std::array<uint32_t, 4>{54, 209, 7, 0}));
    EXPECT_EQ(hud.anchor(2), 0x800u);
    EXPECT_EQ(hud.anchor(3), 0u);
    EXPECT_EQ(hud.anchor(5), 0u);
    EXPECT_EQ(hud.anchor(6), 0x800u);
    // The number is the halfword read signed.
    Hud negative(3);
    negative.h.rdram.write_words(0x8033B260, {0xFFF90000});
    negative.run(func_802E3744);
    EXPECT_EQ(negative.entries[2][2], 0xFFFFFFF9u);
}

// The count is signed: from a count below zero the added entries start at slot 0.
TEST(Group10_107, AnchorsOfEntriesAddedFromANegativeCount) {
    struct Case {
        velkor_func_t* f;
        uint32_t anchor;
        uint32_t last_slot; // the count after the call, less one
    };
    // The left counter adds three entries, so the count goes from -1 to 2 and the last slot is 1.
    // The timer adds four and ends at 3, so its last slot is 2. The entry added at -1 has no slot.
    for (const Case c : {Case{func_802E3744, 0, 1}, Case{func_802E395C, 0x400, 2}}) {
        Hud hud(-1);
        Fake<fn::func_80277F50> resolve(SymbolFake::returns(0x80470000));
        Fake<fn::func_802E2CF0> icon;
        hud.run(c.f);
        EXPECT_EQ(hud.anchor(0), c.anchor);
        EXPECT_EQ(hud.anchor(c.last_slot), c.anchor);
        EXPECT_EQ(hud.anchor(c.last_slot + 1), 0x800u);
    }
}

// The counter is hidden when the blink byte is 1 and the frame is 8, but not at frame 7. From 100
// on the "*" is dropped and the number moves left from 272 to 258 to make room for the third
// digit.
TEST(Group10_107, RightCounterBlinksAndAnchorsRight) {
    struct Case {
        uint8_t blink;
        uint32_t frame;
        int16_t value;
        std::vector<std::string> texts;
        std::vector<uint32_t> xs; // every entry is on row 209
    };
    const Case cases[] = {
        {0, 8, 42, {"-", "*", "%d"}, {242, 258, 272}},
        {1, 7, 99, {"-", "*", "%d"}, {242, 258, 272}},
        {0, 0, 100, {"-", "%d"}, {242, 258}},
        {0, 0, -5, {"-", "*", "%d"}, {242, 258, 272}}, // the value is signed
        {1, 8, 42, {}, {}},
        {2, 8, 42, {"-", "*", "%d"}, {242, 258, 272}}, // only the byte 1 blinks
    };
    for (const Case& c : cases) {
        // Starts at 50 so that the entries run over the end of the 52 slots.
        Hud hud(50);
        hud.h.rdram.write_words(0x803316D4, {uint32_t{c.blink} << 24});
        hud.h.rdram.write_words(frame_counter, {c.frame});
        hud.h.rdram.write_words(0x8033B264, {static_cast<uint32_t>(static_cast<uint16_t>(c.value)) << 16});
        hud.run(func_802E380C);
        EXPECT_EQ(hud.texts, c.texts);
        if (!c.texts.empty()) {
            ASSERT_EQ(hud.entries.size(), c.xs.size());
            for (size_t i = 0; i < c.xs.size(); ++i) {
                EXPECT_EQ(hud.entries[i][0], c.xs[i]) << i;
                EXPECT_EQ(hud.entries[i][1], 209u) << i;
            }
            EXPECT_EQ(hud.entries.back()[2], static_cast<uint32_t>(c.value));
            // Entries 50 and 51 are anchored; 52 and above have no slot.
            EXPECT_EQ(hud.anchor(49), 0x800u);
            EXPECT_EQ(hud.anchor(50), 0x400u);
            EXPECT_EQ(hud.anchor(51), 0x400u);
            EXPECT_EQ(hud.h.rdram.word(0x808109F0), 0x800u); // the current state is not a slot
        }
    }
}

// The time counts 30 to the second: 1799 is less than the 1800 of a minute, 1799 / 30 gives 59
// seconds, and the remaining 29 / 3 gives 9 tenths. One more would show a full minute.
TEST(Group10_107, TimerOf1799IsZeroMinutesFiftyNineSecondsNineTenths) {
    Hud hud(0);
    hud.h.rdram.write_words(0x8033B26C, {1799u << 16});
    Fake<fn::func_80277F50> resolve(SymbolFake::returns(0x80470000));
    // The two textures at +0xE0 and +0xE4 of the resolved table are the ones the two icons must
    // receive.
    hud.h.rdram.write_words(0x804700E0, {0x0A0000E0, 0x0A0000E4});
    std::vector<std::array<uint32_t, 3>> icons;
    Fake<fn::func_802E2CF0> icon([&](uint8_t*, velkor_context* ctx) {
        icons.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
    });
    hud.run(func_802E395C);
    EXPECT_EQ(hud.texts, (std::vector<std::string>{"TIME", "%0d", "%02d", "%d"}));
    EXPECT_EQ(hud.entries[0], (std::array<uint32_t, 4>{170, 185, 0xFFFFFFFF, 0}));
    EXPECT_EQ(hud.entries[1], (std::array<uint32_t, 4>{229, 185, 0, 0}));
    EXPECT_EQ(hud.entries[2], (std::array<uint32_t, 4>{249, 185, 59, 0}));
    EXPECT_EQ(hud.entries[3], (std::array<uint32_t, 4>{283, 185, 9, 0}));
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hud.anchor(i), 0x400u);
    }
    EXPECT_EQ(resolve.calls()[0].a[0], 0x02007700u);
    EXPECT_EQ(icons, (std::vector<std::array<uint32_t, 3>>{{239, 32, 0x0A0000E0}, {274, 32, 0x0A0000E4}}));
    // The six words from 0x64000017 to 0x000003C0 go with the change of the current state. The
    // icon test below starts with that state already at 0x400 and does not get them.
    EXPECT_EQ(written(hud.h),
              (std::vector<uint32_t>{0x06000000, 0x02011AC0, 0x64000017, 0, 0x64000005, 0x01000000, 0, 0x000003C0,
                                     0x64000006, 0x00400400, 0xFB000000, 0xFB000000, 0x64000006, 0x00800800, 0, 0,
                                     0x64000018, 0, 0x06000000, 0x02011B28}));
    // The state must be back at 0x800 after the call, or what is drawn next would be taken as
    // already moved.
    EXPECT_EQ(hud.h.rdram.word(0x808109F0), 0x800u);
}

// Any nonzero state draws the base icon 0xA0. The low three bits add a second icon for 1, 2 or 4,
// and 0x08 or 0x10 adds one below or above through the variant function. These parts are compared
// as whole values: 0x1B has two bits set in each, matches none of them, and leaves the base icon
// alone.
TEST(Group10_107, IconsByStateBits) {
    struct Case {
        uint16_t state;
        std::vector<std::array<uint32_t, 4>> icons; // x, y, texture, variant
    };
    const Case cases[] = {
        {0, {}},
        {0x01, {{266, 205, 0xA0, 0}, {282, 205, 0xA4, 0}}},
        {0x0A, {{266, 205, 0xA0, 0}, {282, 205, 0xA8, 0}, {270, 221, 0xB4, 1}}},
        {0x14, {{266, 205, 0xA0, 0}, {282, 205, 0xAC, 0}, {270, 197, 0xB0, 1}}},
        {0x1B, {{266, 205, 0xA0, 0}}},
    };
    for (const Case& c : cases) {
        Hud hud(0);
        hud.h.rdram.write_words(0x80332608, {uint32_t{c.state} << 16});
        hud.h.rdram.write_words(0x808109F0, {0x400}); // already at the left edge: no second push
        hud.h.rdram.write_words(0x80470000, {0xA0, 0xA4, 0xA8, 0xAC, 0xB0, 0xB4});
        Fake<fn::func_80277F50> resolve(SymbolFake::returns(0x80470000));
        std::vector<std::array<uint32_t, 4>> icons;
        // Both fakes fill the same vector, so the order across the two functions is checked too.
        // The last number tells which one was called.
        Fake<fn::func_802E2CF0> icon([&](uint8_t*, velkor_context* ctx) {
            icons.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2), 0});
        });
        Fake<fn::func_802E2E58> variant([&](uint8_t*, velkor_context* ctx) {
            icons.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2), 1});
        });
        hud.run(func_802E3B3C);
        EXPECT_EQ(icons, c.icons) << c.state;
        // State 0 returns before the setup words are written, so the list stays empty.
        if (c.state == 0) {
            EXPECT_TRUE(written(hud.h).empty());
        } else {
            EXPECT_EQ(written(hud.h),
                      (std::vector<uint32_t>{0x06000000, 0x02011AC0, 0x64000006, 0x00400400, 0xFB000000, 0xFB000000,
                                             0x64000006, 0x00800800, 0, 0, 0x64000018, 0, 0x06000000, 0x02011B28}));
        }
    }
}
