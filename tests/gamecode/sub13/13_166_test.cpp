// Textured triangle mesh display lists.
#include "game_dl_kit.h"
#include "object_lists.h"

#include <vector>

using namespace gvda;
using namespace sub13;
using gvda::testing::Fake;
using gvda::testing::Harness;

namespace {

constexpr uint32_t write_pointer = 0x8033B06C, buffer_end = 0x8033B070;
// One word per segment, indexed by the top byte of a segmented address, so segment 5 has its base
// at +20.
constexpr uint32_t segments = 0x8033B400;
// The two table pointers are adjacent words, which lets a single 8-byte range or one two-word
// write cover both.
constexpr uint32_t shared_table = 0x80361310, second_table = 0x80361314, pool_handle = 0x8033B494;

// The display-list buffer's top allocator: size rounded to 8, taken from the end while it
// stays at or above the write pointer.
void allocate(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t size = (gpr(ctx, reg::a0) + 7) & ~7u;
    const uint32_t end = lw(rdram, buffer_end);
    // A request that exactly reaches the write pointer still succeeds. On failure buffer_end keeps
    // its value, so a later smaller request could fit.
    if (end - size >= lw(rdram, write_pointer)) {
        sw(rdram, buffer_end, end - size);
        returns(ctx, end - size);
    } else {
        returns(ctx, 0);
    }
}

void resolve(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t a = gpr(ctx, reg::a0);
    // With segment 5 based at 0x00340000, the address 0x05000100 becomes 0x80340100. The final OR
    // turns the physical sum into an address the game code can load from.
    returns(ctx, (lw(rdram, segments + 4 * (a >> 24)) + (a & 0xFFFFFF)) | 0x80000000);
}

// The 16-byte vertex of the vertex writer.
void write_vertex(uint8_t* rdram, velkor_context* ctx) {
    const uint32_t at = gpr(ctx, reg::a0) + 16 * gpr(ctx, reg::a1);
    const uint32_t sp = gpr(ctx, reg::sp);
    // The calling convention passes four arguments in registers and the rest on the stack from sp
    // + 0x10, so arg(0) is the fifth argument, the z coordinate.
    auto arg = [&](uint32_t i) { return lw(rdram, sp + 0x10 + 4 * i); };
    sh(rdram, at, static_cast<uint16_t>(gpr(ctx, reg::a2)));
    sh(rdram, at + 2, static_cast<uint16_t>(gpr(ctx, reg::a3)));
    sh(rdram, at + 4, static_cast<uint16_t>(arg(0)));
    sh(rdram, at + 6, 0);
    sh(rdram, at + 8, static_cast<uint16_t>(arg(1)));
    sh(rdram, at + 10, static_cast<uint16_t>(arg(2)));
    for (uint32_t i = 0; i < 4; ++i) {
        sb(rdram, at + 12 + i, static_cast<uint8_t>(arg(3 + i)));
    }
}

constexpr uint32_t buffer_low = 0x80200000, buffer_high = 0x80240000;
constexpr uint32_t table = 0x80300000;     // the shared vertex table
constexpr uint32_t geometry = 0x80310000;  // block G
constexpr uint32_t texture = 0x0A001230;

// Tests pass a lower end to shrink the buffer until a chosen allocation fails.
void plant_buffer(Harness& h, uint32_t high = buffer_high) {
    h.rdram.write_words(write_pointer, {buffer_low});
    h.rdram.write_words(buffer_end, {high});
}

// Table entry v: x = 100v+1, y = -(100v+2), z = 100v+3, bytes -v, 0x70+0x10v (bit 7 set from v = 1), 0x80+v.
void plant_table(Harness& h, int entries) {
    h.rdram.write_words(shared_table, {table});
    for (int v = 0; v < entries; ++v) {
        // Entries are 10 bytes apart: three signed halfwords, three bytes, and one byte at +9 that
        // stays unwritten.
        const uint32_t e = table + 10 * static_cast<uint32_t>(v);
        write_s16(h, e, static_cast<int16_t>(100 * v + 1));
        write_s16(h, e + 2, static_cast<int16_t>(-(100 * v + 2)));
        write_s16(h, e + 4, static_cast<int16_t>(100 * v + 3));
        h.rdram.write(e + 6, {static_cast<uint8_t>(-v), static_cast<uint8_t>(0x70 + 0x10 * v), static_cast<uint8_t>(0x80 + v)});
    }
}

// Block G with n corners (corner c: v = (c * 7) % entries, s = 32c - 5, t = -(c + 9)) and
// triangles whose corners are numbered j % n.
void plant_geometry(Harness& h, uint32_t at, int n, int triangles, int entries) {
    // The block is a corner count, n corners of 6 bytes, a triangle count at 2 + 6n, then three
    // corner numbers per triangle. With n = 4 the triangle count is at +26 and the numbers start
    // at +28. Both n and entries must be nonzero here when corners or triangles are written, as
    // they are used as divisors.
    write_s16(h, at, static_cast<int16_t>(n));
    for (int c = 0; c < n; ++c) {
        const uint32_t e = at + 2 + 6 * static_cast<uint32_t>(c);
        write_s16(h, e, static_cast<int16_t>((c * 7) % entries));
        write_s16(h, e + 2, static_cast<int16_t>(32 * c - 5));
        write_s16(h, e + 4, static_cast<int16_t>(-(c + 9)));
    }
    write_s16(h, at + 2 + 6 * static_cast<uint32_t>(n), static_cast<int16_t>(triangles));
    for (int j = 0; j < 3 * triangles; ++j) {
        // The stride of 5 keeps the corner numbers out of plain counting order: for n = 4 they run
        // 1, 2, 3, 0, 1, 2. A builder that ignored them and took corners in sequence would fail.
        write_s16(h, at + 4 + 6 * static_cast<uint32_t>(n) + 2 * static_cast<uint32_t>(j), static_cast<int16_t>((j * 5 + 1) % n));
    }
}

// count is in 8-byte commands, so the result holds twice as many words.
std::vector<uint32_t> words(Harness& h, uint32_t at, size_t count) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < 2 * count; ++i) {
        out.push_back(h.rdram.word(at + 4 * static_cast<uint32_t>(i)));
    }
    return out;
}

