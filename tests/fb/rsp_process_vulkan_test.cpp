// The RSP process and modify passes on lavapipe with the validation layer, against a CPU
// reference of the same arithmetic: screen positions as the display-list interpreter places them,
// lighting, texture generation, blended texture coordinates and fog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qeld/draw_data.h"
#include "qeld/math_types.h"
#include "rsp_vulkan_fixture.h"

namespace QELD::test {
namespace {

// The pad after each group of three floats fills it to 16 bytes, giving the 32-byte record
// asserted below.
struct Viewport {
    float scale[3], scalePad, translate[3], translatePad;
};
// The three integers fill the fourth slot of each vector. A kc of 0 marks posDir as a direction;
// otherwise posDir is a world-space position and kc, kl and kq are the constant, linear and
// quadratic terms of the attenuation.
struct Light {
    float posDir[3];
    uint32_t kc;
    float col[3];
    uint32_t kl;
    float colc[3];
    uint32_t kq;
};
struct LookAt {
    float x[3], xPad, y[3], yPad;
};
// The structs are uploaded as arrays of records, so a changed size would shift each record after
// the first.
static_assert(sizeof(Viewport) == 32 && sizeof(Light) == 48 && sizeof(LookAt) == 32);

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back as zero instead of dividing by zero, so it adds no light and no NaN.
Vec3 unit(Vec3 v) {
    const float l2 = dot(v, v);
    if (l2 <= 0.0f) return {};
    const float r = 1.0f / std::sqrt(l2);
    return {v.x * r, v.y * r, v.z * r};
}
Vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }
// The vector is a row on the left, so m[3] holds the translation: it is added in full when v.w is
// 1, as for positions, and drops out when v.w is 0, as for normals.
float4 times(float4 v, const mat4& m) {
    float4 out;
    for (int j = 0; j < 4; j++) out[j] = v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + v.w * m[3][j];
    return out;
}
float saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }
constexpr float Pi = 3.14159265358979f;
// A polynomial stands in for the arc cosine on 0 to 1, and negative inputs are mirrored through Pi
// - r. It gives 1.5707288 at 0, slightly under half of Pi, and exactly 0 at 1. Beyond 1 in
// magnitude the square root would be NaN, so callers clamp first.
float arcCos(float x) {
    const float a = std::fabs(x);
    const float r = std::sqrt(1.0f - a) * (1.5707288f + a * (-0.2121144f + a * (0.0742610f + a * -0.0187293f)));
    return x < 0.0f ? Pi - r : r;
}

/// A synthetic workload: lit (directional, point and ambient lights), unlit, fogged and
/// texture-generating vertices over two world transforms and two projections, one of them a
/// perspective through the whole screen and one an orthographic view through a quarter of it.
struct Scene {
    std::vector<float> positions, deltas, texcoords, texcoordDeltas;
    // Four bytes per vertex serve twice: unsigned they are the colour, and the first three read as
    // signed are the normal.
    std::vector<uint8_t> bytes;
    // In fogIndices and texGens 0 means none and other values are one too high. A texGens value
    // less 1 holds the look-at index from bit 2 up and the linear flag in bit 1. lightIndices
    // names the first light of a vertex's set.
    std::vector<uint16_t> projections, worlds, fogIndices, lightIndices, texGens;
    std::vector<uint8_t> lightCounts;
    // The first viewport spans x 0 to 320 and y 0 to 240, the second x 160 to 320 and y 120 to
    // 240. Both turn a z / w of -1 to 1 into a depth of 0 to 1.
    std::vector<Viewport> viewports = {{{160, 120, 0.5f}, 0, {160, 120, 0.5f}, 0},
                                       {{80, 60, 0.5f}, 0, {240, 180, 0.5f}, 0}};
    std::vector<float2> fogs = {{2000.0f, -1800.0f}, {-400.0f, 300.0f}};
    // Two sets of three lights, each ending with its ambient light, because the reference takes
    // the last of a set as ambient. The second set begins at index 3 with the point light.
    std::vector<Light> lights = {
        {{30, -70, 60}, 0, {0.8f, 0.2f, 0.1f}, 0, {0.8f, 0.2f, 0.1f}, 0},
        {{-80, 20, 40}, 0, {0.1f, 0.5f, 0.3f}, 0, {0.1f, 0.5f, 0.3f}, 0},
        {{}, 0, {0.1f, 0.1f, 0.15f}, 0, {0.1f, 0.1f, 0.15f}, 0},
        {{20, 10, -280}, 1, {0.9f, 0.9f, 0.4f}, 1, {0.9f, 0.9f, 0.4f}, 0},
        {{0, 0, 100}, 0, {0.0f, 0.3f, 0.6f}, 0, {0.0f, 0.3f, 0.6f}, 0},
        {{}, 0, {0.05f, 0.0f, 0.1f}, 0, {0.05f, 0.0f, 0.1f}, 0},
    };
    std::vector<LookAt> lookAts = {{{1.0f, 0.2f, 0.0f}, 0, {0.0f, 1.0f, 0.3f}, 0}};
    std::vector<mat4> viewProj, world;

