/*
 * Holds the matrix, viewport, mode, light and texture state that display list commands set, and
 * passes other modes and image addresses on to the RDP. Commands here mostly write the top of a
 * stack and raise a flag; addVertices and openProjection later consume the matrix, viewport, light
 * and fog flags and write records into the workload. Stack depths count entries and start at 1, so
 * the top is at depth - 1 and the bottom entry is never popped. Data addressed by a command is
 * resolved through the segment table and range checked first, and a failed read leaves the state
 * as it was.
 */
#include "qeld/dl/rsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qeld/color_helpers.h"
#include "qeld/dl/state.h"
#include "qeld/fb/matrix_math.h"
#include "dl_internal.h"

namespace QELD {

namespace Matrix4x3 {

namespace {
// Element x 65536 as an integer; non-finite values give 0.
int64_t fixedBits(float element) {
    // Done in double, where scaling a float by 65536 is exact. The clamp keeps the result within
    // 32 bits, so callers can split it into an integer and a fraction half: 1.5 becomes
    // 0x00018000.
    const double scaled = double(element) * 65536.0;
    if (!std::isfinite(scaled)) return 0;
    return int64_t(std::clamp(scaled, -2147483648.0, 2147483647.0));
}
// Reads the bits as signed 16.16: 0xFFFF8000 is -32768, hence -0.5.
float fromBits(uint32_t bits) { return float(double(int32_t(bits)) / 65536.0); }
} // namespace

mat4 fromFixedPoint(const uint8_t* words) {
    mat4 m;
    for (uint32_t i = 0; i < 16; i++) {
        // The first 32 bytes hold the integer halves and the next 32 the fractions. Element 5 is
        // row 1, column 1, with its halves at bytes 10 and 42; 0x0001 and 0x8000 make 1.5.
        m[int(i / 4)][int(i % 4)] =
            fromBits((uint32_t(consoleU16(words, 2 * i)) << 16) | consoleU16(words, 32 + 2 * i));
    }
    return m;
}

void setIntegerPart(mat4& matrix, uint32_t row, uint32_t column, uint16_t value) {
    float& element = matrix[int(row)][int(column)];
    // Rebuilds the fixed-point value, keeps its low half and replaces the high one: 1.5 with value
    // 2 becomes 2.5. For negative elements the kept fraction still counts upwards, so -0.5 with
    // value 0 becomes 0.5.
    element = fromBits((uint32_t(value) << 16) | (uint32_t(fixedBits(element)) & 0xFFFF));
}

void setFractionPart(mat4& matrix, uint32_t row, uint32_t column, uint16_t value) {
    float& element = matrix[int(row)][int(column)];
    element = fromBits((uint32_t(fixedBits(element)) & 0xFFFF0000u) | value);
}

} // namespace Matrix4x3

namespace Matrix4x4 {

// Reduces the left half of a 4 x 8 array to the identity while applying the same row operations to
// the right half, which then holds the inverse. A singular or non-finite result gives the
// identity, so callers need no error path.
mat4 inverseOrIdentity(const mat4& m) {
    // Gauss-Jordan with partial pivoting in double precision.
    double a[4][8];
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            a[r][c] = m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    }
    for (int c = 0; c < 4; c++) {
        int pivot = c;
        for (int r = c + 1; r < 4; r++) {
            // The largest remaining entry becomes the divisor, which limits rounding error and
            // avoids a zero on the diagonal while a usable row exists.
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        }
        // Catches an exact zero. A NaN compares unequal to zero and passes, and the finiteness
        // test at the end turns its result into the identity.
        if (!(a[pivot][c] != 0.0)) return mat4::identity();
        if (pivot != c) std::swap(a[pivot], a[c]);
        const double scale = 1.0 / a[c][c];
        for (double& x : a[c]) x *= scale;
        for (int r = 0; r < 4; r++) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; k++) a[r][k] -= f * a[c][k];
        }
    }
    mat4 result;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) result[r][c] = float(a[r][c + 4]);
    }
    return isFinite(result) ? result : mat4::identity();
}

} // namespace Matrix4x4

