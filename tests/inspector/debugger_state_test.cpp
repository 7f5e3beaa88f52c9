// The debugger state's free camera, the picking of draw calls under the cursor and the cursor's
// mapping into the game image.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qeld/debugger_state.h"
#include "qeld/debugger_tab.h"

namespace QELD::test {
namespace {

// mat4 is indexed by column first, so m[c][r] is row r, column c in the usual notation. A
// translation therefore sits in the fourth column, m[3], which is where the helper below and the
// rotate test look for it.
float at(const mat4& m, int r, int c) { return m[c][r]; }

void expectNear(const mat4& actual, const mat4& expected, const char* what) {
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) EXPECT_NEAR(at(actual, r, c), at(expected, r, c), 1e-4f) << what << " " << r << c;
    }
}

mat4 translation(float x, float y, float z) {
    mat4 t = mat4::identity();
    t[3] = {x, y, z, 1.0f};
    return t;
}

// A drag of (64, 48) pixels over 640 x 480 is e = (0.1, 0.1); near 1 and far 1000 give d = 199.8.
FreeCameraInput drag(bool ctrl, bool alt) {
    FreeCameraInput input;
    input.mouseX = 64;
    input.mouseY = 48;
    input.displayWidth = 640;
    input.displayHeight = 480;
    input.middleButtonHeld = true;
    input.leftCtrlHeld = ctrl;
    input.leftAltHeld = alt;
    return input;
}

TEST(FreeCamera, DollyAndPanTranslateTheViewAndKeepItsInverse) {
    struct Case {
        const char* name;
        bool ctrl, alt;
        mat4 view;
    };
    // One drag of e = (0.1, 0.1) must give a dolly of 199.8 * 0.2 = 39.96 along z, or a pan of
    // 19.98 in x and -19.98 in y. The row with both modifiers expects the dolly result, so ctrl
    // takes precedence over alt.
    const float d = 199.8f;
    for (const Case& c : {Case{"dolly", true, false, translation(0, 0, d * 0.2f)},
                          Case{"ctrl and alt dolly", true, true, translation(0, 0, d * 0.2f)},
                          Case{"pan", false, false, translation(d * 0.1f, -d * 0.1f, 0)}}) {
        DebuggerState state;
        state.freeCamera = true;
        std::array<int32_t, 2> last = {0, 0};
        state.updateFreeCamera(last, drag(c.ctrl, c.alt));
        expectNear(state.cameraView, c.view, c.name);
        expectNear(multiplyColumnMajor(state.cameraView, state.cameraViewInverse), mat4::identity(), c.name);
        EXPECT_EQ(last, (std::array<int32_t, 2>{64, 48})) << c.name;
    }
}

TEST(FreeCamera, RotateTurnsAboutWorldYAndTiltsAboutTheCameraXKeepingThePosition) {
    DebuggerState state;
    state.freeCamera = true;
    state.cameraViewInverse = translation(1, 2, 3);
    state.cameraView = inverseColumnMajor(state.cameraViewInverse);
    std::array<int32_t, 2> last = {0, 0};
    state.updateFreeCamera(last, drag(false, true));
    const float a = 0.5f, b = 0.5f;
    // Ry x Rx, row by row.
    const float expected[3][3] = {{std::cos(a), std::sin(a) * std::sin(b), -std::sin(a) * std::cos(b)},
                                  {0.0f, std::cos(b), std::sin(b)},
                                  {std::sin(a), -std::cos(a) * std::sin(b), std::cos(a) * std::cos(b)}};
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) EXPECT_NEAR(at(state.cameraViewInverse, r, c), expected[r][c], 1e-5f) << r << c;
    }
    // Compared exactly: turning may not touch the position column at all. The start is off the
    // origin because a rotation that also swung the camera about the origin would go unnoticed at
    // (0, 0, 0).
    EXPECT_EQ(state.cameraViewInverse[3], (float4{1, 2, 3, 1}));
    expectNear(multiplyColumnMajor(state.cameraView, state.cameraViewInverse), mat4::identity(), "rotate");
}