    explicit Scene(uint32_t count) {
        // A fixed seed gives the same vertices on every run.
        uint32_t seed = 12345;
        auto next = [&seed](float low, float high) {
            seed = seed * 1664525u + 1013904223u;
            // Dropping 8 bits leaves 24, which a float holds exactly, so the fraction stays below
            // 1. For the bytes, next(0, 256) therefore stays below 256 and the cast to uint8_t
            // fits.
            return low + (high - low) * float(seed >> 8) / float(1u << 24);
        };
        // Perspective with w = -z (near 10, far 1000), and an orthographic box with w = 1.
        mat4 perspective = {};
        perspective[0][0] = 1.125f;
        perspective[1][1] = 1.5f;
        // At z = -10 this row and the -20000 / 990 below give clip z -10 over w 10, so -1; at z =
        // -1000 they give 1000 over 1000, so 1.
        perspective[2][2] = -1010.0f / 990.0f;
        perspective[2][3] = -1.0f;
        perspective[3][2] = -20000.0f / 990.0f;
        mat4 orthographic = mat4::identity();
        orthographic[0][0] = 1.0f / 200.0f;
        orthographic[1][1] = 1.0f / 150.0f;
        orthographic[2][2] = -1.0f / 500.0f;
        orthographic[3][2] = 0.25f;
        viewProj = {perspective, orthographic};
        const float c = std::cos(0.5f), s = std::sin(0.5f);
        mat4 turned = mat4::identity();
        turned[0] = {c, 0, -s, 0};
        turned[2] = {s, 0, c, 0};
        turned[3] = {10, -5, -300, 1};
        mat4 scaled = mat4::identity();
        // The scale is uneven, so transformed normals change length and must be normalised after
        // the transform, not before.
        scaled[0][0] = 1.5f;
        scaled[1][1] = 0.75f;
        scaled[3] = {-20, 15, -260, 1};
        world = {turned, scaled};
        for (uint32_t v = 0; v < count; v++) {
            for (int k = 0; k < 3; k++) positions.push_back(next(-50, 50));
            for (int k = 0; k < 3; k++) deltas.push_back(next(-4, 4));
            for (int k = 0; k < 2; k++) texcoords.push_back(next(0, 64));
            for (int k = 0; k < 2; k++) texcoordDeltas.push_back(next(-2, 2));
            for (int k = 0; k < 4; k++) bytes.push_back(uint8_t(next(0, 256)));
            // Projection and world change with periods 2 and 4, so four vertices in a row cover
            // all four pairs. The kind below repeats every 5, so 20 vertices bring each kind
            // together with each pair.
            projections.push_back(uint16_t(v % 2));
            worlds.push_back(uint16_t((v / 2) % 2));
            // Every third vertex is fogged. The fogged even vertices get fog 1 and the odd ones
            // fog 2, so the first fog goes with the perspective and the second with the
            // orthographic view.
            fogIndices.push_back(uint16_t(v % 3 == 0 ? 1 + (v / 3) % 2 : 0));
            // 0 unlit, 1 and 3 the directional set, 2 the point-light set, 4 unlit: 3 and 4
            // generate texture coordinates (spherical, linear) from the texture scales.
            const uint32_t kind = v % 5;
            lightIndices.push_back(uint16_t(kind == 2 ? 3 : 0));
            lightCounts.push_back(uint8_t(kind == 1 || kind == 2 || kind == 3 ? 3 : 0));
            texGens.push_back(uint16_t(kind == 3 ? 1 : kind == 4 ? 3 : 0));
            if (kind >= 3) {
                // The random pair was pushed first and is overwritten by index, which keeps the
                // arrays at two values per vertex. The scales make the generated coordinates run
                // to 1984 / 64 = 31 and 992 / 64 = 15.5.
                texcoords[v * 2] = 1984.0f;
                texcoords[v * 2 + 1] = 992.0f;
            }
        }
    }

