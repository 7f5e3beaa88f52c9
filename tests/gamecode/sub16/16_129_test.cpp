// Scene-graph node handlers.
#include "game_test_kit.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

using namespace gvda;
using gvda::testing::call_log;
using gvda::testing::Fake;
using gvda::testing::Harness;
using gvda::testing::IndirectFake;

namespace {

constexpr uint32_t root = 0x80300000;
// The current depth. Entry 0 is the base, and a push moves on to the next entry before filling it.
constexpr uint32_t stack_index = 0x8033BAE0;
// Matrices of 64 bytes each. The 0x800 bytes up to fixed_stack hold 32 of them, indices 0 to 31.
constexpr uint32_t float_stack = 0x8033BAE8;
// Holds one 4-byte block address per depth, not the matrices themselves, so it is indexed in steps
// of 4 where float_stack uses 64.
constexpr uint32_t fixed_stack = 0x8033C2E8;
// Commands are appended upwards from dl_head while blocks are cut downwards from dl_end; the pool
// is full when the two would cross.
constexpr uint32_t dl_head = 0x8033B06C;
constexpr uint32_t dl_end = 0x8033B070;
// Animation state shared by the parts: the kind byte at +0, the frame halfword at +2, a float
// factor at +4, the entry cursor at +8 and the value table at +0xC.
constexpr uint32_t anim = 0x8033C378;
constexpr uint32_t nodes = 0x80310000;
constexpr gvda::testing::Range graph_area{0x80300000, 0x100000};
constexpr gvda::testing::Range renderer_area{0x8033B000, 0x2000};

using Mat = std::array<std::array<float, 4>, 4>;

// Rows are stored one after another, and row 3 carries the translation, which is the layout the
// fakes below rely on.
Mat read_mat(uint8_t* r, uint32_t at) {
    Mat m;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = lwc1(r, at + 16 * i + 4 * j);
        }
    }
    return m;
}
void write_mat(uint8_t* r, uint32_t at, const Mat& m) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            swc1(r, at + 16 * i + 4 * j, m[i][j]);
        }
    }
}
Mat identity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

// Angles are signed 16-bit fractions of a turn with 0x8000 as half a turn, so 0x4000 gives 16384 *
// pi / 32768 = pi / 2.
float sin_angle(int16_t a) { return static_cast<float>(std::sin(a * std::numbers::pi / 32768.0)); }
float cos_angle(int16_t a) { return static_cast<float>(std::cos(a * std::numbers::pi / 32768.0)); }

