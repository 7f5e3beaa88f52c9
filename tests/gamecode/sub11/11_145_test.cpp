// Shape vertex write-back and body description.
#include "menu_test_support.h"

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::plant_vec3;

namespace {

// Base of the bump allocator in Vertices. It lies 0x10000 bytes below the display block, which is
// the room that objects, list nodes and groups have before they would run into the display
// vertices.
constexpr uint32_t memory = 0x80300000;
constexpr uint32_t display = 0x80310000; // display vertices, 16 bytes each
constexpr Range display_range{display, 0x100};

// A group of vertex objects, each with the display vertices it lists.
struct Vertices {
    Harness h;
    uint32_t next = memory;
    // Hands out n bytes and moves on, with no bounds check and no reuse; the first call returns
    // 0x80300000.
    uint32_t take(uint32_t n) {
        const uint32_t at = next;
        next += n;
        return at;
    }
    // Lays out one vertex object: p at 0x20, d at 0x2C and the head of its display list at 0x44.
    // An empty shown leaves that head 0.
    uint32_t vertex(std::array<float, 3> p, std::array<float, 3> d, std::vector<uint32_t> shown) {
        const uint32_t v = take(0x60);
        plant_vec3(h.rdram, v + 0x20, p[0], p[1], p[2]);
        plant_vec3(h.rdram, v + 0x2C, d[0], d[1], d[2]);
        uint32_t first = 0;
        // Built back to front so that the list runs in the order of shown: for {display, display +
        // 0x10} the second address gets its node first, with link 0, and the node for display then
        // points to it and becomes the head.
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
            const uint32_t e = take(0x10);
            // These nodes link through word 0, while group() keeps its forward link in word 1. The
            // 0x5555 is no planted address, so following word 1 here would not reach another node.
            h.rdram.write_words(e, {first, 0x5555, *it});
            first = e;
        }
        h.rdram.write_words(v + 0x44, {first});
        return v;
    }
    uint32_t group(std::vector<uint32_t> members) {
        const uint32_t g = take(0x40);
        uint32_t previous = 0;
        for (const uint32_t m : members) {
            const uint32_t e = take(0x10);
            h.rdram.write_words(e, {previous, 0, m});
            // The first node hangs from the group at 0x1C, a later one from word 1 of the node
            // before it; word 0 points back.
            h.rdram.write_words(previous == 0 ? g + 0x1C : previous + 4, {e});
            previous = e;
        }
        return g;
    }
    Vertices() {
        // The known fill shows which bytes a write-back leaves alone.
        for (uint32_t i = 0; i < 0x100; i += 4) {
            h.rdram.write_words(display + i, {0xA5A5A5A5});
        }
    }
};

} // namespace

TEST(Group11_145, PositionsAndDirectionBytesGoToEveryDisplayVertex) {
    Vertices w;
    const uint32_t v1 = w.vertex({-1.5f, 300.9f, 70000.0f}, {1.0f, -1.0f, 0.5f}, {display, display + 0x10});
    const uint32_t v2 = w.vertex({5, 6, 7}, {0, 0.25f, -0.5f}, {display + 0x20});
    // The third member lists no display vertex, so its 9s must not turn up anywhere in the block.
    const uint32_t g = w.group({v1, v2, w.vertex({9, 9, 9}, {0, 0, 0}, {})});
    w.h.args({g}).call(func_801930D8, {display_range});
    for (const uint32_t dv : {display, display + 0x10}) {
        // -1.5 -> -1, 70000 -> its low 16 bits; 255, -255 -> 0x01, 127.
        EXPECT_EQ(w.h.rdram.read(dv, 16), (std::vector<uint8_t>{0xFF, 0xFF, 0x01, 0x2C, 0x11, 0x70, 0xA5, 0xA5, 0xA5, 0xA5,
                                                                 0xA5, 0xA5, 0xFF, 0x01, 0x7F, 0xA5}));
    }
    // 0.25 · 255 = 63.75 -> 0x3F and -0.5 · 255 = -127.5 -> -127, stored as 0x81: the fraction is
    // cut towards zero.
    EXPECT_EQ(w.h.rdram.read(display + 0x20, 16), (std::vector<uint8_t>{0, 5, 0, 6, 0, 7, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5,
                                                                         0xA5, 0x00, 0x3F, 0x81, 0xA5}));
    EXPECT_EQ(w.h.rdram.word(display + 0x30), 0xA5A5A5A5u);
}

TEST(Group11_145, PositionsOnlyKeepTheBytes) {
    Vertices w;
    const uint32_t v1 = w.vertex({1, 2, 3}, {1, 1, 1}, {display});
    const uint32_t v2 = w.vertex({-7, -8, -9.99f}, {1, 1, 1}, {display}); // the later one wins
    w.h.args({w.group({v1, v2})}).call(func_80193424, {display_range});
    // -9.99 -> -9 = 0xFFF7, where rounding down would give 0xFFF6. Bytes 12 to 14 keep the fill
    // although d is (1, 1, 1).
    EXPECT_EQ(w.h.rdram.read(display, 16), (std::vector<uint8_t>{0xFF, 0xF9, 0xFF, 0xF8, 0xFF, 0xF7, 0xA5, 0xA5, 0xA5,
                                                                  0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5}));
}