RSP::RSP(State* state) : state(state) {
    // Fills the full length of each list, since reset writes just the bottom entries. The
    // model-view stack has its own depth.
    for (mat4* list : {modelViewStack, projectionView, projectionPure, projectionStack, projectionInverse}) {
        const int32_t n = list == modelViewStack ? kModelViewDepth : kStackDepth;
        for (int32_t i = 0; i < n; i++) list[i] = mat4();
    }
    reset();
}

// Returns to depth 1 and rewrites the bottom entries; higher entries are overwritten by the push
// that reaches them.
void RSP::reset() {
    modelViewDepth = projectionDepth = viewportDepth = otherModeDepth = geometryModeDepth = 1;
    std::memset(vertexUsed, 0, sizeof(vertexUsed));
    modelViewStack[0] = mat4();
    projectionView[0] = projectionPure[0] = projectionStack[0] = projectionInverse[0] = mat4();
    viewportStack[0] = Viewport();
    std::memset(lights, 0, sizeof(lights));
    lightCount = fogRecord = lightRecord = lightRecordCount = lookAtRecord = 0;
    std::memset(lookAt, 0, sizeof(lookAt));
    vertexColorBase = 0;
    clipRatios[0] = clipRatios[1] = 1;
    clipRatios[2] = clipRatios[3] = -1;
    textureTile = textureLevels = textureOn = 0;
    textureScaleS = textureScaleT = 0;
    projectionIndex = transformIndex = fogIndex = lightIndex = texGenIndex = 0;
    projectionChanged = projectionInverseValid = viewportChanged = vertexLightCount = 0;
    fogChanged = lightsChanged = lookAtChanged = 0;
    // A negative value means no projection is open, which makes the next addVertices open one.
    projectionRecord = -1;
    modelViewProjection = mat4();
    modelViewProjectionDirty = modelViewProjectionForced = 0;
    otherModeStack[0][0] = 0;
    otherModeStack[0][1] = 0x00080CFF;
    geometryModeStack[0] = 0x00800000;
    // Raised after being cleared above, so the first lit batch and the first fogged batch write
    // their records instead of pointing at record 0 unwritten.
    fogChanged = lightsChanged = 1;
    resetExtended();
}

void RSP::resetExtended() {
    vertexTestMode = 0;
    vertexTestVertex = 0;
    viewportOriginDefault = 0x800;
    viewportOffsetX = viewportOffsetY = 0;
    viewportOrigins[0] = 0x800;
    for (GroupStack* stack : {&modelViewGroups, &projectionGroups}) {
        stack->records[0] = GroupRecord();
        stack->depth = 1;
        stack->dirty = 0;
        stack->workloadIndex = 0;
    }
    extendedMatrix0 = extendedMatrix1 = extendedProduct = mat4::identity();
    extendedMatrix0Inverse = extendedMatrix1Inverse = extendedProductInverse = mat4::identity();
    // rowTimes takes these three rows as a plain array, so they must be copied again whenever
    // extendedProduct changes, as loadExtendedMatrix does.
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) extendedProductRows[r][c] = extendedProduct[r][c];
    }
    for (int i = 0; i < 2; i++) vertexStreamAddress[i] = vertexStreamBase[i] = vertexStreamEnabled[i] = 0;
    forceBranch = 0;
}

// Caches the bits whose values depend on the GBI in use. applyMatrix and drawTriangle test these
// copies, so this has to run before the commands of a GBI are handled.
void RSP::setGBI(const GBI& gbi) {
    noN = uint8_t(gbi.flags >> 8);
    cullBothMask = gbi.constant(G_CULL_BOTH);
    cullFrontMask = gbi.constant(G_CULL_FRONT);
    matrixProjectionBit = gbi.constant(G_MTX_PROJECTION);
    matrixLoadBit = gbi.constant(G_MTX_LOAD);
    matrixPushBit = gbi.constant(G_MTX_PUSH);
    shadingSmoothBit = gbi.constant(G_SHADING_SMOOTH);
}

