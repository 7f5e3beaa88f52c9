#pragma once
// What the display list told the rasteriser: TMEM, images, tiles, modes, colours, scissor and
// the alignment records and state stacks of the extended commands.
#include <cstdint>
#include <vector>

#include "qeld/fixed_rect.h"
#include "qeld/math_types.h"
#include "qeld/textures/tile_descriptor.h"

namespace QELD {

class State;
struct GBI;
struct TMEMRange;

/// Anchors and offsets (quarter pixels) with clamps, applied to rectangles and scissors.
struct RectAlignment {
    uint16_t leftOrigin = 2048;   // 2048 or more: no anchor
    uint16_t rightOrigin = 2048;
    int32_t leftOffset = 0;
    int32_t topOffset = 0;
    int32_t rightOffset = 0;
    int32_t bottomOffset = 0;
    int32_t minX = INT32_MIN;
    int32_t minY = INT32_MIN;
    int32_t maxX = INT32_MAX;
    int32_t maxY = INT32_MAX;
    bool operator==(const RectAlignment&) const = default;
};
static_assert(sizeof(RectAlignment) == 36);

/// A raw RDP command cut by the end of a buffer, completed by the next call.
struct RawListCarry {
    uint32_t collected = 0;
    uint32_t missing = 0;
    alignas(8) uint8_t buffer[256] = {};
};

/// One raw triangle command decoded to its three vertices.
struct RawTriangle {
    float positions[3][4] = {};   // x, y, z, w
    float colors[3][4] = {};      // r, g, b, a in 0-1
    float texcoords[3][2] = {};
    uint8_t tile = 0;
    uint8_t level = 0;
};
/// Decodes the triangle command at `words` (its length in words from its opcode).
void decodeRawTriangle(const void* words, uint32_t otherModeH, RawTriangle& triangle);

/// Change kinds: bit numbers of the state's change mask.
enum ChangeKind : uint32_t {
    ChangeScissor = 5,
    ChangeCombine = 7,
    ChangeTexture = 8,
    ChangeOtherMode = 9,
    ChangeGeometryMode = 11,
    ChangePrimColor = 12,
    ChangeEnvColor = 13,
    ChangeFogColor = 14,
    ChangeFillColor = 15,
    ChangeBlendColor = 16,
    ChangeLightCount = 18,
    ChangeFramebufferPair = 21,
    ChangePrimDepth = 22,
    ChangeConvert = 23,
    ChangeKey = 24,
    ChangeObjectRenderMode = 25,
    ChangeVertexTest = 26,
    ChangeExtendedDrawFlags = 27,
};

class RDP {
public:
    static constexpr int32_t kStackDepth = 16;

    explicit RDP(State* state);
    RDP(const RDP&) = delete;
    RDP& operator=(const RDP&) = delete;