    /// The screen position (w the clip w), texture coordinates and colour of vertex v at the
    /// current-frame weight `weight`.
    void reference(uint32_t v, float weight, float4& screen, float2& tc, float4& colour) const {
        // Deltas lead from the previous frame to the current one, so the share not yet covered is
        // taken back: position 10 with delta 4 at weight 0.5 gives 8. At weight 1 the deltas drop
        // out.
        const float back = 1.0f - weight;
        const float4 p = {positions[v * 3] - deltas[v * 3] * back, positions[v * 3 + 1] - deltas[v * 3 + 1] * back,
                          positions[v * 3 + 2] - deltas[v * 3 + 2] * back, 1.0f};
        const mat4& m = world[worlds[v]];
        const float4 w = times(p, m);
        const float4 clip = times(w, viewProj[projections[v]]);
        const Viewport& vp = viewports[projections[v]];
        // Clip y is negated because screen y grows downwards; a clip x and y of 0 land on the
        // viewport's centre. The last component keeps the undivided w.
        screen = {clip.x / clip.w * vp.scale[0] + vp.translate[0], -clip.y / clip.w * vp.scale[1] + vp.translate[1],
                  clip.z / clip.w * vp.scale[2] + vp.translate[2], clip.w};

        const uint8_t* b = &bytes[v * 4];
        colour = {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
        const float4 n4 = times({float(int8_t(b[0])), float(int8_t(b[1])), float(int8_t(b[2])), 0.0f}, m);
        const Vec3 normal = unit({n4.x, n4.y, n4.z});
        if (lightCounts[v] != 0) {
            const uint32_t first = lightIndices[v], count = lightCounts[v];
            // The sum starts from the set's last light, the ambient one, and the loop stops before
            // it so that it is not counted twice.
            Vec3 sum = vec(lights[first + count - 1].col);
            for (uint32_t i = 0; i + 1 < count; i++) {
                const Light& l = lights[first + i];
                Vec3 direction = vec(l.posDir);
                float attenuation = 1.0f;
                if (l.kc != 0) {
                    direction = direction - Vec3{w.x, w.y, w.z};
                    const float d = std::sqrt(dot(direction, direction));
                    // With kc = 1, kl = 1 and kq = 0, a distance of 99 gives 1 / 100. The cap at 1
                    // keeps a light from growing stronger than its colour.
                    attenuation = std::min(1.0f, 1.0f / (float(l.kc) + float(l.kl) * d + float(l.kq) * d * d));
                }
                const float lit = std::max(0.0f, dot(normal, unit(direction))) * attenuation;
                sum = {sum.x + l.col[0] * lit, sum.y + l.col[1] * lit, sum.z + l.col[2] * lit};
            }
            // Lighting replaces red, green and blue only; the alpha stays the vertex byte until
            // fog, which comes after, overwrites it.
            colour = {saturate(sum.x), saturate(sum.y), saturate(sum.z), colour.w};
        }
        if (fogIndices[v] != 0) {
            const float2& fog = fogs[fogIndices[v] - 1];
            // A perspective vertex at view z = -300 has z / w of about 0.953, so the first fog
            // gives (2000 x 0.953 - 1800) / 255, about 0.41.
            colour.w = saturate((clip.z / clip.w * fog.x + fog.y) / 255.0f);
        }
        if (texGens[v] != 0) {
            const LookAt& look = lookAts[(texGens[v] - 1) >> 2];
            // Rounding can carry the dot product of two unit vectors just past 1, which arcCos
            // could not take.
            const float d[2] = {std::clamp(dot(normal, unit(vec(look.x))), -1.0f, 1.0f),
                                std::clamp(dot(normal, unit(vec(look.y))), -1.0f, 1.0f)};
            float along[2];
            for (int k = 0; k < 2; k++) {
                // Both forms map -1 to 0 and 1 to 1. The linear one negates its input because the
                // arc cosine falls as its argument rises.
                along[k] = ((texGens[v] - 1) & 2) != 0 ? arcCos(-d[k]) / Pi : d[k] * 0.5f + 0.5f;
            }
            tc = {along[0] * texcoords[v * 2] / 64.0f, along[1] * texcoords[v * 2 + 1] / 64.0f};
        } else {
            tc = {texcoords[v * 2] - texcoordDeltas[v * 2] * back, texcoords[v * 2 + 1] - texcoordDeltas[v * 2 + 1] * back};
        }
    }
};

class RSPProcessVulkanTest : public RSPVulkanTest {
protected:
    RSPVertexSources sourcesOf(const Scene& scene, uint32_t vertexCount) {
        using F = vlarn::RenderFormat;
        RSPVertexSources s;
        s.vertexCount = vertexCount;
        s.positions = source(scene.positions, F::R32_FLOAT);
        s.positionDeltas = source(scene.deltas, F::R32_FLOAT);
        s.texcoords = source(scene.texcoords, F::R32_FLOAT);
        s.texcoordDeltas = source(scene.texcoordDeltas, F::R32_FLOAT);
        // The same bytes are bound twice, and only the format decides whether they are read as
        // unsigned colours or signed normals.
        s.colors = source(scene.bytes, F::R8_UINT);
        s.normals = source(scene.bytes, F::R8_SINT);
        s.viewProjIndices = source(scene.projections, F::R16_UINT);
        s.worldIndices = source(scene.worlds, F::R16_UINT);
        s.fogIndices = source(scene.fogIndices, F::R16_UINT);
        s.lightIndices = source(scene.lightIndices, F::R16_UINT);
        s.lightCounts = source(scene.lightCounts, F::R8_UINT);
        s.lookAtIndices = source(scene.texGens, F::R16_UINT);
        s.viewports = records(scene.viewports);
        s.fogs = records(scene.fogs);
        s.lights = records(scene.lights);
        s.lookAts = records(scene.lookAts);
        s.viewProjTransforms = records(scene.viewProj);
        s.worldTransforms = records(scene.world);
        return s;
    }