// The matrix routines as their contracts describe them.
void rotate_zxy(uint8_t* r, velkor_context* c) {
    // a1 points to three floats for the translation and a2 to three signed halfword angles in the
    // order x, y, z.
    const uint32_t t = gpr(c, reg::a1), a = gpr(c, reg::a2);
    const float sx = sin_angle(lh(r, a)), cx = cos_angle(lh(r, a));
    const float sy = sin_angle(lh(r, a + 2)), cy = cos_angle(lh(r, a + 2));
    const float sz = sin_angle(lh(r, a + 4)), cz = cos_angle(lh(r, a + 4));
    // With y alone at 0x4000, sy is 1 and cy is 0, so the rows come out as (0, 0, -1), (0, 1, 0)
    // and (1, 0, 0). The translation goes into row 3 unrotated.
    Mat m = {{{cy * cz + sx * sy * sz, cx * sz, -sy * cz + sx * cy * sz, 0},
              {-cy * sz + sx * sy * cz, cx * cz, sy * sz + sx * cy * cz, 0},
              {cx * sy, -sx, cx * cy, 0},
              {lwc1(r, t), lwc1(r, t + 4), lwc1(r, t + 8), 1}}};
    write_mat(r, gpr(c, reg::a0), m);
}
void multiply(uint8_t* r, velkor_context* c) {
    // Both operands are read before the result is written, so the destination may be one of them.
    const Mat a = read_mat(r, gpr(c, reg::a1)), b = read_mat(r, gpr(c, reg::a2));
    Mat m{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Vectors are rows, so a is the local matrix and b its parent. A local translation
            // (10, 0, 0) under a quarter-turn yaw becomes 10 * (0, 0, -1) = (0, 0, -10), plus the
            // parent's own translation through a[3][3].
            m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
        }
    }
    // The last column is forced to that of an affine matrix instead of being computed.
    m[0][3] = m[1][3] = m[2][3] = 0;
    m[3][3] = 1;
    write_mat(r, gpr(c, reg::a0), m);
}
void scale_rows(uint8_t* r, velkor_context* c) {
    Mat m = read_mat(r, gpr(c, reg::a1));
    const uint32_t s = gpr(c, reg::a2);
    // Stops before row 3: a node's scale stretches its axes but must not move its position.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] *= lwc1(r, s + 4 * i);
        }
    }
    write_mat(r, gpr(c, reg::a0), m);
}
void short_to_float(uint8_t* r, velkor_context* c) {
    for (uint32_t i = 0; i < 3; ++i) {
        // lh sign-extends, so negative coordinates stay negative as floats.
        swc1(r, gpr(c, reg::a0) + 4 * i, static_cast<float>(lh(r, gpr(c, reg::a1) + 2 * i)));
    }
}
// Moves the raw register words without converting them: float arguments arrive here as bit
// patterns in a1 to a3.
void set_vector(uint8_t* r, velkor_context* c) {
    sw(r, gpr(c, reg::a0), gpr(c, reg::a1));
    sw(r, gpr(c, reg::a0) + 4, gpr(c, reg::a2));
    sw(r, gpr(c, reg::a0) + 8, gpr(c, reg::a3));
    set_gpr(c, reg::v0, gpr(c, reg::a0));
}
void copy_shorts(uint8_t* r, velkor_context* c) {
    for (uint32_t i = 0; i < 3; ++i) {
        sh(r, gpr(c, reg::a0) + 2 * i, lhu(r, gpr(c, reg::a1) + 2 * i));
    }
    set_gpr(c, reg::v0, gpr(c, reg::a0));
}
void take_block(uint8_t* r, velkor_context* c) {
    // Rounds the size up to a multiple of 8, so 20 becomes 24 and 64 stays 64.
    const uint32_t size = (gpr(c, reg::a0) + 7) & ~7u;
    const uint32_t top = lw(r, dl_end) - size;
    // A block may end exactly at dl_head. On failure dl_end stays put, so a smaller request can
    // still succeed later.
    if (top < lw(r, dl_head)) {
        set_gpr(c, reg::v0, 0);
        return;
    }
    sw(r, dl_end, top);
    set_gpr(c, reg::v0, top);
}

// What a filed display list saw: its address, layer and the current float matrix.
struct Filed {
    uint32_t list;
    uint32_t layer;
    Mat matrix;
    // The word at 0x8032DEF8 when the list was filed; the perspective test uses it to see what was
    // current during the walk of the children.
    uint32_t perspective;
};