    void setRDPInterpreter(GBI* table) { rdpInterpreter = table; }
    void reset();
    void resetAlignment();
    void setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setDepthImage(uint32_t address);
    void setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address);
    void setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmem, uint8_t palette, uint8_t cmt,
                 uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts);
    void setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void setTileReplacementHash(uint8_t tile, uint64_t hash);
    void clearTileReplacementHash(uint8_t tile);
    void setCombine(uint64_t combine);
    void setOtherMode(uint32_t high, uint32_t low);
    void setEnvColor(uint32_t rgba);
    void setPrimColor(uint8_t lodFrac, uint8_t minLevel, uint32_t rgba);
    void setBlendColor(uint32_t rgba);
    void setFogColor(uint32_t rgba);
    void setFillColor(uint32_t word);
    void setPrimDepth(uint16_t z, uint16_t dz);
    void setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
    void setExtendedScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry,
                            const RectAlignment& alignment);
    void setConvert(int32_t k0, int32_t k1, int32_t k2, int32_t k3, int32_t k4, int32_t k5);
    void setKeyR(uint32_t centerR, uint32_t scaleR, uint32_t widthR);
    void setKeyGB(uint32_t centerG, uint32_t scaleG, uint32_t widthG, uint32_t centerB, uint32_t scaleB);
    void setRectAlignment(const RectAlignment& alignment) { rectAlignment = alignment; }
    void setScissorAlignment(const RectAlignment& alignment) { scissorAlignment = alignment; }
    void setRectFlags(uint8_t value) { rectFlags = value & 3; }
    void setExtendedDrawFlag0(bool bit);
    void setExtendedDrawMode(uint32_t value);
    void setExtendedDrawFlag3(bool bit);
    void pushCombine();
    void popCombine();
    void pushEnvColor();
    void popEnvColor();
    void pushPrimColor();
    void popPrimColor();
    void pushBlendColor();
    void popBlendColor();
    void pushFogColor();
    void popFogColor();
    void pushFillColor();
    void popFillColor();
    void pushScissor();
    void popScissor();
    /// `x` moved by the anchor of `origin` on the colour image.
    int32_t anchorX(int32_t x, uint16_t origin) const;
    /// The anchor of `origin` in quarter pixels, 0 for no anchor.
    int32_t anchor(uint16_t origin) const;
    void releaseVectors();

    /// When an image changed: closes the draw call and the pair, and starts a pair for the images.
    void applyImageChanges();
    /// Widens the texel bounds of the pending draw call's tiles by the coordinate.
    void growTextureBounds(float s, float t);

    /// G_LOADTILE, G_LOADBLOCK (lrt is dxt) and G_LOADTLUT: set the tile's coordinates and, unless
    /// the load is inverted, record it in the workload for the full sync's replay.
    void loadTile(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    void loadBlock(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t dxt);
    void loadTLUT(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    /// With `tracking`, the walk's checks of a load (framebuffers it reads, TMEM it overwrites);
    /// without, the copy into `tmem`.
    void copyTileLoad(const TileDescriptor& tile, const ImageDescriptor& image, bool tracking);
    void copyBlockLoad(const TileDescriptor& tile, const ImageDescriptor& image, bool tracking);
    void copyTLUTLoad(const TileDescriptor& tile, const ImageDescriptor& image, bool tracking);
    /// Ends the framebuffer pair when [start, end) meets what it drew so far.
    void checkLoadOverlap(uint64_t start, uint64_t end);
    /// Tells the framebuffer manager which TMEM words now come from a framebuffer, and asks for a
    /// tile copy of the region with `makeCopy`; a row is `width` texels of pixel size `siz` (0: to
    /// the framebuffer's row end).
    void trackFramebufferLoad(uint32_t tmem, uint64_t tmemWords, uint32_t mask, uint64_t start, uint64_t end,
                              uint32_t width, uint32_t siz, uint32_t height, bool rgba32, bool makeCopy);
    /// Whether a background's image lies in a framebuffer region a tile copy can take.
    bool checkBackgroundFramebuffer(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
    /// Hashes a background's RDRAM bytes and a, b, c, d into `hash`; true when the texture cache
    /// holds a replacement for it (never for a range past RDRAM). Without a loaded replacement
    /// nothing is hashed (`hash` is 0); the bytes hashed count against the workload's hash limit.
    bool checkBackgroundReplacement(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt, uint8_t a,
                                    uint8_t b, uint16_t c, uint16_t d, uint64_t& hash);

    /// G_FILLRECT (quarter pixels); an inverted rectangle is ignored.
    void fillRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
    /// G_TEXRECT and G_TEXRECTFLIP: s, t in 10.5 texels, dsdx, dtdy in 5.10 texels per pixel.
    void textureRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                     int16_t dsdx, int16_t dtdy, bool flip);
    /// The extended forms, anchored by the command's own origins.
    void extendedTextureRect(uint8_t tile, uint16_t leftOrigin, uint16_t rightOrigin, bool flip, int32_t ulx,
                             int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx, int16_t dtdy);
    void extendedFillRect(uint16_t leftOrigin, uint16_t rightOrigin, int32_t ulx, int32_t uly, int32_t lrx,
                          int32_t lry);
    /// The common drawer: two triangles of the current pair and the state's rectangle record.
    void drawRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx,
                  int16_t dtdy, bool flip, const RectAlignment& alignment);
    /// `count` triangles already in pixels: 3 x count positions (x, y, z, w), texture coordinates
    /// (s, t) and colours (r, g, b, a in 0-1), sampling `levels` + 1 tiles from `tile`.
    void drawTriangles(uint32_t count, const float* positions, const float* texcoords, const float* colors,
                       uint8_t tile, uint8_t levels);

    uint8_t tmem[kTMEMSize] = {};
    ImageDescriptor textureImage;
    TileDescriptor tiles[8];
    uint64_t tileReplacementHashes[8] = {};
    ImageDescriptor colorImage;
    uint8_t colorImageChanged = 0;
    uint32_t depthImageAddress = 0;
    uint8_t depthImageChanged = 0;
    RectAlignment rectAlignment;
    RectAlignment scissorAlignment;
    uint8_t rectFlags = 0;
    uint16_t scissorLeftOrigins[kStackDepth] = {};
    uint16_t scissorRightOrigins[kStackDepth] = {};
    uint32_t extendedDrawFlags = 0;
    LoadOperation loadHistory[512];
    GBI* rdpInterpreter = nullptr;
    uint8_t commandLengths[256] = {};
    State* state;
    uint32_t otherModeL = 0;
    uint32_t otherModeH = 0;
    uint64_t combines[kStackDepth] = {};
    float4 envColors[kStackDepth] = {};
    float4 primColors[kStackDepth] = {};
    float4 primLODs[kStackDepth] = {};
    float4 primDepths[kStackDepth] = {};
    float4 blendColors[kStackDepth] = {};
    float4 fogColors[kStackDepth] = {};
    uint32_t fillColors[kStackDepth] = {};
    FixedRect scissors[kStackDepth];
    uint8_t scissorModes[kStackDepth] = {};
    int32_t combineDepth = 1;
    int32_t envDepth = 1;
    int32_t primDepth = 1;
    int32_t primDepthDepth = 1;
    int32_t blendDepth = 1;
    int32_t fogDepth = 1;
    int32_t fillDepth = 1;
    int32_t scissorDepth = 1;
    int32_t convert[6] = {};
    float4 keyCenter = {};
    float4 keyScale = {};
    RawListCarry rawListCarry;
    std::vector<float> trianglePositions;
    std::vector<float> triangleColors;
    std::vector<float> triangleTexcoords;
    std::vector<const void*> triangleCommands;
    std::vector<TMEMRange*> tileCopyTargets;

private:
    void drawTextureRect(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t s, int16_t t,
                         int16_t dsdx, int16_t dtdy, bool flip, const RectAlignment& alignment);
    /// Draws `levels` + 1 tiles from `tile` from here on.
    void selectTiles(uint8_t tile, uint8_t count);
    /// Appends `count` vertices and their triangle corners to the workload.
    void appendVertices(uint32_t count, const float* positions, const float* texcoords, const float* colors);
    /// Appends a load operation of `type` for the tile and marks the texture changed.
    void recordLoad(LoadOperationType type, uint8_t tile);
    /// The developer-mode pixel-size warning of a tile or block load.
    void warnPixelSize(const char* command, uint8_t tile);
    uint32_t maskAddress(uint32_t address) const;
    void applyScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, const RectAlignment& a);
};

} // namespace QELD
