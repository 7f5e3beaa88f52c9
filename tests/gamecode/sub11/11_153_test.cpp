// Model file readers, on hand-made files of the in-memory archive.
#include "scene_test_support.h"

#include <cstdlib>
#include <map>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::Range;
using menu_test::FatalTrap;
using menu_test::vec3_at;
using scene_test::b;
using scene_test::returns;

namespace {

// Fixed places in the emulated memory. 1 MiB lies between heap and model, and since take turns a
// face of 0x4C bytes into 0x50, even the 4000 faces of the limit test use only 320000 bytes of it.
constexpr uint32_t archive = 0x80400000;
constexpr uint32_t heap = 0x80500000;
constexpr uint32_t model = 0x80600000;
// Buffer holding the text line being read. The word at 0x801BADD8 is the read position inside it,
// so the next character is at line plus that word.
constexpr uint32_t line = 0x801BACD8;
constexpr Range everything{0x80000000, 0x800000};

// Reads up to the terminating 0 with no limit on length, so the address has to hold planted or
// terminated text.
std::string text_of(uint8_t* rdram, uint32_t at) {
    std::string s;
    for (uint8_t c; (c = lbu(rdram, at)) != 0; ++at) {
        s.push_back(static_cast<char>(c));
    }
    return s;
}

// The field reader of the integer service: like the float field, into a word.
void integer_field(uint8_t* rdram, velkor_context* ctx) {
    uint32_t pos = lw(rdram, 0x801BADD8);
    auto at = [&](uint32_t p) { return static_cast<char>(lbu(rdram, line + p)); };
    // Tested before the blanks are skipped, so a field that starts on a line end is fatal, while a
    // rest of line made only of blanks falls through to an empty string. A caller that accepts a
    // short line has to look for the line end before asking for another integer.
    if (at(pos) == '\n' || at(pos) == '\r') {
        throw menu_test::FatalReport{0x801B8AD4, 0, 0, 0};
    }
    while (at(pos) == ' ' || at(pos) == '\t') {
        ++pos;
    }
    std::string s;
    while (at(pos) != 0 && at(pos) != ' ' && at(pos) != '\t' && at(pos) != '\n' && at(pos) != '\r') {
        s.push_back(at(pos++));
    }
    // The position stays on the character that ended the field, not past it: for "12 7" from 0 it
    // becomes 2, the blank.
    sw(rdram, 0x801BADD8, pos);
    // Also written for an empty field, where atoi gives 0; only the result in v0 tells that 0 from
    // a real one.
    sw(rdram, gpr(ctx, reg::a0), static_cast<uint32_t>(std::atoi(s.c_str())));
    returns(ctx, s.empty() ? 0 : 1);
}

// The archive with its real readers, the services of the other stretches as their callers
// use them, and recording object makers.
struct Reader {
    Harness h;
    FatalTrap trap;
    // Where the next archive entry goes. It is also the address of the zero size that currently
    // closes the archive.
    uint32_t end = archive;
    uint32_t next = heap;
    // Hands out addresses upwards, rounded to 16 bytes (0x48 takes 0x50), and never takes one
    // back. Objects therefore never overlap, and their addresses can serve as identities in the
    // tests.
    uint32_t take(uint32_t n) {
        const uint32_t at = next;
        next += (n + 15) & ~15u;
        return at;
    }
    // The lambdas that capture this keep the address of their Reader, so a Reader has to stay
    // where it was constructed.
    Fake<fn::func_801A5AEC> pass{[](uint8_t*, velkor_context* ctx) { returns(ctx, gpr(ctx, reg::a0)); }};
    // Only equality is modelled: 0 for equal texts and 1 for different ones, with no order between
    // them.
    Fake<fn::func_8018DFF0> compare{[](uint8_t* rdram, velkor_context* ctx) {
        returns(ctx, text_of(rdram, gpr(ctx, reg::a0)) == text_of(rdram, gpr(ctx, reg::a1)) ? 0 : 1);
    }};
    Fake<fn::func_8018E098> contains{[](uint8_t* rdram, velkor_context* ctx) {
        returns(ctx, text_of(rdram, gpr(ctx, reg::a0)).find(text_of(rdram, gpr(ctx, reg::a1))) != std::string::npos);
    }};
    // Requests above 0x1000 bytes get just 0x100, so the large arrays of the counted reader hardly
    // use the heap. A test may fill only the first 0x100 bytes of such an array; later writes
    // would land in the blocks handed out next.
    Fake<fn::func_8019BD58> allocate{[this](uint8_t*, velkor_context* ctx) { returns(ctx, take(gpr(ctx, reg::a0) > 0x1000 ? 0x100 : gpr(ctx, reg::a0))); }};
    Fake<fn::func_8019BB44> release;
    // The end is reached when the word at +4 of the handle is equal to or above the word at +0x50.
    Fake<fn::func_8018E128> at_end{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t f = gpr(ctx, reg::a0);
        returns(ctx, lw(rdram, f + 4) >= lw(rdram, f + 0x50) ? 1 : 0);
    }};
    Fake<fn::func_80198028> integer{integer_field};
    // atoi drops fractions, "3.5" becoming 3, so the text models loaded through a Reader use whole
    // coordinates. The result goes to float register 0.
    Fake<fn::func_8018D948> parse{[](uint8_t* rdram, velkor_context* ctx) {
        set_f32(ctx, 0, static_cast<float>(std::atoi(text_of(rdram, gpr(ctx, reg::a0)).c_str())));
    }};
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    Fake<fn::func_8018C44C> timer_start;
    Fake<fn::func_8018C598> timer_stop;
    Fake<fn::func_8017DA04> group{[this](uint8_t*, velkor_context* ctx) { returns(ctx, take(0x80)); }};
    std::vector<std::array<uint32_t, 3>> collected;
    // The result is built from the first argument, 0x100 giving 0x80700100 and 0x80 giving
    // 0x80700080, so a test can tell which call filled which word of the model.
    Fake<fn::func_8017D76C> collect{[this](uint8_t*, velkor_context* ctx) {
        collected.push_back({gpr(ctx, reg::a0), gpr(ctx, reg::a1), gpr(ctx, reg::a2)});
        returns(ctx, 0x80700000 + gpr(ctx, reg::a0));
    }};
    std::vector<uint32_t> vertices;
    // The first two floats arrive in f12 and f14, but the third comes as raw bits in a2 and is
    // stored as a word. The offsets 0x20 to 0x28 are the ones that at() and the normal fake read.
    Fake<fn::func_8019764C> vertex{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = take(0x48);
        swc1(rdram, v + 0x20, get_f32(ctx, 12));
        swc1(rdram, v + 0x24, get_f32(ctx, 14));
        sw(rdram, v + 0x28, gpr(ctx, reg::a2));
        vertices.push_back(v);
        returns(ctx, v);
    }};
    // Does nothing but record, so line-tagged vertices keep the coordinates of their text and the
    // calls can be counted.
    Fake<fn::func_801981BC> rotate;
    // The stored angles as a quarter turn of (x, y): the vector (x, y, z) becomes (-y, x, z).
    Fake<fn::func_80198228> rotate_vector{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t v = gpr(ctx, reg::a0);
        // Both values are read before either store, because the first store overwrites x. For (3,
        // 10, -2) this leaves (-10, 3, -2).
        const float x = lwc1(rdram, v), y = lwc1(rdram, v + 4);
        swc1(rdram, v, -y);
        swc1(rdram, v + 4, x);
    }};
    std::vector<uint32_t> faces;
    std::vector<std::array<float, 3>> colours;
    Fake<fn::func_801991F4> material{[this](uint8_t* rdram, velkor_context* ctx) {
        // Red and green are the bits of a2 and a3, blue is the first stack argument. The push
        // comes before the result is formed, so the first material is 0x80710001 and the second
        // 0x80710002.
        colours.push_back({bits_to_f32(gpr(ctx, reg::a2)), bits_to_f32(gpr(ctx, reg::a3)), bits_to_f32(stack_arg(rdram, ctx, 0))});
        returns(ctx, 0x80710000 + static_cast<uint32_t>(colours.size()));
    }};
    uint32_t held_before = 0; // vertices a new face of a material already holds, all `held_vertex`
    uint32_t held_vertex = 0;
    // Writes the starting count at +0x30 and that many vertex addresses from +0x34, the layout
    // corners() reads back. With held_before at 0 the face starts empty.
    Fake<fn::func_80197810> face_of{[this](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t f = take(0x4C);
        sw(rdram, f + 0x30, held_before);
        for (uint32_t i = 0; i < held_before; ++i) {
            sw(rdram, f + 0x34 + 4 * i, held_vertex);
        }
        faces.push_back(f);
        returns(ctx, f);
    }};
    // Unlike face_of, this leaves the count at +0x30 as the heap had it, so it relies on fresh
    // heap memory being zero there.
    Fake<fn::func_80197764> coloured_face{[this](uint8_t*, velkor_context* ctx) {
        const uint32_t f = take(0x4C);
        faces.push_back(f);
        returns(ctx, f);
    }};
    // Normals point up for faces whose first vertex has x above 5, down otherwise.
    Fake<fn::func_80197400> normal{[](uint8_t* rdram, velkor_context* ctx) {
        const uint32_t f = gpr(ctx, reg::a0);
        // Goes through the first vertex address at +0x34, so the face needs at least one vertex.
        // An x of exactly 5 counts as down.
        const bool up = lwc1(rdram, lw(rdram, f + 0x34) + 0x20) > 5.0f;
        swc1(rdram, f + 0x24, up ? 1.0f : -1.0f);
        swc1(rdram, f + 0x28, up ? 1.0f : -1.0f);
        swc1(rdram, f + 0x2C, 0.0f);
    }};
    Fake<fn::func_801990D0> by_material;
    Fake<fn::func_801A5AD8> order_word;
    Fake<fn::func_801A5B00> order_float;
    Reader() {
        // The word at 0x801BA320 points to the archive, which is how the real file functions find
        // the entries made by file().
        h.rdram.write_words(0x801BA320, {archive});
        menu_test::plant_text(h.rdram, 0x801B8544, "r");
        menu_test::plant_text(h.rdram, 0x801B8548, "b");
        // The strings ".bin" and "COUNTED" planted here are what contains and compare have to find
        // in memory for the entry to tell the formats apart.
        menu_test::plant_text(h.rdram, 0x801B8C98, ".bin");
        menu_test::plant_text(h.rdram, 0x801B8CA0, "r");
        menu_test::plant_text(h.rdram, 0x801B8C4C, "rb");
        menu_test::plant_text(h.rdram, 0x801B8CBC, "COUNTED");
    }
    // Appends one entry: a big-endian size, the name at +4, the data at +0x44. The name has 64
    // bytes including its 0, and a longer one would be cut into by the data. Entries follow each
    // other without padding.
    void file(const std::string& name, const std::vector<uint8_t>& data) {
        h.rdram.write(end, {static_cast<uint8_t>(data.size() >> 24), static_cast<uint8_t>(data.size() >> 16),
                            static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())});
        menu_test::plant_text(h.rdram, end + 4, name);
        h.rdram.write(end + 0x44, data);
        end += 0x44 + static_cast<uint32_t>(data.size());
        // A zero size closes the archive and is overwritten by the next entry. Empty data has the
        // same zero in its own size word.
        h.rdram.write(end, {0, 0, 0, 0});
    }
    // The bytes are stored without a terminating 0; the size alone marks where the text ends.
    void file(const std::string& name, const std::string& text) { file(name, std::vector<uint8_t>(text.begin(), text.end())); }
    // Calls the real entry with the model in a0 and the name in a1. The name stays at 0x80610000,
    // the address that the timer and binary reader checks expect.
    uint32_t load(const std::string& name) {
        menu_test::plant_text(h.rdram, 0x80610000, name);
        h.args({model, 0x80610000}).sets({reg::v0}).call(func_801997A0, {everything});
        return h.v0();
    }
    std::array<float, 3> at(uint32_t v) { return vec3_at(h.rdram, v + 0x20); }
    std::vector<uint32_t> corners(uint32_t f) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < h.rdram.word(f + 0x30); ++i) {
            out.push_back(h.rdram.word(f + 0x34 + 4 * i));
        }
        return out;
    }
};

} // namespace

