#pragma once
// The geometry processor's state while a list is walked: segments and address resolution, the
// matrix, viewport and mode stacks, vertex slots, lights and fog, triangles with their projection
// records, and the transform groups.
#include <cstdint>

#include "qeld/draw_data.h"
#include "qeld/fixed_rect.h"
#include "qeld/math_types.h"

namespace QELD {

class State;
struct GBI;
struct Workload;

/// The console's 4x4 fixed-point matrix: 16 s16 integer halves then 16 u16 fraction halves.
namespace Matrix4x3 {
/// Decodes the 64 bytes at `words` (host-order words, as RDRAM holds them).
mat4 fromFixedPoint(const uint8_t* words);
/// Replaces the integer half of element (row, column), keeping its fraction.
void setIntegerPart(mat4& matrix, uint32_t row, uint32_t column, uint16_t value);
/// Replaces the fraction half of element (row, column), keeping its integer half.
void setFractionPart(mat4& matrix, uint32_t row, uint32_t column, uint16_t value);
} // namespace Matrix4x3

namespace Matrix4x4 {
/// The general inverse; the identity when the determinant is 0 or the result is not finite.
mat4 inverseOrIdentity(const mat4& m);
} // namespace Matrix4x4

struct Viewport {
    float scale[3] = {};
    float translate[3] = {};
};

/// A transform group's stack: records, depth (1-256), dirty byte and the top's workload index.
struct GroupStack {
    static constexpr int32_t kDepth = 256;
    GroupRecord records[kDepth];
    int32_t depth = 1;
    uint8_t dirty = 0;
    uint32_t workloadIndex = 0;
};

class RSP {
public:
    static constexpr int32_t kModelViewDepth = 32;
    static constexpr int32_t kStackDepth = 16;
    static constexpr uint32_t kSlots = 256;
    static constexpr uint32_t kLights = 8;

    explicit RSP(State* state);
    RSP(const RSP&) = delete;
    RSP& operator=(const RSP&) = delete;

    /// Start of every task; segments, the microcode's masks and `noN` survive it.
    void reset();
    /// The per-workload extended state back to its defaults (also at every full sync).
    void resetExtended();
    /// Takes the NoN byte and the six mode bits of a table that became current.
    void setGBI(const GBI& gbi);
    /// Closes the pending draw call when the value changes.
    void setNoN(bool value);
    void setSegment(uint32_t index, uint32_t address) { segments[index & 0xF] = address; }
    /// A segmented address resolved; a bit-31 address stays as it is under extended addressing.
    uint32_t fromSegmented(uint32_t address) const;
    /// As `fromSegmented`, then masked to 31 bits (extended addressing, bit 31 set) or 0xFFFFF8.
    uint32_t fromSegmentedMasked(uint32_t address) const;

    // Matrices.
    void matrix(uint32_t address, uint8_t params);
    void loadFloatMatrix(uint32_t address, uint8_t params);
    void applyMatrix(const mat4& m, uint8_t params, uint32_t address);
    void popMatrix(uint32_t count);
    void pushProjection();
    void popProjection();
    void forceMatrix(uint32_t address);
    void modifyMatrix(int16_t offset, uint32_t value);
    void computeModelViewProjection();
    void setModelViewProjectionDirty(bool flag) { modelViewProjectionDirty = flag ? 1 : 0; }
    void loadExtendedMatrix0(uint32_t address) { loadExtendedMatrix(address, 0); }
    void loadExtendedMatrix1(uint32_t address) { loadExtendedMatrix(address, 1); }

    // Viewports and clipping.
    void setViewport(uint32_t address) {
        setViewportAligned(address, viewportOriginDefault, viewportOffsetX, viewportOffsetY);
    }
    void setViewportAligned(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY);
    void setViewportAlignment(uint16_t origin, int16_t offsetX, int16_t offsetY);
    void pushViewport();
    void popViewport();
    void setClipRatio(uint32_t index, int16_t value);
    void setClipRatios(int16_t ratio);

