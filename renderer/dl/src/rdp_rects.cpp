// Fill and texture rectangles and raw RDP triangles: geometry of the current framebuffer pair
// that does not pass through the vertex pipeline.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "qeld/dl/rdp.h"
#include "qeld/dl/state.h"

namespace QELD {

namespace {

// Upper bit of the two-bit field that copyMode reads at bits 20 and 21. It is set for the field
// values 2 and 3, so one test covers copy mode and the mode above it.
constexpr uint32_t kCopyOrFill = 1u << 21;
constexpr uint32_t kDepthUpdate = 0x20;

// Two triangles; the builder places them from the rectangle record.
constexpr float kRectPositions[6][4] = {{-1, 1, 0, 1}, {1, 1, 0, 1},   {-1, -1, 0, 1},
                                        {1, -1, 0, 1}, {1, 1, 0, 1},   {-1, -1, 0, 1}};
constexpr float kRectColors[6][4] = {};

bool copyMode(uint32_t otherModeH) { return ((otherModeH >> 20) & 3) == 2; }

// (span x d x 4 + start x 128) >> 7 in texels; 64 bits, since extended rectangles overflow 32.
float texelAt(int64_t span, int16_t d, int16_t start) {
    // The step d counts 1/1024 texel per pixel and the start 1/32 texel. A span of 32 pixels with
    // d = 1024 and start 0 gives 131072 >> 7 = 1024, then 1024 / 32 = 32 texels. A start of 16
    // adds half a texel.
    return float((span * d * 4 + int64_t(start) * 128) >> 7) / 32.0f;
}

// A float in quarter pixels, saturated to the 32-bit range (NaN gives 0).
int32_t saturated(double x) {
    if (!(x == x)) return 0;
    // Both limits are compared before the cast, because converting a double outside the int32_t
    // range is undefined in C++.
    return x >= 2147483647.0 ? INT32_MAX : x <= -2147483648.0 ? INT32_MIN : int32_t(x);
}

uint8_t colorByte(float c) { return uint8_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

} // namespace

void RDP::fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
    // Tested before the rounding below, which could hide an inverted rectangle: ulx = 2 with lrx =
    // 1 would become 2 to 3.
    if (lrx < ulx || lry < uly) return;
    if ((otherModeH & kCopyOrFill) != 0) {
        // Moves the lower right corner to the last quarter of its pixel, 36 becoming 39. drawRect
        // rounds the upper left corner down under the same mode bit, so whole pixels are covered.
        lrx |= 3;
        lry |= 3;
    }
    drawRect(ulx, uly, lrx, lry, 0, 0, 0, 0, false, rectAlignment);
}

void RDP::extendedFillRect(uint16_t leftOrigin, uint16_t rightOrigin, int32_t ulx, int32_t uly, int32_t lrx,
                           int32_t lry) {
    if (lrx < ulx || lry < uly) return;
    if ((otherModeH & kCopyOrFill) != 0) {
        lrx |= 3;
        lry |= 3;
    }
    // A local alignment replaces the member rectAlignment for this call. It sets the two origins
    // and leaves the offsets at the defaults of RectAlignment.
    RectAlignment alignment;
    alignment.leftOrigin = leftOrigin;
    alignment.rightOrigin = rightOrigin;
    drawRect(ulx, uly, lrx, lry, 0, 0, 0, 0, false, alignment);
}

void RDP::textureRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                      int16_t dsdx, int16_t dtdy, bool flip) {
    drawTextureRect(ulx, uly, lrx, lry, tile, s, t, dsdx, dtdy, flip, rectAlignment);
}

void RDP::extendedTextureRect(uint8_t tile, uint16_t leftOrigin, uint16_t rightOrigin, bool flip, int32_t ulx,
                              int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx,
                              int16_t dtdy) {
    RectAlignment alignment;
    alignment.leftOrigin = leftOrigin;
    alignment.rightOrigin = rightOrigin;
    drawTextureRect(ulx, uly, lrx, lry, tile, s, t, dsdx, dtdy, flip, alignment);
}

void RDP::selectTiles(uint8_t tile, uint8_t count) {
    DrawCallRecord& call = state->drawCall;
    // Repeating the current selection raises no ChangeTexture, so a run of rectangles using one
    // tile is not marked as changed each time.
    if (call.textureOn == 1 && call.textureTile == tile && call.textureLevels == count) return;
    call.textureOn = 1;
    call.textureTile = tile;
    call.textureLevels = count;
    state->markChanged(ChangeTexture);
}