// Wires the handlers under test to the fakes they call. The fakes capture this, so a Graph must
// not be moved, and they share one memory image: take_block moves dl_end there, and the filing
// fake reads the matrix stack from it.
struct Graph {
    Harness h;
    std::vector<Filed> filed;
    std::vector<uint32_t> visited;
    Fake<fn::func_80278F2C> block{take_block};
    Fake<fn::func_80378AD0> to_float{short_to_float};
    Fake<fn::func_80378840> vector{set_vector};
    Fake<fn::func_8037893C> copy{copy_shorts};
    Fake<fn::func_80379440> rotate{rotate_zxy};
    Fake<fn::func_80379F60> mul{multiply};
    Fake<fn::func_8037A29C> scale{scale_rows};
    // Has no body, so the fixed-point blocks keep whatever they held; tests can check the
    // arguments of the conversion but not its output.
    Fake<fn::func_8037A434> fixed;
    Fake<fn::func_8027B904> file{[this](uint8_t* r, velkor_context* c) {
        // The depth is read at the moment of filing. After the walk the stack has been popped, and
        // the matrix a list was drawn with could no longer be found.
        const uint32_t index = static_cast<uint32_t>(lh(r, stack_index));
        filed.push_back({gpr(c, reg::a0), gpr(c, reg::a1), read_mat(r, float_stack + 64 * index), lw(r, 0x8032DEF8)});
    }};
    // The walk as its contract gives it, for the handlers of this unit.
    Fake<fn::func_8027DEA8> walk{[this](uint8_t* r, velkor_context* c) {
        const uint32_t first = gpr(c, reg::a0);
        const uint32_t parent = lw(r, first + 0x0C);
        // Under a parent of type 268 the siblings are alternatives, so the walk ends after the
        // node it was given. The null check comes first because a top node has parent 0.
        const bool only_first = parent != 0 && lh(r, parent) == 268;
        uint32_t n = first;
        do {
            visited.push_back(n);
            // Bit 0 of the halfword at +2 marks an active node; an inactive one is skipped
            // together with its children, since the children are reached through its handler.
            if ((lhu(r, n + 2) & 1) != 0) {
                velkor_func_t* handler = nullptr;
                switch (lh(r, n)) {
                case 2: handler = func_8027BA98; break;
                case 259: handler = func_8027BC74; break;
                case 268: handler = func_8027BE84; break;
                case 21: handler = func_8027C114; break;
                case 22: handler = func_8027C238; break;
                case 23: handler = func_8027C35C; break;
                case 25: handler = func_8027CA70; break;
                case 26: handler = func_8027C594; break;
                case 27: handler = func_8027C73C; break;
                case 28: handler = func_8027C474; break;
                case 298: handler = func_8027C7A4; break;
                default: break;
                }
                if (handler != nullptr) {
                    // a0 is set again for each node because the previous handler may have changed
                    // it. The handlers reach their children through func_8027DEA8, so this fake is
                    // re-entered once per level of the tree.
                    set_gpr(c, reg::a0, n);
                    handler(r, c);
                }
            }
            // The sibling link is read after the handler has run. The loop ends on returning to
            // the first node or on a zero link, and the first node is visited before either check,
            // so it must be a real address.
            n = lw(r, n + 8);
        } while (!only_first && n != first && n != 0);
    }};

    Graph() {
        // With identity at depth 0, the matrix of a top node equals its own local matrix.
        write_mat(h.rdram.data(), float_stack, identity());
        // An empty pool of 0x80000 bytes between the command head and the block end.
        h.rdram.write_words(dl_head, {0x80200000, 0x80280000});
        // The screen area as four halfwords: centre (160, 120), then half width 160 and half
        // height 120.
        h.rdram.write(root + 0x16, {0, 160, 0, 120, 0, 160, 0, 120});
    }
    // A node of `type` at slot k: active, layer `layer`, word +0x14 `data`.
    uint32_t node(uint32_t k, int16_t type, uint32_t parent, uint32_t data = 0, uint8_t layer = 1) {
        const uint32_t n = nodes + 0x100 * k;
        // The type is stored high byte first, as the big-endian console expects: 259 is written as
        // 1, 3.
        h.rdram.write(n, {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), layer, 1});
        // The sibling link points back to the node itself, a ring of one, so a lone node is valid
        // before children() is called. The child link starts at 0.
        h.rdram.write_words(n + 8, {n, parent, 0, data});
        return n;
    }
    // Sets the parent's first child and closes the siblings into a ring, the last pointing to the
    // first. The list must not be empty, and each child needs its parent given to node() already,
    // because this does not write the parent word.
    void children(uint32_t parent, std::initializer_list<uint32_t> ring) {
        const std::vector<uint32_t> v(ring);
        h.rdram.write_words(parent + 0x10, {v[0]});
        for (size_t i = 0; i < v.size(); ++i) {
            h.rdram.write_words(v[i] + 8, {v[(i + 1) % v.size()]});
        }
    }
    void s16s(uint32_t at, std::initializer_list<int16_t> values) {
        uint32_t k = 0;
        for (int16_t v : values) {
            h.rdram.write(at + 2 * k++, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
        }
    }
    void draw(uint32_t first) {
        // The handlers find the screen area through this pointer to root, so it has to be set
        // before the walk starts.
        h.rdram.write_words(0x8032DEF0, {root});
        h.args({first}).call(func_8027DEA8, {graph_area, renderer_area, {0x80200000, 0x80000}});
    }
};

// Compares the first three columns with a tolerance, since sines and cosines such as cos(pi / 2)
// are not exact zeros in floating point.
void expect_row(const Mat& m, int row, std::array<float, 3> v, const char* what) {
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(m[row][j], v[j], 1e-4) << what << " row " << row << " col " << j;
    }
}

} // namespace