struct Part {
    int16_t width, height;
    int n, triangles;
    uint8_t a;
};

// Calls the part builder with junk in the unused upper bits of the stack arguments. The counts are
// halfwords and the last argument is a byte, so a callee that used the full words would see huge
// values. The triangle count is masked first because -5 would otherwise set all the upper bits and
// hide the junk; it arrives as 0x1234FFFB.
void call_part(Harness& h, const Part& p) {
    h.args({texture, static_cast<uint32_t>(static_cast<int32_t>(p.width)) | 0x00000000,
            static_cast<uint32_t>(static_cast<int32_t>(p.height)), geometry})
        .stack_args({static_cast<uint32_t>(p.n) | 0xABCD0000, static_cast<uint32_t>(p.triangles & 0xFFFF) | 0x12340000,
                     0xEEEEEE00u | p.a})
        .sets({reg::v0})
        .call(func_802D47D0, {{buffer_end, 4}, {buffer_low, buffer_high - buffer_low}});
}

} // namespace

TEST(Group13_166, GuardedVertexValue) {
    struct Case {
        uint32_t guard, x, y;
        bool calls;
        float fx, fy;
    };
    // Just the low half of the guard decides: 0x00010000 counts as zero and skips the call, while
    // 0xFFFF8000 does not. The coordinates are also cut to 16 bits and read as signed, so
    // 0x00018000 becomes -32768.
    const Case cases[] = {{0x00010000, 5, 6, false, 0, 0},
                          {0x00000001, 0x00018000, 0xFFFF7FFF, true, -32768.0f, 32767.0f},
                          {0xFFFF8000, 0x0000FFFE, 0x00000003, true, -2.0f, 3.0f},
                          {0x00000001, 0x00000007, 0x0001FFF6, true, 7.0f, -10.0f}};
    for (const Case& c : cases) {
        Fake<fn::func_802D3CEC> value([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x12348765); });
        Harness h;
        h.args({0x80321111, c.guard, c.x, c.y}).sets({reg::v0}).call(func_802D3E6C);
        ASSERT_EQ(value.calls().size(), c.calls ? 1u : 0u);
        if (!c.calls) {
            EXPECT_EQ(h.v0(), 0u);
            continue;
        }
        // The low half of the callee's result comes back sign-extended: 0x8765 has its top bit
        // set, so the upper half fills with ones.
        EXPECT_EQ(h.v0(), 0xFFFF8765u);
        EXPECT_EQ(value.calls()[0].a[0], 0x80321111u);
        // The floats are compared as raw bits because they travel in integer registers after an
        // integer first argument.
        EXPECT_EQ(value.calls()[0].a[1], f32_to_bits(c.fx));
        EXPECT_EQ(value.calls()[0].a[2], f32_to_bits(c.fy));
    }
}

