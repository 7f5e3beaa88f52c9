/*
 * Moves the free camera from mouse drags and finds which draw calls lie under the cursor. The
 * camera keeps a view matrix and its inverse, and each gesture changes one and recomputes the
 * other. Picking walks the workload's framebuffer pairs, projections and draw calls, gathers hits
 * with a depth, and leaves them nearest first in callCandidates for the popup.
 */
#include "qeld/debugger_state.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "qeld/debugger_tab.h"
#include "qeld/fb/matrix_math.h"

namespace QELD {

namespace {

// Column-major access: row r, column c.
float& at(mat4& m, int r, int c) { return m[c][r]; }
float at(const mat4& m, int r, int c) { return m[c][r]; }

// The offset goes into the fourth column, so it moves column vectors multiplied on the right.
mat4 translation(float x, float y, float z) {
    mat4 t = mat4::identity();
    at(t, 0, 3) = x;
    at(t, 1, 3) = y;
    at(t, 2, 3) = z;
    return t;
}

struct Candidate {
    DebuggerState::CallIndices indices;
    float depth = 0.0f;
};

constexpr uint32_t RectangleProjection = 3;
constexpr uint32_t RawTriangleProjection = 4;

} // namespace

// Maps the viewport to -1..1 about its centre, stretches x by sx / sy, then scales to native
// pixels. For a 1280x720 viewport at the origin, equal sx and sy and a 320x240 target, (960, 180)
// becomes 0.5 and -0.5, then (240, 60). vw, vh and sy must not be zero.
void cursorToNativePixels(float mx, float my, float vx, float vy, float vw, float vh, float sx, float sy,
                          float width, float height, float& x, float& y) {
    x = ((mx - (vx + vw / 2.0f)) / (vw / 2.0f) * (sx / sy) + 1.0f) * width / 2.0f;
    y = ((my - (vy + vh / 2.0f)) / (vh / 2.0f) + 1.0f) * height / 2.0f;
}

// For column vectors the product applies b first and a second.
mat4 multiplyColumnMajor(const mat4& a, const mat4& b) {
    mat4 product = {};
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) sum += at(a, r, k) * at(b, k, c);
            at(product, r, c) = sum;
        }
    }
    return product;
}

// Works in double and rounds to float at the end. A singular matrix yields a value-initialised
// result, with no other signal to the caller.
mat4 inverseColumnMajor(const mat4& m) {
    // Gauss-Jordan elimination with partial pivoting on [m | I].
    double work[4][8];
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            work[r][c] = at(m, r, c);
            work[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; col++) {
        int pivot = col;
        for (int r = col + 1; r < 4; r++) {
            if (std::fabs(work[r][col]) > std::fabs(work[pivot][col])) pivot = r;
        }
        // The pivot is the largest entry left in the column, so zero means none exists and the
        // division below could not be done.
        if (work[pivot][col] == 0.0) return {};
        if (pivot != col) std::swap(work[pivot], work[col]);
        const double scale = 1.0 / work[col][col];
        for (double& value : work[col]) value *= scale;
        for (int r = 0; r < 4; r++) {
            if (r == col || work[r][col] == 0.0) continue;
            const double factor = work[r][col];
            for (int c = 0; c < 8; c++) work[r][c] -= factor * work[col][c];
        }
    }
    mat4 inverse = {};
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) at(inverse, r, c) = float(work[r][c + 4]);
    }
    return inverse;
}

void DebuggerState::updateFreeCamera(std::array<int32_t, 2>& freeCameraLastCursor, const FreeCameraInput& input) {
    if (freeCamera && !input.wantsMouse && input.middleButtonHeld) {
        // Drags are fractions of the display: 192 pixels on a width of 1920 give 0.1. The display
        // sizes must not be zero.
        const float ex = float(input.mouseX - freeCameraLastCursor[0]) / float(input.displayWidth);
        const float ey = float(input.mouseY - freeCameraLastCursor[1]) / float(input.displayHeight);
        // A drag across the full display moves the camera by a fifth of the near-far range: 200
        // units for 10 to 1010.
        const float speed = (cameraFar - cameraNear) / 5.0f;
        if (input.leftCtrlHeld) {
            // Multiplying on the left moves along the view's own axes, whatever way the camera
            // faces.
            cameraView = multiplyColumnMajor(translation(0.0f, 0.0f, speed * (ex + ey)), cameraView);
            cameraViewInverse = inverseColumnMajor(cameraView);
        } else if (input.leftAltHeld) {
            // Rotation edits the inverse, where the camera's position is the fourth column. Only
            // the upper 3x3 changes, so the camera turns in place: ry on the left turns about the
            // world's y axis, rx on the right about the camera's own x axis.
            const float a = 5.0f * ex, b = 5.0f * ey;
            float ry[3][3] = {{std::cos(a), 0.0f, -std::sin(a)}, {0.0f, 1.0f, 0.0f}, {std::sin(a), 0.0f, std::cos(a)}};
            float rx[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, std::cos(b), std::sin(b)}, {0.0f, -std::sin(b), std::cos(b)}};
            float left[3][3] = {};
            for (int r = 0; r < 3; r++) {
                for (int c = 0; c < 3; c++) {
                    for (int k = 0; k < 3; k++) left[r][c] += ry[r][k] * at(cameraViewInverse, k, c);
                }
            }
            for (int r = 0; r < 3; r++) {
                for (int c = 0; c < 3; c++) {
                    float sum = 0.0f;
                    for (int k = 0; k < 3; k++) sum += left[r][k] * rx[k][c];
                    at(cameraViewInverse, r, c) = sum;
                }
            }
            cameraView = inverseColumnMajor(cameraViewInverse);
        } else {
            cameraView = multiplyColumnMajor(translation(speed * ex, -speed * ey, 0.0f), cameraView);
            cameraViewInverse = inverseColumnMajor(cameraView);
        }
    }
    // Stored on every call, dragging or not, so a new drag starts from a zero offset instead of
    // jumping.
    freeCameraLastCursor = {input.mouseX, input.mouseY};
}