void RDP::drawTextureRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                          int16_t dsdx, int16_t dtdy, bool flip, const RectAlignment& alignment) {
    selectTiles(tile & 7, 1);
    if (copyMode(otherModeH)) {
        lrx |= 3;
        lry |= 3;
        // Horizontal steps are divided by four in copy mode: 4096 becomes 1024, which texelAt
        // reads as one texel per pixel. dtdy stays as given.
        dsdx = int16_t(dsdx >> 2);
    }
    drawRect(ulx, uly, lrx, lry, s, t, dsdx, dtdy, flip, alignment);
}

// Adds unshared vertices straight to the parallel arrays. Each array gets one entry per vertex, so
// a single number addresses them all. Positions and colours take four floats per vertex, texture
// coordinates two. Callers ask roomForGeometry first.
void RDP::appendVertices(uint32_t count, const float* positions, const float* texcoords, const float* colors) {
    DrawData& data = state->workload().drawData;
    const uint32_t base = uint32_t(data.transformIndices.size());
    for (uint32_t i = 0; i < count; i++) {
        const float* p = positions + 4 * i;
        const float* c = colors + 4 * i;
        data.positions.push_back({p[0], p[1], p[2]});
        data.motion.push_back({});
        data.texcoords.push_back({texcoords[2 * i], texcoords[2 * i + 1]});
        data.texcoordMotion.push_back({});
        data.colors.push_back({{colorByte(c[0]), colorByte(c[1]), colorByte(c[2]), colorByte(c[3])}});
        // Zero fog index, light count and texture generation index are also what RSP::addVertices
        // writes when those features are off. The position goes unchanged into the clip and screen
        // arrays, since no matrix applies here.
        data.projectionIndices.push_back(0);
        data.transformIndices.push_back(0);
        data.fogIndices.push_back(0);
        data.lightIndices.push_back(0);
        data.lightCounts.push_back(0);
        data.texGenIndices.push_back(0);
        data.clipPositions.push_back({p[0], p[1], p[2], p[3]});
        data.screenPositions.push_back({p[0], p[1], p[2], p[3]});
        data.triangleIndices.push_back(base + i);
    }
}

void RDP::drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx,
                   int16_t dtdy, bool flip, const RectAlignment& alignment) {
    if ((otherModeH & kCopyOrFill) != 0) {
        ulx &= ~3;
        uly &= ~3;
    }
    const int32_t x0 = ulx + alignment.leftOffset, y0 = uly + alignment.topOffset;
    int32_t x1 = lrx + alignment.rightOffset, y1 = lry + alignment.bottomOffset;
    // Anchors are kept apart from x0 and x1, so the scissor comparison below works on the
    // unanchored edges. They are added when each FixedRect is built; rawRect keeps the edges as
    // they were before that adjustment.
    const int32_t leftAnchor = anchor(alignment.leftOrigin), rightAnchor = anchor(alignment.rightOrigin);
    const FixedRect rawRect(x0 + leftAnchor, y0, x1 + rightAnchor, y1);
    const FixedRect& scissor = scissors[scissorDepth - 1];
    if (state->enhancements().rectFixLRWithScissor && !scissor.isNull()) {
        // An edge less than 5 quarter pixels from the scissor edge, on either side, moves onto it:
        // 1276 becomes 1280 for a scissor at 1280, while 1275 stays. The second test keeps the
        // rectangle from collapsing. The difference is taken in 64 bits because extended
        // coordinates could overflow 32.
        if (std::llabs(int64_t(x1) - scissor.right) < 5 && scissor.right > x0) x1 = scissor.right;
        if (std::llabs(int64_t(y1) - scissor.bottom) < 5 && scissor.bottom > y0) y1 = scissor.bottom;
    }
    const FixedRect rect(x0 + leftAnchor, y0, x1 + rightAnchor, y1);
    if (rect.isEmpty()) return;

    applyImageChanges();
    state->flush();
    Workload& workload = state->workload();
    FramebufferPair& pair = workload.framebufferPairs[workload.lastFramebufferPairIndex()];
    if (!pair.lastProjectionMatches(0, 3)) pair.addProjection(0, 3);
    FixedRect clipped;
    if (!scissor.isNull()) {
        pair.mergeScissor(scissor);
        clipped = scissor.intersection(rect);
        if (!clipped.isNull()) {
            pair.drawnArea.merge(clipped);
            if ((otherModeL & kDepthUpdate) != 0) pair.depthWrittenArea.merge(clipped);
        }
    }
    // flushIfChanged runs while drawCall still holds the previous rectangle, and applyChanges runs
    // once the new one is in place. Keep the record writes between the two.
    const bool changed = state->flushIfChanged();
    RectangleRecord& record = state->drawCall.rectangle;
    record.word = 0;
    record.rect = rect;
    record.dsdx = dsdx;
    record.dtdy = dtdy;
    record.leftOrigin = alignment.leftOrigin;
    record.rightOrigin = alignment.rightOrigin;
    record.rawRect = rawRect;
    record.rectFlags = rectFlags;
    if (changed) state->applyChanges();

    const int64_t width = rect.pixelWidth(true, true), height = rect.pixelHeight(true, true);
    // With flip, s advances down the rectangle and t across it, so each takes the other's span.
    const int64_t sSpan = flip ? height : width, tSpan = flip ? width : height;
    // When the top edge is not on a whole pixel, t moves on by one row's step: dtdy = 1024 gives
    // 32 / 32 = 1 texel. Both ends get it, so the range keeps its length.
    const float tAdjust = (y0 & 3) != 0 ? float(dtdy >> 5) / 32.0f : 0.0f;
    const float s0 = float(s) / 32.0f, t0 = float(t) / 32.0f + tAdjust;
    const float s1 = texelAt(sSpan, dsdx, s), t1 = texelAt(tSpan, dtdy, t) + tAdjust;
    // Coordinates of the corners at (1, 1) and (-1, -1) in kRectPositions. Unflipped, the first
    // has the far s and the near t; flipped, the near s and the far t.
    const float second[2] = {flip ? s0 : s1, flip ? t1 : t0};
    const float third[2] = {flip ? s1 : s0, flip ? t0 : t1};
    const float texcoords[12] = {s0, t0, second[0], second[1], third[0], third[1],
                                 s1, t1, second[0], second[1], third[0], third[1]};
    if (!state->roomForGeometry(6, 2)) return;
    appendVertices(6, &kRectPositions[0][0], texcoords, &kRectColors[0][0]);
    state->triangleCount += 2;

    if (scissor.isNull() || scissor.contains(rect)) {
        growTextureBounds(s0, t0);
        growTextureBounds(s1, t1);
    } else if (!clipped.isNull()) {
        // Only the part inside the scissor counts towards the texture bounds. Both ends are
        // measured from the rectangle's own left and top, where s and t apply: a clip starting 4
        // pixels in, with dsdx = 1024 and s = 0, starts at texel 4.
        int64_t dl = int64_t(clipped.leftPixel(true)) - rect.leftPixel(true);
        int64_t dt = int64_t(clipped.topPixel(true)) - rect.topPixel(true);
        int64_t dr = int64_t(clipped.rightPixel(true)) - rect.leftPixel(true);
        int64_t db = int64_t(clipped.bottomPixel(true)) - rect.topPixel(true);
        if (flip) {
            std::swap(dl, dt);
            std::swap(dr, db);
        }
        growTextureBounds(texelAt(dl, dsdx, s), texelAt(dt, dtdy, t) + tAdjust);
        growTextureBounds(texelAt(dr, dsdx, s), texelAt(db, dtdy, t) + tAdjust);
    }
}