TEST(Group13_166, TwoTriangleMeshGoldenWords) {
    Fake<fn::func_80278F2C> alloc(allocate);
    Fake<fn::func_802D2210> vertex(write_vertex);
    Harness h;
    plant_buffer(h);
    plant_table(h, 5);
    plant_geometry(h, geometry, 4, 2, 5);
    call_part(h, {32, 32, 4, 2, 0x9C});
    ASSERT_EQ(alloc.calls().size(), 2u);
    EXPECT_EQ(alloc.calls()[0].a[0], 96u);      // 6 vertices
    EXPECT_EQ(alloc.calls()[1].a[0], 9u * 8);   // r + 2Q + 7 commands
    // The vertices are allocated first and therefore sit at the very top of the buffer, with the
    // command list directly below them: 0x8023FFA0 and 0x8023FF58.
    const uint32_t vb = buffer_high - 96, dl = vb - 72;
    EXPECT_EQ(h.v0(), dl);
    // The vertex command 0x04500060 holds the count less one in its upper nibble (5) and the byte
    // size (6 * 16 = 0x60). Triangle commands store vertex numbers times 10, so 0x00000A14 is 0,
    // 1, 2 and 0x001E2832 is 3, 4, 5.
    const std::vector<uint32_t> expected = {
        0xFD100000, texture,    0xE8000000, 0, 0xF5100000, 0x07000000, 0xE6000000, 0,
        0xF3000000, 0x07000000 | 1023 << 12 | 256,  0x04500060, vb & 0x1FFFFFFF, 0xBF000000, 0x00000A14,
        0xBF000000, 0x001E2832, 0xB8000000, 0};
    EXPECT_EQ(words(h, dl, 9), expected);
    // Vertex k from corner (5k + 1) % 4 of block G.
    ASSERT_EQ(vertex.calls().size(), 6u);
    // The path goes from vertex to corner to table entry. For k = 0 the corner is 1 and v = 7 % 5
    // = 2, giving x = 201, y = -202, z = 203, s = 27 and t = -10.
    for (uint32_t k = 0; k < 6; ++k) {
        const auto& c = vertex.calls()[k];
        const int corner = static_cast<int>(5 * k + 1) % 4;
        const int v = (corner * 7) % 5;
        EXPECT_EQ(c.a[0], vb);
        EXPECT_EQ(c.a[1], k);
        EXPECT_EQ(static_cast<int32_t>(c.a[2]), 100 * v + 1) << k;
        EXPECT_EQ(static_cast<int32_t>(c.a[3]), -(100 * v + 2)) << k;
        const auto s = c.stack_words<7>();
        EXPECT_EQ(static_cast<int32_t>(s[0]), 100 * v + 3) << k;
        EXPECT_EQ(static_cast<int32_t>(s[1]), 32 * corner - 5) << k;
        EXPECT_EQ(static_cast<int32_t>(s[2]), -(corner + 9)) << k;
        EXPECT_EQ(static_cast<int32_t>(s[3]), -v) << k;
        EXPECT_EQ(static_cast<int32_t>(s[4]), static_cast<int8_t>(0x70 + 0x10 * v)) << k; // E+7 as s8
        // Unlike the two bytes before it, this one is passed zero-extended, so 0x82 stays 130.
        EXPECT_EQ(s[5], static_cast<uint32_t>(0x80 + v)) << k;
        // The 0xEEEEEE filler from call_part has to be gone by the time the value reaches the
        // vertex writer.
        EXPECT_EQ(s[6], 0x9Cu) << k;
    }
    // The interpreter loads the texture block and the six vertices the writer made.
    auto rig = gvda::testing::interpret(h.rdram, dl);
    // Running the list through the interpreter checks that the golden words also work as commands,
    // beyond matching bit for bit.
    const auto& loads = rig->state->workload().drawData.loadOperations;
    ASSERT_EQ(loads.size(), 1u);
    const auto load = QELD::readRecord<QELD::LoadOperation>(loads[0]);
    EXPECT_EQ(load.type, QELD::LoadOperationType::Block);
    EXPECT_EQ(load.tileIndex, 7);
    EXPECT_EQ(load.lrs, 1023u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(std::memcmp(rig->state->rsp.vertexInput[i], rig->rdram.data() + (vb & 0x1FFFFFFF) + 16 * i, 16), 0) << i;
    }
}