TEST(Group11_153, ALineTaggedFileMakesItsVerticesAndFaces) {
    Reader r;
    // The comment, the empty line, the text after the third number and the g line must all leave
    // no trace: three vertices and two faces are the whole result.
    r.file("box", "# a comment\nv 1 2 3\n\nv 4 5 6 trailing text\nv 7 8 9\ng a group\nf 1 2 3\nf 3 1 2\n");
    const uint32_t handle = r.load("box");
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(r.h.rdram.word(0x801BADDC), handle);
    ASSERT_EQ(r.vertices.size(), 3u);
    EXPECT_EQ(r.at(r.vertices[1]), (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(r.rotate.calls().size(), 3u);
    ASSERT_EQ(r.faces.size(), 2u);
    EXPECT_EQ(r.corners(r.faces[0]), (std::vector<uint32_t>{r.vertices[0], r.vertices[1], r.vertices[2]}));
    // Vertex numbers in this format start at 1, so "f 3 1 2" means vertices[2], vertices[0],
    // vertices[1].
    EXPECT_EQ(r.corners(r.faces[1]), (std::vector<uint32_t>{r.vertices[2], r.vertices[0], r.vertices[1]}));
    EXPECT_EQ(r.coloured_face.calls()[0].f12, 1.0f);
    EXPECT_EQ(r.coloured_face.calls()[0].f14, 0.5f);
    EXPECT_EQ(r.coloured_face.calls()[0].a[2], b(1.0f));
    EXPECT_EQ(r.h.rdram.word(model + 0x38), 3u);
    EXPECT_EQ(r.h.rdram.word(model + 0x34), 2u);
    // Vertices are handed over before faces, each time with the first object that was made and a
    // third argument of 0.
    EXPECT_EQ(r.collected, (std::vector<std::array<uint32_t, 3>>{{0x100, r.vertices[0], 0}, {0x80, r.faces[0], 0}}));
    EXPECT_EQ(r.h.rdram.word(model + 0x20), 0x80700100u);
    EXPECT_EQ(r.h.rdram.word(model + 0x1C), 0x80700080u);
    EXPECT_EQ(r.timer_start.calls()[0].a[0], 0x80610000u);
    EXPECT_EQ(r.timer_stop.calls()[0].a[0], 0x80610000u);
}

TEST(Group11_153, LineTaggedFacesOfFourOrPastTheVerticesAreFatal) {
    struct Case {
        std::string text;
        uint32_t format;
        uint32_t value;
    };
    // With four vertices the valid numbers are 1 to 4. Exactly four corners have a report of their
    // own, but a fifth corner is caught earlier by the report for bad numbers; its value 4 equals
    // the corners already taken. Number 3 with two vertices, and number 0, are reported as
    // themselves.
    const Case cases[] = {
        {"v 1 1 1\nv 2 2 2\nv 3 3 3\nv 4 4 4\nf 1 2 3 4\n", 0x801B8C2C, 4},
        {"v 1 1 1\nv 2 2 2\nv 3 3 3\nv 4 4 4\nf 1 2 3 4 1\n", 0x801B8C0C, 4},
        {"v 1 1 1\nv 2 2 2\nf 1 2 3\n", 0x801B8C0C, 3},
        {"v 1 1 1\nf 0 1\n", 0x801B8C0C, 0},
    };
    for (const Case& c : cases) {
        // A new Reader for each case, since a fatal report leaves the line, the position and the
        // heap half used.
        Reader r;
        r.file("bad", c.text);
        const auto report = menu_test::fatal_of([&] { r.load("bad"); });
        ASSERT_TRUE(report.has_value()) << c.text;
        EXPECT_EQ(report->format, c.format) << c.text;
        EXPECT_EQ(report->a1, c.value) << c.text;
    }
    // The face count reaching 4000 is fatal: 3999 faces load.
    for (const int faces : {3999, 4000}) {
        std::string text = "v 9 9 9\n";
        for (int i = 0; i < faces; ++i) {
            text += "f 1\n";
        }
        Reader r;
        r.file("many", text);
        const auto report = menu_test::fatal_of([&] { r.load("many"); });
        EXPECT_EQ(report.has_value(), faces == 4000) << faces;
        if (report.has_value()) {
            EXPECT_EQ(report->format, 0x801B8BECu);
            // The 4000th face object already exists when the report comes, so the limit is tested
            // after a face is made.
            EXPECT_EQ(r.faces.size(), 4000u);
        }
    }
}

TEST(Group11_153, ACountedFileTakesItsColoursFromTheFacesBefore) {
    Reader r;
    // Unlike the line-tagged format, indices here start at 0, and each face line begins with its
    // number of corners.
    r.file("counted", "COUNTED\n4\n1 1 1\n9 2 2\n3 3 3\n9 4 4\n3 0 1 2\n3 1 2 3\n3 2 3 0\n");
    r.load("counted");
    ASSERT_EQ(r.vertices.size(), 4u);
    EXPECT_EQ(r.at(r.vertices[3]), (std::array<float, 3>{9, 4, 4}));
    ASSERT_EQ(r.faces.size(), 3u);
    EXPECT_EQ(r.corners(r.faces[1]), (std::vector<uint32_t>{r.vertices[1], r.vertices[2], r.vertices[3]}));
    // (0, 0, 1) first; then 1.0 where the normal before was positive.
    EXPECT_EQ(r.colours, (std::vector<std::array<float, 3>>{{0, 0, 1}, {0, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(r.material.calls()[0].a[0], r.h.rdram.word(model + 0x2C));
    EXPECT_EQ(r.face_of.calls()[1].a[0], 0x80710002u);
    EXPECT_EQ(r.h.rdram.word(model + 0x38), 4u);
    EXPECT_EQ(r.h.rdram.word(model + 0x34), 3u);
    ASSERT_EQ(r.release.calls().size(), 2u);
    ASSERT_EQ(r.allocate.calls().size(), 3u); // the handle, then the two arrays
    // 288000 is 4000 times 0x48 and 304000 is 4000 times 0x4C, the sizes the vertex and face fakes
    // take for one object.
    EXPECT_EQ(r.allocate.calls()[1].a[0], 288000u);
    EXPECT_EQ(r.allocate.calls()[2].a[0], 304000u);
    EXPECT_EQ(r.push.calls()[0].a[0], 0x801B8AFCu);
    EXPECT_EQ(r.collected, (std::vector<std::array<uint32_t, 3>>{{0x100, r.vertices[0], 0}, {0x80, r.faces[0], 0}}));
}

TEST(Group11_153, CountedFacesAreCheckedAgainstTheirData) {
    struct Case {
        std::string faces;
        uint32_t format;
        uint32_t value;
    };
    // Four vertices allow the indices 0 to 3. The line with five corners names none outside that
    // range, so its value 4 is the number of corners already read, not an index. The negative
    // index is compared as the unsigned word 0xFFFFFFFF.
    const Case cases[] = {
        {"4 0 1 2 3\n", 0x801B8BAC, 4},
        {"5 0 1 2 3 0\n", 0x801B8B8C, 4},
        {"3 0 1 7\n", 0x801B8B8C, 7},
        {"3 0 1 4\n", 0x801B8B8C, 4}, // the vertex count itself is past the vertices
        {"3 0 -1 2\n", 0x801B8B8C, static_cast<uint32_t>(-1)},
    };
    for (const Case& c : cases) {
        Reader r;
        r.file("counted", "COUNTED\n4\n1 1 1\n2 2 2\n3 3 3\n4 4 4\n" + c.faces);
        const auto report = menu_test::fatal_of([&] { r.load("counted"); });
        ASSERT_TRUE(report.has_value()) << c.faces;
        EXPECT_EQ(report->format, c.format) << c.faces;
        EXPECT_EQ(report->a1, c.value) << c.faces;
    }
    // Fewer indices than the count ends the face at the line end.
    Reader r;
    r.file("counted", "COUNTED\n3\n1 1 1\n2 2 2\n3 3 3\n3 0 1\n");
    r.load("counted");
    ASSERT_EQ(r.faces.size(), 1u);
    EXPECT_EQ(r.h.rdram.word(r.faces[0] + 0x30), 2u);
    // A missing count is fatal.
    Reader none;
    none.file("counted", "COUNTED\n\n");
    // This is not the report integer_field throws at a line end, so the reader itself notices that
    // there is no count.
    EXPECT_FATAL(none.load("counted"), 0x801B8B0C);
}

namespace {

struct Bytes {
    std::vector<uint8_t> v;
    // Most significant byte first, as the emulated memory expects: 1000 becomes 00 00 03 E8.
    void word(uint32_t w) {
        for (int s = 24; s >= 0; s -= 8) {
            v.push_back(static_cast<uint8_t>(w >> s));
        }
    }
    void f(float x) { word(f32_to_bits(x)); }
    void zeros(size_t n) { v.insert(v.end(), n, 0); }
};

// Builds 288 bytes: 64 of header, a material count with one 16-byte material, a face count, then
// the faces. A face is its vertex count and 12 further bytes, followed by 24 bytes for each
// vertex, beginning with x, y and z.
Bytes binary_model() {
    Bytes m;
    m.zeros(64);
    m.word(1); // materials
    m.word(77);
    m.f(0.25f);
    m.f(0.5f);
    m.f(0.75f);
    m.word(2); // faces
    m.word(3);
    m.zeros(12);
    for (int i = 0; i < 3; ++i) {
        m.f(static_cast<float>(i + 1));
        m.f(10.0f);
        m.f(-2.0f);
        m.zeros(12);
    }
    // The second face has one vertex too many to be kept. Its x of 99 would show up at once if any
    // of its vertices were made.
    m.word(4);
    m.zeros(12);
    for (int i = 0; i < 4; ++i) {
        m.f(99.0f);
        m.zeros(20);
    }
    return m;
}

} // namespace

TEST(Group11_153, ABinaryFileKeepsFacesOfUpToThreeVertices) {
    Reader r;
    r.file("shape.bin", binary_model().v);
    r.load("shape.bin");
    EXPECT_EQ(r.colours, (std::vector<std::array<float, 3>>{{0.25f, 0.5f, 0.75f}}));
    ASSERT_EQ(r.faces.size(), 2u);
    ASSERT_EQ(r.vertices.size(), 3u);
    EXPECT_EQ(r.at(r.vertices[2]), (std::array<float, 3>{-10, 3, -2})); // (3, 10, -2) turned before it is made
    EXPECT_EQ(r.corners(r.faces[0]), (std::vector<uint32_t>{r.vertices[0], r.vertices[1], r.vertices[2]}));
    // The face object is still made and counted for the model, but stays empty. Hence only one
    // normal is computed and only the first face reaches by_material.
    EXPECT_EQ(r.h.rdram.word(r.faces[1] + 0x30), 0u);
    EXPECT_EQ(r.normal.calls().size(), 1u);
    EXPECT_EQ(r.rotate_vector.calls().size(), 3u);
    EXPECT_EQ(r.h.rdram.word(model + 0x34), 2u);
    EXPECT_EQ(r.h.rdram.word(model + 0x38), 3u);
    EXPECT_EQ(r.collected, (std::vector<std::array<uint32_t, 3>>{{0x100, r.vertices[0], 0}, {0x80, r.faces[0], 0}}));
    ASSERT_EQ(r.by_material.calls().size(), 1u);
    EXPECT_EQ(r.by_material.calls()[0].a[0], r.h.rdram.word(model + 0x2C));
    EXPECT_EQ(r.by_material.calls()[0].a[1], r.faces[0]);
}

TEST(Group11_153, ATruncatedBinaryFileEndsOnTheFailurePath) {
    // The cuts fall in the header (10), in the material colour (72), in the 12 bytes after the
    // first vertex count (100) and one byte before the end. The last lies in the face whose
    // vertices are dropped, so those bytes must be present too.
    for (const size_t cut : {size_t{10}, size_t{72}, size_t{100}, binary_model().v.size() - 1}) {
        Reader r;
        std::vector<uint8_t> data = binary_model().v;
        data.resize(cut);
        r.file("shape.bin", data);
        const auto report = menu_test::fatal_of([&] { r.load("shape.bin"); });
        ASSERT_TRUE(report.has_value()) << cut;
        EXPECT_EQ(report->format, 0x801B8C50u);
    }
    // A material count past the data is a truncated file too.
    Bytes m;
    m.zeros(64);
    m.word(1000);
    m.word(0);
    Reader r;
    r.file("many.bin", m.v);
    EXPECT_FATAL(r.load("many.bin"), 0x801B8C50);
}

// A binary face may hold up to four vertices: a vertex for a face that already holds more
// than three is fatal.
TEST(Group11_153, ABinaryFaceTakesNoVertexPastItsFourth) {
    Bytes m;
    m.zeros(64);
    m.word(1);
    m.word(0);
    m.zeros(12);
    m.word(1); // one face of one vertex
    m.word(1);
    m.zeros(12);
    m.f(6.0f);
    m.zeros(20);
    Reader r;
    // The face is made to start with three vertices, because a file cannot get there: faces listed
    // with four keep none. The one vertex of the file then takes the fourth place.
    r.held_before = 3;
    // Has to be an address inside memory, as the normal fake reads an x through the first vertex
    // of the face.
    r.held_vertex = 0x80680000;
    r.file("one.bin", m.v);
    r.load("one.bin");
    ASSERT_EQ(r.faces.size(), 1u);
    ASSERT_EQ(r.vertices.size(), 1u);
    EXPECT_EQ(r.corners(r.faces[0]), (std::vector<uint32_t>{0x80680000, 0x80680000, 0x80680000, r.vertices[0]}));
    Reader full;
    full.held_before = 4;
    full.held_vertex = 0x80680000;
    full.file("one.bin", m.v);
    EXPECT_FATAL(full.load("one.bin"), 0x801B8C68);
}

TEST(Group11_153, TheTokeniser) {
    Harness h;
    menu_test::plant_text(h.rdram, line, "ab\t c\n");
    h.rdram.write_words(0x801BADD8, {1});
    // Looks at the character without moving the position; the next call returns the same 'b' and
    // then moves on to 2.
    h.sets({reg::v0}).call(func_80197B44);
    EXPECT_EQ(h.v0(), static_cast<uint32_t>('b'));
    h.sets({reg::v0}).call(func_80197B70, {{0x801BADD8, 4}});
    EXPECT_EQ(h.v0(), static_cast<uint32_t>('b'));
    EXPECT_EQ(h.rdram.word(0x801BADD8), 2u);
    // Position 6 is the 0 behind the six characters. Reading there returns 0 and does not advance,
    // so repeated reads cannot run past the line.
    h.rdram.write_words(0x801BADD8, {6});
    h.sets({reg::v0}).call(func_80197B70);
    EXPECT_EQ(h.v0(), 0u);
    EXPECT_EQ(h.rdram.word(0x801BADD8), 6u);
    // Characters are signed: 0xC8 comes back extended to 0xFFFFFFC8, so comparisons with values
    // above 127 would not match.
    h.rdram.write(line + 7, {0xC8});
    h.rdram.write_words(0x801BADD8, {7});
    h.sets({reg::v0}).call(func_80197B44);
    EXPECT_EQ(h.v0(), 0xFFFFFFC8u);
    // Resets the position to 0 and puts a carriage return there, the same state the skipping test
    // plants by hand before its first read.
    h.call(func_80197B14, {{0x801BADD8, 4}, {line, 1}});
    EXPECT_EQ(h.rdram.word(0x801BADD8), 0u);
    EXPECT_EQ(h.rdram.byte(line), 13u);
    for (const auto& [c, end, blank] : {std::tuple{10u, 1u, 0u}, std::tuple{13u, 1u, 0u}, std::tuple{9u, 0u, 1u},
                                        std::tuple{32u, 0u, 1u}, std::tuple{11u, 0u, 0u}, std::tuple{0u, 0u, 0u}}) {
        h.args({c}).sets({reg::v0}).call(func_80197C54);
        EXPECT_EQ(h.v0(), end) << c;
        h.args({c}).sets({reg::v0}).call(func_80197C8C);
        EXPECT_EQ(h.v0(), blank) << c;
    }
    h.args({0x80600000}).float_args(2.5f).call(func_801981A8, {{0x80600000, 4}});
    EXPECT_EQ(h.rdram.f32(0x80600000), 2.5f);
}

TEST(Group11_153, SkippingEndsDifferentlyOnEmptyLinesBlanksAnd26) {
    struct Case {
        std::string text;
        uint32_t token;
        char at;
    };
    const Case cases[] = {
        {"\n\nx", 1, 'x'},     // empty lines read on
        {"\n   \nx", 0, 0},    // a line of blanks ends at its terminating 0
        {"\n\x1Ax", 0, 26},    // 26 ends the input
        {"  y", 1, 'y'},
        {"\n", 0, 0},          // the input ends
    };
    for (const Case& c : cases) {
        Reader r;
        r.file("t", c.text);
        menu_test::plant_text(r.h.rdram, 0x80610000, "t");
        // Opens the file directly instead of through the entry, so the handle has to be stored by
        // hand as the current file at 0x801BADDC.
        r.h.args({0x80610000, 0x80610100}).sets({reg::v0}).call(func_8018E16C, {everything});
        r.h.rdram.write_words(0x801BADDC, {r.h.v0()});
        r.h.rdram.write_words(0x801BADD8, {0});
        r.h.rdram.write(line, {13, 0});
        r.h.sets({reg::v0}).call(func_80197CC4, {everything});
        // A line of blanks and the end of the input give the same pair, token 0 on a character 0,
        // so the result alone does not tell them apart.
        EXPECT_EQ(r.h.v0(), c.token) << c.text;
        EXPECT_EQ(static_cast<char>(r.h.rdram.byte(line + r.h.rdram.word(0x801BADD8))), c.at) << c.text;
    }
}

TEST(Group11_153, WordsAndFloatFields) {
    Harness h;
    FatalTrap trap;
    Fake<fn::func_8018DFF0> compare([](uint8_t* rdram, velkor_context* ctx) {
        returns(ctx, text_of(rdram, gpr(ctx, reg::a0)) == text_of(rdram, gpr(ctx, reg::a1)) ? 0 : 1);
    });
    Fake<fn::func_8018D948> parse([](uint8_t* rdram, velkor_context* ctx) {
        set_f32(ctx, 0, static_cast<float>(std::atoi(text_of(rdram, gpr(ctx, reg::a0)).c_str())));
    });
    Fake<fn::func_8018D560> push;
    Fake<fn::func_8018D5F0> pop;
    menu_test::plant_text(h.rdram, 0x80600000, "KEY");
    menu_test::plant_text(h.rdram, line, "KEY rest");
    h.rdram.write_words(0x801BADD8, {0});
    h.args({0x80600000}).sets({reg::v0}).call(func_80197DB0, {{0x801BADD8, 4}});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.word(0x801BADD8), 4u); // the blank after the word is consumed
    // The second call reads "rest", which differs from "KEY" and gives 0.
    h.args({0x80600000}).sets({reg::v0}).call(func_80197DB0, {{0x801BADD8, 4}});
    EXPECT_EQ(h.v0(), 0u);
    menu_test::plant_text(h.rdram, line, "  -12 7\n");
    h.rdram.write_words(0x801BADD8, {0});
    h.args({0x80610000}).sets({reg::v0}).call(func_80197E90, {{0x801BADD8, 4}, {0x80610000, 4}});
    EXPECT_EQ(h.v0(), 1u);
    EXPECT_EQ(h.rdram.f32(0x80610000), -12.0f);
    EXPECT_EQ(push.calls()[0].a[0], 0x801B8A9Cu);
    EXPECT_EQ(pop.calls().size(), 1u);
    // Position 7 of "  -12 7" is the line end itself. Starting a float field there is fatal,
    // whereas the blanks that run into the terminating 0 below only give 0.
    h.rdram.write_words(0x801BADD8, {7});
    h.args({0x80610000});
    EXPECT_FATAL(h.call(func_80197E90), 0x801B8AA8);
    menu_test::plant_text(h.rdram, line, "  ");
    h.rdram.write_words(0x801BADD8, {0});
    h.args({0x80610000}).sets({reg::v0}).call(func_80197E90, {{0x801BADD8, 4}, {0x80610000, 4}});
    EXPECT_EQ(h.v0(), 0u);
}

// A float field ends at a blank, a line end or the line's 0; the blanks before it are skipped.
TEST(Group11_153, AFloatFieldEndsAtABlankALineEndOrTheEndOfTheLine) {
    struct Case {
        const char* text;
        const char* field;
        uint32_t v0;
        uint32_t position;
    };
    for (const Case& c : {Case{"  -12 7\n", "-12", 1, 5}, Case{"3.5\n", "3.5", 1, 3}, Case{"\t3.5", "3.5", 1, 4},
                          Case{"1\t2", "1", 1, 1}, Case{"7\r", "7", 1, 1}, Case{" \t", "", 0, 2}}) {
        SCOPED_TRACE(c.text);
        Harness h;
        std::vector<std::string> given;
        Fake<fn::func_8018D948> parse([&given](uint8_t* rdram, velkor_context* ctx) {
            given.push_back(text_of(rdram, gpr(ctx, reg::a0)));
            // A fixed result unrelated to the text, so the field handed to the parser and the
            // value stored are checked separately.
            set_f32(ctx, 0, 0.75f);
        });
        Fake<fn::func_8018D560> push;
        Fake<fn::func_8018D5F0> pop;
        menu_test::plant_text(h.rdram, line, c.text);
        h.rdram.write_words(0x801BADD8, {0});
        h.args({0x80610000}).sets({reg::v0}).call(func_80197E90, {{0x801BADD8, 4}, {0x80610000, 4}});
        EXPECT_EQ(h.v0(), c.v0);
        EXPECT_EQ(h.rdram.word(0x801BADD8), c.position);
        // The parser runs once even for the empty field, and its result is stored although v0 is
        // 0.
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0], c.field);
        EXPECT_EQ(h.rdram.f32(0x80610000), 0.75f);
    }
}

TEST(Group11_153, TheEntryPicksTheReader) {
    for (const auto& [name, content, reader] :
         {std::tuple{"a.bin", "", fn::func_80199330}, std::tuple{"text", "COUNTED\n", fn::func_80198844},
          std::tuple{"plain", "v 1 2 3\n", fn::func_80198D40}}) {
        Reader r;
        // These fakes stand in for the three readers, so whatever changes in the model comes from
        // the entry itself.
        Fake<fn::func_80199330> binary;
        Fake<fn::func_80198844> counted;
        Fake<fn::func_80198D40> tagged;
        Fake<fn::func_8018E4A8> close;
        // The ".bin" file is empty, so only its name can have chosen the binary reader; the other
        // two are told apart by their first word.
        r.file(name, std::string(content));
        // Nonzero values make it visible that the entry clears the three words from +0x34, which
        // include both counts, before a reader starts.
        r.h.rdram.write_words(model + 0x34, {5, 5, 5});
        r.load(name);
        EXPECT_EQ(r.h.rdram.read(model + 0x34, 12), std::vector<uint8_t>(12, 0));
        EXPECT_EQ(binary.calls().size(), reader == fn::func_80199330 ? 1u : 0u);
        EXPECT_EQ(counted.calls().size(), reader == fn::func_80198844 ? 1u : 0u);
        EXPECT_EQ(tagged.calls().size(), reader == fn::func_80198D40 ? 1u : 0u);
        // The entry closes the file itself after a text reader, but makes no such call for a
        // binary one, which is given the name in a1.
        EXPECT_EQ(close.calls().size(), reader == fn::func_80199330 ? 0u : 1u);
        if (reader == fn::func_80199330) {
            EXPECT_EQ(binary.calls()[0].a[1], 0x80610000u);
        }
    }
}
