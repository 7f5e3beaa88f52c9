// Collision data loading.
#include "collision_kit.h"
#include "game_test_kit.h"
#include "layout_kit.h"

#include <array>
#include <bit>
#include <cmath>
#include <vector>

using namespace gvda;
using namespace gvda::testing;

namespace {

// The stream's address lives in this word, so a function that consumes input reports how far it
// read by writing the word back; the tests measure consumption as an offset from stream.
constexpr uint32_t holder = 0x80230000; // a stream pointer held in memory
constexpr uint32_t table = 0x80231000;  // vertex table
constexpr uint32_t stream = 0x80280000;
constexpr uint32_t object = 0x80340000;
// A Range is a start and a length, so this one ends at 0x80400000 and takes in holder, table,
// stream and object together.
constexpr Range everything{0x80200000, 0x200000};

// Stands in for the square root routine: argument in float register 12, result in register 0. A
// Services must be alive while a surface is built, because the length of the normal comes from
// this call.
struct Services {
    Fake<fn::func_80323A50> root{[](uint8_t*, velkor_context* ctx) { set_f32(ctx, 0, std::sqrt(get_f32(ctx, 12))); }};
};

// Entry i lands at at + 2 * i. Vertex tables use it too, since a vertex is three consecutive s16
// values, 6 bytes.
void plant_stream(Harness& h, uint32_t at, std::initializer_list<int16_t> words) { h.rdram.plant_table<int16_t>(at, words); }
// The halfword reads back unsigned, so without the cast a stored -300 would compare as 65236.
int16_t s16(Harness& h, uint32_t a) { return static_cast<int16_t>(h.rdram.half(a)); }

} // namespace

TEST(Group17_124, TypesWithAParameterAndTypesWithFlags) {
    Harness h;
    // Besides the seven types that answer 1, the list holds near neighbours such as 3, 5, 38 and
    // 46, and 118, which belongs to the other function's set.
    for (int16_t type : {4, 14, 36, 37, 39, 44, 45, 0, 3, 5, 38, 46, 118, -1}) {
        const bool param = type == 4 || type == 14 || type == 36 || type == 37 || type == 39 || type == 44 || type == 45;
        // Widening through int32_t keeps the sign, so type -1 reaches the register as 0xFFFFFFFF
        // and not as 0x0000FFFF.
        h.args({static_cast<uint32_t>(static_cast<int32_t>(type))}).sets({reg::v0});
        h.call(func_80382F84);
        EXPECT_EQ(h.v0(), param ? 1u : 0u) << type;
    }
    // 121 is the gap between 120 and 122, so a plain range check from 118 to 122 would fail here.
    for (int16_t type : {118, 119, 120, 122, 117, 121, 123, 4}) {
        const bool flagged = type == 118 || type == 119 || type == 120 || type == 122;
        h.args({static_cast<uint32_t>(static_cast<int32_t>(type))}).sets({reg::v0});
        h.call(func_80382FEC);
        // The answer is 2, not 1, because it is a flag bit: the object test below finds type 118
        // stored with flags 3, which is 1 and 2 together, and type 4 with 1.
        EXPECT_EQ(h.v0(), flagged ? 2u : 0u) << type;
    }
}