TEST(Group13_166, GroupsOfFifteenAndTheRest) {
    struct Case {
        int triangles;
        std::vector<uint32_t> tail; // the words after the five texture commands
        uint32_t list_bytes;
    };
    // Each triangle takes 48 bytes of vertices, so 7 need 336 and 5 need 240. With none, the
    // allocator hands back the buffer end itself, which is nonzero and so does not look like a
    // failure.
    const uint32_t vb7 = buffer_high - 336, vb5 = buffer_high - 240, vb0 = buffer_high;
    // Five triangles fill a group of 15 vertices, drawn through one fixed list instead of separate
    // triangle commands. The rest follows 240 bytes further on: 7 triangles give one group plus 2,
    // or 5 + 2 + 1 + 2 + 1 = 11 commands, 88 bytes. The load for the rest is present even when it
    // is empty; its count less one then wraps to 0xF, with size 0.
    const Case cases[] = {
        {7, {0x04E000F0, vb7 & 0x1FFFFFFF, 0x06000000, 0x02017890, 0x04500060, (vb7 + 240) & 0x1FFFFFFF, 0xBF000000,
             0x00000A14, 0xBF000000, 0x001E2832, 0xB8000000, 0},
         88},
        {5, {0x04E000F0, vb5 & 0x1FFFFFFF, 0x06000000, 0x02017890, 0x04F00000, (vb5 + 240) & 0x1FFFFFFF, 0xB8000000, 0},
         72},
        {0, {0x04F00000, vb0 & 0x1FFFFFFF, 0xB8000000, 0}, 56},
        {-5, {0x04F00000, vb0 & 0x1FFFFFFF, 0xB8000000, 0}, 56}, // a negative count builds no triangle
    };
    for (const Case& c : cases) {
        Fake<fn::func_80278F2C> alloc(allocate);
        Fake<fn::func_802D2210> vertex(write_vertex);
        Harness h;
        plant_buffer(h);
        plant_table(h, 9);
        // The block gets a count of 0 for the negative case, while call_part still passes -5, so
        // the clamp is tested on the argument.
        plant_geometry(h, geometry, 20, c.triangles < 0 ? 0 : c.triangles, 9);
        call_part(h, {64, 64, 20, c.triangles, 1});
        ASSERT_EQ(alloc.calls().size(), 2u);
        const uint32_t triangles = c.triangles < 0 ? 0 : static_cast<uint32_t>(c.triangles);
        EXPECT_EQ(alloc.calls()[0].a[0], 48 * triangles) << c.triangles;
        EXPECT_EQ(alloc.calls()[1].a[0], c.list_bytes) << c.triangles;
        const uint32_t dl = buffer_high - 48 * triangles - c.list_bytes;
        EXPECT_EQ(h.v0(), dl);
        EXPECT_EQ(h.rdram.word(dl + 36), 0x07000000u | 2047 << 12 | 128); // 64 x 64: lrs 2047
        // The five texture commands take 40 bytes, hence the offset.
        const std::vector<uint32_t> tail = words(h, dl + 40, c.tail.size() / 2);
        EXPECT_EQ(tail, c.tail) << c.triangles;
        ASSERT_EQ(vertex.calls().size(), 3 * triangles);
        for (uint32_t k = 0; k < 3 * triangles; ++k) {
            EXPECT_EQ(vertex.calls()[k].a[1], k);
            const int corner = static_cast<int>(5 * k + 1) % 20;
            EXPECT_EQ(static_cast<int32_t>(vertex.calls()[k].stack[1]), 32 * corner - 5) << k;
        }
    }
}