TEST(Group11_145, TheShapeChoosesItsWriteBack) {
    struct Case {
        uint32_t shape_bytes;
        int32_t mode;
        bool with_bytes, positions;
    };
    // The two conditions are independent: a nonzero word at shape + 0x30 calls for the full
    // write-back of the group at shape + 0x20, and mode 2 calls for the positions of the group at
    // shape + 0x24. The four rows cover both, one, the other and neither.
    const Case cases[] = {{1, 2, true, true}, {0, 2, false, true}, {1, 3, true, false}, {0, 1, false, false}};
    for (const Case& c : cases) {
        Harness h;
        Fake<fn::func_801930D8> full;
        Fake<fn::func_80193424> positions;
        constexpr uint32_t body = 0x80290000, shape = 0x80295000;
        h.rdram.write_words(body + 0x1A8, {shape});
        h.rdram.write_words(body + 0x1EC, {static_cast<uint32_t>(c.mode)});
        h.rdram.write_words(shape + 0x20, {0x80296000, 0x80297000, 0, 0, c.shape_bytes});
        h.args({body}).call(func_8019353C);
        ASSERT_EQ(full.calls().size(), c.with_bytes ? 1u : 0u);
        ASSERT_EQ(positions.calls().size(), c.positions ? 1u : 0u);
        if (c.with_bytes) {
            EXPECT_EQ(full.calls()[0].a[0], 0x80296000u);
        }
        if (c.positions) {
            EXPECT_EQ(positions.calls()[0].a[0], 0x80297000u);
        }
        // A body without a shape must reach neither routine, whatever its mode.
        h.rdram.write_words(body + 0x1A8, {0});
        h.args({body}).call(func_8019353C);
        EXPECT_TRUE(call_log().empty());
    }
}

TEST(Group11_145, TheDescriptionPassesEachFieldWithItsText) {
    for (const uint32_t shape : {0x80295000u, 0u}) {
        Harness h;
        Fake<fn::func_8019B53C> say;
        Fake<fn::func_801970CC> vector;
        Fake<fn::func_801970E8> box;
        Fake<fn::func_80197104> matrix;
        constexpr uint32_t body = 0x80290000;
        h.rdram.write_words(body + 0x34, {0x1234});
        h.rdram.write_f32(body + 0xE0, 0.5f);
        h.rdram.write_f32(body + 0xE4, -3.25f);
        h.rdram.write_f32(body + 0x1B8, 1.1f);
        h.rdram.write_words(body + 0x1A8, {shape});
        h.rdram.write_words(0x8029505C, {0x99});
        h.rdram.write_words(body + 0x1BC, {0xB1, 0, 0, 0xB2, 0xB3, 0xB4});
        h.args({body}).call(func_801939FC);
        const auto& log = call_log();
        ASSERT_EQ(log.size(), 24u);
        // Texts 12 bytes apart in the order of the fields.
        uint32_t text = 0x801B87FC;
        std::vector<uint32_t> texts;
        for (const auto& c : log) {
            if (c.callee != fn::func_80197104) {
                texts.push_back(c.a[0]);
            }
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            // Slot 16 is the text for a shape and slot 17 the one for a null shape. A run uses one
            // of the two, so the texts after them sit one slot beyond their index. The matrix call
            // carries no text and was left out above, which makes the shape's line log[17] but
            // texts[16].
            const uint32_t want = text + 12 * static_cast<uint32_t>(i >= 17 || (i == 16 && shape == 0) ? i + 1 : i);
            EXPECT_EQ(texts[i], want) << i;
        }
        EXPECT_EQ(log[0].a[1], 0x1234u);
        EXPECT_EQ(log[1].callee, fn::func_801970CC);
        EXPECT_EQ(log[1].a[1], body + 0x14);
        EXPECT_EQ(log[10].a[1], body + 0xB0);
        EXPECT_EQ(log[11].callee, fn::func_801970E8);
        EXPECT_EQ(log[11].a[1], body + 0xBC);
        EXPECT_EQ(log[13].a[2], 0x3FE00000u); // 0.5 as a double in a2:a3
        EXPECT_EQ(log[13].a[3], 0u);
        EXPECT_EQ(log[12].a[1], body + 0xD4);
        EXPECT_EQ(log[14].a[2], 0xC00A0000u); // -3.25
        EXPECT_EQ(log[14].a[3], 0u);
        // The low word shows that the field is a single: 1.1 as a true double would end in
        // 0x9999999A.
        EXPECT_EQ(log[19].a[2], 0x3FF19999u); // 1.1f widened
        EXPECT_EQ(log[19].a[3], 0xA0000000u);
        EXPECT_EQ(log[16].callee, fn::func_80197104);
        EXPECT_EQ(log[16].a[0], body + 0x128);
        if (shape != 0) {
            EXPECT_EQ(log[17].a[1], shape);
            EXPECT_EQ(log[17].a[2], 0x99u);
        }
        EXPECT_EQ(log[18].a[1], body + 0x1AC);
        EXPECT_EQ(log[20].a[1], 0xB1u);
        EXPECT_EQ(log[23].a[1], 0xB4u);
    }
}