TEST(Group17_124, SurfaceFromThreeIndices) {
    // low and high are the smallest and largest vertex y widened by 5. The flat triangle at y = 50
    // gives 45 and 55; the sloped one spans 0 to 100 and gives -5 and 105.
    struct Case {
        std::array<int16_t, 3> indices;
        std::array<double, 3> normal;
        double d;
        int16_t low, high;
    };
    const Case cases[] = {
        {{0, 1, 2}, {0, 1, 0}, -50, 45, 55},
        {{3, 4, 5}, {0, std::sqrt(0.5), -std::sqrt(0.5)}, 0, -5, 105},
    };
    // Each case plants the collision state afresh, which is why every surface is expected in the
    // first pool slot.
    for (const Case& c : cases) {
        Services s;
        Harness h;
        plant_collision(h.rdram);
        // Vertices 0 to 2 lie flat at y = 50. Their edges (0, 0, 100) and (100, 0, -100) cross to
        // (0, 10000, 0), hence the normal (0, 1, 0) and d = -50. Vertices 3 to 5 cross to (0,
        // 10000, -10000), a plane through the origin with d = 0.
        plant_stream(h, table, {0, 50, 0, 0, 50, 100, 100, 50, 0, 0, 0, 0, 0, 100, 100, 100, 0, 0});
        plant_stream(h, stream, {c.indices[0], c.indices[1], c.indices[2]});
        h.rdram.write_words(holder, {stream});
        // The vertex table comes first here, while func_80383614 and func_80383828 take holder
        // first.
        h.args({table, holder}).sets({reg::v0});
        h.call(func_80382B7C, {everything, {0x8036116C, 8}});
        const uint32_t surf = h.v0();
        ASSERT_EQ(surf, surface_pool_base);
        EXPECT_EQ(h.rdram.word(holder), stream); // not advanced
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(h.rdram.f32(surf + 0x1C + 4 * i), c.normal[i], 1e-6);
        }
        EXPECT_NEAR(h.rdram.f32(surf + 0x28), c.d, 1e-4);
        EXPECT_EQ(s16(h, surf + 6), c.low);
        EXPECT_EQ(s16(h, surf + 8), c.high);
        // The three vertices are copied into the surface as nine halfwords from 0x0A, ending
        // exactly where the normal starts at 0x1C. In the table, vertex n begins at 6 * n bytes.
        for (int k = 0; k < 3; ++k) {
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(h.rdram.half(surf + 0x0A + 6 * k + 2 * a), h.rdram.half(table + 6 * c.indices[k] + 2 * a));
            }
        }
    }
    // Two equal vertices: no normal, no surface taken.
    Services s;
    Harness h;
    plant_collision(h.rdram);
    plant_stream(h, table, {0, 50, 0, 0, 50, 100});
    // Indices 0, 0, 1 make the first edge zero, so the cross product and its length are zero and
    // there is nothing to divide by.
    plant_stream(h, stream, {0, 0, 1});
    h.rdram.write_words(holder, {stream});
    h.args({table, holder}).sets({reg::v0});
    h.call(func_80382B7C);
    // A result of 0 is how the caller learns that the triangle was dropped.
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.word(surfaces_used), 0u);
}

TEST(Group17_124, VertexTableAndRegionReaders) {
    Harness h;
    // A count of 2 means six coordinates, so reading stops at byte 2 + 12 = 14, and the 99 behind
    // them must stay unread. The returned address is that of the first vertex, past the count.
    plant_stream(h, stream, {2, 1, 2, 3, 4, 5, 6, 99});
    h.rdram.write_words(holder, {stream});
    h.args({holder}).sets({reg::v0});
    h.call(func_803831D0, {{holder, 4}});
    EXPECT_EQ(h.v0(), stream + 2);
    EXPECT_EQ(h.rdram.word(holder), stream + 14);

    // Each region takes six words, so two of them and the count make 13 words, 26 bytes. The sixth
    // word of a region is the value stored per region.
    plant_stream(h, stream, {2, 1, 0, 0, 10, 10, 300, 2, -5, -5, 5, 5, -200, 99});
    h.rdram.write_words(holder, {stream});
    h.args({holder});
    h.call(func_80383228, {{holder, 4}, {0x80361184, 12}});
    // The saved pointer still includes the count word, unlike the result of func_803831D0.
    EXPECT_EQ(h.rdram.word(0x80361184), stream);
    EXPECT_EQ(h.rdram.word(0x80361188), 300u);
    // The s16 is sign-extended when it is stored as a full word.
    EXPECT_EQ(h.rdram.word(0x8036118C), static_cast<uint32_t>(-200));
    EXPECT_EQ(h.rdram.word(holder), stream + 26);
}