TEST(Group13_166, LoadBlockSizes) {
    struct Case {
        int16_t width, height;
        uint32_t lrs, dxt;
    };
    // lrs is width * height - 1, capped at 2047 and then cut to 12 bits: -9 * 4 - 1 = -37 becomes
    // 0xFDB. dxt is 2048 divided by the 8-byte words in a row, rounded up. The words themselves
    // are rounded down but kept at 1 or more: width 2047 gives 511 words and dxt 5, where 512
    // words would give 4.
    const Case cases[] = {
        {32, 32, 1023, 256},  {64, 64, 2047, 128},  {2047, 1, 2046, 5}, {64, 32, 2047, 128},
        {1024, 2, 2047, 8},   {4, 4, 15, 0x800},    {3, 5, 14, 0x800},    {8, 8, 63, 1024},
        {-9, 4, 0xFDB, 0x800}, // a negative width: w is at least 1
    };
    for (const Case& c : cases) {
        Fake<fn::func_80278F2C> alloc(allocate);
        Fake<fn::func_802D2210> vertex(write_vertex);
        Harness h;
        plant_buffer(h);
        plant_table(h, 3);
        plant_geometry(h, geometry, 3, 1, 3);
        call_part(h, {c.width, c.height, 3, 1, 0});
        // Offset 36 is the second word of the fifth command.
        EXPECT_EQ(h.rdram.word(h.v0() + 36), 0x07000000u | c.lrs << 12 | c.dxt) << c.width << "x" << c.height;
    }
}

TEST(Group13_166, FailedAllocationsWriteNothing) {
    // Room for the vertices only, then for nothing at all.
    for (uint32_t room : {96u, 40u}) {
        Fake<fn::func_80278F2C> alloc(allocate);
        Fake<fn::func_802D2210> vertex(write_vertex);
        Harness h;
        plant_buffer(h, buffer_low + room);
        plant_table(h, 5);
        plant_geometry(h, geometry, 4, 2, 5);
        call_part(h, {32, 32, 4, 2, 0});
        EXPECT_EQ(h.v0(), 0u) << room;
        // Even when the vertex buffer was obtained, no vertex is written until the list has its
        // space too.
        EXPECT_TRUE(vertex.calls().empty());
        // The start of memory must stay zero, since writes through a null result would land there
        // once the address is reduced to a physical one.
        EXPECT_EQ(words(h, 0x80000000, 8), std::vector<uint32_t>(16, 0));
    }
}

namespace {
constexpr uint32_t mesh = 0x80330000;
constexpr uint32_t geometry_list = 0x05000100, texture_list = 0x05000200;

void plant_mesh(Harness& h, int8_t parts, int8_t mode) {
    // Puts segment 5 at 0x80340000, so the two pointer lists resolve to 0x80340100 and 0x80340200.
    h.rdram.write_words(segments + 4 * 5, {0x00340000});
    h.rdram.write(mesh + 2, {static_cast<uint8_t>(parts), static_cast<uint8_t>(mode)});
    h.rdram.write_words(mesh + 0x5C, {geometry_list, texture_list});
    // A negative width shows whether the halfword is sign-extended on its way to the part builder.
    write_s16(h, mesh + 0x64, -40);
    write_s16(h, mesh + 0x66, 24);
    h.rdram.write_words(mesh + 0x68, {0x0E001000});
    // The byte at +0x6D is the one handed to each part. Its neighbours differ, so reading at a
    // wrong offset shows up.
    h.rdram.write(mesh + 0x6C, {0x11, 0xA7, 0x22, 0x33});
    for (uint32_t i = 0; i < 3; ++i) {
        // Geometry pointers are segmented and get resolved for each part, while the texture
        // addresses below are expected to reach the part builder unchanged.
        h.rdram.write_words(0x80340100 + 4 * i, {0x05001000 + 0x100 * i});
        h.rdram.write_words(0x80340200 + 4 * i, {0x09000000 + 0x40 * i});
        const uint32_t g = 0x80341000 + 0x100 * i;
        write_s16(h, g, static_cast<int16_t>(i + 2));
        // The triangle count lies behind i + 2 corners, so its position differs from part to part
        // and has to be computed from the corner count.
        write_s16(h, g + 2 + 6 * (i + 2), static_cast<int16_t>(10 * i + 3));
    }
}
} // namespace

