/*
 * Keeps the RDP state that commands set, and turns raw triangle commands into vertices. Setters
 * write the top entry of a small stack or a plain field, then mark the kind of change on the
 * state, so that later drawing knows what to refresh. Color and depth image changes only raise a
 * flag; applyImageChanges later flushes the gathered draws and opens a new framebuffer pair. For
 * the stacked values, a depth of 1 means only the base entry exists, and the current value sits at
 * depth minus one.
 */
#include "qeld/dl/rdp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "qeld/dl/state.h"

namespace QELD {

namespace {

// Red is in the top byte and alpha in the lowest: 0xFF0000FF gives {1, 0, 0, 1}.
float4 colorFromRGBA(uint32_t rgba) {
    return {float((rgba >> 24) & 0xFF) / 255.0f, float((rgba >> 16) & 0xFF) / 255.0f,
            float((rgba >> 8) & 0xFF) / 255.0f, float(rgba & 0xFF) / 255.0f};
}

} // namespace

RDP::RDP(State* state) : state(state) {
    for (FixedRect& scissor : scissors) FixedRect::makeNull(scissor);
    // Lengths count 8-byte words and are one unless set below. Ids 0x08 to 0x0F are the triangles,
    // whose low three bits add shade, texture and depth blocks: 0x0C has shade alone and takes 12
    // words, or 96 bytes. The raw list walk steps by these values, so they must agree with the
    // length worked out in decodeRawTriangle.
    std::fill(std::begin(commandLengths), std::end(commandLengths), uint8_t(1));
    const uint8_t triangleLengths[8] = {4, 6, 12, 14, 12, 14, 20, 22};
    std::copy(std::begin(triangleLengths), std::end(triangleLengths), commandLengths + 0x08);
    commandLengths[0x24] = 2;
    commandLengths[0x25] = 2;
}

void RDP::reset() {
    // Only entry 0 of each stack needs a value, since a push writes a higher entry before it can
    // be read.
    combineDepth = envDepth = primDepth = primDepthDepth = blendDepth = fogDepth = fillDepth = scissorDepth = 1;
    envColors[0] = primColors[0] = primLODs[0] = primDepths[0] = blendColors[0] = fogColors[0] = float4{};
    fillColors[0] = 0;
    otherModeL = otherModeH = 0;
    combines[0] = 0;
    std::fill(std::begin(convert), std::end(convert), 0);
    keyCenter = keyScale = float4{};
    scissors[0] = FixedRect(0, 0, 8192, 8192);
    scissorModes[0] = 0;
    // Drops a half-collected raw command, so bytes from before the reset are not joined to the
    // next list.
    rawListCarry.collected = rawListCarry.missing = 0;
    resetAlignment();
}

void RDP::resetAlignment() {
    rectAlignment = RectAlignment();
    scissorAlignment = RectAlignment();
    rectFlags = 0;
    extendedDrawFlags = 0;
    // An origin of 2048 or more means no anchor; see anchor().
    scissorLeftOrigins[0] = scissorRightOrigins[0] = 2048;
}

// Addresses keep 24 bits, unless the top bit is set and extended RDRAM is on, when 31 bits are
// kept. 0x81000000 becomes 0x01000000 in the extended case and 0 otherwise.
uint32_t RDP::maskAddress(uint32_t address) const {
    if ((address & 0x80000000u) != 0 && state->extendedRDRAM) return address & 0x7FFFFFFF;
    return address & 0xFFFFFF;
}

void RDP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    const ImageDescriptor image{maskAddress(address), fmt, siz, width};
    // Setting the same image again must not raise the flag, or each repeat would split the
    // framebuffer pair.
    if (image == colorImage) return;
    colorImage = image;
    colorImageChanged = 1;
}

void RDP::setDepthImage(uint32_t address) {
    const uint32_t masked = maskAddress(address);
    if (masked == depthImageAddress) return;
    depthImageAddress = masked;
    depthImageChanged = 1;
}

void RDP::setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    textureImage = {maskAddress(address), fmt, siz, width};
    state->markChanged(ChangeTexture);
}

void RDP::setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette, uint8_t cmt,
                  uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts) {
    // The index wraps to the eight descriptors. The tile's bounds are left as they were, because
    // setTileSize and the load commands write those.
    TileDescriptor& t = tiles[tile & 7];
    t.fmt = fmt;
    t.siz = siz;
    t.line = line;
    t.tmem = tmem;
    t.palette = palette;
    t.cmt = cmt;
    t.cms = cms;
    t.maskt = maskt;
    t.masks = masks;
    t.shiftt = shiftt;
    t.shifts = shifts;
    state->markChanged(ChangeTexture);
}

