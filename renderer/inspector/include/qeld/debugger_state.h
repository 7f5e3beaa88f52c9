#pragma once
// The frame debugger's state as the inspector keeps it between frames, with what the game editor
// runs on it: the free camera, the picking of draw calls under the cursor, the call popup and the
// "Debugger" tab.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "qeld/math_types.h"

namespace QELD {

/// What the free camera reads of the inspector each frame (positions truncated to integers).
struct FreeCameraInput {
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t displayWidth = 1;
    int32_t displayHeight = 1;
    /// A window or widget of the inspector is under the mouse.
    bool wantsMouse = false;
    bool middleButtonHeld = false;
    bool leftCtrlHeld = false;
    bool leftAltHeld = false;
};

struct DebuggerWorkload;
struct DrawCallKey;
struct VI;
class FramebufferManager;
class TextureCache;

struct DebuggerState {
    struct CallIndices {
        uint32_t framebufferPairIndex = 0;
        uint32_t projectionIndex = 0;
        uint32_t drawCallIndex = 0;
        bool operator==(const CallIndices&) const = default;
    };

    int32_t selectedLoadOperation = -1;
    int32_t selectedTextureTile = -1;
    uint32_t selectedPair = 0, selectedProjection = 0, selectedCall = 0;
    uint32_t hoveredPair = 0, hoveredProjection = 0, hoveredCall = 0;
    bool revealSelection = false;
    std::vector<CallIndices> callCandidates;
    bool paused = false;
    bool viewDepth = false;
    int32_t viewFramebuffer = -1;
    uint32_t viewFramebufferAddress = 0;
    int32_t viewDrawCall = -1;
    float interpolationWeight = 1.0f;
    bool freeCamera = false;
    uint32_t freeCameraTarget = 0;
    /// Column-major world-to-view transform, and its inverse (the camera's pose).
    mat4 cameraView = mat4::identity();
    mat4 cameraViewInverse = {};
    mat4 cameraProjection = {};
    float cameraNear = 1.0f;
    float cameraFar = 1000.0f;
    float cameraFieldOfView = 0.75f;
    bool viewTransformGroups = false;
    bool viewNativeSamplers = false;

    /// Dollies (Left Ctrl, tested first), rotates (Left Alt) or pans with the middle button held
    /// outside the inspector's windows; in every case the cursor is stored as the last one.
    void updateFreeCamera(std::array<int32_t, 2>& freeCameraLastCursor, const FreeCameraInput& input);
    /// Lists the draw calls under the cursor (native output pixels), nearest first and each once,
    /// and opens "##popupCallindices" when an ImGui context is current. An empty click keeps the
    /// list and returns false. Triangles are read from the screen positions through the face
    /// indices, raw triangles from the raw positions.
    bool pickDrawCalls(const DebuggerWorkload& workload, float cursorX, float cursorY);
    /// The popup of picked draw calls; returns `revealSelection`, which stays set until the tab
    /// has revealed a pick (the editor brings the tab to the front meanwhile).
    bool drawCallIndexPopup(DebuggerWorkload& workload);
    /// The content of the "Debugger" tab for one frame. `createPreset` comes back true when
    /// "Create draw call mod" was pressed; `drawCallKey` then holds that call's key.
    void drawDebuggerTab(const VI& vi, DebuggerWorkload& workload, FramebufferManager* framebufferManager,
                         TextureCache* textureCache, DrawCallKey& drawCallKey, bool& createPreset);
    /// Turns the free camera on at the view and projection of that projection's transform.
    void takeGameCamera(const DebuggerWorkload& workload, uint32_t pairIndex, uint32_t projectionIndex);
};

/// The window-pixel mouse position (mx, my) in native output pixels of the game image: the image
/// fills the viewport (vx, vy, vw, vh), drawn with resolution scale (sx, sy) from an output of
/// width x height native pixels.
void cursorToNativePixels(float mx, float my, float vx, float vy, float vw, float vh, float sx, float sy,
                          float width, float height, float& x, float& y);

/// The column-major product a x b.
mat4 multiplyColumnMajor(const mat4& a, const mat4& b);
/// The full 4 x 4 inverse; all zeros for a singular matrix.
mat4 inverseColumnMajor(const mat4& m);

} // namespace QELD
