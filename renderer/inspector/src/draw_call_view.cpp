/*
 * Draws one recorded draw call of the debugger tab as a tree of decoded state, and the details of
 * a framebuffer operation. drawDrawCallNode resolves the call, handles reveal and hover, and hands
 * an open node to drawCallContent, which walks geometry, texture loads, tiles, combiner, mode
 * words and colours. The calls index into flat arrays of the workload, so the helpers check each
 * index against the array before reading. Most output is rebuilt every frame from that data; what
 * is written back is the call's highlight colour, the key and flag for a new preset, and files
 * dumped on a button press.
 */
#include <fstream>
#include <string>

#include <imgui.h>

#include "debugger_views.h"
#include "qeld/color_helpers.h"
#include "qeld/combiner_text.h"
#include "qeld/file_dialog.h"
#include "qeld/fb/framebuffer_manager.h"
#include "qeld/textures/texture_cache.h"
#include "shaders/shader_source.h"

namespace QELD {

namespace {

// Calls of this projection type carry a screen rectangle; types 1 and 2 are the ones drawn from
// indexed vertices.
constexpr uint32_t RectangleProjection = 3;

// The cast makes large values read as negative: 0xFFFFFFFF gives "Unknown (-1)".
std::string unknown(uint32_t value) { return "Unknown (" + std::to_string(int32_t(value)) + ")"; }

void labelled(const char* label, const std::string& name) {
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    ImGui::TextUnformatted(name.c_str());
}

// Takes the entries of the static name tables as they are, without building a std::string each
// frame.
void labelled(const char* label, const char* name) {
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    ImGui::TextUnformatted(name);
}

/// The descriptor lines shared by load operations and texture tiles.
void drawTileDescriptor(const TileDescriptor& tile) {
    // Corner coordinates are in quarter texels, hence the second figure: a lower right S of 124 is
    // shown as 124 (31.00). The other numbers are printed raw.
    labelled("Addressing S", addressingName(tile.cms));
    labelled("Addressing T", addressingName(tile.cmt));
    ImGui::Text("Mask S %u", tile.masks);
    ImGui::Text("Mask T %u", tile.maskt);
    ImGui::Text("Shift S %u", tile.shifts);
    ImGui::Text("Shift T %u", tile.shiftt);
    ImGui::Text("Upper left S %u (%0.2f)", tile.uls, tile.uls / 4.0f);
    ImGui::Text("Upper left T %u (%0.2f)", tile.ult, tile.ult / 4.0f);
    ImGui::Text("Lower right S %u (%0.2f)", tile.lrs, tile.lrs / 4.0f);
    ImGui::Text("Lower right T %u (%0.2f)", tile.lrt, tile.lrt / 4.0f);
    labelled("Color format:", imageFormatName(tile.fmt));
    labelled("Pixel size:", pixelSizeName(tile.siz));
    ImGui::Text("Line %u", tile.line);
    ImGui::Text("TMEM %u", tile.tmem);
    ImGui::Text("Palette %u", tile.palette);
}

/// Opens the node as the reveal asks; true when it forced it open.
bool revealNode(const DebuggerState& state, bool selected) {
    // Without a pending reveal the node keeps whatever open state the user gave it.
    if (!state.revealSelection) return false;
    // Must run before the node is submitted, since ImGui applies it to the next item. During a
    // reveal it also closes the nodes that are not selected.
    ImGui::SetNextItemOpen(selected);
    return selected;
}

// Draws load operation `j` of the call, counted from the call's first one. The sum is taken in 64
// bits so that it cannot wrap back into range, and an index past the recorded operations draws
// nothing.
void drawLoadOperation(const DebuggerView& view, const DrawCall& call, uint32_t j) {
    const uint64_t index = uint64_t(call.loadOperationIndex) + j;
    if (index >= view.workload.loadOperations.size()) return;
    const LoadOperation& load = view.workload.loadOperations[index];
    // The tree nodes of all loads share one string ID, so the pushed number keeps their open
    // states separate.
    ImGui::PushID(int(j));
    const bool revealed = revealNode(view.state, int64_t(index) == view.state.selectedLoadOperation);
    const bool open = ImGui::TreeNode("Load operation", "Load operation #%d:", int(j));
    // Scrolls before the content is submitted, while the cursor is still at the node, which puts
    // the node at the top of the view.
    if (revealed) ImGui::SetScrollHereY(0.0f);
    if (open) {
        ImGui::TextUnformatted("Texture");
        ImGui::Indent();
        ImGui::Text("Address: 0x%08X", load.textureImage.address);
        labelled("Color format:", imageFormatName(load.textureImage.fmt));
        labelled("Pixel size:", pixelSizeName(load.textureImage.siz));
        ImGui::Text("Width: %u", load.textureImage.width);
        ImGui::Unindent();
        ImGui::TextUnformatted("Tile");
        ImGui::Indent();
        drawTileDescriptor(load.tile);
        ImGui::Unindent();
        ImGui::TextUnformatted("Operation");
        ImGui::Indent();
        ImGui::TextUnformatted("Type:");
        // Tile and TLUT loads hold a rectangle in quarter texels. A block load uses the same
        // fields differently, so it has its own case.
        switch (load.type) {
        case LoadOperationType::Tile:
        case LoadOperationType::TLUT:
            ImGui::SameLine();
            ImGui::TextUnformatted(load.type == LoadOperationType::Tile ? "Tile" : "TLUT");
            ImGui::Text("Tile #%u", load.tileIndex);
            ImGui::Text("Upper left S %u (%0.2f)", load.uls, load.uls / 4.0f);
            ImGui::Text("Upper left T %u (%0.2f)", load.ult, load.ult / 4.0f);
            ImGui::Text("Lower right S %u (%0.2f)", load.lrs, load.lrs / 4.0f);
            ImGui::Text("Lower right T %u (%0.2f)", load.lrt, load.lrt / 4.0f);
            break;
        case LoadOperationType::Block:
            ImGui::SameLine();
            ImGui::TextUnformatted("Block");
            ImGui::Text("Tile #%u", load.tileIndex);
            ImGui::Text("Upper left S %u (%0.2f)", load.uls, load.uls / 4.0f);
            ImGui::Text("Upper left T %u (%0.2f)", load.ult, load.ult / 4.0f);
            ImGui::Text("Lower right S %u (%0.2f)", load.lrs, load.lrs / 4.0f);
            // For a block load the field that otherwise holds the lower right T carries DXT, so it
            // is printed without the division by 4.
            ImGui::Text("DXT %u", load.lrt);
            break;
        default:
            break;
        }
        ImGui::Unindent();
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// Draws tile `l` of the call, with the same index check and reveal steps as a load operation. What
// follows the descriptor depends on the tile's source: a framebuffer tile copy shows that copy,
// other tiles get the texture replacement panel.
void drawTextureTile(DebuggerView& view, const DrawCall& call, uint32_t l) {
    const uint64_t index = uint64_t(call.tileIndex) + l;
    if (index >= view.workload.textureTiles.size()) return;
    const TextureTile& tile = view.workload.textureTiles[index];
    ImGui::PushID(int(l));
    const bool revealed = revealNode(view.state, int64_t(index) == view.state.selectedTextureTile);
    const bool open = ImGui::TreeNode("Texture tile", "Texture tile #%d:", int(l));
    if (revealed) ImGui::SetScrollHereY(0.0f);
    if (open) {
        drawTileDescriptor(tile.tile);
        ImGui::Text("Sample Width %u", tile.sampleWidth);
        ImGui::Text("Sample Height %u", tile.sampleHeight);
        // The bounds are shown only when they form a range on both axes; a minimum of 10 with a
        // maximum of 5 on either one hides both lines.
        if (tile.maxTexcoordS >= tile.minTexcoordS && tile.maxTexcoordT >= tile.minTexcoordT) {
            ImGui::Text("Min Texcoord: %d %d", tile.minTexcoordS, tile.minTexcoordT);
            ImGui::Text("Max Texcoord: %d %d", tile.maxTexcoordS, tile.maxTexcoordT);
        }
        if (tile.tileCopyUsed != 0) {
            const TileCopy* copy = nullptr;
            if (view.framebufferManager != nullptr) {
                // For a tile copy the field holds the copy's ID; in the other branch the same
                // field is passed on as a TMEM hash. An ID the manager does not hold leaves `copy`
                // null and prints nothing.
                const auto found = view.framebufferManager->tileCopies.find(tile.tmemHashOrID);
                if (found != view.framebufferManager->tileCopies.end()) copy = &found->second;
            }
            if (copy != nullptr && ImGui::TreeNode("Tile Copy", "Tile Copy ID %llu", (unsigned long long)copy->id)) {
                ImGui::Text("Address %u / 0x%X", copy->address, copy->address);
                ImGui::Text("Left %u", copy->left);
                ImGui::Text("Top %u", copy->top);
                ImGui::Text("Width %u", copy->width);
                ImGui::Text("Height %u", copy->height);
                ImGui::TreePop();
            }
        } else if (view.replacement.textureCache != nullptr) {
            // Filtered means a texture filter other than G_TF_POINT and a cycle type other than
            // G_CYC_COPY. For example, 0x00002000 selects G_TF_BILERP in one-cycle mode and gives
            // the Auto shift, while 0x00202000 selects copy mode and gives None.
            const bool filtered = ((call.otherModeH >> 12) & 3) != 0 && ((call.otherModeH >> 20) & 3) != 2;
            drawTextureReplacementPanel(view.replacement, tile.tmemHashOrID,
                                        filtered ? ReplacementShift::Auto : ReplacementShift::None);
        }
        // The button is drawn even without a texture cache; a press then does nothing.
        if (ImGui::Button("Dump TMEM") && view.replacement.textureCache != nullptr) {
            dumpTMEM(*view.replacement.textureCache, tile.tmemHashOrID, view.workload.textureUseStamp);
        }
        ImGui::TreePop();
    }
    ImGui::PopID();
}

// Lists the vertices of an indexed call. The call names a run of three indices per triangle: a
// start of 30 with 4 triangles covers entries 30 to 41. Each entry is a vertex number that selects
// one element from every per-vertex array.
void drawVertexContents(const DebuggerWorkload& w, const DrawCall& call) {
    const uint64_t end = uint64_t(call.faceIndicesStart) + 3ull * call.triangleCount;
    // The end is computed in 64 bits to avoid wrapping, and the second test stops at the end of
    // the recorded indices when the call claims more.
    for (uint64_t n = call.faceIndicesStart; n < end && n < w.faceIndices.size(); n++) {
        const uint32_t v = w.faceIndices[n];
        // The per-vertex arrays are separate and their lengths are not assumed equal, so the
        // vertex must lie inside every one that is read below.
        const bool recorded = v < w.positions.size() && v < w.texcoords.size() && v < w.normalsOrColors.size() &&
                              v < w.viewProjectionIndices.size() && v < w.worldIndices.size() &&
                              v < w.fogIndices.size() && v < w.lightIndices.size() && v < w.lightCounts.size() &&
                              v < w.lookAtIndices.size() && v < w.transformedPositions.size() &&
                              v < w.screenPositions.size();
        // Skips just this entry, because a later index may again point to a recorded vertex.
        if (!recorded) continue;
        const float3& p = w.positions[v];
        const float2& tc = w.texcoords[v];
        const uint8_t* nc = w.normalsOrColors[v].v;
        const float4& tf = w.transformedPositions[v];
        const float4& scr = w.screenPositions[v];
        // The number after # is the position in the index list and INDEX is the vertex, so a
        // shared vertex shows up under several positions.
        ImGui::Text("#%u: INDEX %u POS %0.2f %0.2f %0.2f TC %0.2f %0.2f NORM/COL %u %u %u %u VIEWPROJ %u WORLD %u FOG %u "
                    "LIGHT %u/%u LOOKAT %u POS_TF %0.2f %0.2f %0.2f %0.2f POS_SCR %0.2f %0.2f %0.4f",
                    uint32_t(n), v, p.x, p.y, p.z, tc.x, tc.y, nc[0], nc[1], nc[2], nc[3], w.viewProjectionIndices[v],
                    w.worldIndices[v], w.fogIndices[v], w.lightIndices[v], w.lightCounts[v], w.lookAtIndices[v], tf.x,
                    tf.y, tf.z, tf.w, scr.x, scr.y, scr.z);
    }
}

// Prints what is recorded for model matrix `m`. Each array is checked by itself, so a matrix
// missing from one still shows its lines from the others. `side` is the "Min" or "Max" that starts
// each label.
void drawModelMatrix(const DebuggerWorkload& w, uint32_t m, const char* side) {
    const std::string prefix = std::string(side) + " matrix";
    if (m < w.modelSegmentedAddresses.size()) {
        ImGui::Text("%s segmented address: 0x%08X", prefix.c_str(), w.modelSegmentedAddresses[m]);
    }
    if (m < w.modelPhysicalAddresses.size()) {
        ImGui::Text("%s physical address: 0x%08X", prefix.c_str(), w.modelPhysicalAddresses[m]);
    }
    if (m < w.modelGroupIndices.size()) {
        ImGui::Text("%s group:", prefix.c_str());
        ImGui::Indent();
        // The array maps the matrix to a group number, and drawMatrixGroup prints nothing when
        // that number is past the group list.
        drawMatrixGroup(w, w.modelGroupIndices[m]);
        ImGui::Unindent();
    }
    if (m < w.modelTransforms.size()) {
        ImGui::Text("%s:", prefix.c_str());
        ImGui::Indent();
        drawMatrixRows(w.modelTransforms[m]);
        ImGui::Unindent();
    }
}

// Lists the vertices of a call without indices: three consecutive entries per triangle, starting
// at firstVertex, read from the raw arrays.
void drawTriangleContents(const DebuggerWorkload& w, const DrawCall& call) {
    const uint64_t end = uint64_t(call.firstVertex) + 3ull * call.triangleCount;
    for (uint64_t n = call.firstVertex; n < end; n++) {
        // The entries are consecutive, so once one lies past an array all later ones do too and
        // the loop can end.
        if (n >= w.rawPositions.size() || n >= w.rawTexcoords.size() || n >= w.rawColors.size()) break;
        const float4& p = w.rawPositions[n];
        const float2& tc = w.rawTexcoords[n];
        const float4& c = w.rawColors[n];
        ImGui::Text("#%u: POS %0.3f %0.3f %0.3f %0.3f TC %0.3f %0.3f COL %0.3f %0.3f %0.3f %0.3f", uint32_t(n), p.x, p.y,
                    p.z, p.w, tc.x, tc.y, c.x, c.y, c.z, c.w);
    }
}

// Names the P and M inputs of the blender. The mask in this and the next two functions keeps any
// value inside the four-entry table.
const char* blenderColorName(uint32_t v) {
    static const char* const names[] = {"CC_OR_BLENDER", "FRAMEBUFFER_COLOR", "BLEND_COLOR", "FOG_COLOR"};
    return names[v & 3];
}
const char* blenderAlphaName(uint32_t v) {
    static const char* const names[] = {"CC_ALPHA", "FOG_ALPHA", "SHADE_ALPHA", "ZERO"};
    return names[v & 3];
}
// B has its own table: value 0 here means one minus the A input, not an alpha of its own.
const char* blenderFactorName(uint32_t v) {
    static const char* const names[] = {"ONE_MINUS_A", "FRAMEBUFFER_ALPHA", "ONE", "ZERO"};
    return names[v & 3];
}

// Decodes the low mode word field by field, then prints the blender equation that analyzeBlender
// derives from both mode words.
void drawOtherModeLow(const DrawCall& call) {
    const uint32_t l = call.otherModeL;
    static const char* const alphaCompare[] = {"Alpha compare: G_AC_NONE", "Alpha compare: G_AC_THRESHOLD",
                                               "Alpha compare: UNKNOWN", "Alpha compare: G_AC_DITHER"};
    ImGui::TextUnformatted(alphaCompare[l & 3]);
    static const char* const coverage[] = {"Coverage destination: CVG_DST_CLAMP", "Coverage destination: CVG_DST_WRAP",
                                           "Coverage destination: CVG_DST_FULL", "Coverage destination: CVG_DST_SAVE"};
    ImGui::TextUnformatted(coverage[(l >> 8) & 3]);
    ImGui::Text("Coverage multiply alpha: %d", int((l >> 12) & 1));
    ImGui::Text("Alpha coverage select: %d", int((l >> 13) & 1));
    ImGui::Text("Color on coverage: %d", int((l >> 7) & 1));
    ImGui::Text("Anti-aliasing enabled: %d", int((l >> 3) & 1));
    ImGui::TextUnformatted((l & 4) != 0 ? "Z source: G_ZS_PRIM" : "Z source: G_ZS_PIXEL");
    ImGui::Text("Z compare: %d", int((l >> 4) & 1));
    ImGui::Text("Z update: %d", int((l >> 5) & 1));
    static const char* const zModes[] = {"Z mode: ZMODE_OPA", "Z mode: ZMODE_INTER", "Z mode: ZMODE_XLU",
                                         "Z mode: ZMODE_DEC"};
    // Two bits starting at bit 10: 0x00000C00 gives 3, which is ZMODE_DEC.
    ImGui::TextUnformatted(zModes[(l >> 10) & 3]);
    ImGui::Text("Force blender: %d", int((l >> 14) & 1));

    const BlenderAnalysis blender = analyzeBlender(call.otherModeL, call.otherModeH);
    ImGui::Text("Blender cycles used: %d", blender.cyclesUsed);
    ImGui::Text("Blender cycles computed: %d", blender.cyclesComputed);
    ImGui::Text("Blender simple emulation: %d", int(blender.simpleEmulation));
    // The approximation number is shown only when simple emulation is ruled out, as analyzeBlender
    // picks one only then.
    if (!blender.simpleEmulation) ImGui::Text("Blender approximation: %d", blender.approximation);
    // Both cycles are listed even when fewer are computed, so the inputs of an unused cycle can
    // still be read.
    for (int d = 0; d < 2; d++) {
        const BlenderCycle& c = blender.cycles[d];
        ImGui::Text("Cycle #%d:", d);
        ImGui::Indent();
        ImGui::Text("P: %s", blenderColorName(c.p));
        ImGui::Text("M: %s", blenderColorName(c.m));
        ImGui::Text("A: %s", blenderAlphaName(c.a));
        ImGui::Text("B: %s", blenderFactorName(c.b));
        ImGui::Text("Color = (%s * %s + %s * %s)", blenderColorName(c.p), blenderAlphaName(c.a), blenderColorName(c.m),
                    blenderFactorName(c.b));
        // Only the last computed cycle gets the divisor. With two computed cycles that is cycle 1,
        // and with none computed neither line has it.
        if (d + 1 == blender.cyclesComputed) {
            ImGui::SameLine();
            ImGui::Text(" / (%s + %s)", blenderAlphaName(c.a), blenderFactorName(c.b));
        }
        if (!blender.simpleEmulation) {
            ImGui::Text("Passthrough: %d", int(c.passthrough));
            ImGui::Text("Numerator can overflow: %d", int(c.numeratorCanOverflow));
            ImGui::Text("Uses framebuffer color: %d", int(c.usesFramebufferColor));
        }
        ImGui::Unindent();
    }
}

// Decodes the high mode word. Each two-bit field indexes a table of four, so no value can run past
// it. For example, 0x00102000 reads as G_CYC_2CYCLE with G_TF_BILERP.
void drawOtherModeHigh(const DrawCall& call) {
    const uint32_t h = call.otherModeH;
    static const char* const cycles[] = {"G_CYC_1CYCLE", "G_CYC_2CYCLE", "G_CYC_COPY", "G_CYC_FILL"};
    labelled("Cycle type:", cycles[(h >> 20) & 3]);
    static const char* const filters[] = {"G_TF_POINT", "Unknown", "G_TF_BILERP", "G_TF_AVERAGE"};
    labelled("Texture filtering:", filters[(h >> 12) & 3]);
    static const char* const details[] = {"G_TD_CLAMP", "G_TD_SHARPEN", "G_TD_DETAIL", "G_TD_SHARPEN | G_TD_DETAIL"};
    labelled("Texture detail:", details[(h >> 17) & 3]);
    static const char* const luts[] = {"G_TT_NONE", "Unknown", "G_TT_RGBA16", "G_TT_IA16"};
    labelled("Texture LUT:", luts[(h >> 14) & 3]);
    static const char* const alphaDither[] = {"G_AD_PATTERN", "G_AD_NOTPATTERN", "G_AD_NOISE", "G_AD_DISABLE"};
    labelled("Alpha Dither:", alphaDither[(h >> 4) & 3]);
    static const char* const rgbDither[] = {"G_CD_MAGICSQ", "G_CD_BAYER", "G_CD_NOISE", "G_CD_DISABLE"};
    labelled("RGB Dither:", rgbDither[(h >> 6) & 3]);
    ImGui::Text("Combiner key: %s", (h & (1u << 8)) != 0 ? "G_CK_KEY" : "G_CK_NONE");
    ImGui::Text("Texture LOD: %s", (h & (1u << 16)) != 0 ? "G_TL_LOD" : "G_TL_TILE");
    ImGui::Text("Texture perspective: %s", (h & (1u << 19)) != 0 ? "G_TP_PERSP" : "G_TP_NONE");
}

// Most flags sit at fixed bits of the geometry mode, but the cull and smooth shading bits are
// found through masks stored with the call.
void drawGeometryMode(const DrawCall& call) {
    const uint32_t g = call.geometryMode;
    ImGui::Text("Lighting: %d", int((g >> 17) & 1));
    ImGui::Text("Point lighting: %d", int((g >> 22) & 1));
    ImGui::Text("Texture gen: %d", int((g >> 18) & 1));
    ImGui::Text("Texture gen linear: %d", int((g >> 19) & 1));
    ImGui::Text("Fog: %d", int((g >> 16) & 1));
    // The masked bits are printed in place, not shifted down, so the number depends on where the
    // call's mask lies.
    ImGui::Text("Cull flags: %u", g & call.cullMask);
    ImGui::Text("Shading: %u", (g >> 2) & 1);
    ImGui::Text("Shading smooth: %u", (g & call.smoothShadingMask) != 0 ? 1u : 0u);
}

void drawColors(const FramebufferPair& pair, const DrawCall& call) {
    // Each format passed in must take exactly four floating-point values.
    const auto color = [](const char* format, const float4& c) { ImGui::Text(format, c.x, c.y, c.z, c.w); };
    color("Prim color: %f %f %f %f", call.primColor);
    ImGui::Text("Prim LOD (Frac/Min): %f %f", call.primLODFraction, call.primLODMin);
    ImGui::Text("Prim depth (Z/DZ): %f %f", call.primDepthZ, call.primDepthDz);
    color("Env color: %f %f %f %f", call.envColor);
    color("Fog color: %f %f %f %f", call.fogColor);
    // The fill colour's layout follows the pair's pixel size: size 3 (G_IM_SIZ_32b) reads the
    // whole word as RGBA8, any other size takes the low 16 bits as RGBA5551. So 0xFFFF0001 in a
    // 16-bit pair is decoded from 0x0001 alone.
    const float4 fill = pair.size == 3 ? rgba8ToFloat4(call.fillColor) : rgba5551ToFloat4(uint16_t(call.fillColor));
    color("Fill color: %f %f %f %f", fill);
    color("Blend color: %f %f %f %f", call.blendColor);
    const int32_t* k = call.convertK;
    ImGui::Text("Convert K: %d %d %d %d %d %d", k[0], k[1], k[2], k[3], k[4], k[5]);
    ImGui::Text("Key center: %f %f %f", call.keyCenter.x, call.keyCenter.y, call.keyCenter.z);
    ImGui::Text("Key scale: %f %f %f", call.keyScale.x, call.keyScale.y, call.keyScale.z);
    ImGui::Text("Scissor: %d %d %d %d", call.scissor.left, call.scissor.top, call.scissor.right, call.scissor.bottom);
    ImGui::Text("Scissor Mode: %u", call.scissorMode);
}

// Submits the whole body of an open call node. The geometry part depends on the projection type,
// while the state sections below it are the same for every type.
void drawCallContent(DebuggerView& view, const FramebufferPair& pair, const ProjectionRecord& projection,
                     const DrawCall& call) {
    const DebuggerWorkload& w = view.workload;
    if (ImGui::Button("Create draw call mod")) {
        // The key and the flag are references held by the view, so the request outlives this call
        // and the caller can act on it.
        view.drawCallKey = DrawCallKey::fromDrawCall(call, w.textureTiles);
        view.createPreset = true;
    }
    if (call.changedAttributes != 0) {
        ImGui::TextUnformatted("Draw Attributes Changed");
        ImGui::Indent();
        // Bits 0 to 27 are tested, and each set bit is printed by its attribute name.
        for (uint32_t bit = 0; bit < 28; bit++) {
            if ((call.changedAttributes & (1u << bit)) != 0) ImGui::TextUnformatted(drawAttributeName(bit));
        }
        ImGui::Unindent();
    }
    if (projection.type == RectangleProjection) {
        const FixedRect& r = call.rect;
        ImGui::NewLine();
        // Rectangle edges are in quarter pixels: a right edge of 1280 is shown as 320.00.
        ImGui::Text("Rect: %d %d %d %d (%0.2f %0.2f %0.2f %0.2f)", r.left, r.top, r.right, r.bottom, r.left / 4.0f,
                    r.top / 4.0f, r.right / 4.0f, r.bottom / 4.0f);
        // The step is a fixed-point number with 10 fraction bits, so 1024 is 1.000000. The raw
        // figure is widened with its sign and then printed unsigned: -1024 appears as 4294966272
        // (-1.000000).
        ImGui::Text("Dsdx: %u (%0.6f)", uint32_t(int32_t(call.dsdx)), call.dsdx / 1024.0f);
        ImGui::Text("Dtdy: %u (%0.6f)", uint32_t(int32_t(call.dtdy)), call.dtdy / 1024.0f);
    }
    ImGui::NewLine();
    ImGui::Text("Triangle count: %u", call.triangleCount);
    // Types 1 and 2 go through the index list and have model matrices; the remaining types,
    // rectangles included, list their raw vertices.
    if (projection.type == 1 || projection.type == 2) {
        ImGui::Text("Face Indices Start: %u", call.faceIndicesStart);
        if (ImGui::TreeNode("Vertex contents")) {
            drawVertexContents(w, call);
            ImGui::TreePop();
        }
        if (ImGui::TreeNode("Min/Max model matrix", "Min/Max model matrix: %u/%u", call.minModelMatrix, call.maxModelMatrix)) {
            drawModelMatrix(w, call.minModelMatrix, "Min");
            drawModelMatrix(w, call.maxModelMatrix, "Max");
            ImGui::TreePop();
        }
        ImGui::NewLine();
    } else if (ImGui::TreeNode("Triangle contents")) {
        drawTriangleContents(w, call);
        ImGui::TreePop();
    }
    // The counts come from the call; both functions drop entries that lie past the workload's
    // arrays.
    for (uint32_t j = 0; j < call.loadOperationCount; j++) drawLoadOperation(view, call, j);
    for (uint32_t l = 0; l < call.tileCount; l++) drawTextureTile(view, call, l);
    // The constant first argument is the node's ID and the text after it only the label, so the
    // node stays open when the printed value changes.
    if (ImGui::TreeNode("Combine", "Combine: %u %u", call.combineH, call.combineL)) {
        for (uint32_t c = 0; c < 2; c++) {
            ImGui::Text("Cycle #%u:", c);
            ImGui::Indent();
            ImGui::Text("Color: %s", colorCombinerText(call.combineH, call.combineL, int(c)).c_str());
            ImGui::Text("Alpha: %s", alphaCombinerText(call.combineH, call.combineL, int(c)).c_str());
            ImGui::Unindent();
        }
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Other mode low", "Other mode low: %u", call.otherModeL)) {
        drawOtherModeLow(call);
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Other mode high", "Other mode high: %u", call.otherModeH)) {
        drawOtherModeHigh(call);
        ImGui::TreePop();
    }
    if (ImGui::TreeNode("Geometry mode", "Geometry mode: %u", call.geometryMode)) {
        drawGeometryMode(call);
        ImGui::TreePop();
    }
    drawColors(pair, call);
    const bool pixel = ImGui::Button("Dump Pixel Shader");
    const bool vertex = ImGui::Button("Dump Vertex Shader");
    // Runs every frame the node is open, and returns at once unless one of the buttons was
    // pressed.
    dumpRasterShader(call.shaderKey, pixel, vertex);
}

} // namespace

std::string imageFormatName(uint32_t format) {
    switch (format) {
    case 0: return "G_IM_FMT_RGBA";
    case 2: return "G_IM_FMT_CI";
    case 3: return "G_IM_FMT_IA";
    case 4: return "G_IM_FMT_I";
    default: return unknown(format);
    }
}

std::string pixelSizeName(uint32_t size) {
    static const char* const names[] = {"G_IM_SIZ_4b", "G_IM_SIZ_8b", "G_IM_SIZ_16b", "G_IM_SIZ_32b"};
    return size < 4 ? names[size] : unknown(size);
}

std::string addressingName(uint32_t addressing) {
    static const char* const names[] = {"G_TX_WRAP", "G_TX_MIRROR", "G_TX_CLAMP", "G_TX_MIRROR | G_TX_CLAMP"};
    return addressing < 4 ? names[addressing] : unknown(addressing);
}

// Decodes the blender inputs of both cycles and works out how the blend can be emulated. For
// example, cycle type 1 with otherModeL 0x00504000 has force blender set and M = 1 with P, A and B
// = 0 in both cycles: two cycles are used and computed, simple emulation is ruled out and the
// approximation is 1. With cycle type 0 the same word computes one cycle and stays simple.
BlenderAnalysis analyzeBlender(uint32_t otherModeL, uint32_t otherModeH) {
    BlenderAnalysis result;
    const uint32_t cycleType = (otherModeH >> 20) & 3;
    // One-cycle mode uses one blender cycle and two-cycle mode two; copy and fill modes use none.
    result.cyclesUsed = cycleType == 0 ? 1 : cycleType == 1 ? 2 : 0;
    const bool forceBlender = (otherModeL & (1u << 14)) != 0;
    // Without force blender the last cycle is not computed, so two-cycle mode computes one and
    // one-cycle mode none. The max keeps copy and fill modes at 0 instead of -1.
    result.cyclesComputed = forceBlender ? result.cyclesUsed : std::max(result.cyclesUsed - 1, 0);
    for (int d = 0; d < 2; d++) {
        BlenderCycle& c = result.cycles[d];
        // Each input has two bits per cycle, with cycle 1 just below cycle 0: P is at bits 30 and
        // 28, A at 26 and 24, M at 22 and 20, B at 18 and 16.
        c.p = (otherModeL >> (30 - 2 * d)) & 3;
        c.a = (otherModeL >> (26 - 2 * d)) & 3;
        c.m = (otherModeL >> (22 - 2 * d)) & 3;
        c.b = (otherModeL >> (18 - 2 * d)) & 3;
        // The inputs above are decoded for both cycles because the view prints both, but the flags
        // of a cycle that is not computed keep their initial values.
        if (d >= result.cyclesComputed) continue;
        // A passthrough cycle yields one colour unblended: either P and M are the same and the
        // weights are A and one minus A, or one of the two weights is ZERO.
        c.passthrough = (c.p == c.m && c.b == 0) || c.b == 3 || c.a == 3;
        // With B as one minus A the weights add up to 1 and the sum stays in range. Any other B
        // can exceed it: an A of 0.75 with B as ONE adds up to 1.75.
        c.numeratorCanOverflow = !c.passthrough && c.b != 0;
        c.usesFramebufferColor = c.p == 1 || c.m == 1;
    }
    const BlenderCycle& c0 = result.cycles[0];
    const BlenderCycle& c1 = result.cycles[1];
    if (result.cyclesComputed == 1) {
        // A single cycle may read the framebuffer colour and still be simple, as long as its
        // numerator cannot overflow.
        result.simpleEmulation = !(c0.usesFramebufferColor && c0.numeratorCanOverflow);
    } else if (result.cyclesComputed == 2) {
        // With two cycles the first is held to a stricter test: reading the framebuffer colour
        // rules out simple emulation unless that cycle is a passthrough. The second is tested like
        // a single cycle.
        result.simpleEmulation = !((c0.usesFramebufferColor && !c0.passthrough) ||
                                   (c1.usesFramebufferColor && c1.numeratorCanOverflow));
        if (!result.simpleEmulation) {
            // This case also meets the condition of the next one, so it has to be tested first.
            // Changing only the first cycle's P from 0 to 3 (FOG_COLOR) fails here and gives
            // approximation 2. When neither matches, the field keeps its initial value.
            if (c0.m == 1 && c1.m == 1 && c0.p == 0 && c1.p == 0 && c0.a == 0 && c1.a == 0 && c0.b == 0 && c1.b == 0) {
                result.approximation = 1;
            } else if (c0.m == 1 && c1.m == 1 && c1.b == 0 && c0.p != 1 && c1.p == 0 && c0.b == 0) {
                result.approximation = 2;
            }
        }
    }
    return result;
}

// Saves the raw TMEM bytes of the texture with this hash to a file the user picks. Returns false
// when the texture is not held, the dialog yields no path, or the file cannot be opened or
// written.
bool dumpTMEM(TextureCache& cache, uint64_t hash, uint64_t useStamp) {
    // The lookup's slot 0 means "not held", not a texture to dump.
    uint32_t slot = 0;
    if (!cache.lookupTexture(hash, useStamp, slot)) return false;
    // Copied under the table lock: the upload thread may replace the slot's texture meanwhile.
    std::vector<uint8_t> bytes;
    const bool held = cache.withTextureTable([&](TextureTable& table) {
        // The slot was found before this lock was taken, so it is checked again here against the
        // table as it is now.
        if (slot >= table.textures.size() || table.textures[slot] == nullptr) return false;
        bytes = table.textures[slot]->bytesTMEM;
        return true;
    });
    if (!held) return false;
    // The dialog opens after the lock is released, so the table stays usable by other threads
    // while the user chooses a file.
    const std::filesystem::path path = saveFile({{"BIN Files", "bin"}});
    if (path.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// Generates the shader source for the key and saves one stage of it as HLSL text. Returns false
// without generating anything when no button was pressed, so it can be called each frame.
bool dumpRasterShader(const RenderParams& key, bool pixelPressed, bool vertexPressed) {
    if (!pixelPressed && !vertexPressed) return false;
    const RasterShaderSource source = generateRasterShaderSource(key);
    const std::filesystem::path path = saveFile({{"HLSL", "hlsl"}});
    if (path.empty()) return false;
    std::ofstream file(path, std::ios::trunc);
    if (!file) return false;
    // One file is written per call, and the pixel shader wins if both flags are set.
    file << (pixelPressed ? source.pixelText : source.vertexText);
    return bool(file);
}

void drawFramebufferOperation(const FramebufferOperation& operation) {
    // Puts the operation's name on the line of the "Operation #" node, so the caller must have
    // submitted that node just before.
    ImGui::SameLine();
    switch (operation.type) {
    case FramebufferOperation::RAMChange:
        ImGui::TextUnformatted("WriteChanges");
        ImGui::Text("Address: 0x%08X", operation.address);
        ImGui::Text("Tile ID: %llu", (unsigned long long)operation.uploadId);
        break;
    // Two addresses are shown here, one stored in the operation itself and one in the region it
    // copies.
    case FramebufferOperation::TileCopyMake: {
        const TileCopyRegion& r = operation.region;
        ImGui::TextUnformatted("CreateTileCopy");
        ImGui::Text("Address (Operation): 0x%08X", operation.address);
        ImGui::Text("Tile ID: %llu", (unsigned long long)operation.tileCopyId);
        ImGui::Text("Address (Tile): 0x%08X", r.address);
        ImGui::Text("Left: %u", r.left);
        ImGui::Text("Top: %u", r.top);
        ImGui::Text("Right: %u", r.right);
        ImGui::Text("Bottom: %u", r.bottom);
        labelled("Pixel Size:", pixelSizeName(r.siz));
        labelled("Pixel Format:", imageFormatName(r.fmt));
        break;
    }
    // A reinterpretation reads one tile as another size and format, so both sides are listed
    // before the scale, shift and mask values.
    case FramebufferOperation::Reinterpretation:
        ImGui::TextUnformatted("ReinterpretTile");
        ImGui::Text("Source Tile ID: %llu", (unsigned long long)operation.sourceId);
        labelled("Source Pixel Size:", pixelSizeName(operation.sourceSiz));
        labelled("Source Pixel Format:", imageFormatName(operation.sourceFmt));
        ImGui::Text("Destination Tile ID: %llu", (unsigned long long)operation.destinationId);
        labelled("Destination Pixel Size:", pixelSizeName(operation.destinationSiz));
        labelled("Destination Pixel Format:", imageFormatName(operation.destinationFmt));
        ImGui::Text("UL Scale S: %d", operation.ulScaleS);
        ImGui::Text("UL Scale T: %d", operation.ulScaleT);
        ImGui::Text("Texel Shift: %u %u", operation.texelShift[0], operation.texelShift[1]);
        ImGui::Text("Texel Mask: 0x%X 0x%X", operation.texelMask[0], operation.texelMask[1]);
        ImGui::Text("TLUT Hash: 0x%016llx", (unsigned long long)operation.paletteHash);
        break;
    default:
        ImGui::TextUnformatted("Unknown");
        break;
    }
}

// Draws the header of one call and, when open, its content. `callIndex` counts within the
// projection and must be below the number of its draw calls; the value stored there is the index
// into the workload's calls, and one past their end draws nothing.
void drawDrawCallNode(DebuggerView& view, const FramebufferPair& pair, const ProjectionRecord& projection,
                      uint32_t callIndex, bool projectionRevealed) {
    const uint32_t index = projection.drawCalls[callIndex];
    if (index >= view.workload.drawCalls.size()) return;
    DrawCall& call = view.workload.drawCalls[index];
    ImGui::PushID(int(callIndex));
    // Call numbers restart in each projection, so the number alone would match a call in several
    // of them; projectionRevealed limits the match to the selected projection.
    const bool revealed = revealNode(view.state, projectionRevealed && callIndex == view.state.selectedCall);
    const std::string label = "Call #" + std::to_string(callIndex);
    const bool open = ImGui::CollapsingHeader(label.c_str());
    if (revealed) ImGui::SetScrollHereY(0.0f);
    // Tests the item submitted last, so it has to come before the content, while that item is
    // still the header. The colour is stored in the recorded call itself, which is why `call` is
    // not const.
    if (ImGui::IsItemHovered()) call.highlightColor = highlightColors().highlight;
    if (open) {
        ImGui::Indent();
        drawCallContent(view, pair, projection, call);
        ImGui::Unindent();
    }
    ImGui::PopID();
}

} // namespace QELD