// Rotation (yaw a quarter turn) holding a translation by (10, 0, 0) holding a scale by 2
// holding a display list: each entry is the local matrix times its parent's.
TEST(Group16_129, TransformsComposeFromTheLeafToTheRoot) {
    Graph g;
    // The parent argument lets the walk look back up the tree, while children() makes the downward
    // links; both are needed.
    const uint32_t rot = g.node(0, 23, 0);
    g.s16s(rot + 0x18, {0, 0x4000, 0});
    const uint32_t move = g.node(1, 22, rot);
    g.s16s(move + 0x18, {10, 0, 0});
    const uint32_t grow = g.node(2, 28, move);
    g.h.rdram.write_f32(grow + 0x18, 2.0f);
    const uint32_t empty = g.node(4, 27, grow); // no list of its own: only its children
    const uint32_t list = g.node(3, 27, empty, 0x06001000, 4);
    g.children(rot, {move});
    g.children(move, {grow});
    g.children(grow, {empty});
    g.children(empty, {list});
    g.draw(rot);

    ASSERT_EQ(g.filed.size(), 1u);
    EXPECT_EQ(g.filed[0].list, 0x06001000u);
    EXPECT_EQ(g.filed[0].layer, 4u);
    const Mat& m = g.filed[0].matrix;
    expect_row(m, 0, {0, 0, -2}, "scaled yaw"); // x axis turned to -z, doubled
    expect_row(m, 1, {0, 2, 0}, "scaled yaw");
    expect_row(m, 2, {2, 0, 0}, "scaled yaw");
    expect_row(m, 3, {0, 0, -10}, "translation turned by the yaw");
    EXPECT_EQ(g.h.rdram.half(stack_index), 0u); // every push popped
    // Three pushes, each with its own block in the fixed-point stack.
    ASSERT_EQ(g.fixed.calls().size(), 3u);
    // Pushes fill depths 1 to 3 and leave the base at 0 alone. The node without a list pushes
    // nothing, or there would be a fourth conversion.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.fixed.calls()[i].a[1], float_stack + 64 * (i + 1));
        EXPECT_EQ(g.h.rdram.word(fixed_stack + 4 * (i + 1)), g.fixed.calls()[i].a[0]);
    }
    EXPECT_EQ(g.h.rdram.word(dl_end), 0x80280000u - 3 * 64);
    // the rotation node has no translation and the translation node no rotation
    ASSERT_EQ(g.rotate.calls().size(), 2u);
    // The two fixed addresses supply the missing half: a float vector for the node without a
    // translation, a halfword vector for the one without a rotation.
    EXPECT_EQ(g.rotate.calls()[0].a[1], 0x80385FD0u);
    EXPECT_EQ(g.rotate.calls()[0].a[2], rot + 0x18);
    EXPECT_EQ(g.rotate.calls()[1].a[2], 0x80385FDCu);
}

TEST(Group16_129, TranslationAndRotationNodeAndItsOwnDisplayList) {
    Graph g;
    const uint32_t n = g.node(0, 21, 0, 0x07000100, 0xFE); // layer read as a signed byte
    g.s16s(n + 0x18, {1, 2, 3, 0, 0x4000, 0});
    g.draw(n);
    ASSERT_EQ(g.filed.size(), 1u);
    // 0xFE sign-extends to -2, that is 0xFFFFFFFE in the register.
    EXPECT_EQ(g.filed[0].layer, 0xFFFFFFFEu);
    expect_row(g.filed[0].matrix, 0, {0, 0, -1}, "yaw");
    expect_row(g.filed[0].matrix, 3, {1, 2, 3}, "translation");
}

// Index 31 is the last matrix. A push to 32 would land at 0x8033BAE8 + 32 * 64 = 0x8033C2E8, which
// is fixed_stack itself, so the handler has to stop the game instead of writing.
TEST(Group16_129, AStackDeeperThanItsRecordsEndsTheGame) {
    Graph g;
    const uint32_t n = g.node(0, 22, 0);
    g.h.rdram.write(stack_index, {0, 31});
    EXPECT_GAME_EXIT(g.draw(n), "scene graph: matrix stack overflow");
}