void RDP::setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    TileDescriptor& t = tiles[tile & 7];
    t.uls = uls;
    t.ult = ult;
    t.lrs = lrs;
    t.lrt = lrt;
    state->markChanged(ChangeTexture);
}

void RDP::setTileReplacementHash(uint8_t tile, uint64_t hash) {
    tileReplacementHashes[tile & 7] = hash;
    state->markChanged(ChangeTexture);
}

// A hash of 0 stands for no replacement.
void RDP::clearTileReplacementHash(uint8_t tile) { setTileReplacementHash(tile, 0); }

void RDP::setCombine(uint64_t combine) {
    // A repeated value marks no change, so it causes no extra work for the draws that follow.
    if (combines[combineDepth - 1] == combine) return;
    combines[combineDepth - 1] = combine;
    state->markChanged(ChangeCombine);
}

void RDP::setOtherMode(uint32_t high, uint32_t low) {
    if (otherModeH == high && otherModeL == low) return;
    otherModeH = high;
    otherModeL = low;
    state->markChanged(ChangeOtherMode);
}

void RDP::setEnvColor(uint32_t rgba) {
    envColors[envDepth - 1] = colorFromRGBA(rgba);
    state->markChanged(ChangeEnvColor);
}

void RDP::setPrimColor(uint8_t lodFrac, uint8_t minLevel, uint32_t rgba) {
    float4& lod = primLODs[primDepth - 1];
    // The factor is 1/256, so the largest fraction, 255, gives 0.99609375 and not 1. The level
    // below is scaled by 1/32: 16 gives 0.5. Both share primDepth with the color, so one push or
    // pop moves all of them.
    lod.x = float(lodFrac) * 0.00390625f;
    lod.y = float(minLevel) * 0.03125f;
    primColors[primDepth - 1] = colorFromRGBA(rgba);
    state->markChanged(ChangePrimColor);
}

void RDP::setBlendColor(uint32_t rgba) {
    blendColors[blendDepth - 1] = colorFromRGBA(rgba);
    state->markChanged(ChangeBlendColor);
}

void RDP::setFogColor(uint32_t rgba) {
    fogColors[fogDepth - 1] = colorFromRGBA(rgba);
    state->markChanged(ChangeFogColor);
}

void RDP::setFillColor(uint32_t word) {
    fillColors[fillDepth - 1] = word;
    state->markChanged(ChangeFillColor);
}

void RDP::setPrimDepth(uint16_t z, uint16_t dz) {
    float4& depth = primDepths[primDepthDepth - 1];
    // The top bit of z is dropped before scaling, so 0x4000 gives 0.5 and the result stays below
    // 1. The factor for dz is about 1/65535, which takes 0xFFFF to 1.
    depth.x = float(z & 0x7FFF) / 32768.0f;
    depth.y = float(dz) * 1.5259022e-05f;
    state->markChanged(ChangePrimDepth);
}

// Turns an origin into a horizontal offset in quarter pixels, as a fraction of the color image's
// width. With a width of 320, origin 0 gives 0, 512 gives 640 (the middle) and 1024 gives 1280
// (the right edge). The result depends on the color image set at the time of the call.
int32_t RDP::anchor(uint16_t origin) const {
    return origin < 2048 ? int32_t(uint32_t(colorImage.width) * origin / 256) : 0;
}

int32_t RDP::anchorX(int32_t x, uint16_t origin) const { return x + anchor(origin); }

void RDP::applyScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const RectAlignment& a) {
    // The upper limit is tested first, so the result is defined even when low is greater than
    // high, which std::clamp does not allow.
    auto clamp = [](int32_t value, int32_t low, int32_t high) {
        return value > high ? high : value < low ? low : value;
    };
    const int32_t left = ulx + a.leftOffset + anchor(a.leftOrigin);
    const int32_t top = uly + a.topOffset;
    const int32_t right = lrx + a.rightOffset + anchor(a.rightOrigin);
    const int32_t bottom = lry + a.bottomOffset;
    // The rectangle, mode and origins go to the same level, so that a later pop brings back a
    // matching set.
    const int32_t level = scissorDepth - 1;
    scissors[level] = FixedRect(clamp(left, a.minX, a.maxX), clamp(top, a.minY, a.maxY), clamp(right, a.minX, a.maxX),
                                clamp(bottom, a.minY, a.maxY));
    scissorModes[level] = mode;
    scissorLeftOrigins[level] = a.leftOrigin;
    scissorRightOrigins[level] = a.rightOrigin;
    state->markChanged(ChangeScissor);
}