TEST(FreeCamera, SkippedFramesLeaveTheCameraButTheLastCursorFollowsTheMouse) {
    struct Case {
        const char* name;
        bool wantsMouse, middle;
    };
    for (const Case& c : {Case{"over a window", true, true}, Case{"no button", false, false}}) {
        DebuggerState state;
        state.freeCamera = true;
        FreeCameraInput input = drag(false, false);
        input.wantsMouse = c.wantsMouse;
        input.middleButtonHeld = c.middle;
        // Starts away from both the origin and the drag's position so that the update is visible.
        // If skipped frames left it at (5, 5), the next real drag would also apply the movement
        // made in between and the camera would jump.
        std::array<int32_t, 2> last = {5, 5};
        state.updateFreeCamera(last, input);
        EXPECT_EQ(state.cameraView, mat4::identity()) << c.name;
        EXPECT_EQ(last, (std::array<int32_t, 2>{64, 48})) << c.name;
    }
}

/// A workload of one framebuffer pair; `projections` gives each projection's type and draw calls.
struct PickingFixture {
    std::vector<FramebufferPair> pairs;
    std::vector<DrawCall> calls;
    std::vector<uint32_t> indices;
    std::vector<float4> positions;

    PickingFixture() { pairs.resize(1); }
    void addProjection(uint32_t type, std::vector<uint32_t> drawCalls) {
        ProjectionRecord record;
        record.type = type;
        record.drawCalls = std::move(drawCalls);
        pairs[0].projections.push_back(record);
        pairs[0].projectionCount++;
    }
    /// A triangle over (0, 0)-(100, 100) at depth z, appended to draw call `call`.
    void addTriangle(uint32_t call, float z) {
        // The start is fixed at the call's first triangle and only the count grows later, so a
        // call's triangles have to be added in one run. Adding to call 0, then 1, then 0 again
        // would make call 0's range cover call 1's indices.
        if (calls[call].triangleCount == 0) calls[call].faceIndicesStart = uint32_t(indices.size());
        calls[call].triangleCount++;
        for (const float4& v : {float4{0, 0, z, 1}, float4{100, 0, z, 1}, float4{0, 100, z, 1}}) {
            indices.push_back(uint32_t(positions.size()));
            positions.push_back(v);
        }
    }
    DebuggerWorkload view() {
        DebuggerWorkload workload;
        workload.framebufferPairs = pairs;
        workload.drawCalls = calls;
        workload.faceIndices = indices;
        workload.screenPositions = positions;
        return workload;
    }
};

TEST(Picking, RectangleEdgesHitInQuarterPixelsRoundedHalfAwayFromZero) {
    PickingFixture fixture;
    fixture.calls.resize(1);
    fixture.calls[0].rect = FixedRect(40, 40, 80, 80);
    fixture.addProjection(3, {0});
    struct Case {
        float x;
        bool hit;
    };
    // The rectangle covers 40 to 80 quarter pixels and both edges count. 20.1 * 4 = 80.4 rounds to
    // 80 and hits, 20.125 * 4 = 80.5 rounds to 81 and misses; on the left 39.5 rounds up to 40 and
    // hits, 39.2 falls to 39 and misses.
    for (const Case& c : {Case{10.0f, true}, Case{20.0f, true}, Case{20.1f, true}, Case{20.125f, false},
                          Case{9.875f, true}, Case{9.8f, false}}) {
        DebuggerState state;
        EXPECT_EQ(state.pickDrawCalls(fixture.view(), c.x, 15.0f), c.hit) << c.x;
        EXPECT_EQ(state.callCandidates.size(), c.hit ? 1u : 0u) << c.x;
    }
}