TEST(Group16_129, OrthographicProjectionOverTheScreenArea) {
    for (float s : {1.0f, 2.0f}) {
        Graph g;
        Fake<fn::func_80324D74> ortho;
        // The word at +0x14 carries the projection's scale as float bits, not an address as in the
        // other node types.
        const uint32_t n = g.node(0, 2, 0, f32_to_bits(s));
        // A child is required, because a projection without one emits nothing.
        const uint32_t list = g.node(1, 27, n, 0x06000000);
        g.children(n, {list});
        g.draw(n);
        ASSERT_EQ(ortho.calls().size(), 1u);
        const auto& call = ortho.calls()[0];
        const uint32_t block = 0x80280000 - 64;
        EXPECT_EQ(call.a[0], block);
        // The first float arguments travel as bits in a1 to a3 and the rest on the stack. The
        // lower bound, 120 * s, comes before the upper one, 0, so y grows downwards on the screen.
        EXPECT_EQ(bits_to_f32(call.a[1]), 0.0f);
        EXPECT_EQ(bits_to_f32(call.a[2]), 160.0f * s);
        EXPECT_EQ(bits_to_f32(call.a[3]), 120.0f * s);
        EXPECT_EQ(bits_to_f32(call.stack[0]), 0.0f);
        EXPECT_EQ(bits_to_f32(call.stack[1]), -2.0f);
        EXPECT_EQ(bits_to_f32(call.stack[2]), 2.0f);
        EXPECT_EQ(bits_to_f32(call.stack[3]), 1.0f);
        // Two commands of 8 bytes each move the head from 0x80200000 to 0x80200010.
        EXPECT_EQ(g.h.rdram.word(dl_head), 0x80200010u);
        EXPECT_EQ(g.h.rdram.word(0x80200000), 0xB4000000u);
        EXPECT_EQ(g.h.rdram.word(0x80200004), 0x0000FFFFu);
        EXPECT_EQ(g.h.rdram.word(0x80200008), 0x01030040u);
        // The command stores a physical address: masking off the top three bits turns 0x8027FFC0
        // into 0x0027FFC0.
        EXPECT_EQ(g.h.rdram.word(0x8020000C), block & 0x1FFFFFFF);
        EXPECT_EQ(g.filed.size(), 1u);
    }
}

// A screen area off the origin: each of the four bounds lands in its own argument.
TEST(Group16_129, OrthographicBoundsOfAnOffCentreArea) {
    Graph g;
    Fake<fn::func_80324D74> ortho;
    g.h.rdram.write(root + 0x16, {0, 100, 0, 80, 0, 60, 0, 50}); // centre (100, 80), half (60, 50)
    const uint32_t n = g.node(0, 2, 0, f32_to_bits(1.5f));
    const uint32_t list = g.node(1, 27, n, 0x06000000);
    g.children(n, {list});
    g.draw(n);
    ASSERT_EQ(ortho.calls().size(), 1u);
    const auto& call = ortho.calls()[0];
    // The bounds are (centre ± half) / 2 * scale: (100 - 60) / 2 * 1.5 = 30 and (100 + 60) / 2 *
    // 1.5 = 120 across, (80 + 50) / 2 * 1.5 = 97.5 and (80 - 50) / 2 * 1.5 = 22.5 down. Four
    // different results expose any swapped pair.
    EXPECT_EQ(bits_to_f32(call.a[1]), 30.0f);
    EXPECT_EQ(bits_to_f32(call.a[2]), 120.0f);
    EXPECT_EQ(bits_to_f32(call.a[3]), 97.5f);
    EXPECT_EQ(bits_to_f32(call.stack[0]), 22.5f);
    EXPECT_EQ(bits_to_f32(call.stack[1]), -2.0f);
}

