/*
 * Checks how a debug drawing context turns the primitives of a frame into draw lists, and what it
 * prepares at the start of a frame. Vertices go into one list per set, layer and primitive type.
 * endFrame() emits set 0 layer by layer as it is and set 1 sorted from far to near, merging
 * neighbours of the same type into one run. newFrame() reads the application's input, so a test
 * has to fill that in before calling it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "malloc_counter.h"
#include "qeld/debug_draw.h"


namespace {

using QELD::DebugDrawContext;
using QELD::DebugVertex;

// Test-only filling: appends one primitive of `type` at distance sqrt(key) on x from the origin.
void addPrimitive(DebugDrawContext& context, uint32_t set, uint32_t layerIndex, uint32_t type, float x) {
    // Type 0 is a triangle, 1 a line and 2 a point, so 3 - type is the number of vertices. Each
    // layer has three lists in a row, one for each type.
    for (uint32_t v = 0; v < 3 - type; v++)
        context.vertexLists[set][layerIndex * 3 + type]->push(DebugVertex{x, 0, 0, 1, 0});
}

// One draw list in short form. count is in vertices, and x is that of the first vertex, which
// tells which primitive the run starts with.
struct DrawRun {
    uint32_t layerId, type, count;
    float x;
    bool operator==(const DrawRun&) const = default;
};

std::vector<DrawRun> runs(const DebugDrawContext& context) {
    std::vector<DrawRun> out;
    for (uint32_t i = 0; i < context.drawLists.size; i++) {
        const auto& d = context.drawLists[i];
        out.push_back({d.layerId, d.primitiveType, d.vertexCount, d.vertices[0].x});
    }
    return out;
}

TEST(DebugDraw, EmptyFrameHasNoDrawLists) {
    DebugDrawContext& context = *DebugDrawContext::current;
    context.newFrame();
    context.endFrame();
    EXPECT_EQ(context.drawLists.size, 0u);
    EXPECT_EQ(context.textDrawLists.size, 0u);
    EXPECT_TRUE(context.sortDone);
    EXPECT_TRUE(context.endFrameDone);
}

TEST(DebugDraw, UnsortedFirstThenSortedBackToFrontMerged) {
    DebugDrawContext context;
    // Pushed before the frame begins. Layer index 0 has id 0, so the runs below show 0 and 7 where
    // the vertices were added under 0 and 1.
    context.pushLayer(7);  // layer index 1
    context.newFrame();
    addPrimitive(context, 0, 1, 1, 50);
    addPrimitive(context, 0, 0, 2, 60);
    addPrimitive(context, 1, 0, 0, 1);   // triangles at 1, 5, 3
    addPrimitive(context, 1, 0, 0, 5);
    addPrimitive(context, 1, 0, 0, 3);
    addPrimitive(context, 1, 0, 2, 4);   // points at 4 and 3 (equal to a triangle: stays on the current type)
    addPrimitive(context, 1, 0, 2, 3);
    addPrimitive(context, 1, 1, 1, 2);
    context.endFrame();
    const std::vector<DrawRun> expected = {
        {0, 2, 1, 60}, {7, 1, 2, 50},  // unsorted: layer by layer
        {0, 0, 3, 5},  {0, 2, 2, 4},   // 5 (tri); 4, 3 (points, tie kept on points); 3, 1 (tris)
        {0, 0, 6, 3},  {7, 1, 2, 2},
    };
    EXPECT_EQ(runs(context), expected);
}

// With every distance equal, each type is used up before the next one starts. That gives three
// runs; switching on a tie would cut them into more.
TEST(DebugDraw, EqualKeysKeepTheCurrentType) {
    DebugDrawContext context;
    context.newFrame();
    addPrimitive(context, 1, 0, 0, 2);
    addPrimitive(context, 1, 0, 0, 2);
    addPrimitive(context, 1, 0, 1, 2);
    addPrimitive(context, 1, 0, 2, 2);
    context.endFrame();
    const std::vector<DrawRun> expected = {{0, 0, 6, 2}, {0, 1, 2, 2}, {0, 2, 1, 2}};
    EXPECT_EQ(runs(context), expected);
}

// A plane whose fourth value is infinite is left out and the others move up. The second case keeps
// 0, 1, 3 and 5; an orthographic view also drops plane 0, so the first one kept is 1.
TEST(DebugDraw, CullPlanesSkipInfiniteAndOrthographicPlaneZero) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float fourth[6];
        bool orthographic;
        uint32_t count;
        float firstUsed;
    } cases[] = {
        {{inf, inf, inf, inf, inf, inf}, false, 0, 0},
        {{0, 1, -inf, 3, inf, 5}, false, 4, 0},
        {{0, 1, -inf, 3, inf, 5}, true, 3, 1},
    };
    for (const Case& c : cases) {
        DebugDrawContext context;
        for (int p = 0; p < 6; p++) context.application.cullPlanes[p][3] = c.fourth[p];
        context.application.orthographic = c.orthographic;
        context.newFrame();
        EXPECT_EQ(context.cullPlaneCount, c.count);
        // With no planes kept, the first entry has no meaning to compare.
        if (c.count) {
            EXPECT_EQ(context.cullPlanes[0][3], c.firstUsed);
        }
    }
}

TEST(DebugDraw, ViewDirectionNormalisedAndZeroStaysZero) {
    DebugDrawContext context;
    const float cases[][4] = {{0, 3, 4, 0.6f}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        context.application.viewDirection[0] = c[0];
        context.application.viewDirection[1] = c[1];
        context.application.viewDirection[2] = c[2];
        context.newFrame();
        // The vector is normalised in place: (0, 3, 4) has length 5, so y becomes 3 / 5 = 0.6. A
        // zero vector has to skip the division, which would give NaN.
        EXPECT_FLOAT_EQ(context.application.viewDirection[1], c[3]);
        EXPECT_FALSE(std::isnan(context.application.viewDirection[2]));
    }
}

TEST(DebugDraw, KeyPressesByPriorityAndLocalToggle) {
    // Each step: keys held this frame, then mode and local flag after it.
    struct Step {
        bool down[5];
        uint32_t mode;
        bool local;
    } steps[] = {
        {{0, 0, 1, 1, 1}, 0, false},  // 4 over 2 over 3
        {{0, 0, 0, 0, 0}, 0, false},
        {{0, 1, 1, 1, 0}, 1, true},   // 2 over 3; key 1 toggles apart
        {{0, 1, 1, 1, 0}, 1, true},   // held keys are no presses
        {{0, 0, 0, 0, 0}, 1, true},
        {{0, 1, 0, 1, 0}, 2, false},
    };
    DebugDrawContext context;
    // Starts at a mode the first step doesn't lead to, so that step's change to 0 can be seen. Key
    // 4 selects mode 0, key 2 mode 1 and key 3 mode 2.
    context.mode = 2;
    context.hotId = 5;
    for (const Step& s : steps) {
        std::copy(std::begin(s.down), std::end(s.down), context.application.keyDown);
        context.newFrame();
        EXPECT_EQ(context.mode, s.mode);
        EXPECT_EQ(context.local, s.local);
    }
    // The hot item set before the loop must not survive into a new frame, and its depth starts at
    // the largest float so that any nearer hit can replace it.
    EXPECT_EQ(context.hotId, 0u);
    EXPECT_EQ(context.hotDepth, FLT_MAX);
}

TEST(DebugDraw, SecondFrameAllocatesOnlyRebuiltBuffers) {
    DebugDrawContext context;
    auto frame = [&] {
        context.newFrame();
        for (int i = 0; i < 20; i++) addPrimitive(context, 0, 0, 1, float(i));
        for (int i = 0; i < 20; i++) addPrimitive(context, 1, 0, 0, float(i));
        for (int i = 0; i < 20; i++) addPrimitive(context, 1, 0, 2, float(i));
        context.endFrame();
    };
    // The first frame grows the buffers, and the count is taken after it, so what the second frame
    // adds is the steady cost.
    frame();
    const long before = mallocCount.load();
    frame();
    EXPECT_EQ(mallocCount.load() - before, 2);  // the sorted triangle and point lists
}

TEST(DebugDrawDeathTest, ListThatCannotGrowEndsTheProcess) {
    // The size is 5 short of wrapping around, so no allocator can meet it. EXPECT_DEATH runs the
    // call in a child process and matches the message on its stderr.
    EXPECT_DEATH(QELD::detail::alignedArrayAllocate(std::numeric_limits<size_t>::max() - 4, 8),
                 "out of memory");
}

} // namespace