void RSP::setNoN(bool value) {
    if (noN == uint8_t(value)) return;
    // Flushed before the change, so geometry already gathered is closed under the old value.
    state->flush();
    noN = uint8_t(value);
}

// Bits 24 to 27 choose a segment and the low 24 bits are added to its base: 0x06001000 with
// segment 6 at 0x00200000 gives 0x00201000. With extended RDRAM an address with the top bit set
// bypasses the table.
uint32_t RSP::fromSegmented(uint32_t address) const {
    if ((address & 0x80000000u) != 0 && state->extendedRDRAM) return address;
    return (address & 0x00FFFFFF) + segments[(address >> 24) & 0xF];
}

// For reading data: ordinary addresses wrap at 24 bits and round down to 8 bytes, while extended
// ones lose just the top bit and keep their alignment.
uint32_t RSP::fromSegmentedMasked(uint32_t address) const {
    const uint32_t resolved = fromSegmented(address);
    if (state->extendedRDRAM && (resolved & 0x80000000u) != 0) return resolved & 0x7FFFFFFF;
    return resolved & 0x00FFFFF8;
}

// Returns null when the range does not lie within RDRAM. The callers test for it before they
// change any state.
const uint8_t* RSP::read(uint32_t address, uint64_t bytes) const {
    return state->inRDRAM(address, bytes) ? state->fromRDRAM(address) : nullptr;
}

void RSP::matrix(uint32_t address, uint8_t params) {
    const uint8_t* words = read(fromSegmentedMasked(address), 64);
    if (words != nullptr) applyMatrix(Matrix4x3::fromFixedPoint(words), params, address);
}

void RSP::loadFloatMatrix(uint32_t address, uint8_t params) {
    const uint8_t* words = read(fromSegmentedMasked(address), 64);
    if (words == nullptr) return;
    mat4 m;
    // These 64 bytes are floats already, so they are copied as they stand, without the half-word
    // assembly of fromFixedPoint.
    std::memcpy(&m, words, sizeof(m));
    applyMatrix(m, params, address);
}

// Vertices are row vectors, so a new matrix is multiplied on the left and takes effect before what
// the stack already holds. The push bit matters for the model-view stack; the projection branch
// does not test it.
void RSP::applyMatrix(const mat4& m, uint8_t params, uint32_t address) {
    const bool load = (params & matrixLoadBit) != 0;
    if ((params & matrixProjectionBit) != 0) {
        const int32_t top = projectionDepth - 1;
        if (load) {
            projectionStack[top] = m;
            const float w = m[3][3];
            // This element is 0 in a plain perspective matrix and 1 in an orthographic one.
            // Another value points to a view transform already multiplied in, so the matrix is
            // split; otherwise the whole of it counts as projection and the view is the identity.
            if (std::fabs(w) >= 1e-6f && std::fabs(w - 1.0f) >= 1e-6f) {
                splitProjectionMatrix(m, projectionView[top], projectionPure[top]);
            } else {
                projectionPure[top] = m;
                projectionView[top] = mat4::identity();
            }
        } else {
            projectionStack[top] = Matrix4x4::multiply(m, projectionStack[top]);
            // An affine matrix multiplied onto the projection is taken as camera movement and
            // collected in the view part; others go to the pure projection. projectionStack holds
            // the full product in both cases.
            if (Matrix4x4::isAffine(m) && !Matrix4x4::isIdentity(m)) {
                projectionView[top] = Matrix4x4::multiply(m, projectionView[top]);
            } else {
                projectionPure[top] = Matrix4x4::multiply(m, projectionPure[top]);
            }
        }
        projectionSegmented[top] = address;
        projectionPhysical[top] = fromSegmentedMasked(address);
        projectionChanged = 1;
        projectionInverseValid = 0;
    } else {
        // At depth 32 the push is dropped and the top is overwritten.
        if ((params & matrixPushBit) != 0 && modelViewDepth < kModelViewDepth) {
            // The top is copied up first, so the multiplication below changes the copy and a later
            // pop finds the old matrix untouched.
            modelViewStack[modelViewDepth] = modelViewStack[modelViewDepth - 1];
            modelViewDepth++;
        }
        const int32_t top = modelViewDepth - 1;
        modelViewStack[top] = load ? m : Matrix4x4::multiply(m, modelViewStack[top]);
        modelViewSegmented[top] = address;
        modelViewPhysical[top] = fromSegmentedMasked(address);
    }
    modelViewProjectionDirty = 1;
}

