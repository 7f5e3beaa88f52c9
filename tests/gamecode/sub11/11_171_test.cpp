// View drawing commands.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::Call;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

// current_view is the address of a pointer, so a test plants view there before calling a function
// that is given no view argument. The two planted views lie 0x1000 apart, which keeps their
// fields, up to +0x8C, from overlapping.
constexpr uint32_t current_view = 0x801A8868;
constexpr uint32_t view = 0x80290000;
constexpr uint32_t owner = 0x80291000;
constexpr uint32_t slots = 0x80380000;

using Command = std::pair<uint32_t, uint32_t>;

// The command-slot taker as its service entry says: the next 8-byte slot, counted.
struct Commands {
    Harness h;
    uint32_t next = slots;
    // The lambda captures this and moves next forward, so a Commands has to stay where it was
    // constructed.
    Fake<fn::func_8019B158> take{[this](uint8_t*, velkor_context* ctx) {
        set_gpr(ctx, reg::v0, next);
        next += 8;
    }};
    // Commands come back in the order their slots were taken, even if the words were filled in
    // later. Comparing the whole list therefore also checks how many slots were used.
    std::vector<Command> list() {
        std::vector<Command> out;
        for (uint32_t at = slots; at < next; at += 8) {
            out.emplace_back(h.rdram.word(at), h.rdram.word(at + 4));
        }
        return out;
    }
    // The link to an owner at +0x88 is not written here; tests that need it plant it themselves.
    void plant_view(uint32_t at, float x, float y, float w, float hgt, uint32_t flags = 0) {
        h.rdram.write_f32(at + 0x3C, x);
        h.rdram.write_f32(at + 0x40, y);
        h.rdram.write_f32(at + 0x54, w);
        h.rdram.write_f32(at + 0x58, hgt);
        h.rdram.write_words(at + 0x34, {flags});
    }
};

// The lower right corner goes into the first word, each coordinate cut to 10 bits and placed above
// two fraction bits: (319, 239) gives 0xF64FC3BC.
uint32_t rect0(uint32_t lrx, uint32_t lry) { return 0xF6000000 + ((lrx & 0x3FF) << 14) + ((lry & 0x3FF) << 2); }
uint32_t rect1(uint32_t ulx, uint32_t uly) { return ((ulx & 0x3FF) << 14) + ((uly & 0x3FF) << 2); }

} // namespace

// Rectangle ends are inclusive, so 0 + 320 ends at 319. The second case shows that the sum is
// formed before truncation: -3.5 + 50 - 1 is 45.5, hence 45, where truncating -3.5 first would
// give 46. Its 0x3FF is not a masked -3 either, which would be 0x3FD.
TEST(Group11_171, FillingAViewUsesItsColourAndRectangle) {
    struct Case {
        float x, y, w, h;
        uint32_t word0, word1;
    };
    const Case cases[] = {
        {0, 0, 320, 240, rect0(319, 239), rect1(0, 0)},
        {-3.5f, 10.9f, 50, 20, rect0(45, 29), rect1(0x3FF, 10)}, // a negative corner lands on 0x3FF
    };
    for (const Case& c : cases) {
        Commands k;
        Fake<fn::func_8019E780> colour_image;
        Fake<fn::func_8019E438> fill_state;
        k.h.rdram.write_words(current_view, {view});
        k.plant_view(view, c.x, c.y, c.w, c.h);
        k.h.call(func_801A1C70, {{slots, 0x100}});
        EXPECT_EQ(k.list(), (std::vector<Command>{{0xE7000000, 0}, {c.word0, c.word1}, {0xE7000000, 0}}));
        EXPECT_EQ(fill_state.calls().at(0).a[0], view + 0x7C);
        EXPECT_EQ(colour_image.calls().size(), 1u);
        const auto& log = gvda::testing::call_log();
        EXPECT_EQ(log[1].callee, fn::func_8019E780);
        EXPECT_EQ(log[2].callee, fn::func_8019E438);
    }
}

// The rectangle comes from the view (10 + 100 - 1 = 109, 20 + 50 - 1 = 69), while the target comes
// from the owner: its width less one, 319, and its pointer at +0x8C without the top bits.
TEST(Group11_171, TheDepthClearDrawsIntoTheOwnersDepthBuffer) {
    Commands k;
    Fake<fn::func_8019E780> colour_image;
    Fake<fn::func_8019E724> depth_image;
    k.h.rdram.write_words(current_view, {view});
    k.plant_view(view, 10, 20, 100, 50);
    k.h.rdram.write_words(view + 0x88, {owner});
    k.plant_view(owner, 0, 0, 320, 240);
    k.h.rdram.write_words(owner + 0x8C, {0x80123440});
    k.h.call(func_801A1FB0, {{slots, 0x100}});
    EXPECT_EQ(k.list(), (std::vector<Command>{{0xE7000000, 0},
                                              {0xBA001402, 0x00300000},
                                              {0xB900031D, 0x0F0A4000},
                                              {0xFF100000 + 319, 0x00123440},
                                              {0xF7000000, 0xFFFCFFFC},
                                              {rect0(109, 69), rect1(10, 20)},
                                              {0xE7000000, 0}}));
    EXPECT_EQ(depth_image.calls().size(), 1u);
    // The 0xFF command has pointed drawing at the depth buffer, so func_8019E780 must come after
    // the last slot is taken, or later drawing would still land there.
    EXPECT_EQ(gvda::testing::call_log().back().callee, fn::func_8019E780);
}