TEST(Group16_129, PerspectiveProjectionAfterItsCallback) {
    Graph g;
    const uint32_t n = g.node(0, 259, 0, 0x80290000);
    g.h.rdram.write_f32(n + 0x1C, 45.0f);
    g.s16s(n + 0x20, {100, 12800});
    const uint32_t list = g.node(1, 27, n, 0x06000000);
    g.children(n, {list});
    // The handler has to read the angle at +0x1C after this call, otherwise it would pass on the
    // 45 stored above.
    IndirectFake callback(0x80290000, [&](uint8_t* r, velkor_context* c) {
        swc1(r, gpr(c, reg::a1) + 0x1C, 60.0f); // it changes the field of view
    });
    // The routine returns a halfword through the pointer in a1; 0x1234 must reappear in the first
    // command's second word.
    Fake<fn::func_80325010> perspective([](uint8_t* r, velkor_context* c) { sh(r, gpr(c, reg::a1), 0x1234); });
    g.h.rdram.write(stack_index, {0, 2}); // drawn two transforms deep
    g.draw(n);
    ASSERT_EQ(callback.calls().size(), 1u);
    EXPECT_EQ(callback.calls()[0].a[0], 1u);
    EXPECT_EQ(callback.calls()[0].a[1], n);
    // The callback receives the address of the current matrix. A depth of 2 tells this apart from
    // the base of the stack.
    EXPECT_EQ(callback.calls()[0].a[2], float_stack + 2 * 64);
    ASSERT_EQ(perspective.calls().size(), 1u);
    EXPECT_EQ(perspective.calls()[0].a[0], 0x80280000u - 64); // the block taken for the matrix
    EXPECT_EQ(bits_to_f32(perspective.calls()[0].a[2]), 60.0f);
    EXPECT_FLOAT_EQ(bits_to_f32(perspective.calls()[0].a[3]), 160.0f / 120.0f);
    EXPECT_EQ(bits_to_f32(perspective.calls()[0].stack[0]), 100.0f);
    EXPECT_EQ(bits_to_f32(perspective.calls()[0].stack[1]), 12800.0f);
    EXPECT_EQ(bits_to_f32(perspective.calls()[0].stack[2]), 1.0f);
    EXPECT_EQ(g.h.rdram.word(0x80200004), 0x1234u);
    EXPECT_EQ(g.h.rdram.word(0x8020000C), (0x80280000u - 64) & 0x1FFFFFFF);
    ASSERT_EQ(g.filed.size(), 1u);
    EXPECT_EQ(g.filed[0].perspective, n); // set while the children are walked
    // The pointer is cleared after the children, so lists outside this node do not see a stale
    // perspective.
    EXPECT_EQ(g.h.rdram.word(0x8032DEF8), 0u);
}

TEST(Group16_129, ProjectionsWithoutChildrenAllocateAndAppendNothing) {
    for (int16_t type : {int16_t{2}, int16_t{259}}) {
        Graph g;
        IndirectFake callback(0x80290000);
        const uint32_t n = g.node(0, type, 0, type == 259 ? 0x80290000 : f32_to_bits(1.0f));
        g.draw(n);
        EXPECT_TRUE(g.block.calls().empty()) << type;
        EXPECT_EQ(g.h.rdram.word(dl_head), 0x80200000u) << type;
        // The perspective callback runs even without children; the check for a child guards just
        // the drawing.
        EXPECT_EQ(callback.calls().size(), type == 259 ? 1u : 0u) << type;
    }
}

TEST(Group16_129, CaseSwitchWalksTheChosenChild) {
    struct Case {
        int16_t selected;
        bool broken;
        int expected; // index of the child walked, -1 none
    } cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {3, false, 0}, {2, true, -1}};
    for (const Case& c : cases) {
        Graph g;
        const uint32_t sw_node = g.node(0, 268, 0, 0x80290000);
        uint32_t kids[3];
        for (uint32_t k = 0; k < 3; ++k) {
            kids[k] = g.node(1 + k, 27, sw_node, 0x06000000 + k);
        }
        g.children(sw_node, {kids[0], kids[1], kids[2]});
        if (c.broken) {
            g.h.rdram.write_words(kids[1] + 8, {0});
        }
        IndirectFake callback(0x80290000, [&](uint8_t* r, velkor_context* ctx) {
            sh(r, gpr(ctx, reg::a1) + 0x1E, static_cast<uint16_t>(c.selected));
        });
        g.draw(sw_node);
        if (c.expected < 0) {
            EXPECT_TRUE(g.filed.empty()) << c.selected;
            continue;
        }
        // One list, although the chosen child is still linked to its siblings: the walk stops
        // after it because its parent has type 268.
        ASSERT_EQ(g.filed.size(), 1u) << c.selected;
        EXPECT_EQ(g.filed[0].list, 0x06000000u + c.expected) << c.selected;
    }
}