void RSP::popMatrix(uint32_t count) {
    // One entry stays: at depth 3 a count of 10 pops 2. With nothing to pop, no flag is raised and
    // the next batch reuses its transform.
    const uint32_t pops = std::min<uint32_t>(count, uint32_t(modelViewDepth - 1));
    if (pops == 0) return;
    modelViewDepth -= int32_t(pops);
    modelViewProjectionDirty = 1;
}

// Copies each parallel array, the cached inverse included, so projectionInverseValid stays true of
// the new top. The top's values do not change, hence no change flag.
void RSP::pushProjection() {
    if (projectionDepth >= kStackDepth) return;
    const int32_t top = projectionDepth - 1;
    projectionView[top + 1] = projectionView[top];
    projectionPure[top + 1] = projectionPure[top];
    projectionStack[top + 1] = projectionStack[top];
    projectionInverse[top + 1] = projectionInverse[top];
    projectionSegmented[top + 1] = projectionSegmented[top];
    projectionPhysical[top + 1] = projectionPhysical[top];
    projectionDepth++;
}

void RSP::popProjection() {
    if (projectionDepth <= 1) return;
    projectionDepth--;
    modelViewProjectionDirty = 1;
    projectionChanged = 1;
    // One flag serves all levels, so it cannot tell whether the uncovered level's inverse is
    // current.
    projectionInverseValid = 0;
}

// Replaces the combined matrix without touching the stacks. Clearing the dirty flag stops
// addVertices from recomputing it, and the forced flag makes it derive a transform from this
// matrix. A later applyMatrix raises the dirty flag again, which takes precedence.
void RSP::forceMatrix(uint32_t address) {
    const uint8_t* words = read(fromSegmentedMasked(address), 64);
    if (words == nullptr) return;
    modelViewProjection = Matrix4x3::fromFixedPoint(words);
    modelViewProjectionDirty = 0;
    modelViewProjectionForced = 1;
}

void RSP::modifyMatrix(int16_t offset, uint32_t value) {
    mat4* target;
    uint32_t o;
    // The offset chooses the target: 0 to 63 the combined matrix, -128 to -65 the model-view top,
    // -64 to -1 the projection top. Other offsets are ignored. o is the byte offset inside the
    // 64-byte fixed-point layout.
    if (offset >= 0 && offset < 64) {
        target = &modelViewProjection;
        o = uint32_t(offset);
        modelViewProjectionForced = 1;
    } else if (offset >= -128 && offset < -64) {
        target = &modelViewStack[modelViewDepth - 1];
        o = uint32_t(offset + 128);
    } else if (offset >= -64 && offset < 0) {
        target = &projectionStack[projectionDepth - 1];
        o = uint32_t(offset + 64);
        projectionChanged = 1;
        projectionInverseValid = 0;
    } else {
        return;
    }
    // Rows are 8 bytes and elements 2, with fractions from byte 32 on: o = 36 is row 0, column 2,
    // fraction half. The word's upper half goes there and its lower half to the next column.
    const uint32_t row = (o % 32) >> 3, column = (o >> 1) & 3;
    auto set = o < 32 ? Matrix4x3::setIntegerPart : Matrix4x3::setFractionPart;
    set(*target, row, column, uint16_t(value >> 16));
    if (column + 1 < 4) set(*target, row, column + 1, uint16_t(value));
}