TEST(Group17_124, ALevelStreamIsLoadedIntoTheStaticGrid) {
    // The first halfword of the placement list chooses the loader: 5 calls func_802E2690, 40 calls
    // func_802E2414, and -1 calls neither.
    for (int16_t first_placement : {5, 40, -1}) {
        Services s;
        // Argument a1 points at the loader's read position, so the fake has to advance it. With n
        // = 2 it skips 2 + 4 = 6 bytes; otherwise the loader would take the section's own data for
        // commands.
        Fake<fn::func_802E28EC> specials([](uint8_t* rdram, velkor_context* ctx) {
            const uint32_t p = gpr(ctx, reg::a1); // the test's section: s16 n, then n words
            sw(rdram, p, lw(rdram, p) + 2 + 2 * static_cast<uint32_t>(lh(rdram, lw(rdram, p))));
        });
        Fake<fn::func_802E2414> many;
        Fake<fn::func_802E2690> few;
        Harness h;
        plant_collision(h.rdram);
        // A type 4 triangle is four words, three indices and a parameter; a type 3 triangle is
        // only three. Getting a length wrong would put the reader out of step for every later
        // section.
        plant_stream(h, stream, {
            0x40, 4, -1000, 0, -1000, -1000, 0, 1000, 1000, 0, -1000, 1000, 0, 1000, // vertex table
            4, 1, 0, 1, 2, -300,                                                     // type 4, parameter -300
            0x41, 0x45, 0x64,                                                        // nothing
            0x44, 1, 9, -100, -100, 100, 100, 300,                                   // one region
            3, 2, 0, 0, 1, 1, 3, 2,                                                  // type 3: degenerate, then a floor
            0x43, 2, 0x7777, 0x7777,                                                 // special objects
            0x42, 0x4000});
        // One byte is used per triangle, not per surface, so three triangles consume 7, 8 and 9
        // and leave 10 unused.
        h.rdram.write(0x80232000, {7, 8, 9, 10});
        h.rdram.plant_table<int16_t>(0x80233000, {first_placement});
        h.args({3, stream, 0x80232000, 0x80233000});
        h.call(func_803833B8, {everything, {0x80361160, 0x40}, {0x8038BE90, 0x3010}});

        EXPECT_EQ(h.rdram.word(surfaces_used), 2u);
        // After the load these two words must match the totals of surfaces and nodes in use.
        EXPECT_EQ(h.rdram.word(0x80361178), 2u);
        EXPECT_EQ(h.rdram.word(0x80361174), h.rdram.word(nodes_used));
        // Surfaces are 48 bytes apart; the dropped triangle leaves no gap between them.
        const uint32_t a = surface_pool_base, b = surface_pool_base + 48;
        EXPECT_EQ(s16(h, a), 4);
        EXPECT_EQ(s16(h, a + 2), -300);
        EXPECT_EQ(h.rdram.byte(a + 5), 7u);
        EXPECT_EQ(s16(h, b), 3);
        EXPECT_EQ(s16(h, b + 2), 0);
        EXPECT_EQ(h.rdram.byte(b + 5), 9u); // the degenerate triangle used room byte 8
        EXPECT_EQ(h.rdram.word(0x80361188), 300u);
        // x and z from -1000 to 1000: cells 6 to 9.
        EXPECT_EQ(cell_surfaces(h.rdram, static_grid, 6, 6, 0), (std::vector<uint32_t>{a, b}));
        EXPECT_EQ(cell_surfaces(h.rdram, static_grid, 9, 9, 0), (std::vector<uint32_t>{a, b}));
        // Cell 10 is the first beyond the triangles' reach in x, so this pins the upper edge of
        // the range.
        EXPECT_TRUE(cell_surfaces(h.rdram, static_grid, 10, 9, 0).empty());
        ASSERT_EQ(specials.calls().size(), 1u);
        EXPECT_EQ(specials.calls()[0].a[0], 3u);
        EXPECT_EQ(many.calls().size(), first_placement == 40 ? 1u : 0u);
        EXPECT_EQ(few.calls().size(), first_placement == 5 ? 1u : 0u);
        // With -1 both lists are empty and this loop checks nothing; the two counts above cover
        // that case.
        for (const auto* calls : {&many.calls(), &few.calls()}) {
            for (const auto& call : *calls) {
                EXPECT_EQ(call.a[0], 3u);
                EXPECT_EQ(call.a[1], 0x80233000u);
            }
        }
    }
}