TEST(Group13_166, ModeZeroListOfAllParts) {
    struct Case {
        int8_t parts;
        uint32_t room;
        bool built;
    };
    // Two parts need 8 * 2 + 48 = 64 bytes, so 63 is one short. A negative part count acts as zero
    // and still yields a list of six commands, 48 bytes.
    const Case cases[] = {{2, 0x1000, true}, {3, 0x1000, true}, {-3, 0x1000, true}, {2, 63, false}};
    for (const Case& c : cases) {
        Fake<fn::func_80277F50> seg(resolve);
        Fake<fn::func_80278F2C> alloc(allocate);
        Fake<fn::func_802D4EDC> matrices([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80250000); });
        // The returned address depends on the texture argument, which ties each command in the
        // finished list to its own part and so checks their order.
        Fake<fn::func_802D47D0> part([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80260000 + gpr(ctx, reg::a0)); });
        Fake<fn::func_802D3BEC> update;
        Harness h;
        plant_buffer(h, buffer_low + c.room);
        plant_mesh(h, c.parts, 0);
        h.args({mesh}).sets({reg::v0}).call(func_802D50DC, {{buffer_end, 4}, {buffer_low, c.room}});
        const uint32_t parts = c.parts < 0 ? 0 : static_cast<uint32_t>(c.parts);
        ASSERT_EQ(alloc.calls().size(), 1u);
        EXPECT_EQ(alloc.calls()[0].a[0], 8 * parts + 48);
        ASSERT_GE(seg.calls().size(), 2u);
        EXPECT_EQ(seg.calls()[0].a[0], geometry_list);
        EXPECT_EQ(seg.calls()[1].a[0], texture_list);
        if (!c.built) {
            EXPECT_EQ(h.v0(), 0u);
            // Two address lookups and the allocation, then nothing more: a failed allocation must
            // stop before matrices, parts or the update.
            EXPECT_EQ(gvda::testing::call_log().size(), 3u);
            continue;
        }
        const uint32_t dl = buffer_low + c.room - (8 * parts + 48);
        EXPECT_EQ(h.v0(), dl);
        // Three commands come before the parts and three close the list, which makes parts + 6 in
        // total.
        std::vector<uint32_t> expected = {0x06000000, 0x80250000, 0x06000000, 0x020177D0, 0x06000000, 0x0E001000};
        ASSERT_EQ(part.calls().size(), parts);
        for (uint32_t i = 0; i < parts; ++i) {
            const auto& p = part.calls()[i];
            EXPECT_EQ(p.a[0], 0x09000000u + 0x40 * i);
            EXPECT_EQ(p.a[1], static_cast<uint32_t>(-40));
            EXPECT_EQ(p.a[2], 24u);
            EXPECT_EQ(p.a[3], 0x80341000u + 0x100 * i);
            EXPECT_EQ(p.stack[0], i + 2);
            EXPECT_EQ(p.stack[1], 10 * i + 3);
            EXPECT_EQ(p.stack[2] & 0xFF, 0xA7u);
            expected.insert(expected.end(), {0x06000000, 0x80260000 + 0x09000000u + 0x40 * i});
        }
        expected.insert(expected.end(), {0xBD000000, 0, 0x06000000, 0x02017808, 0xB8000000, 0});
        EXPECT_EQ(words(h, dl, parts + 6), expected);
        ASSERT_EQ(matrices.calls().size(), 1u);
        EXPECT_EQ(matrices.calls()[0].a[0], mesh);
        ASSERT_EQ(update.calls().size(), 1u);
        EXPECT_EQ(update.calls()[0].a[0], mesh);
        // Parts are built before the update, the update before the closing words.
        EXPECT_EQ(callees().back(), fn::func_802D3BEC);
    }
}