    struct Results {
        std::vector<float> positions, texcoords, colours;
    };
    /// Runs both passes over `sources` into outputs of `capacity` vertices whose bytes start as
    /// `fill`, from a cursor `start` vertices in, and reads the outputs back.
    Results run(const RSPVertexSources& sources, uint32_t capacity, uint32_t start, float prevWeight, float curWeight,
                uint32_t expectedCount, uint8_t fill = 0xFF) {
        using O = RSPVertexOutputs;
        RSPVertexOutputs outputs;
        // The list is opened before the outputs are made, the readbacks are recorded after the
        // passes, and the contents are read only once submitAndWait has returned, when the GPU has
        // written them.
        list->begin();
        const uint32_t kinds[3] = {O::ScreenPositions, O::Texcoords, O::Colors};
        vlarn::RenderBuffer* written[3];
        for (uint32_t i = 0; i < 3; i++) {
            written[i] = output(outputs, kinds[i], capacity, fill);
            // Cursors count bytes, so the starting vertex is multiplied by each output's own
            // stride; the check on vertexStart below confirms that prepare turns them back into
            // vertices.
            outputs.cursors[kinds[i]] = uint64_t(start) * O::Strides[kinds[i]];
        }
        RSPProcessor processor(device.get());
        processor.prepare(sources, outputs, prevWeight, curWeight);
        EXPECT_EQ(processor.processConstants().vertexStart, start);
        EXPECT_EQ(processor.processConstants().vertexCount, expectedCount);
        processor.recordCommands(list.get(), *library, outputs);
        vlarn::RenderBuffer* back[3];
        // The whole capacity is copied, not just the processed range, so that callers can also
        // inspect the vertices around it.
        for (uint32_t i = 0; i < 3; i++) back[i] = readback(written[i], uint64_t(capacity) * O::Strides[kinds[i]]);
        submitAndWait();
        return {contents<float>(back[0], capacity * 4), contents<float>(back[1], capacity * 2),
                contents<float>(back[2], capacity * 4)};
    }
};

// The fill pattern 0xFFFFFFFF is a NaN as a float and would not even equal itself, so untouched
// values are compared by their bits.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST_F(RSPProcessVulkanTest, VerticesMatchTheCPUReference) {
    struct Case {
        uint32_t workloadVertices, start;
        float prevWeight, curWeight;
    };
    // The whole real frame; then 65 vertices past a cursor of 10 (two groups) of an interpolated
    // frame, the vertices around them left as they were.
    const Case cases[] = {{1000, 0, 0.0f, 1.0f}, {75, 10, 0.25f, 0.5f}};
    constexpr uint32_t Capacity = 1000;
    const Scene scene(Capacity);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workloadVertices);
        const uint32_t count = c.workloadVertices - c.start;
        const Results r = run(sourcesOf(scene, c.workloadVertices), Capacity, c.start, c.prevWeight, c.curWeight, count);
        uint32_t lit = 0, fogged = 0, generated = 0;
        for (uint32_t v = 0; v < Capacity; v++) {
            SCOPED_TRACE(v);
            // Vertices before the cursor or past the workload must still hold the fill bytes in
            // all three outputs.
            if (v < c.start || v >= c.workloadVertices) {
                ASSERT_EQ(bitsOf(r.positions[v * 4]), 0xFFFFFFFFu);
                ASSERT_EQ(bitsOf(r.texcoords[v * 2]), 0xFFFFFFFFu);
                ASSERT_EQ(bitsOf(r.colours[v * 4 + 3]), 0xFFFFFFFFu);
                continue;
            }
            float4 screen, colour;
            float2 tc;
            scene.reference(v, c.curWeight, screen, tc, colour);
            // The tolerance is relative above 1 and absolute below: 0.03 at a screen position of
            // 300, 0.0001 at 0.5.
            for (int k = 0; k < 4; k++) ASSERT_NEAR(r.positions[v * 4 + k], screen[k], 1e-4f * std::max(1.0f, std::fabs(screen[k]))) << k;
            ASSERT_NEAR(r.texcoords[v * 2], tc.x, 1e-4f * std::max(1.0f, std::fabs(tc.x)));
            ASSERT_NEAR(r.texcoords[v * 2 + 1], tc.y, 1e-4f * std::max(1.0f, std::fabs(tc.y)));
            for (int k = 0; k < 4; k++) ASSERT_NEAR(r.colours[v * 4 + k], colour[k], 1e-4f) << k;
            // These counters take only vertices where the effect shows: a red that differs from
            // the plain byte colour, a fog strictly between 0 and 1, a generated coordinate above
            // 0.
            lit += scene.lightCounts[v] != 0 && colour.x != scene.bytes[v * 4] / 255.0f;
            fogged += scene.fogIndices[v] != 0 && colour.w > 0.0f && colour.w < 1.0f;
            generated += scene.texGens[v] != 0 && tc.x > 0.0f;
        }
        // The fixture reaches every path with values inside their ranges.
        EXPECT_GT(lit, count / 4);
        EXPECT_GT(fogged, count / 10);
        EXPECT_GT(generated, count / 5);
    }
}