void RDP::drawTriangles(uint32_t count, const float* positions, const float* texcoords, const float* colors,
                        uint8_t tile, uint8_t levels) {
    // levels counts the levels beyond the first, hence the added one; the mask keeps the tile
    // within 0 to 7.
    selectTiles(tile & 7, uint8_t(levels + 1));
    applyImageChanges();
    Workload& workload = state->workload();
    if (!workload.framebufferPairs[workload.lastFramebufferPairIndex()].lastProjectionMatches(0, 4)) {
        state->flush();
        workload.framebufferPairs[workload.lastFramebufferPairIndex()].addProjection(0, 4);
    }
    const bool changed = state->flushIfChanged();
    state->drawCall.rectangle.word = 0;
    if (changed) state->applyChanges();
    if (!state->roomForGeometry(3 * uint64_t(count), count)) return;
    appendVertices(3 * count, positions, texcoords, colors);
    state->triangleCount += count;

    const FixedRect& scissor = scissors[scissorDepth - 1];
    if (scissor.isNull() || count == 0) return;
    FramebufferPair& pair = workload.framebufferPairs[workload.lastFramebufferPairIndex()];
    pair.mergeScissor(scissor);
    FixedRect bounds;
    for (uint32_t i = 0; i < 3 * count; i++) {
        // x and y are already screen pixels. Each vertex adds a small box in quarter pixels: x =
        // 10.3 gives a left edge of 41 and a right edge of 44, the end of its pixel.
        const double x = positions[4 * i], y = positions[4 * i + 1];
        bounds.merge(FixedRect(saturated(std::trunc(4.0 * x)), saturated(std::trunc(4.0 * y)),
                               saturated(4.0 * std::ceil(x)), saturated(4.0 * std::ceil(y))));
    }
    const FixedRect clipped = bounds.intersection(scissor);
    if (clipped.isNull()) return;
    pair.drawnArea.merge(clipped);
    if ((otherModeL & kDepthUpdate) != 0) pair.depthWrittenArea.merge(clipped);
}

} // namespace QELD