    // Modes.
    void setGeometryMode(uint32_t bits);
    void clearGeometryMode(uint32_t bits);
    void modifyGeometryMode(uint32_t keep, uint32_t set);
    void pushGeometryMode();
    void popGeometryMode();
    void setOtherMode(uint32_t high, uint32_t low);
    void setOtherModeL(uint32_t length, uint32_t shift, uint32_t data);
    void setOtherModeH(uint32_t length, uint32_t shift, uint32_t data);
    void pushOtherMode();
    void popOtherMode();
    void setTexture(uint8_t tile, uint8_t levels, uint8_t on, uint16_t scaleS, uint16_t scaleT);
    void setObjectRenderMode(uint32_t mode);
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);
    void setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    uint32_t geometryMode() const { return geometryModeStack[geometryModeDepth - 1]; }

    // Vertices, lights and fog.
    void loadVertices(uint32_t address, uint32_t count, uint32_t first);
    void loadColorTableVertices(uint32_t address, uint32_t count, uint32_t first);
    void loadExtendedVertices(uint32_t address, uint8_t count, uint8_t first);
    void setVertexColorBase(uint32_t address) { vertexColorBase = fromSegmentedMasked(address); }
    void setExtendedSlot(bool enabled, uint8_t stream, uint32_t address, uint32_t base);
    void modifyVertex(uint32_t slot, uint32_t offset, uint32_t value);
    /// True (with the cursor's target) when the depth branch is taken.
    /// True while the extended GBI's switch or the state's "Force Branch" enhancement is on:
    /// `branchLessZ` and `branchW` then always branch.
    bool branchesForced() const;
    bool branchLessZ(uint32_t slot, uint32_t zValue) const;
    bool branchW(uint32_t slot, uint32_t wValue) const;
    void setForceBranch(bool value) { forceBranch = value ? 1 : 0; }
    void setLight(uint32_t index, uint32_t address);
    void setLightColor(uint32_t index, uint32_t value);
    void setLightCount(uint32_t count);
    void setLookAt(uint32_t which, uint32_t address);
    void setLookAtDirections(const float (&x)[3], const float (&y)[3]);
    void setFog(int16_t multiplier, int16_t offset);

    // Triangles, projection records and transform groups.
    void drawIndexedTriangle(uint8_t a, uint8_t b, uint8_t c) { drawTriangle(a, b, c, false); }
    void drawTriangle(uint32_t a, uint32_t b, uint32_t c, bool direct);
    void beginVertexTest(uint8_t slot);
    void endVertexTest();
    void openProjection(uint32_t type);
    /// `fields` packs the second word's bits 0-25; `push` and `projection` come from the command.
    void pushTransformGroup(uint32_t identifier, uint32_t fields, uint8_t push, uint8_t projection, bool edit = false);
    void popTransformGroup(uint8_t count, bool projection);
    /// 1 perspective, 2 orthographic, from the pure projection of the top level.
    uint32_t projectionType() const {
        const mat4& pure = projectionPure[projectionDepth - 1];
        return pure[3][3] == 0.0f && (pure[1][1] > 1e-6f || pure[1][1] < -1e-6f) ? 1 : 2;
    }

    State* state;

