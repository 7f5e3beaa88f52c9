// Object opacity node callback.
#include "game_test_kit.h"

using namespace gvda;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t node = 0x80300000;
constexpr uint32_t obj = 0x80310000;
constexpr uint32_t other = 0x80311000;
constexpr uint32_t holder = 0x80312000;
constexpr uint32_t list = 0x80320000;

} // namespace

TEST(Group15_133, OpacityListAndBucket) {
    struct Case {
        const char* name;
        uint32_t opacity, kind, flag;
        uint16_t active;
        bool special_script, override_object, exhausted;
        // Expected half at +0x02, which starts as 0x0933. Only the high byte is replaced, with 1
        // for opaque, 5 for translucent and 6 for kind 20; the low byte 0x33 survives.
        uint16_t node_flags;
        // Expected word at +0xF0: 0 at opacity 255, otherwise 1, except that the special script
        // with a zero third argument gives 2.
        uint32_t mode;
        std::vector<uint32_t> words;
    };
    // The leading pair 0xB9000002, 3 appears only for a translucent object whose kind is not 10
    // and whose active half has bit 0x80; 0x7F has every lower bit but not that one. The opacity
    // is the low byte of the second colour word, so 0x40 gives 0xFFFFFF40.
    const std::vector<Case> cases = {
        {"opaque", 255, 0, 0, 0x80, false, false, false, 0x0133, 0, {0xFB000000, 0xFFFFFFFF, 0xB8000000, 0}},
        {"opaque kind 20", 255, 20, 0, 0x80, false, false, false, 0x0633, 0, {0xFB000000, 0xFFFFFFFF, 0xB8000000, 0}},
        {"translucent with the mode", 0x40, 0, 1, 0x80, false, false, false, 0x0533, 1,
         {0xB9000002, 3, 0xFB000000, 0xFFFFFF40, 0xB8000000, 0}},
        {"translucent kind 10", 0x40, 10, 1, 0x80, false, false, false, 0x0533, 1, {0xFB000000, 0xFFFFFF40, 0xB8000000, 0}},
        {"translucent without the bit", 0x40, 0, 1, 0x7F, false, false, false, 0x0533, 1, {0xFB000000, 0xFFFFFF40, 0xB8000000, 0}},
        {"special script", 0x10, 20, 0, 0, true, false, false, 0x0633, 2, {0xFB000000, 0xFFFFFF10, 0xB8000000, 0}},
        {"special script, a2 set", 0x10, 20, 1, 0, true, false, false, 0x0633, 1, {0xFB000000, 0xFFFFFF10, 0xB8000000, 0}},
        {"the override object", 0x20, 0, 1, 0, false, true, false, 0x0533, 1, {0xFB000000, 0xFFFFFF20, 0xB8000000, 0}},
        {"buffer exhausted", 0x40, 0, 0, 0x80, false, false, true, 0x0533, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request is 24 bytes, room for the longest list of six words, even when only four are
        // written.
        Fake<fn::func_80278F2C> take([&](uint8_t*, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a0), 24u);
            set_gpr(ctx, reg::v0, c.exhausted ? 0 : list);
        });
        // Segment 0x13 at physical 0x400000: the script's segmented address resolved.
        Fake<fn::func_80277F50> resolve([](uint8_t*, velkor_context* ctx) {
            EXPECT_EQ(gpr(ctx, reg::a0), 0x13001850u);
            set_gpr(ctx, reg::v0, 0x80400000 + (gpr(ctx, reg::a0) & 0xFFFFFF));
        });
        Harness h;
        const uint32_t x = c.override_object ? other : obj;
        // The second word is an optional holder. When it is nonzero, the object is taken from its
        // +0x1C instead, so every field below is set on x.
        h.rdram.write_words(0x8032DF00, {obj, c.override_object ? holder : 0u});
        h.rdram.write_words(holder + 0x1C, {other});
        h.rdram.write_words(x + 0x17C, {c.opacity});
        h.rdram.write(x + 0x74, {static_cast<uint8_t>(c.active >> 8), static_cast<uint8_t>(c.active)});
        // 0x13001850 resolves to 0x80400000 + 0x1850 = 0x80401850, which matches the special
        // script; 0x80409999 does not.
        h.rdram.write_words(x + 0x20C, {c.special_script ? 0x80401850u : 0x80409999u});
        // Starts at 7, a value no row expects, so a mode that was never written would show.
        h.rdram.write_words(x + 0xF0, {7});
        h.rdram.write(node + 0x02, {0x09, 0x33});
        h.rdram.write_words(node + 0x18, {c.kind});
        h.sets({reg::v0}).args({1, node, c.flag}).call(func_8029D924, {{node + 0x02, 2}, {x + 0xF0, 4}, {list, 24}});
        // An exhausted buffer gives 0 as the result, yet the node flags and the mode are still
        // expected to be updated.
        EXPECT_EQ(h.v0(), c.exhausted ? 0u : list);
        EXPECT_EQ(h.rdram.half(node + 0x02), c.node_flags);
        EXPECT_EQ(h.rdram.word(x + 0xF0), c.mode);
        for (size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(h.rdram.word(list + 4 * static_cast<uint32_t>(i)), c.words[i]) << i;
        }
    }
}

TEST(Group15_133, OtherCodesChangeNothing) {
    Fake<fn::func_80278F2C> take;
    Harness h;
    h.rdram.write_words(0x8032DF00, {obj});
    // Only code 1 builds a list in these tests; the codes here return 0 without asking for buffer
    // space.
    for (const uint32_t code : {0u, 2u, 5u}) {
        h.sets({reg::v0}).args({code, node, 0}).call(func_8029D924);
        EXPECT_EQ(h.v0(), 0u);
    }
    EXPECT_TRUE(take.calls().empty());
}