TEST(Group16_129, CaseSwitchWithoutACallbackKeepsItsStoredCase) {
    Graph g;
    // The data word is 0 here, meaning no callback, so the handler must not call through it.
    const uint32_t sw_node = g.node(0, 268, 0);
    uint32_t kids[3];
    for (uint32_t k = 0; k < 3; ++k) {
        kids[k] = g.node(1 + k, 27, sw_node, 0x06000000 + k);
    }
    g.children(sw_node, {kids[0], kids[1], kids[2]});
    g.s16s(sw_node + 0x1E, {1});
    g.draw(sw_node);
    ASSERT_EQ(g.filed.size(), 1u);
    EXPECT_EQ(g.filed[0].list, 0x06000001u);
}

TEST(Group16_129, GeneratedDisplayListIsFiledWithoutItsSegmentBits) {
    // 0x86001234 loses its top bits and is filed as 0x06001234. A result of 0 files nothing for
    // the node, yet its child is still drawn.
    for (uint32_t made : {0x86001234u, 0u}) {
        Graph g;
        const uint32_t n = g.node(0, 298, 0, 0x80290000, 5);
        const uint32_t child = g.node(1, 27, n, 0x06000000, 2);
        g.children(n, {child});
        IndirectFake callback(0x80290000, [&](uint8_t*, velkor_context* c) { set_gpr(c, reg::v0, made); });
        g.draw(n);
        ASSERT_EQ(callback.calls().size(), 1u);
        ASSERT_EQ(g.filed.size(), made != 0 ? 2u : 1u);
        if (made != 0) {
            EXPECT_EQ(g.filed[0].list, 0x06001234u);
            EXPECT_EQ(g.filed[0].layer, 5u);
        }
        // The child is filed after the generated list, so it is the last entry in both cases.
        EXPECT_EQ(g.filed.back().list, 0x06000000u); // the children are walked
    }
}

namespace {

constexpr uint32_t values = 0x80320000;
constexpr uint32_t index_entries = 0x80321000;

// The index entry routine as its contract gives it.
void index_entry(uint8_t* r, velkor_context* c) {
    const int16_t frame = static_cast<int16_t>(gpr(c, reg::a0));
    const uint32_t cursor = gpr(c, reg::a1);
    const uint32_t entry = lw(r, cursor);
    const int32_t n = lhu(r, entry), b = lhu(r, entry + 2);
    // Past its last frame an entry holds the final value. With n = 3 and b = 8, frame 2 gives 10,
    // and so does frame 3 or any later one.
    set_gpr(c, reg::v0, static_cast<uint32_t>(frame < n ? b + frame : b + n - 1));
    // Each call consumes one 4-byte entry, so callers must ask for unwanted values too in order to
    // stay in step.
    sw(r, cursor, entry + 4);
}

} // namespace