TEST_F(RSPProcessVulkanTest, ModifyEditsOnlyScreenPositionsAndTheLastEditWins) {
    constexpr uint32_t Count = 8;
    const Scene scene(Count);
    RSPVertexSources sources = sourcesOf(scene, Count);
    // x = 100.25, y = -8.5 on vertex 3 and its z = 0.5; two x-y edits of vertex 5, the later kept.
    const std::vector<uint32_t> edits = {3 * 2,     (401u << 16) | uint16_t(-34), 3 * 2 + 1, 0x8000u,
                                         5 * 2,     (4u << 16) | 4u,              5 * 2,     (12u << 16) | uint16_t(-4)};
    // Each edit is a pair of words: twice the vertex number, plus 1 for z, then the value. For x
    // and y the value packs two signed 16-bit numbers in quarter pixels, x on top: 401 / 4 =
    // 100.25 and -34 / 4 = -8.5.
    sources.screenModifications = source(edits, vlarn::RenderFormat::R32_UINT);
    // The count is in pairs, so the eight words make four edits.
    sources.screenModificationCount = uint32_t(edits.size() / 2);
    const Results r = run(sources, Count, 0, 0.0f, 1.0f, Count);
    for (uint32_t v = 0; v < Count; v++) {
        SCOPED_TRACE(v);
        float4 screen, colour;
        float2 tc;
        scene.reference(v, 1.0f, screen, tc, colour);
        if (v == 3) screen.x = 100.25f, screen.y = -8.5f, screen.z = 0.5f;
        // The earlier edit would have left 4 / 4 = 1 in both; the later gives 12 / 4 = 3 and -4 /
        // 4 = -1. This vertex's z has no edit and keeps the computed depth.
        if (v == 5) screen.x = 3.0f, screen.y = -1.0f;
        for (int k = 0; k < 4; k++) EXPECT_NEAR(r.positions[v * 4 + k], screen[k], 1e-4f * std::max(1.0f, std::fabs(screen[k]))) << k;
        // Texture coordinates and colours are compared with the unedited reference, vertices 3 and
        // 5 included.
        EXPECT_NEAR(r.texcoords[v * 2], tc.x, 1e-4f * std::max(1.0f, std::fabs(tc.x)));
        EXPECT_NEAR(r.texcoords[v * 2 + 1], tc.y, 1e-4f * std::max(1.0f, std::fabs(tc.y)));
        for (int k = 0; k < 4; k++) EXPECT_NEAR(r.colours[v * 4 + k], colour[k], 1e-4f) << k;
    }
}

} // namespace
} // namespace QELD::test