bool DebuggerState::pickDrawCalls(const DebuggerWorkload& workload, float cursorX, float cursorY) {
    // The rectangle test takes quarter pixels: 10.25 becomes 41.
    const int32_t qx = int32_t(std::lround(cursorX * 4.0f));
    const int32_t qy = int32_t(std::lround(cursorY * 4.0f));
    const float total = float(workload.drawCalls.size());
    std::vector<Candidate> candidates;
    uint32_t visited = 0;
    const auto triangleHit = [&](const float4& v0, const float4& v1, const float4& v2, float& depth) {
        float b1 = 0.0f, b2 = 0.0f;
        barycentricCoordinates(cursorX, cursorY, v0, v1, v2, b1, b2);
        // Written as a negated test so that NaN coordinates count as a miss.
        if (!(b1 >= 0.0f && b2 >= 0.0f && b1 + b2 <= 1.0f)) return false;
        depth = v0.z + (v1.z - v0.z) * b1 + (v2.z - v0.z) * b2;
        return depth >= 0.0f && depth <= 1.0f;
    };
    for (uint32_t p = 0; p < workload.framebufferPairs.size(); p++) {
        const FramebufferPair& pair = workload.framebufferPairs[p];
        const uint32_t projectionCount = std::min<uint32_t>(pair.projectionCount, uint32_t(pair.projections.size()));
        for (uint32_t j = 0; j < projectionCount; j++) {
            const ProjectionRecord& projection = pair.projections[j];
            // visited advances in the loop header, so skipped calls count too and the number keeps
            // following submission order.
            for (uint32_t d = 0; d < projection.drawCalls.size(); d++, visited++) {
                const uint32_t callIndex = projection.drawCalls[d];
                if (callIndex >= workload.drawCalls.size()) continue;
                const DrawCall& call = workload.drawCalls[callIndex];
                const DebuggerState::CallIndices indices = {p, j, d};
                if (projection.type == RectangleProjection) {
                    // Rectangles have no depth of their own, so later ones are ranked nearer: the
                    // call visited after 25 others, out of 100, gets 0.75.
                    if (call.rect.contains(qx, qy)) candidates.push_back({indices, 1.0f - float(visited) / total});
                    continue;
                }
                for (uint32_t t = 0; t < call.triangleCount; t++) {
                    float4 v[3];
                    bool present = true;
                    for (uint32_t k = 0; k < 3 && present; k++) {
                        if (projection.type == RawTriangleProjection) {
                            // Computed in 64 bits so that a large start cannot wrap round and pass
                            // the bounds check.
                            const uint64_t vertex = uint64_t(call.firstVertex) + 3ull * t + k;
                            present = vertex < workload.rawPositions.size();
                            if (present) v[k] = workload.rawPositions[vertex];
                        } else {
                            const uint64_t position = uint64_t(call.faceIndicesStart) + 3ull * t + k;
                            present = position < workload.faceIndices.size() &&
                                      workload.faceIndices[position] < workload.screenPositions.size();
                            if (present) v[k] = workload.screenPositions[workload.faceIndices[position]];
                        }
                    }
                    float depth = 0.0f;
                    if (present && triangleHit(v[0], v[1], v[2], depth)) {
                        candidates.push_back({indices, depth});
                        // One hit is enough: the first triangle under the cursor supplies the
                        // call's depth.
                        break;
                    }
                }
            }
        }
    }
    // Returns before the clear below, so a miss keeps the candidates of the last successful pick.
    if (candidates.empty()) return false;
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.depth < b.depth; });
    callCandidates.clear();
    for (const Candidate& candidate : candidates) {
        if (std::find(callCandidates.begin(), callCandidates.end(), candidate.indices) == callCandidates.end()) {
            callCandidates.push_back(candidate.indices);
        }
    }
    // Without an ImGui context the candidates are still filled and only the popup is left out.
    if (ImGui::GetCurrentContext() != nullptr) ImGui::OpenPopup("##popupCallindices");
    return true;
}

} // namespace QELD
