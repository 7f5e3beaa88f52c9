// The RSP world pass on lavapipe with the validation layer: world positions, velocities and
// normals of an interpolated frame from the world-transform set's blended matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "qeld/fb/matrix_math.h"
#include "qeld/fb/workload_data_sets.h"
#include "rsp_vulkan_fixture.h"

namespace QELD::test {
namespace {

constexpr uint32_t VertexCount = 65;

mat4 translated(float x, float y, float z) {
    mat4 m = mat4::identity();
    m[3] = {x, y, z, 1};
    return m;
}

class RSPWorldVulkanTest : public RSPVulkanTest {};

TEST_F(RSPWorldVulkanTest, HalfwayFrameLandsHalfwayBetweenThePreviousAndTheCurrentPositions) {
    // Transform 0 moved from the origin to x = 8, matched for interpolation; transform 1 turned a
    // quarter about z, unmatched. The world set blends them for w = 0.5 (previous weight 0.25).
    mat4 turn = mat4::identity();
    turn[0] = {0, 1, 0, 0};
    turn[1] = {-1, 0, 0, 0};
    const float weight = 0.5f, previousWeight = 0.25f;
    auto blended = std::make_unique<BlendedWorldTransforms>();
    const WorkloadWorldTransformOutput& world =
        blended->blend({translated(0, 0, 0)}, {translated(8, 0, 0), turn}, weight, previousWeight);

    std::vector<float> positions, deltas;
    std::vector<int8_t> normals;
    std::vector<uint16_t> indices;
    for (uint32_t v = 0; v < VertexCount; v++) {
        positions.insert(positions.end(), {float(v), 2.0f * float(v), -float(v)});
        deltas.insert(deltas.end(), {4.0f, 0.0f, 2.0f});
        const bool up = v % 3 == 0;
        normals.insert(normals.end(), {int8_t(up ? 0 : 100), int8_t(up ? 127 : 0), 0, 0});
        if (v == 64) normals[v * 4] = normals[v * 4 + 1] = 0;
        indices.push_back(uint16_t(v % 2));
    }
    RSPVertexSources sources;
    sources.vertexCount = VertexCount;
    sources.positions = source(positions.data(), positions.size() * 4, vlarn::RenderFormat::R32_FLOAT);
    sources.positionDeltas = source(deltas.data(), deltas.size() * 4, vlarn::RenderFormat::R32_FLOAT);
    sources.normals = source(normals.data(), normals.size(), vlarn::RenderFormat::R8_SINT);
    sources.worldIndices = source(indices.data(), indices.size() * 2, vlarn::RenderFormat::R16_UINT);
    sources.worldTransforms = source(world.world.data(), world.world.size() * 64).buffer;
    sources.previousWorldTransforms = source(world.previousWorld.data(), world.previousWorld.size() * 64).buffer;
    sources.inverseTransposeWorldTransforms =
        source(world.inverseTransposes.data(), world.inverseTransposes.size() * 64).buffer;

    RSPVertexOutputs outputs;
    std::unique_ptr<vlarn::RenderBuffer> written[3];
    const uint32_t kinds[3] = {RSPVertexOutputs::WorldPositions, RSPVertexOutputs::WorldNormals,
                               RSPVertexOutputs::WorldVelocities};
    for (uint32_t i = 0; i < 3; i++) {
        written[i] = device->createBuffer(vlarn::RenderBufferDescription::DefaultBuffer(
            VertexCount * 16, vlarn::RenderBufferFlag::STORAGE | vlarn::RenderBufferFlag::UNORDERED_ACCESS));
        outputs.buffers[kinds[i]] = written[i].get();
    }
    RSPWorldProcessor processor(device.get());
    processor.prepare(sources, outputs, previousWeight, weight);
    ASSERT_EQ(processor.worldConstants().vertexCount, VertexCount);
    list->begin();
    processor.recordCommands(list.get(), *library, outputs);
    std::unique_ptr<vlarn::RenderBuffer> readback[3];
    for (uint32_t i = 0; i < 3; i++) {
        readback[i] = device->createBuffer(vlarn::RenderBufferDescription::ReadbackBuffer(VertexCount * 16));
        list->copyBufferRegion({readback[i].get()}, {written[i].get()}, VertexCount * 16);
    }
    submitAndWait();
    const std::vector<float> position = contents<float>(readback[0].get(), VertexCount * 4);
    const std::vector<float> normal = contents<float>(readback[1].get(), VertexCount * 4);
    const std::vector<float> velocity = contents<float>(readback[2].get(), VertexCount * 4);

    for (uint32_t v = 0; v < VertexCount; v++) {
        SCOPED_TRACE(v);
        const float p[3] = {float(v), 2.0f * float(v), -float(v)};
        const float* got = &position[v * 4];
        const float* vel = &velocity[v * 4];
        if (v % 2 == 0) {
            // Halfway between the previous frame's world position (p - delta at x = 0) and the
            // current one (p at x = 8).
            const float halfway[3] = {(p[0] - 4.0f + p[0] + 8.0f) / 2.0f, p[1], (p[2] - 2.0f + p[2]) / 2.0f};
            for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], halfway[k], 1e-4f) << k;
            // From the previous weight's position (p - 0.75 delta at x = 2) to this one (p - 0.5
            // delta at x = 4).
            EXPECT_NEAR(vel[0], 3.0f, 1e-4f);
            EXPECT_NEAR(vel[2], 0.5f, 1e-4f);
        } else {
            // Unmatched: the quarter turn at both weights; x' = -y, y' = x of the blended position.
            const float q[3] = {p[0] - 2.0f, p[1], p[2] - 1.0f};
            EXPECT_NEAR(got[0], -q[1], 1e-4f);
            EXPECT_NEAR(got[1], q[0], 1e-4f);
            EXPECT_NEAR(got[2], q[2], 1e-4f);
            EXPECT_NEAR(vel[1], 1.0f, 1e-4f) << "0.25 of the delta along x, turned onto y";
        }
        EXPECT_EQ(got[3], 1.0f);
        EXPECT_EQ(vel[3], 0.0f);
        // Normals through the inverse transpose, normalised; a zero normal stays zero.
        const float* n = &normal[v * 4];
        const bool up = v % 3 == 0;
        float expected[3] = {up ? 0.0f : 1.0f, up ? 1.0f : 0.0f, 0.0f};
        if (v % 2 == 1) expected[0] = up ? -1.0f : 0.0f, expected[1] = up ? 0.0f : 1.0f;
        if (v == 64) expected[0] = expected[1] = 0.0f;
        for (int k = 0; k < 3; k++) EXPECT_NEAR(n[k], expected[k], 1e-5f) << k;
    }
}

} // namespace
} // namespace QELD::test