TEST(Group17_124, AStreamWhoseCountRunsPastItsDataStopsCleanly) {
    Services s;
    Harness h;
    plant_collision(h.rdram);
    // This halfword limits the pool: ten good triangles follow, yet only three surfaces are made.
    h.rdram.plant_table<int16_t>(0x8038EEA0, {3});
    // The stream claims 30000 triangles of type 1 but carries ten, so the load has to stop on the
    // full pool and not on the count.
    std::vector<int16_t> words{0x40, 3, 0, 0, 0, 0, 0, 100, 100, 0, 0, 1, 30000};
    for (int i = 0; i < 10; ++i) {
        words.insert(words.end(), {0, 1, 2});
    }
    h.rdram.plant_table<int16_t>(stream, std::span<const int16_t>(words));
    // Both the room bytes and the placement list are null in this load.
    h.args({1, stream, 0, 0});
    h.call(func_803833B8, {everything, {0x80361160, 0x40}, {0x8038BE90, 0x3010}});
    EXPECT_EQ(h.rdram.word(surfaces_used), 3u);
    EXPECT_EQ(h.rdram.word(0x80361178), 3u);
}

TEST(Group17_124, ObjectVerticesGoThroughTheObjectsMatrix) {
    // A null matrix pointer at object + 0x50 makes the function build the matrix first; a pointer
    // already set skips that step.
    for (uint32_t matrix_pointer : {0u, object + 0x21C}) {
        Fake<fn::func_802A2930> build;
        Fake<fn::func_8029DDA8> scaled([](uint8_t* rdram, velkor_context* ctx) {
            // The translation sits in elements 12 to 14. Vertex (1, -2, 3) becomes 1.5 + 10, -3 +
            // 20 and 4.5 + 30.
            const float m[16] = {1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1.5f, 0, 10, 20, 30, 1};
            for (uint32_t i = 0; i < 16; ++i) {
                swc1(rdram, gpr(ctx, reg::a1) + 4 * i, m[i]);
            }
        });
        Harness h;
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(object + 0x50, {matrix_pointer});
        plant_stream(h, stream, {2, 1, -2, 3, -7, 0, 0, 0x5555});
        h.rdram.write_words(holder, {stream});
        h.args({holder, table});
        h.call(func_80383614, {{holder, 4}, {table, 12}, {object + 0x50, 4}});
        EXPECT_EQ(h.rdram.word(holder), stream + 14);
        // The -0.5 comes from -7 * 1.5 + 10. It tells truncation toward zero, which gives 0, from
        // rounding down, which would give -1.
        const int16_t expected[6] = {11, 17, 34, 0, 20, 30}; // 11.5, 17, 34.5, -0.5 truncated
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(s16(h, table + 2 * i), expected[i]) << i;
        }
        // Both runs end with the same pointer, whether it was planted or set by the function.
        EXPECT_EQ(h.rdram.word(object + 0x50), object + 0x21C);
        EXPECT_EQ(build.calls().size(), matrix_pointer == 0 ? 1u : 0u);
        for (const auto& call : build.calls()) {
            // The fourth entry is taken from the call itself, so only the first three arguments
            // are pinned.
            EXPECT_EQ(call.a, (std::array<uint32_t, 4>{object, 6, 18, call.a[3]}));
        }
        ASSERT_EQ(scaled.calls().size(), 1u);
        EXPECT_EQ(scaled.calls()[0].a[0], object);
        EXPECT_EQ(scaled.calls()[0].a[2], object + 0x21C);
    }
}

TEST(Group17_124, ObjectTrianglesGoToTheDynamicGridWithTheirOwner) {
    struct Case {
        int16_t type;
        uint32_t behaviour;
        uint8_t flags, room;
        int16_t param;
        uint32_t length;
    };
    // Type and count take 4 bytes. A type 4 triangle adds 8 because it owns the trailing 66; a
    // type 118 triangle adds 6, leaves the 66 unread and stores parameter 0.
    for (const Case& c : {Case{4, 0x80250000, 1, 5, 66, 4 + 8}, Case{118, 0x80250004, 3, 0, 0, 4 + 6}}) {
        Services s;
        LayoutServices seg;
        Harness h;
        plant_collision(h.rdram);
        // This base makes offset 0x1C34 of segment 0x13 land on 0x80250000, the first case's
        // behaviour, which gets room 5. The second behaviour is 4 bytes further and gets room 0.
        h.rdram.write_words(segment_table + 4 * 0x13, {0x00250000 - 0x1C34});
        h.rdram.write_words(0x80361160, {object});
        h.rdram.write_words(object + 0x20C, {c.behaviour});
        plant_stream(h, table, {-100, 10, -100, -100, 10, 100, 100, 10, -100});
        plant_stream(h, stream, {c.type, 1, 0, 1, 2, 66});
        h.rdram.write_words(holder, {stream});
        h.args({holder, table});
        h.call(func_80383828, {everything, {0x8036116C, 8}, {0x8038BE90, 0x3010}});
        EXPECT_EQ(h.rdram.word(holder), stream + c.length);
        const uint32_t surf = surface_pool_base;
        // The surface records the object it belongs to.
        EXPECT_EQ(h.rdram.word(surf + 0x2C), object);
        EXPECT_EQ(s16(h, surf), c.type);
        EXPECT_EQ(s16(h, surf + 2), c.param);
        EXPECT_EQ(h.rdram.byte(surf + 4), c.flags);
        EXPECT_EQ(h.rdram.byte(surf + 5), c.room);
        EXPECT_EQ(cell_surfaces(h.rdram, dynamic_grid, 7, 7, 0), (std::vector<uint32_t>{surf}));
        EXPECT_TRUE(cell_surfaces(h.rdram, static_grid, 7, 7, 0).empty());
    }
}