// A plain scissor uses the stored alignment, which lasts until it is changed or resetAlignment
// runs. setExtendedScissor brings its own for a single call and leaves the stored one alone.
void RDP::setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
    applyScissor(mode, ulx, uly, lrx, lry, scissorAlignment);
}

void RDP::setExtendedScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry,
                             const RectAlignment& alignment) {
    applyScissor(mode, ulx, uly, lrx, lry, alignment);
}

void RDP::setConvert(int32_t k0, int32_t k1, int32_t k2, int32_t k3, int32_t k4, int32_t k5) {
    const int32_t values[6] = {k0, k1, k2, k3, k4, k5};
    std::copy(std::begin(values), std::end(values), convert);
    state->markChanged(ChangeConvert);
}

// Fills only the x components; y and z come from setKeyGB, so a full key takes both calls.
void RDP::setKeyR(uint32_t centerR, uint32_t scaleR, uint32_t) {
    keyCenter.x = float(centerR) / 255.0f;
    keyScale.x = float(scaleR) / 255.0f;
    state->markChanged(ChangeKey);
}

void RDP::setKeyGB(uint32_t centerG, uint32_t scaleG, uint32_t, uint32_t centerB, uint32_t scaleB) {
    keyCenter.y = float(centerG) / 255.0f;
    keyScale.y = float(scaleG) / 255.0f;
    keyCenter.z = float(centerB) / 255.0f;
    keyScale.z = float(scaleB) / 255.0f;
    state->markChanged(ChangeKey);
}

// The draw flags share one word: bit 0 here, bits 1 and 2 for the mode, bit 3 for the last flag.
// Each setter clears just its own bits first, so the others survive.
void RDP::setExtendedDrawFlag0(bool bit) {
    extendedDrawFlags = (extendedDrawFlags & ~1u) | uint32_t(bit);
    state->markChanged(ChangeExtendedDrawFlags);
}

void RDP::setExtendedDrawMode(uint32_t value) {
    // Only the low two bits of the value count: 3 sets both mode bits, and 5 is taken as 1.
    extendedDrawFlags = (extendedDrawFlags & ~6u) | ((value & 3) << 1);
    state->markChanged(ChangeExtendedDrawFlags);
}

void RDP::setExtendedDrawFlag3(bool bit) {
    extendedDrawFlags = (extendedDrawFlags & ~8u) | (uint32_t(bit) << 3);
    state->markChanged(ChangeExtendedDrawFlags);
}

// Defines a push and a pop for arrays that share one depth. A push copies the top entry upward, so
// the current value stays the same and no change is marked; a pop can uncover another value and
// marks one. A push on a full stack and a pop at the base entry do nothing, which keeps the depth
// between 1 and kStackDepth.
#define QELD_RDP_STACK(Name, Depth, Kind, ...)                                                                         \
    void RDP::push##Name() {                                                                                           \
        if (Depth > kStackDepth - 1) return;                                                                           \
        for (auto* stack : {__VA_ARGS__}) stack[Depth] = stack[Depth - 1];                                             \
        Depth++;                                                                                                       \
    }                                                                                                                  \
    void RDP::pop##Name() {                                                                                            \
        if (Depth < 2) return;                                                                                         \
        Depth--;                                                                                                       \
        state->markChanged(Kind);                                                                                      \
    }

QELD_RDP_STACK(Combine, combineDepth, ChangeCombine, combines)
QELD_RDP_STACK(EnvColor, envDepth, ChangeEnvColor, envColors)
QELD_RDP_STACK(PrimColor, primDepth, ChangePrimColor, primColors, primLODs)
QELD_RDP_STACK(BlendColor, blendDepth, ChangeBlendColor, blendColors)
QELD_RDP_STACK(FogColor, fogDepth, ChangeFogColor, fogColors)
QELD_RDP_STACK(FillColor, fillDepth, ChangeFillColor, fillColors)
#undef QELD_RDP_STACK

void RDP::pushScissor() {
    // Written out by hand because the macro loops over a braced list, which needs arrays of a
    // single element type, and the scissor arrays differ.
    if (scissorDepth > kStackDepth - 1) return;
    const int32_t level = scissorDepth;
    scissors[level] = scissors[level - 1];
    scissorModes[level] = scissorModes[level - 1];
    scissorLeftOrigins[level] = scissorLeftOrigins[level - 1];
    scissorRightOrigins[level] = scissorRightOrigins[level - 1];
    scissorDepth++;
}