TEST(Picking, HitsAreSortedNearestFirstAndEachDrawCallIsListedOnce) {
    PickingFixture fixture;
    fixture.calls.resize(4);
    fixture.addTriangle(0, 0.7f);
    fixture.addTriangle(0, 0.1f); // a second triangle under the cursor: not tested once the first hit
    fixture.addTriangle(1, 0.3f);
    fixture.addTriangle(2, 1.5f); // behind the far plane
    fixture.calls[3].rect = FixedRect(0, 0, 400, 400);
    fixture.addProjection(1, {0, 1, 2});
    fixture.addProjection(3, {3}); // fourth of four draw calls: depth 1 - 3/4
    DebuggerState state;
    ASSERT_TRUE(state.pickDrawCalls(fixture.view(), 10.0f, 10.0f));
    // Entries are pair, projection and position in that projection's call list, so workload call 3
    // appears as {0, 1, 0}. The depths sort as 0.25, 0.3, 0.7; testing call 0's second triangle
    // would have put it first at 0.1.
    const std::vector<DebuggerState::CallIndices> expected = {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    EXPECT_EQ(state.callCandidates, expected);
}

TEST(Picking, AClickOverEmptySpaceKeepsTheList) {
    PickingFixture fixture;
    fixture.calls.resize(1);
    fixture.addTriangle(0, 0.5f);
    fixture.addProjection(2, {0});
    DebuggerState state;
    state.callCandidates = {{7, 8, 9}};
    // (90, 90) is inside the triangle's bounding box but beyond its slanted edge, since 90 + 90
    // exceeds 100.
    EXPECT_FALSE(state.pickDrawCalls(fixture.view(), 90.0f, 90.0f));
    EXPECT_EQ(state.callCandidates, (std::vector<DebuggerState::CallIndices>{{7, 8, 9}}));
}

TEST(Picking, RawTrianglesAndStaleIndicesAreReadWithinTheWorkload) {
    PickingFixture fixture;
    fixture.calls.resize(2);
    fixture.calls[0].triangleCount = 1;
    fixture.calls[1].faceIndicesStart = 30; // past the index list
    fixture.calls[1].triangleCount = 1;
    // Type 4 takes its triangle from the raw positions, as call 0 has no face indices here. Entry
    // 5 names no draw call, there being two, and has to be skipped.
    fixture.addProjection(4, {0, 5});
    fixture.addProjection(1, {1});
    const std::vector<float4> raw = {{0, 0, 0.5f, 1}, {100, 0, 0.5f, 1}, {0, 100, 0.5f, 1}};
    DebuggerWorkload view = fixture.view();
    view.rawPositions = raw;
    DebuggerState state;
    ASSERT_TRUE(state.pickDrawCalls(view, 10.0f, 10.0f));
    EXPECT_EQ(state.callCandidates, (std::vector<DebuggerState::CallIndices>{{0, 0, 0}}));
}

TEST(GameImageCursor, A4By3ImageInA16By9WindowMapsToNativePixels) {
    // 1280 x 720 window, the image centred in 960 x 720; a 320 x 240 output.
    struct Case {
        float mx, my, sx, sy, x, y;
    };
    // (640 - 160) / 960 * 320 = 160 in the plain case. In the last row the horizontal scale
    // exceeds the vertical by 3 / 2, which stretches the distance from the centre: 160 + 160 * 1.5
    // = 400, past the output's width and not clamped.
    for (const Case& c : {Case{640, 360, 2, 2, 160, 120}, Case{160, 0, 2, 2, 0, 0}, Case{1120, 720, 2, 2, 320, 240},
                          Case{1120, 360, 3, 2, 400, 120}}) {
        float x = 0, y = 0;
        cursorToNativePixels(c.mx, c.my, 160, 0, 960, 720, c.sx, c.sy, 320, 240, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.mx << "," << c.my;
        EXPECT_FLOAT_EQ(y, c.y) << c.mx << "," << c.my;
    }
}

} // namespace
} // namespace QELD::test