// The normal is scaled by the single reciprocal 1 / m and d = -((nx x1 + ny y1) + nz z1): with this
// triangle, x / m or another grouping of d rounds differently.
TEST(Group17_124, SurfaceNormalAndOffsetKeepTheirSingleOrder) {
    // The second triangle's squared lengths summed left to right give 0x53814E8F (the last two
    // summed first: 0x53814E8E), and each normal component then differs.
    const std::array<int16_t, 9> triangles[] = {{658, -1788, 1690, -1358, -1537, -478, -79, 1557, -991},
                                                {-768, 154, -945, 4, -1653, -1712, -323, -926, -1937}};
    for (size_t t = 0; t < std::size(triangles); ++t) {
        SCOPED_TRACE(t);
        const auto& v = triangles[t];
        Services s;
        Harness h;
        plant_collision(h.rdram);
        // The values are spelled out because plant_stream takes an initializer list, which an
        // array cannot convert to.
        plant_stream(h, table, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
        plant_stream(h, stream, {0, 1, 2});
        h.rdram.write_words(holder, {stream});
        h.args({table, holder}).sets({reg::v0});
        h.call(func_80382B7C, {everything, {0x8036116C, 8}});
        const uint32_t surf = h.v0();
        ASSERT_EQ(surf, surface_pool_base);
        // Widened to 32 bits so that the edge products are exact integers. For the first triangle
        // the x component is 251 * -513 + 2168 * 3094 = 6579029, which a float still holds
        // exactly.
        const int32_t x1 = v[0], y1 = v[1], z1 = v[2], x2 = v[3], y2 = v[4], z2 = v[5], x3 = v[6], y3 = v[7], z3 = v[8];
        const float n0[3] = {static_cast<float>((y2 - y1) * (z3 - z2) - (z2 - z1) * (y3 - y2)),
                             static_cast<float>((x3 - x2) * (z2 - z1) - (z3 - z2) * (x2 - x1)),
                             static_cast<float>((x2 - x1) * (y3 - y2) - (x3 - x2) * (y2 - y1))};
        const float m = std::sqrt((n0[0] * n0[0] + n0[1] * n0[1]) + n0[2] * n0[2]);
        const float r = 1.0f / m;
        float n[3];
        int apart = 0;
        for (int i = 0; i < 3; ++i) {
            n[i] = n0[i] * r;
            // Counts the components for which a division would give other bits than the reciprocal
            // does.
            apart += n[i] != n0[i] / m;
            // Bits are compared, not nearness, because the variants ruled out here differ only by
            // rounding.
            EXPECT_EQ(h.rdram.word(surf + 0x1C + 4 * i), std::bit_cast<uint32_t>(n[i])) << i;
        }
        const float fx = static_cast<float>(x1), fy = static_cast<float>(y1), fz = static_cast<float>(z1);
        const float d = -((n[0] * fx + n[1] * fy) + n[2] * fz);
        if (t == 0) { // the first also tells the reciprocal from a division and the offset's order
            EXPECT_GT(apart, 0);
            // Guards the test data: if both groupings gave the same d, the last check could not
            // tell them apart.
            EXPECT_NE(d, -(n[0] * fx + (n[1] * fy + n[2] * fz)));
        }
        EXPECT_EQ(h.rdram.word(surf + 0x28), std::bit_cast<uint32_t>(d));
    }
}