void RDP::popScissor() {
    if (scissorDepth < 2) return;
    scissorDepth--;
    state->markChanged(ChangeScissor);
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void RDP::releaseVectors() {
    std::vector<float>().swap(trianglePositions);
    std::vector<float>().swap(triangleColors);
    std::vector<float>().swap(triangleTexcoords);
    std::vector<const void*>().swap(triangleCommands);
    std::vector<TMEMRange*>().swap(tileCopyTargets);
}

// Rebuilds three vertices from the edge and slope coefficients of a raw triangle. The first two
// lie on the major edge, at its top and bottom, and the third is where the lower minor edge
// starts. Each attribute begins from its base value and follows the slope along the major edge;
// the third vertex also adds the slope across the line.
void decodeRawTriangle(const void* words, uint32_t otherModeH, RawTriangle& triangle) {
    // The longest triangle has 4 + 8 + 8 + 2 = 22 words of 8 bytes, which is 44 entries here.
    uint32_t w[44];
    const uint32_t w0 = static_cast<const uint32_t*>(words)[0];
    const bool shade = (w0 >> 26) & 1, textured = (w0 >> 25) & 1, depth = (w0 >> 24) & 1;
    const uint32_t length = 4 + (shade ? 8 : 0) + (textured ? 8 : 0) + (depth ? 2 : 0);
    std::memcpy(w, words, length * 8);
    auto s16 = [](uint32_t v) { return double(int16_t(v & 0xFFFF)); };
    auto fixed = [](uint32_t v) { return double(int32_t(v)) / 65536.0; };
    // Heights are signed 16-bit values in quarter lines: 6 means 1.5.
    const double yl = s16(w0) * 0.25, ym = s16(w[1] >> 16) * 0.25, yh = s16(w[1]) * 0.25;
    const double xl = fixed(w[2]), xh = fixed(w[4]), dxhdy = fixed(w[5]);
    // The major edge and the attribute bases are given at the whole line at or above the top
    // vertex. With yh = 10.25, e is 10, and the top vertex lies a quarter of dxhdy from xh.
    const double e = std::floor(yh);
    const double ys[3] = {yh, yl, ym};
    const double xs[3] = {xh + dxhdy * (yh - e), xh + dxhdy * (yl - e), xl};
    // Signed distance along the line from the major edge to the third vertex; it is negative when
    // that vertex lies to the left.
    const double dx3 = xl - (xh + dxhdy * (ym - e));
    // A coefficient of channel i of a 16-word block: integer halves at `whole`, fractions at `fraction`.
    auto coefficient = [&](const uint32_t* block, uint32_t whole, uint32_t fraction, uint32_t i) {
        // Two channels share a word, the even one in the upper half. An integer half of 1 and a
        // fraction half of 0x8000 join to 0x00018000, which is 1.5.
        const uint32_t shift = (i & 1) != 0 ? 0 : 16;
        const uint32_t integer = (block[whole + i / 2] >> shift) & 0xFFFF;
        const uint32_t low = (block[fraction + i / 2] >> shift) & 0xFFFF;
        return fixed((integer << 16) | low);
    };
    // The value of a channel at each vertex: along the major edge, the third also across.
    auto interpolate = [&](const uint32_t* block, uint32_t i, double out[3]) {
        const double base = coefficient(block, 0, 4, i), dx = coefficient(block, 2, 6, i),
                     de = coefficient(block, 8, 12, i);
        for (int v = 0; v < 3; v++) out[v] = base + de * (ys[v] - e) + (v == 2 ? dx * dx3 : 0.0);
    };
    // The edge part takes eight 32-bit words. Blocks follow in the fixed order shade, texture,
    // depth, and each one present moves this index on, so the order of the steps below matters.
    uint32_t next = 8;
    triangle = RawTriangle();
    if (shade) {
        for (uint32_t i = 0; i < 4; i++) {
            double values[3];
            interpolate(w + next, i, values);
            for (int v = 0; v < 3; v++) triangle.colors[v][i] = float(values[v] / 255.0);
        }
        next += 16;
    }
    double s[3] = {}, t[3] = {}, q[3] = {1.0, 1.0, 1.0};
    if (textured) {
        double ws[3];
        interpolate(w + next, 0, s);
        interpolate(w + next, 1, t);
        interpolate(w + next, 2, ws);
        const bool perspective = (otherModeH >> 19) & 1;
        for (int v = 0; v < 3; v++) {
            // With perspective on, s and t are divided by the interpolated w, and q keeps a scaled
            // 1/w for the position. For s = 2048 and w = 16384, s becomes 128 and q 4000. The
            // other branch also turns 2048 into 128, and leaves q at 1.
            if (perspective) {
                q[v] = 65536000.0 / ws[v];
                s[v] = 1024.0 * s[v] / ws[v];
                t[v] = 1024.0 * t[v] / ws[v];
            } else {
                s[v] /= 16.0;
                t[v] /= 16.0;
            }
        }
        next += 16;
    }
    double z[3] = {};
    if (depth) {
        // Depth coefficients are whole 32-bit words, not split halves. Scaling by 2 to the power
        // -31 takes 0x40000000 to 0.5.
        const double z0 = double(int32_t(w[next])), dzdx = double(int32_t(w[next + 1])),
                     dzde = double(int32_t(w[next + 2]));
        for (int v = 0; v < 3; v++) z[v] = (z0 + dzde * (ys[v] - e) + (v == 2 ? dzdx * dx3 : 0.0)) * 0x1p-31;
    }
    for (int v = 0; v < 3; v++) {
        triangle.positions[v][0] = float(xs[v]);
        triangle.positions[v][1] = float(ys[v]);
        triangle.positions[v][2] = float(z[v]);
        triangle.positions[v][3] = float(q[v]);
        triangle.texcoords[v][0] = float(s[v]);
        triangle.texcoords[v][1] = float(t[v]);
    }
    triangle.tile = uint8_t((w0 >> 16) & 7);
    triangle.level = uint8_t((w0 >> 19) & 7);
}

} // namespace QELD