void RSP::computeModelViewProjection() {
    modelViewProjection = Matrix4x4::multiply(modelViewStack[modelViewDepth - 1], projectionStack[projectionDepth - 1]);
    modelViewProjectionDirty = modelViewProjectionForced = 0;
}

void RSP::loadExtendedMatrix(uint32_t address, int which) {
    const uint8_t* words = read(fromSegmentedMasked(address), 64);
    if (words == nullptr) return;
    mat4 m;
    std::memcpy(&m, words, sizeof(m));
    (which == 0 ? extendedMatrix0 : extendedMatrix1) = m;
    (which == 0 ? extendedMatrix0Inverse : extendedMatrix1Inverse) = Matrix4x4::inverseOrIdentity(m);
    // Model transforms are multiplied by this product, while openProjection multiplies views by
    // the inverse of matrix 1 and projections by the inverse of matrix 0. With invertible matrices
    // the insertion cancels over the whole chain.
    extendedProduct = Matrix4x4::multiply(extendedMatrix1, extendedMatrix0);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 4; c++) extendedProductRows[r][c] = extendedProduct[r][c];
    }
    extendedProductInverse = Matrix4x4::inverseOrIdentity(extendedProduct);
    projectionChanged = 1;
    modelViewProjectionDirty = 1;
    // Light and look-at directions are recorded after turning by extendedProductRows, so their
    // records have to be written again.
    lightsChanged = lookAtChanged = 1;
}

// Half-words 0 to 2 are the scale and 4 to 6 the translation; 3 and 7 are not read. x and y are in
// quarter pixels, so a scale of 640 means 160 pixels, and the offsets are added in the same unit
// before the division.
void RSP::setViewportAligned(uint32_t address, uint16_t origin, int16_t offsetX, int16_t offsetY) {
    const uint8_t* words = read(fromSegmentedMasked(address), 16);
    if (words == nullptr) return;
    Viewport& v = viewportStack[viewportDepth - 1];
    auto s = [&](uint32_t i) { return int16_t(consoleU16(words, 2 * i)); };
    v.scale[0] = float(s(0)) / 4.0f;
    v.scale[1] = float(s(1)) / 4.0f;
    v.scale[2] = float(s(2)) / 1024.0f;
    v.translate[0] = float(state->rdp.anchorX(s(4), origin) + offsetX) / 4.0f;
    v.translate[1] = float(s(5) + offsetY) / 4.0f;
    v.translate[2] = float(s(6)) / 1024.0f;
    viewportOrigins[viewportDepth - 1] = origin;
    viewportChanged = 1;
}

// Stores defaults only; the current viewport is not altered and no change is flagged.
void RSP::setViewportAlignment(uint16_t origin, int16_t offsetX, int16_t offsetY) {
    viewportOriginDefault = origin;
    viewportOffsetX = offsetX;
    viewportOffsetY = offsetY;
}

void RSP::pushViewport() {
    if (viewportDepth >= kStackDepth) return;
    viewportStack[viewportDepth] = viewportStack[viewportDepth - 1];
    viewportOrigins[viewportDepth] = viewportOrigins[viewportDepth - 1];
    viewportDepth++;
}

void RSP::popViewport() {
    if (viewportDepth <= 1) return;
    viewportDepth--;
    viewportChanged = 1;
}

void RSP::setClipRatio(uint32_t index, int16_t value) {
    if (index >= 4) return;
    clipRatios[index] = value;
    viewportChanged = 1;
}

// Entries 0 and 1 are the positive x and y ratios, 2 and 3 the negative ones: a ratio of 2 gives
// 2, 2, -2, -2. updateTriangleRects relies on these signs.
void RSP::setClipRatios(int16_t ratio) {
    clipRatios[0] = clipRatios[1] = ratio;
    clipRatios[2] = clipRatios[3] = int16_t(-ratio);
    viewportChanged = 1;
}