TEST(Group13_166, EntryPreparesBuildsByModeAndFrees) {
    struct Case {
        int8_t mode;
        uint32_t result;
        int16_t n; // corner count of the first block, read signed
    };
    // Modes other than 0 and 1 return 0 but still prepare and free the tables. The last case has a
    // corner count of -1 to show it is passed on as signed.
    const Case cases[] = {{0, 0x80270000, 6}, {1, 0x80280000, 6}, {2, 0, 6}, {-1, 0, 6}, {1, 0x80280000, -1}};
    for (const Case& c : cases) {
        Fake<fn::func_80277F50> seg(resolve);
        // The two table builders store the tables' addresses, which the entry frees afterwards.
        Fake<fn::func_802D3EE4> vertex_table([](uint8_t* rdram, velkor_context*) { sw(rdram, shared_table, 0x80391000); });
        Fake<fn::func_802D404C> second([](uint8_t* rdram, velkor_context*) { sw(rdram, second_table, 0x80392000); });
        Fake<fn::func_802D44BC> fill;
        Fake<fn::func_802D50DC> mode0([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80270000); });
        Fake<fn::func_802D5354> mode1([](uint8_t*, velkor_context* ctx) { returns(ctx, 0x80280000); });
        Fake<fn::func_80278D74> free_block;
        Harness h;
        h.rdram.write_words(segments + 8, {0x00100000});
        plant_mesh(h, 2, c.mode);
        const uint32_t g1 = 0x801178C0, g2 = 0x801182A4;
        write_s16(h, g1, c.n);
        // The triangle count is found from the signed corner count. For n = 6 it is at g1 + 38;
        // for n = -1 the offset is 2 - 6, so it lies 4 bytes before the block.
        write_s16(h, g1 + 2 + 6 * c.n, -300);
        // The second block has its own count of 99, which must not be used: the fill step receives
        // the count of the first block.
        write_s16(h, g2, 99);
        h.rdram.write_words(pool_handle, {0x80390000});
        h.rdram.write_words(shared_table, {0x80395550, 0x80396660}); // stale until the builders run
        h.args({mesh}).sets({reg::v0}).call(func_802D556C, {{shared_table, 8}});
        EXPECT_EQ(h.v0(), c.result) << int(c.mode);
        ASSERT_EQ(seg.calls().size(), 2u);
        EXPECT_EQ(seg.calls()[0].a[0], 0x020178C0u);
        EXPECT_EQ(seg.calls()[1].a[0], 0x020182A4u);
        ASSERT_EQ(vertex_table.calls().size(), 1u);
        const uint32_t n = static_cast<uint32_t>(static_cast<int32_t>(c.n));
        EXPECT_EQ(a3(vertex_table.calls()[0]), (std::array<uint32_t, 3>{mesh, g1, n}));
        ASSERT_EQ(second.calls().size(), 1u);
        EXPECT_EQ(a3(second.calls()[0]), (std::array<uint32_t, 3>{g1, n, static_cast<uint32_t>(-300)}));
        ASSERT_EQ(fill.calls().size(), 1u);
        EXPECT_EQ(fill.calls()[0].a[0], g2);
        EXPECT_EQ(fill.calls()[0].a[1], n);
        EXPECT_EQ(mode0.calls().size(), c.mode == 0 ? 1u : 0u);
        EXPECT_EQ(mode1.calls().size(), c.mode == 1 ? 1u : 0u);
        // Both tables are freed whatever the mode, in the order they were built. The addresses
        // must be the ones the builders stored, so the globals have to be read after those calls
        // and not before.
        ASSERT_EQ(free_block.calls().size(), 2u);
        EXPECT_EQ(free_block.calls()[0].a[0], 0x80390000u);
        EXPECT_EQ(free_block.calls()[0].a[1], 0x80391000u);
        EXPECT_EQ(free_block.calls()[1].a[0], 0x80390000u);
        EXPECT_EQ(free_block.calls()[1].a[1], 0x80392000u);
        const std::vector<fn::Id> order = callees();
        // Resolving comes first, then the two tables, then the fill step. Only this start and the
        // final free are fixed here, as the middle depends on the mode.
        const std::vector<fn::Id> expected_start = {fn::func_80277F50, fn::func_80277F50, fn::func_802D3EE4,
                                                    fn::func_802D404C, fn::func_802D44BC};
        EXPECT_TRUE(std::equal(expected_start.begin(), expected_start.end(), order.begin()));
        EXPECT_EQ(order.back(), fn::func_80278D74);
        // Freeing does not clear the globals; they keep the old addresses until the builders store
        // new ones.
        EXPECT_EQ(h.rdram.word(shared_table), 0x80391000u);
        EXPECT_EQ(h.rdram.word(second_table), 0x80392000u);
    }
}