namespace QELD {

void RDP::applyImageChanges() {
    if (colorImageChanged == 0 && depthImageChanged == 0) return;
    // The flush comes first so that draws already gathered stay with the old pair. Only then is
    // that pair ended and one with the new images added.
    state->flush();
    // The color reason wins when both images changed. checkLoadOverlap raises the same flags, so a
    // new pair may also open on unchanged images.
    state->endFramebufferPair(colorImageChanged != 0 ? 3 : 4);
    state->workload().addFramebufferPair(colorImage.address, colorImage.fmt, colorImage.siz, colorImage.width,
                                         depthImageAddress);
    colorImageChanged = depthImageChanged = 0;
    state->markChanged(ChangeFramebufferPair);
}

// Widens the recorded texture bounds of each tile of the current draw call to take in one
// coordinate. An s of 3.2 pulls the minimum down to 3 and the maximum up to 4 if they do not reach
// that far yet.
void RDP::growTextureBounds(float s, float t) {
    const DrawCallHead& head = state->drawCall.head;
    std::vector<RecordBytes<72>>& textures = state->workload().drawData.textures;
    // The sum is taken in 64 bits so it cannot wrap and slip past the size test.
    if (head.tileCount == 0 || uint64_t(head.firstTile) + head.tileCount > textures.size()) return;
    // Saturated to the 32-bit range (NaN gives 0).
    auto whole = [](double x) {
        // The limits are tested before the cast because converting an out-of-range double to
        // int32_t is undefined. Only NaN fails x == x.
        return x >= 2147483647.0 ? INT32_MAX : x <= -2147483648.0 ? INT32_MIN : x == x ? int32_t(x) : 0;
    };
    const int32_t s0 = whole(std::trunc(s)), t0 = whole(std::trunc(t));
    const int32_t s1 = whole(std::ceil(s)), t1 = whole(std::ceil(t));
    // Only the four bounds, read and written whole: copying the record each time stalled on the
    // stores of the call before.
    static_assert(offsetof(TextureRecord, minT) == offsetof(TextureRecord, minS) + 4 &&
                  offsetof(TextureRecord, maxS) == offsetof(TextureRecord, minS) + 8 &&
                  offsetof(TextureRecord, maxT) == offsetof(TextureRecord, minS) + 12);
    for (uint32_t i = 0; i < head.tileCount; i++) {
        uint8_t* bytes = textures[head.firstTile + i].bytes + offsetof(TextureRecord, minS);
        int32_t bounds[4];
        std::memcpy(bounds, bytes, sizeof(bounds));
        bounds[0] = std::min(bounds[0], s0);
        bounds[1] = std::min(bounds[1], t0);
        bounds[2] = std::max(bounds[2], s1);
        bounds[3] = std::max(bounds[3], t1);
        std::memcpy(bytes, bounds, sizeof(bounds));
    }
}

} // namespace QELD