    mat4 modelViewStack[kModelViewDepth];
    uint32_t modelViewSegmented[kModelViewDepth] = {};
    uint32_t modelViewPhysical[kModelViewDepth] = {};
    int32_t modelViewDepth = 1;
    mat4 projectionView[kStackDepth];
    mat4 projectionPure[kStackDepth];
    mat4 projectionStack[kStackDepth];
    mat4 projectionInverse[kStackDepth];
    uint32_t projectionSegmented[kStackDepth] = {};
    uint32_t projectionPhysical[kStackDepth] = {};
    int32_t projectionDepth = 1;
    uint16_t projectionIndex = 0;
    uint16_t transformIndex = 0;
    uint16_t fogIndex = 0;
    uint16_t lightIndex = 0;
    uint16_t texGenIndex = 0;
    uint8_t vertexLightCount = 0;
    uint8_t projectionChanged = 0;
    uint8_t projectionInverseValid = 0;
    uint8_t viewportChanged = 0;
    mat4 modelViewProjection;
    uint8_t modelViewProjectionDirty = 0;
    uint8_t modelViewProjectionForced = 0;
    int32_t projectionRecord = -1;
    Viewport viewportStack[kStackDepth];
    int32_t viewportDepth = 1;
    int16_t clipRatios[4] = {1, 1, -1, -1};
    uint8_t vertexInput[kSlots][16] = {};
    uint32_t vertexIndices[kSlots] = {};
    /// Set when the slot holds a vertex of the current workload (loaded since its start).
    uint8_t vertexLoaded[kSlots] = {};
    uint64_t vertexUsed[kSlots / 64] = {};
    uint8_t lights[kLights][16] = {};
    uint32_t lightCount = 0;
    uint32_t fogRecord = 0;
    uint32_t lightRecord = 0;
    uint32_t lightRecordCount = 0;
    uint32_t lookAtRecord = 0;
    uint32_t vertexColorBase = 0;
    uint8_t fogChanged = 0;
    uint8_t lightsChanged = 0;
    uint8_t lookAtChanged = 0;
    float lookAt[2][3] = {};
    uint32_t otherModeStack[kStackDepth][2] = {};
    int32_t otherModeDepth = 1;
    uint32_t geometryModeStack[kStackDepth] = {};
    int32_t geometryModeDepth = 1;
    uint8_t textureTile = 0;
    uint8_t textureLevels = 0;
    uint8_t textureOn = 0;
    uint16_t textureScaleS = 0;
    uint16_t textureScaleT = 0;
    uint32_t objectRenderMode = 0;
    float fogMultiplier = 0.0f;
    float fogOffset = 0.0f;
    uint8_t noN = 0;
    uint32_t cullBothMask = 0;
    uint32_t cullFrontMask = 0;
    uint32_t matrixProjectionBit = 0;
    uint32_t matrixLoadBit = 0;
    uint32_t matrixPushBit = 0;
    uint32_t shadingSmoothBit = 0;
    uint32_t segments[16] = {};
    uint16_t viewportOriginDefault = 0x800;
    int16_t viewportOffsetX = 0;
    int16_t viewportOffsetY = 0;
    uint16_t viewportOrigins[kStackDepth] = {};
    uint8_t vertexTestMode = 0;
    uint32_t vertexTestVertex = 0;
    GroupStack modelViewGroups;
    GroupStack projectionGroups;
    mat4 extendedMatrix1, extendedMatrix0, extendedProduct;
    float extendedProductRows[3][4] = {};
    mat4 extendedMatrix1Inverse, extendedMatrix0Inverse, extendedProductInverse;
    uint32_t vertexStreamAddress[2] = {};
    uint32_t vertexStreamBase[2] = {};
    uint8_t vertexStreamEnabled[2] = {};
    uint8_t forceBranch = 0;
    /// The workload id the slots' vertex numbers belong to.
    uint64_t slotWorkload = 0;
    /// The sprite microcodes' copy of the last object-texture record, its status words and the
    /// load marker (0x81 after a load).
    uint8_t objectRecord[256] = {};
    uint32_t objectStatus[4] = {};
    uint8_t objectLoadMarker = 0x80;

private:
    enum class VertexForm { Standard, ColorTable, Extended };
    /// The host pointer of `bytes` at `address`, or null when the range leaves RDRAM.
    const uint8_t* read(uint32_t address, uint64_t bytes) const;
    void loadExtendedMatrix(uint32_t address, int which);
    void addVertices(uint32_t address, uint32_t first, uint32_t end, VertexForm form);
    void recordLights(Workload& workload);
    void forgetOtherWorkloadSlots();
    bool slotInWorkload(uint32_t slot) const;
    void copyVertex(uint32_t slot);
    void otherModeChanged();
    /// The viewport and clip-ratio rectangles in quarter pixels, made again when either changed.
    void updateTriangleRects();

    struct TriangleRects {
        Viewport viewport;
        int16_t clipRatios[4] = {};
        bool valid = false;
        FixedRect viewportRect;
        FixedRect clipRect;
    } triangleRects_;
};

} // namespace QELD