TEST(Group16_129, AnimatedPartTakesItsValuesByKind) {
    struct Case {
        uint8_t kind;
        std::array<float, 3> translation;
        std::array<int16_t, 3> rotation;
        uint32_t entries_used;
        uint8_t kind_after;
    } cases[] = {
        {0, {1, 2, 3}, {0, 0, 0}, 0, 0},
        {1, {1 - 10 * 0.5f, 2 - 11 * 0.5f, 3 - 12 * 0.5f}, {-13, -14, -15}, 6, 5},
        {3, {1 - 10 * 0.5f, 2, 3 - 12 * 0.5f}, {-13, -14, -15}, 6, 5},
        {2, {1, 2 - 11 * 0.5f, 3}, {-13, -14, -15}, 6, 5},
        {4, {1, 2, 3}, {-13, -14, -15}, 6, 5},
        {5, {1, 2, 3}, {-10, -11, -12}, 3, 5},
    };
    for (const Case& c : cases) {
        Graph g;
        Fake<fn::func_8037C7D8> entry(index_entry);
        std::array<float, 3> t{};
        std::array<int16_t, 3> rot{};
        Fake<fn::func_803795F0> rotate([&](uint8_t* r, velkor_context* ctx) {
            // The vectors are copied during the call, because their memory may be reused once the
            // handler returns.
            for (uint32_t i = 0; i < 3; ++i) {
                t[i] = lwc1(r, gpr(ctx, reg::a1) + 4 * i);
                rot[i] = lh(r, gpr(ctx, reg::a2) + 2 * i);
            }
            write_mat(r, gpr(ctx, reg::a0), identity());
        });
        const uint32_t n = g.node(0, 25, 0);
        g.s16s(n + 0x18, {1, 2, 3});
        // For kind 0 the rotation comes from this fixed zero vector instead of the tables.
        g.h.rdram.write(0x80385FDC, {0, 0, 0, 0, 0, 0});
        // Entry k: three values from index 8 + k of the table; at frame 2 value k is -(10 + k).
        for (uint32_t k = 0; k < 6; ++k) {
            g.s16s(index_entries + 4 * k, {3, static_cast<int16_t>(8 + k)});
            g.s16s(values + 2 * (10 + k), {static_cast<int16_t>(-10 - static_cast<int>(k))});
        }
        g.h.rdram.write(anim, {c.kind, 0, 0, 2});
        g.h.rdram.write_f32(anim + 4, 0.5f);
        g.h.rdram.write_words(anim + 8, {index_entries, values});
        g.draw(n);
        // Exact comparison works because the factor 0.5 gives values a float can hold, such as 1 -
        // 10 * 0.5 = -4.
        EXPECT_EQ(t, c.translation) << int(c.kind);
        EXPECT_EQ(rot, c.rotation) << int(c.kind);
        EXPECT_EQ(g.h.rdram.word(anim + 8), index_entries + 4 * c.entries_used) << int(c.kind);
        EXPECT_EQ(g.h.rdram.byte(anim), c.kind_after) << int(c.kind);
        EXPECT_EQ(g.h.rdram.half(stack_index), 0u);
        for (const auto& call : entry.calls()) EXPECT_EQ(call.a[0], 2u) << int(c.kind);
    }
}

TEST(Group16_129, BillboardRollsAboutTheViewAxisAndTakesTheDrawnScale) {
    enum Scale { none, object, held };
    // With none, no object is being drawn and the scale step is skipped. With held, both pointers
    // are set, and the object named by the holder has to win.
    for (Scale which : {none, object, held}) {
        Graph g;
        std::array<float, 3> position{};
        Fake<fn::func_80379798> billboard([&](uint8_t* r, velkor_context* ctx) {
            for (uint32_t i = 0; i < 3; ++i) {
                position[i] = lwc1(r, gpr(ctx, reg::a2) + 4 * i);
            }
        });
        constexpr uint32_t camera = 0x80330000, obj = 0x80331000, other = 0x80332000, holder = 0x80333000;
        g.h.rdram.write(camera + 0x38, {0xED, 0xCC}); // a negative roll, sign-extended
        g.h.rdram.write_words(0x8032DEFC, {camera});
        if (which != none) {
            g.h.rdram.write_words(0x8032DF00, {obj});
        }
        if (which == held) {
            g.h.rdram.write_words(0x8032DF04, {holder});
            g.h.rdram.write_words(holder + 0x1C, {other});
        }
        const uint32_t n = g.node(0, 26, 0, 0x06000000);
        g.s16s(n + 0x18, {5, 6, 7});
        g.draw(n);
        ASSERT_EQ(billboard.calls().size(), 1u);
        EXPECT_EQ(billboard.calls()[0].a[0], float_stack + 64);
        EXPECT_EQ(billboard.calls()[0].a[1], float_stack);
        // 0xEDCC is negative as a halfword and reaches the routine as 0xFFFFEDCC.
        EXPECT_EQ(billboard.calls()[0].a[3], 0xFFFFEDCCu);
        EXPECT_EQ(position, (std::array<float, 3>{5.0f, 6.0f, 7.0f})); // the node's position as floats
        if (which == none) {
            EXPECT_TRUE(g.scale.calls().empty());
        } else {
            ASSERT_EQ(g.scale.calls().size(), 1u);
            EXPECT_EQ(g.scale.calls()[0].a[0], float_stack + 64);
            // Source and destination are the same entry: the billboard matrix is scaled in place
            // at the new depth.
            EXPECT_EQ(g.scale.calls()[0].a[1], float_stack + 64);
            EXPECT_EQ(g.scale.calls()[0].a[2], (which == held ? other : obj) + 0x2C);
        }
        EXPECT_EQ(g.filed.size(), 1u);
        // The push was popped again, also on the path without a scale.
        EXPECT_EQ(g.h.rdram.half(stack_index), 0u);
    }
}