void RSP::setGeometryMode(uint32_t bits) { modifyGeometryMode(0xFFFFFFFF, bits); }
void RSP::clearGeometryMode(uint32_t bits) { modifyGeometryMode(~bits, 0); }

void RSP::modifyGeometryMode(uint32_t keep, uint32_t set) {
    uint32_t& top = geometryModeStack[geometryModeDepth - 1];
    // Bits in set win over keep, so a bit that is both cleared and set ends up set.
    top = (top & keep) | set;
    state->markChanged(ChangeGeometryMode);
}

void RSP::pushGeometryMode() {
    if (geometryModeDepth >= kStackDepth) return;
    geometryModeStack[geometryModeDepth] = geometryModeStack[geometryModeDepth - 1];
    geometryModeDepth++;
}

void RSP::popGeometryMode() {
    if (geometryModeDepth < 2) return;
    geometryModeDepth--;
    state->markChanged(ChangeGeometryMode);
}

void RSP::otherModeChanged() {
    const uint32_t* top = otherModeStack[otherModeDepth - 1];
    // Each entry holds the low word at index 0 and the high word at 1, but setOtherMode takes the
    // high word first.
    state->rdp.setOtherMode(top[1], top[0]);
}

void RSP::setOtherMode(uint32_t high, uint32_t low) {
    otherModeStack[otherModeDepth - 1][0] = low;
    otherModeStack[otherModeDepth - 1][1] = high;
    otherModeChanged();
}

namespace {
// The field of `length` bits at `shift` replaced; the mask is built in 64 bits so lengths and
// shifts of 32 and more neither overflow nor shift past the word.
uint32_t replaceField(uint32_t word, uint32_t length, uint32_t shift, uint32_t data) {
    const uint64_t mask = ((uint64_t(1) << std::min<uint32_t>(length, 32)) - 1) << std::min<uint32_t>(shift, 32);
    // data is not masked, so it must already be shifted into place and stay inside the field.
    // Length 2 at shift 20 clears 0x00300000; a shift of 32 clears nothing.
    return (word & ~uint32_t(mask)) | data;
}
} // namespace

void RSP::setOtherModeL(uint32_t length, uint32_t shift, uint32_t data) {
    uint32_t& word = otherModeStack[otherModeDepth - 1][0];
    word = replaceField(word, length, shift, data);
    otherModeChanged();
}

void RSP::setOtherModeH(uint32_t length, uint32_t shift, uint32_t data) {
    uint32_t& word = otherModeStack[otherModeDepth - 1][1];
    word = replaceField(word, length, shift, data);
    otherModeChanged();
}

void RSP::pushOtherMode() {
    if (otherModeDepth >= kStackDepth) return;
    otherModeStack[otherModeDepth][0] = otherModeStack[otherModeDepth - 1][0];
    otherModeStack[otherModeDepth][1] = otherModeStack[otherModeDepth - 1][1];
    otherModeDepth++;
}

void RSP::popOtherMode() {
    if (otherModeDepth <= 1) return;
    otherModeDepth--;
    otherModeChanged();
}

// Stores without marking a change: drawTriangle compares these values with the current draw call
// when a triangle arrives, so repeated or unused settings split no call.
void RSP::setTexture(uint8_t tile, uint8_t levels, uint8_t on, uint16_t scaleS, uint16_t scaleT) {
    textureTile = tile;
    textureLevels = uint8_t(levels + 1);
    textureOn = on;
    textureScaleS = scaleS;
    textureScaleT = scaleT;
}

void RSP::setObjectRenderMode(uint32_t mode) {
    objectRenderMode = mode;
    state->markChanged(ChangeObjectRenderMode);
}

// The segment table is read now, so changing a segment later does not move an image already set.
void RSP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    state->rdp.setColorImage(fmt, siz, width, fromSegmented(address));
}

void RSP::setDepthImage(uint32_t address) { state->rdp.setDepthImage(fromSegmented(address)); }

void RSP::setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    state->rdp.setTextureImage(fmt, siz, width, fromSegmented(address));
}

} // namespace QELD