TEST(Group11_171, ModeSwitchesAndTheEmptyFunctions) {
    {
        Commands k;
        Fake<fn::func_801A1B40> render_mode;
        k.h.call(func_801A2450, {{slots, 0x100}});
        EXPECT_EQ(k.list(), (std::vector<Command>{{0xBA001402, 0}}));
        EXPECT_EQ(render_mode.calls().size(), 1u);
    }
    {
        Commands k;
        k.h.args({0}).call(func_801A24C8, {{slots, 0x100}});
        EXPECT_EQ(k.list(), (std::vector<Command>{{0xBB000000, 0x80008000}, {0xFCFFFFFF, 0xFFFE793C}}));
    }
    {
        Commands k;
        // Clearing the top three bits turns 0x801B5290 into the 0x001B5290 expected in the
        // command.
        Fake<fn::osVirtualToPhysical_velkor> physical([](uint8_t*, velkor_context* ctx) {
            set_gpr(ctx, reg::v0, gpr(ctx, reg::a0) & 0x1FFFFFFF);
        });
        k.h.args({1}).call(func_801A24C8, {{slots, 0x100}});
        EXPECT_EQ(k.list(), (std::vector<Command>{{0x06000000, 0x001B5290}}));
    }
    // These two calls have no expectations; they pass by returning.
    Harness h;
    h.call(func_801A24A0);
    h.args({5}).call(func_801A24B4);
}

// Edges are pixels times four: 10 + 100 gives 440. A view outside its owner keeps one pixel, from
// 319 * 4 = 1276 to 1280, so the scissor never becomes empty in these cases.
TEST(Group11_171, TheScissorIsTheViewClippedByItsOwner) {
    struct Case {
        std::array<float, 4> view, owner; // x, y, width, height
        uint32_t flags;
        std::array<uint32_t, 4> scissor; // x0, y0, x1, y1 in quarter pixels
    };
    const Case cases[] = {
        {{10, 20, 100, 50}, {0, 0, 320, 240}, 0, {40, 80, 440, 280}},
        {{300, 0, 100, 240}, {0, 0, 320, 240}, 0x10, {1200, 0, 1280, 960}},   // right edge from the owner
        {{400, 300, 10, 10}, {0, 0, 320, 240}, 0, {1276, 956, 1280, 960}},   // outside: one pixel
        {{320, 240, 10, 10}, {0, 0, 320, 240}, 0, {1276, 956, 1280, 960}},   // starting at the owner's end: one pixel
        {{0, 0, 320, 240}, {0, 0, 320, 240}, 0, {0, 0, 1280, 960}},           // equal edges
    };
    for (const Case& c : cases) {
        Commands k;
        Fake<fn::func_801A194C> state;
        Fake<fn::func_801A1B40> render_mode;
        k.plant_view(view, c.view[0], c.view[1], c.view[2], c.view[3], c.flags);
        k.plant_view(owner, c.owner[0], c.owner[1], c.owner[2], c.owner[3]);
        k.h.rdram.write_words(view + 0x88, {owner});
        k.h.args({view}).call(func_801A2588, {{slots, 0x100}});
        std::vector<Command> expected = {
            {0xED000000 + (c.scissor[0] << 12) + c.scissor[1], (c.scissor[2] << 12) + c.scissor[3]},
            {0xB6000000, 0xFFFFFFFF},
            {0xB7000000, 0x00022204}};
        // Flag 0x10 adds one more mode bit, set after the common ones because the 0xB6 command has
        // just cleared them all.
        if (c.flags & 0x10) {
            expected.push_back({0xB7000000, 0x00000001});
        }
        expected.push_back({0xE7000000, 0});
        EXPECT_EQ(k.list(), expected);
        const auto& log = gvda::testing::call_log();
        // The sizes are unsigned, so a shorter log would make the indexes below wrap around;
        // ASSERT ends the test first.
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[log.size() - 3].callee, fn::func_801A194C);
        EXPECT_EQ(log[log.size() - 2].callee, fn::func_801A1B40);
    }
}
