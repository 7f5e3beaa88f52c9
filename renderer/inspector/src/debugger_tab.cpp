/*
 * Draws the debugger tab with Dear ImGui: playback and view controls, frame statistics, decoded VI
 * registers, warnings, and a tree of framebuffer pairs, their projections and their draw calls.
 * The workload is also written to, because a call's highlightColor carries the colour that a view
 * mode or a hovered item gives it. drawDebuggerTab first runs colorDrawCalls, which resets those
 * colours, and only then draws the lists, whose hover checks overwrite some of them. Selections
 * travel through DebuggerState: a clicked warning or popup entry stores three positions and sets
 * revealSelection, and drawPair uses that flag to open the matching headers. Positions are turned
 * into records through projectionsOf and recordedCall, which check their ranges.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <SDL.h>
#include <imgui.h>

#include "debugger_views.h"
#include "qeld/color_helpers.h"
#include "qeld/fb/matrix_math.h"
#include "qeld/vi.h"

namespace QELD {

namespace {

// These values are compared with ProjectionRecord::type and must agree with the order of the names
// in projectionLabel, where entry 1 is Perspective and entry 2 is Orthographic.
constexpr uint32_t PerspectiveProjection = 1;
constexpr uint32_t OrthographicProjection = 2;
// A group can exist and still carry this identifier. modeColor then seeds the colour from the
// call's matrix index, since the identifier would be the same for all such groups.
constexpr uint32_t NoGroup = 0xFFFFFFFFu;

// Gates the use of a projection's projectionIndex as an index into the workload's transform lists.
// Rectangle and triangle projections fail this test, so no matrices are printed for them and the
// group mode leaves their calls uncoloured.
bool hasTransforms(const ProjectionRecord& projection) {
    return projection.type == PerspectiveProjection || projection.type == OrthographicProjection;
}

/// The colour a mode gives a call; 0 when neither mode colours it.
uint32_t modeColor(const DebuggerState& state, const DebuggerWorkload& workload, const ProjectionRecord& projection,
                   const DrawCall& call) {
    const HighlightColors& colors = highlightColors();
    // The sampler mode is tested first and returns on every path, so it wins when both view modes
    // are switched on.
    if (state.viewNativeSamplers) {
        uint32_t tiles = 0, native = 0;
        for (uint32_t t = 0; t < call.tileCount; t++) {
            // The sum is made in 64 bits so that a large tileIndex cannot wrap around and pass the
            // range check below.
            const uint64_t index = uint64_t(call.tileIndex) + t;
            // Only tiles that exist are counted. With tileIndex 10, tileCount 4 and 12 tiles in
            // the workload, the loop stops at t = 2 and the call is judged on two tiles.
            if (index >= workload.rdpTiles.size()) break;
            tiles++;
            if (workload.rdpTiles[index].nativeSampler != 0) native++;
        }
        // This must come before the next test: with no tiles, native and tiles are both 0 and the
        // call would count as all native. With three tiles of which two are native, the result is
        // someNative.
        if (tiles == 0) return colors.noTiles;
        if (native == tiles) return colors.allNative;
        return native > 0 ? colors.someNative : colors.noneNative;
    }
    if (!state.viewTransformGroups || !hasTransforms(projection)) return 0;
    // Two lookups lead to the group: the matrix index gives a group index, and that gives the
    // group. Either may be out of range, in which case the call stays uncoloured.
    if (call.minModelMatrix >= workload.modelGroupIndices.size()) return 0;
    const uint32_t groupIndex = workload.modelGroupIndices[call.minModelMatrix];
    if (groupIndex >= workload.transformGroups.size()) return 0;
    const uint32_t id = workload.transformGroups[groupIndex].identifier;
    if (id == 0) return colors.groupZero;
    // The seed is the identifier, so calls sharing a group identifier start from the same seed
    // even when their matrices differ. Without an identifier the first model matrix stands in for
    // it.
    uint32_t seed = id == NoGroup ? uint32_t(call.minModelMatrix) : id;
    const float r1 = nextRandom(seed);
    const float r2 = nextRandom(seed);
    // Calls without an identifier are coloured from green and blue, the others from red and green,
    // which keeps the two kinds apart. With r1 and r2 both 0.5, this line gives green 0.125 and
    // blue 0.625.
    if (id == NoGroup) return float4ToRGBA8({0.0f, 0.25f * r2, 0.25f + 0.75f * r1, 0.5f});
    return float4ToRGBA8({0.25f + 0.75f * r2, 0.25f * r1, 0.0f, 0.5f});
}

// Totals gathered by colorDrawCalls in the same walk that sets the colours, and printed by
// drawDebuggerTab right after it.
struct FrameStats {
    uint32_t calls = 0;
    uint32_t triangles = 0;
    uint32_t synchronizations = 0;
};

/// Writes `viewFramebufferAddress` and the mode colours, and counts the frame.
FrameStats colorDrawCalls(DebuggerState& state, DebuggerWorkload& workload) {
    FrameStats stats;
    const std::span<const FramebufferPair> pairs = workload.framebufferPairs;
    for (uint32_t d = 0; d < pairs.size(); d++) {
        const FramebufferPair& pair = pairs[d];
        // The comparison is done in signed 64 bits because viewFramebuffer is -1 when no pair is
        // chosen. No pair matches then, and viewFramebufferAddress keeps its earlier value.
        if (int64_t(d) == state.viewFramebuffer) {
            state.viewFramebufferAddress = state.viewDepth ? pair.depthAddress : pair.colorAddress;
        }
        // The last pair counts as a synchronization whatever its rdramSync says. With three pairs
        // of which only the first has rdramSync set, the total is 2.
        if (d + 1 == pairs.size() || pair.rdramSync != 0) stats.synchronizations++;
        const std::span<const ProjectionRecord> projections = projectionsOf(pair);
        for (uint32_t k = 0; k < projections.size(); k++) {
            const ProjectionRecord& projection = projections[k];
            stats.calls += uint32_t(projection.drawCalls.size());
            for (uint32_t i = 0; i < projection.drawCalls.size(); i++) {
                const uint32_t index = projection.drawCalls[i];
                if (index >= workload.drawCalls.size()) continue;
                DrawCall& call = workload.drawCalls[index];
                stats.triangles += call.triangleCount;
                // drawCallIndexPopup records the position of the entry under the mouse and gives
                // that call the highlight colour itself. Skipping the call here keeps this pass
                // from overwriting that colour.
                if (d == state.hoveredPair && k == state.hoveredProjection && i == state.hoveredCall) continue;
                // A result of 0 is stored as well. That is how a highlight left by an earlier
                // hover, or by a mode since switched off, is removed.
                call.highlightColor = modeColor(state, workload, projection, call);
            }
        }
    }
    return stats;
}

// Prints the name as plain text, so a percent sign in it is not read as a format directive, as it
// would be if passed to ImGui::Text as the format.
void labelled(const char* label, const char* name) {
    ImGui::TextUnformatted(label);
    ImGui::SameLine();
    ImGui::TextUnformatted(name);
}

// Splits the packed VI registers into their bit fields by shift and mask. For a horizontalVideo of
// 0x006C02EC, the upper field gives H Start 108 and the lower one H End 748.
void drawVI(const VI& vi) {
    ImGui::Indent();
    ImGui::TextUnformatted("Status:");
    ImGui::Indent();
    static const char* const types[] = {"BLANK", "RESERVED", "16_BIT", "TYPE_32_BIT"};
    // The two-bit mask yields 0 to 3, which matches the four table entries, so the lookup needs no
    // range check. The anti-aliasing table further down relies on the same rule.
    labelled("Type:", types[vi.status & 3]);
    ImGui::Text("Gamma Dither Enable: %u", (vi.status >> 2) & 1);
    ImGui::Text("Gamma Correction Enable: %u", (vi.status >> 3) & 1);
    ImGui::Text("Divot Enable: %u", (vi.status >> 4) & 1);
    ImGui::Text("V Bus Clock Enable: %u", (vi.status >> 5) & 1);
    ImGui::Text("Serrate: %u", (vi.status >> 6) & 1);
    ImGui::Text("Test Mode: %u", (vi.status >> 7) & 1);
    static const char* const modes[] = {"RESAMP_ALWAYS_FETCH", "RESAMP_FETCH_IF_NEEDED", "RESAMP_ONLY", "Unknown"};
    labelled("Anti-Aliasing Mode:", modes[(vi.status >> 8) & 3]);
    ImGui::Text("Reserved: %u", (vi.status >> 10) & 1);
    ImGui::Text("Diagnostics: %u", (vi.status >> 11) & 1);
    ImGui::Text("Pixel Advance: %u", (vi.status >> 12) & 0xF);
    ImGui::Text("Dither Filter: %u", (vi.status >> 16) & 1);
    ImGui::Unindent();
    ImGui::Text("Origin: %u / 0x%X", vi.origin, vi.origin);
    ImGui::Text("Width: %u", vi.width);
    ImGui::Text("Intr: %u", vi.verticalInterrupt);
    ImGui::Text("V Current Line: %u", vi.currentLine);
    ImGui::TextUnformatted("Burst:");
    ImGui::Indent();
    ImGui::Text("H Sync Width: %u", vi.burst & 0xFF);
    ImGui::Text("Color Width: %u", (vi.burst >> 8) & 0xFF);
    ImGui::Text("V Sync Width: %u", (vi.burst >> 16) & 0xF);
    ImGui::Text("Color Start: %u", (vi.burst >> 20) & 0x3FF);
    ImGui::Unindent();
    ImGui::Text("V Sync: %u", vi.verticalSync);
    ImGui::TextUnformatted("H Sync:");
    ImGui::Indent();
    ImGui::Text("H Sync: %u", vi.horizontalSync & 0xFFF);
    ImGui::Text("Leap: %u", (vi.horizontalSync >> 16) & 0x1F);
    ImGui::Unindent();
    ImGui::TextUnformatted("Leap:");
    ImGui::Indent();
    ImGui::Text("Leap A: %u", (vi.leap >> 16) & 0xFFF);
    ImGui::Text("Leap B: %u", vi.leap & 0xFFF);
    ImGui::Unindent();
    ImGui::TextUnformatted("H Region:");
    ImGui::Indent();
    ImGui::Text("H Start: %u", (vi.horizontalVideo >> 16) & 0x3FF);
    ImGui::Text("H End: %u", vi.horizontalVideo & 0x3FF);
    ImGui::Unindent();
    ImGui::TextUnformatted("V Region:");
    ImGui::Indent();
    ImGui::Text("V Start: %u", (vi.verticalVideo >> 16) & 0x3FF);
    ImGui::Text("V End: %u", vi.verticalVideo & 0x3FF);
    ImGui::Unindent();
    // The register holds where the colour burst starts and ends, not a second burst layout.
    ImGui::TextUnformatted("V Burst:");
    ImGui::Indent();
    ImGui::Text("V Burst Start: %u", (vi.verticalBurst >> 16) & 0x3FF);
    ImGui::Text("V Burst End: %u", vi.verticalBurst & 0x3FF);
    ImGui::Unindent();
    ImGui::TextUnformatted("X Transform:");
    ImGui::Indent();
    // The scale fields hold the step with 10 fraction bits, and the inverse is printed: a field of
    // 0x400 shows 1.0 and 0x200 shows 2.0. The offset is not inverted, so 0x200 there shows 0.5.
    ImGui::Text("X Scale: %f", 1024.0f / float(vi.xScaleRegister & 0xFFF));
    ImGui::Text("X Offset: %f", float((vi.xScaleRegister >> 16) & 0xFFF) / 1024.0f);
    ImGui::Unindent();
    ImGui::TextUnformatted("Y Transform:");
    ImGui::Indent();
    ImGui::Text("Y Scale: %f", 1024.0f / float(vi.yScaleRegister & 0xFFF));
    ImGui::Text("Y Offset: %f", float((vi.yScaleRegister >> 16) & 0xFFF) / 1024.0f);
    ImGui::Unindent();
    ImGui::Unindent();
}

/// The pair, projection and call index of the first recorded call whose range of `first`/`count`
/// holds `index`; false when none does.
template <typename Range>
bool findCallHolding(const DebuggerWorkload& workload, uint32_t index, Range range, DebuggerState::CallIndices& found) {
    for (uint32_t d = 0; d < workload.framebufferPairs.size(); d++) {
        const std::span<const ProjectionRecord> projections = projectionsOf(workload.framebufferPairs[d]);
        for (uint32_t k = 0; k < projections.size(); k++) {
            const std::vector<uint32_t>& calls = projections[k].drawCalls;
            for (uint32_t i = 0; i < calls.size(); i++) {
                if (calls[i] >= workload.drawCalls.size()) continue;
                const auto [first, count] = range(workload.drawCalls[calls[i]]);
                // The end is computed in 64 bits: a first of 0xFFFFFFFE with a count of 4 would
                // wrap to 2 in 32 bits and match nothing. A count of 0 makes an empty range that
                // holds no index.
                if (index >= first && uint64_t(index) < uint64_t(first) + count) {
                    found = {d, k, i};
                    return true;
                }
            }
        }
    }
    return false;
}

// Stores the selection and asks for it to be revealed. The selected load operation and texture
// tile are not touched here, so callers set them as needed.
void select(DebuggerState& state, const DebuggerState::CallIndices& call) {
    state.selectedPair = call.framebufferPairIndex;
    state.selectedProjection = call.projectionIndex;
    state.selectedCall = call.drawCallIndex;
    state.revealSelection = true;
}

// Lists the warnings as clickable rows. Because drawDebuggerTab runs this before the pair list, a
// click opens the right headers within the same frame.
void drawWarnings(DebuggerState& state, const DebuggerWorkload& workload) {
    ImGui::Indent();
    for (uint32_t w = 0; w < workload.warnings.size(); w++) {
        const DebugWarning& warning = workload.warnings[w];
        // Two warnings may carry the same text, and ImGui derives a row's identity from its label,
        // so the position is added to tell them apart.
        ImGui::PushID(int(w));
        if (ImGui::Selectable(warning.text.c_str())) {
            DebuggerState::CallIndices call;
            // Kinds 0 and 1 name a load operation or a tile, so the call that uses it has to be
            // searched for, and the selection changes only if one is found. Kind 2 carries the
            // three positions directly.
            if (warning.kind == 0) {
                const auto loads = [](const DrawCall& c) { return std::pair{c.loadOperationIndex, c.loadOperationCount}; };
                if (findCallHolding(workload, warning.index, loads, call)) {
                    select(state, call);
                    state.selectedLoadOperation = int32_t(warning.index);
                }
            } else if (warning.kind == 1) {
                const auto tiles = [](const DrawCall& c) { return std::pair{c.tileIndex, c.tileCount}; };
                if (findCallHolding(workload, warning.index, tiles, call)) {
                    select(state, call);
                    state.selectedTextureTile = int32_t(warning.index);
                }
            } else if (warning.kind == 2) {
                select(state, {warning.pairIndex, warning.projectionIndex, warning.callIndex});
                // The warning concerns the call as a whole, so -1 clears any load operation or
                // tile picked earlier.
                state.selectedLoadOperation = -1;
                state.selectedTextureTile = -1;
            }
        }
        ImGui::PopID();
    }
    ImGui::Unindent();
}

// A command covers callCount neighbouring positions in a single projection. With callIndex 5 and
// callCount 3, positions 5, 6 and 7 are coloured, and the walk ends early at the first position
// that recordedCall cannot resolve.
void highlightCommand(DebuggerWorkload& workload, const S2DCommand& command, uint32_t color) {
    for (uint32_t i = 0; i < command.callCount; i++) {
        DrawCall* call = recordedCall(workload, command.pairIndex, command.projectionIndex, command.callIndex + i);
        if (call == nullptr) break;
        call->highlightColor = color;
    }
}

void drawS2DCommands(DebuggerView& view) {
    DebuggerWorkload& workload = view.workload;
    const uint32_t highlight = highlightColors().highlight;
    const bool open = ImGui::CollapsingHeader("S2D Commands");
    // IsItemHovered refers to the item submitted last, so this has to follow the header directly.
    // It also comes before the early return, which makes hovering work while the header is closed.
    if (ImGui::IsItemHovered()) {
        for (const S2DCommand& command : workload.s2dCommands) highlightCommand(workload, command, highlight);
    }
    if (!open) return;
    ImGui::Indent();
    for (uint32_t c = 0; c < workload.s2dCommands.size(); c++) {
        const S2DCommand& command = workload.s2dCommands[c];
        ImGui::PushID(int(c));
        const std::string label = "Command #" + std::to_string(c);
        const bool commandOpen = ImGui::CollapsingHeader(label.c_str());
        if (ImGui::IsItemHovered()) highlightCommand(workload, command, highlight);
        if (commandOpen && view.replacement.textureCache != nullptr) {
            drawTextureReplacementPanel(view.replacement, command.textureHash, ReplacementShift::Auto);
        }
        ImGui::PopID();
    }
    ImGui::Unindent();
}

void drawRecordLists(const DebuggerWorkload& workload) {
    if (!workload.fogs.empty() && ImGui::CollapsingHeader("Fog")) {
        ImGui::Indent();
        for (size_t i = 0; i < workload.fogs.size(); i++) {
            ImGui::Text("Fog #%zu: Mul %f Offset %f", i, workload.fogs[i].x, workload.fogs[i].y);
        }
        ImGui::Unindent();
    }
    if (!workload.lights.empty() && ImGui::CollapsingHeader("Lights")) {
        ImGui::Indent();
        for (size_t i = 0; i < workload.lights.size(); i++) {
            const WorkloadLight& l = workload.lights[i];
            ImGui::Text("Light #%zu: DirPos %f %f %f COL %f %f %f COLC %f %f %f KC %u KL %u KQ %u", i, l.position[0],
                        l.position[1], l.position[2], l.color[0], l.color[1], l.color[2], l.colorCopy[0],
                        l.colorCopy[1], l.colorCopy[2], l.kc, l.kl, l.kq);
        }
        ImGui::Unindent();
    }
    if (!workload.lookAts.empty() && ImGui::CollapsingHeader("LookAt")) {
        ImGui::Indent();
        for (size_t i = 0; i < workload.lookAts.size(); i++) {
            float v[8];
            // Fills two groups of four floats, X from v[0] and Y from v[4]. The fourth value of
            // each group is not printed.
            readLookAt(workload.lookAts[i], v);
            ImGui::Text("LookAt #%zu: X %f %f %f Y %f %f %f", i, v[0], v[1], v[2], v[4], v[5], v[6]);
        }
        ImGui::Unindent();
    }
    if (!workload.vertexModifies.empty() && ImGui::CollapsingHeader("Modify")) {
        ImGui::Indent();
        for (const VertexModify& modify : workload.vertexModifies) {
            // The lowest bit of the packed field selects what was modified and the remaining bits
            // are the vertex number: 7 means Z of vertex 3, and 6 means XY of vertex 3.
            ImGui::TextUnformatted((modify.vertex & 1) != 0 ? "Modify Z" : "Modify XY");
            ImGui::SameLine();
            ImGui::Text("#%u: %u (Raw value)", modify.vertex >> 1, modify.value);
        }
        ImGui::Unindent();
    }
}

const char* flushReasonText(uint32_t reason) {
    switch (reason) {
    case 1: return "The next framebuffer pair samples from this color image.";
    case 2: return "The next framebuffer pair samples from this depth image.";
    case 3: return "The color image was changed.";
    case 4: return "The depth image was changed.";
    case 5: return "All display lists were processed.";
    default: return "No valid reason provided.";
    }
}

// The index t is shared by several parallel lists. Each use is checked against the length of its
// own list, so a shorter list only drops its own section.
void drawTransforms(const DebuggerWorkload& workload, uint32_t t) {
    if (t < workload.viewports.size() && t < workload.clipRatios.size()) {
        const ViewportRecord& viewport = workload.viewports[t];
        const std::array<int16_t, 4>& c = workload.clipRatios[t];
        const float4& s = viewport.scale;
        const float4& tr = viewport.translate;
        // Converts to quarter units, rounded to the nearest integer. With translate 160, scale 160
        // and horizontal clip ratios 1 and -1, the edges are 0 and 320, printed as 0 and 1280.
        const auto quarter = [](float v) { return int32_t(std::lround(4.0f * v)); };
        const int32_t x0 = quarter(tr.x - c[0] * s.x), y0 = quarter(tr.y - c[1] * s.y);
        const int32_t x1 = quarter(tr.x - c[2] * s.x), y1 = quarter(tr.y - c[3] * s.y);
        ImGui::NewLine();
        ImGui::Text("Viewport Scale: %f %f %f", s.x, s.y, s.z);
        ImGui::Text("Viewport Translate: %f %f %f", tr.x, tr.y, tr.z);
        ImGui::Text("Viewport Clip Ratios: %d %d %d %d", c[0], c[1], c[2], c[3]);
        // The signs of the scale and the ratios decide which edge is the smaller one, so the
        // corners are sorted before printing.
        ImGui::Text("Viewport Rect: %d %d %d %d", std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
        ImGui::NewLine();
    }
    if (t < workload.projectionGroupIndices.size()) {
        ImGui::TextUnformatted("Matrix group:");
        ImGui::Indent();
        drawMatrixGroup(workload, workload.projectionGroupIndices[t]);
        ImGui::Unindent();
    }
    const std::pair<const char*, std::span<const mat4>> matrices[] = {
        {"View (estimate):", workload.viewTransforms},
        {"Projection (estimate):", workload.projectionTransforms},
        {"Merged projection (RSP):", workload.mergedProjectionTransforms},
    };
    for (const auto& [title, list] : matrices) {
        if (t >= list.size()) continue;
        ImGui::TextUnformatted(title);
        ImGui::Indent();
        drawMatrixRows(list[t]);
        ImGui::Unindent();
        ImGui::NewLine();
    }
    ImGui::NewLine();
}

// Draws one pair with its operations and projections. The index d is used without a check, so it
// must be below the number of framebuffer pairs, as it is in the loop of drawDebuggerTab.
void drawPair(DebuggerView& view, uint32_t d) {
    DebuggerState& state = view.state;
    DebuggerWorkload& workload = view.workload;
    const FramebufferPair& pair = workload.framebufferPairs[d];
    const std::span<const ProjectionRecord> projections = projectionsOf(pair);
    const uint32_t highlight = highlightColors().highlight;
    const bool reveal = state.revealSelection;
    // SetNextItemOpen acts on the next item, so it must come before the header. While a reveal is
    // pending it opens the selected pair and closes the others; in other frames the user's own
    // choice stands.
    if (reveal) ImGui::SetNextItemOpen(d == state.selectedPair);
    const bool open = ImGui::CollapsingHeader(framebufferPairLabel(d).c_str());
    if (ImGui::IsItemHovered()) {
        for (const ProjectionRecord& projection : projections) highlightProjection(workload, projection, highlight);
    }
    if (!open) return;
    ImGui::Indent();
    ImGui::Text("Display List Address: 0x%08X", pair.displayListAddress);
    ImGui::Text("Display List Counter: %llu", (unsigned long long)pair.displayListCounter);
    labelled("Flush Reason:", flushReasonText(pair.endReason));
    ImGui::NewLine();
    ImGui::TextUnformatted("Color:");
    ImGui::Indent();
    ImGui::Text("Address: %u / 0x%X", pair.colorAddress, pair.colorAddress);
    labelled("Color format:", imageFormatName(pair.format).c_str());
    labelled("Pixel size:", pixelSizeName(pair.size).c_str());
    ImGui::Text("Width: %u", pair.width);
    ImGui::Unindent();
    ImGui::TextUnformatted("Depth:");
    ImGui::Indent();
    ImGui::Text("Address: %u / 0x%X", pair.depthAddress, pair.depthAddress);
    ImGui::Text("Read: %d", pair.depthBytes[0]);
    ImGui::Text("Write: %d", pair.depthBytes[1]);
    ImGui::Unindent();
    const FixedRect& c = pair.drawnArea;
    const FixedRect& z = pair.depthWrittenArea;
    ImGui::Text("Draw Color Area: %d %d %d %d", c.left, c.top, c.right, c.bottom);
    ImGui::Text("Draw Depth Area: %d %d %d %d", z.left, z.top, z.right, z.bottom);
    ImGui::Unindent();
    ImGui::NewLine();

    // pairOperations may be shorter than the list of pairs. The empty default then makes both
    // lists below empty, and they are skipped.
    const PairFramebufferOperations operations =
        d < workload.pairOperations.size() ? workload.pairOperations[d] : PairFramebufferOperations{};
    const std::span<const FramebufferOperation> lists[] = {operations.start, operations.end};
    const char* const listNames[] = {"Framebuffer Operations(Start)", "Framebuffer Operations(End)"};
    for (int l = 0; l < 2; l++) {
        if (lists[l].empty()) continue;
        ImGui::PushID(l);
        if (ImGui::TreeNode(listNames[l])) {
            for (uint32_t o = 0; o < lists[l].size(); o++) {
                ImGui::PushID(int(o));
                const std::string label = "Operation #" + std::to_string(o);
                if (ImGui::TreeNode(label.c_str())) {
                    drawFramebufferOperation(lists[l][o]);
                    ImGui::TreePop();
                }
                ImGui::PopID();
            }
            ImGui::TreePop();
        }
        ImGui::PopID();
    }

    ImGui::Indent();
    for (uint32_t k = 0; k < projections.size(); k++) {
        const ProjectionRecord& projection = projections[k];
        ImGui::PushID(int(k));
        // Projection positions restart at 0 in each pair, so the pair has to match too. The result
        // is also handed to drawDrawCallNode for the calls inside.
        const bool revealed = reveal && d == state.selectedPair && k == state.selectedProjection;
        if (reveal) ImGui::SetNextItemOpen(revealed);
        const bool projectionOpen = ImGui::CollapsingHeader(projectionLabel(workload, d, k).c_str());
        if (ImGui::IsItemHovered()) highlightProjection(workload, projection, highlight);
        if (projectionOpen) {
            ImGui::Indent();
            const FixedRect& s = projection.scissor;
            ImGui::Text("Scissor: %d %d %d %d", s.left, s.top, s.right, s.bottom);
            ImGui::NewLine();
            // The projection's own projectionIndex points into the workload's transform lists,
            // while k is just its position within this pair. The two must not be swapped.
            if (hasTransforms(projection)) drawTransforms(workload, projection.projectionIndex);
            for (uint32_t i = 0; i < projection.drawCalls.size(); i++) {
                drawDrawCallNode(view, pair, projection, i, revealed);
            }
            ImGui::Unindent();
        }
        ImGui::PopID();
    }
    ImGui::Unindent();
}

} // namespace

// The colours are built on the first call and shared afterwards. The values are matched to the
// members of HighlightColors by position, so reordering either side changes which colour is used
// where. All have an alpha of 0.5.
const HighlightColors& highlightColors() {
    static const HighlightColors colors = {
        float4ToRGBA8({1.0f, 0.0f, 1.0f, 0.5f}),    float4ToRGBA8({0.25f, 0.25f, 0.25f, 0.5f}),
        float4ToRGBA8({0.25f, 0.75f, 0.25f, 0.5f}), float4ToRGBA8({0.25f, 0.25f, 0.75f, 0.5f}),
        float4ToRGBA8({0.75f, 0.25f, 0.25f, 0.5f}), float4ToRGBA8({0.25f, 0.25f, 0.25f, 0.5f}),
    };
    return colors;
}

// Returns a view of the projections in use: a projectionCount of 3 with 8 stored entries gives 3,
// and a count of 5 with 2 stored gives 2. The view points into the pair, so it must not outlive it
// or be kept while its projections vector is resized.
std::span<const ProjectionRecord> projectionsOf(const FramebufferPair& pair) {
    return std::span<const ProjectionRecord>(pair.projections).first(std::min<size_t>(pair.projectionCount, pair.projections.size()));
}

// Turns three positions into a draw call, or null if any step is out of range. The value found in
// the projection's list is itself an index into workload.drawCalls, hence the second check on it.
// The pointer holds only until that vector reallocates.
DrawCall* recordedCall(DebuggerWorkload& workload, uint32_t pairIndex, uint32_t projectionIndex, uint32_t callIndex) {
    if (pairIndex >= workload.framebufferPairs.size()) return nullptr;
    const std::span<const ProjectionRecord> projections = projectionsOf(workload.framebufferPairs[pairIndex]);
    if (projectionIndex >= projections.size()) return nullptr;
    const std::vector<uint32_t>& calls = projections[projectionIndex].drawCalls;
    if (callIndex >= calls.size() || calls[callIndex] >= workload.drawCalls.size()) return nullptr;
    return &workload.drawCalls[calls[callIndex]];
}

void highlightProjection(DebuggerWorkload& workload, const ProjectionRecord& projection, uint32_t color) {
    for (uint32_t index : projection.drawCalls) {
        if (index < workload.drawCalls.size()) workload.drawCalls[index].highlightColor = color;
    }
}

void drawMatrixGroup(const DebuggerWorkload& workload, uint32_t groupIndex) {
    if (groupIndex >= workload.transformGroups.size()) return;
    const MatrixGroup& group = workload.transformGroups[groupIndex];
    const uint8_t* s = group.settings;
    ImGui::Text("0x%08X (POS %u ROT %u SCA %u SKEW %u PERSP %u VERT %u TC %u TILE %u LOOKAT %u ORDER %u ASPECT %u EDIT %u)",
                group.identifier, s[Pos], s[Rot], s[Sca], s[Skew], s[Persp], s[Vert], s[Tc], s[Tile], s[LookAt],
                s[Order], s[Aspect], s[Edit]);
}

void drawMatrixRows(const mat4& m) {
    for (int r = 0; r < 4; r++) ImGui::Text("%f %f %f %f", m[r].x, m[r].y, m[r].z, m[r].w);
}

std::string framebufferPairLabel(uint32_t pairIndex) { return "Framebuffers #" + std::to_string(pairIndex); }

// Falls back to Unknown for a missing pair or projection and for a type above 4, but still appends
// the number. Type 2 at position 3 gives "Orthographic #3".
std::string projectionLabel(const DebuggerWorkload& workload, uint32_t pairIndex, uint32_t projectionIndex) {
    uint32_t type = 0;
    if (pairIndex < workload.framebufferPairs.size()) {
        const std::span<const ProjectionRecord> projections = projectionsOf(workload.framebufferPairs[pairIndex]);
        if (projectionIndex < projections.size()) type = projections[projectionIndex].type;
    }
    static const char* const names[] = {"Unknown", "Perspective", "Orthographic", "Rectangle", "Triangle"};
    return std::string(type <= 4 ? names[type] : names[0]) + " #" + std::to_string(projectionIndex);
}

// Switches the free camera on and starts it from the game's own matrices. The switch happens
// before the range checks, so when an index is out of range the camera is enabled with the
// matrices it had before.
void DebuggerState::takeGameCamera(const DebuggerWorkload& workload, uint32_t pairIndex, uint32_t projectionIndex) {
    freeCamera = true;
    freeCameraTarget = 0;
    if (pairIndex >= workload.framebufferPairs.size()) return;
    const std::span<const ProjectionRecord> projections = projectionsOf(workload.framebufferPairs[pairIndex]);
    if (projectionIndex >= projections.size()) return;
    const uint32_t t = projections[projectionIndex].projectionIndex;
    if (t >= workload.viewTransforms.size() || t >= workload.projectionTransforms.size()) return;
    cameraView = workload.viewTransforms[t];
    // The inverse and, below, the near plane, far plane and field of view are derived from the
    // matrices just copied, so each copy has to come first.
    cameraViewInverse = inverseColumnMajor(cameraView);
    cameraProjection = workload.projectionTransforms[t];
    cameraNear = projectionNearPlane(cameraProjection);
    cameraFar = projectionFarPlane(cameraProjection);
    cameraFieldOfView = projectionFieldOfView(cameraProjection);
}

// Lists the candidate calls and returns whether a reveal is pending, which can also stem from an
// earlier selection. Once the popup is closed, its candidates are dropped.
bool DebuggerState::drawCallIndexPopup(DebuggerWorkload& workload) {
    if (!ImGui::BeginPopup("##popupCallindices")) {
        callCandidates.clear();
        return revealSelection;
    }
    for (const CallIndices& candidate : callCandidates) {
        DrawCall* call = recordedCall(workload, candidate.framebufferPairIndex, candidate.projectionIndex,
                                      candidate.drawCallIndex);
        // A candidate is stored as positions, which may not exist in the workload passed now, so
        // unresolved ones are left out of the list.
        if (call == nullptr) continue;
        const std::string label = framebufferPairLabel(candidate.framebufferPairIndex) + " - " +
                                  projectionLabel(workload, candidate.framebufferPairIndex, candidate.projectionIndex) +
                                  " - Call #" + std::to_string(candidate.drawCallIndex);
        const bool clicked = ImGui::Selectable(label.c_str(), false);
        if (ImGui::IsItemHovered()) {
            call->highlightColor = highlightColors().highlight;
            hoveredPair = candidate.framebufferPairIndex;
            hoveredProjection = candidate.projectionIndex;
            hoveredCall = candidate.drawCallIndex;
        }
        if (clicked) {
            selectedPair = candidate.framebufferPairIndex;
            selectedProjection = candidate.projectionIndex;
            selectedCall = candidate.drawCallIndex;
            selectedLoadOperation = -1;
            selectedTextureTile = -1;
            revealSelection = true;
            ImGui::CloseCurrentPopup();
            // Leaves only the loop, so EndPopup is still reached. ImGui requires that call
            // whenever BeginPopup returned true.
            break;
        }
    }
    ImGui::EndPopup();
    return revealSelection;
}

void DebuggerState::drawDebuggerTab(const VI& vi, DebuggerWorkload& workload, FramebufferManager* framebufferManager,
                                    TextureCache* textureCache, DrawCallKey& drawCallKey, bool& createPreset) {
    // Cleared on entry and then passed on by reference through the view, so a true value after the
    // call was set during this frame.
    createPreset = false;
    DebuggerView view{*this, workload, framebufferManager,
                      {textureCache, "Replace directory only", "Replace outdated", "Replace error"}, drawCallKey,
                      createPreset};
    ImGui::BeginChild("##debugger");
    const uint32_t pairCount = uint32_t(workload.framebufferPairs.size());
    if (ImGui::Button(paused ? "Resume (F4)" : "Pause (F4)")) {
        paused = !paused;
    } else if (ImGui::IsKeyPressed(SDL_SCANCODE_F4)) {
        paused = !paused;
    }
    ImGui::SliderInt("View Framebuffer", &viewFramebuffer, -1, int(pairCount) - 1, "%d");
    // The stored value can exceed the range when the workload has fewer pairs than before: 5 with
    // three pairs becomes 2, and with no pairs it becomes -1, which means none.
    viewFramebuffer = std::min(viewFramebuffer, int32_t(pairCount) - 1);
    ImGui::SameLine();
    ImGui::BeginDisabled(viewFramebuffer < 0);
    ImGui::Checkbox("View Depth Buffer", &viewDepth);
    ImGui::EndDisabled();
    // The count is capped before narrowing because the slider works with int. Its upper end is the
    // count itself, one past the last call index.
    const int32_t totalCalls = int32_t(std::min<size_t>(workload.drawCalls.size(), INT32_MAX));
    ImGui::SliderInt("View Draw Call", &viewDrawCall, -1, totalCalls, "%d");
    viewDrawCall = std::min(viewDrawCall, totalCalls);
    ImGui::SliderFloat("Interpolation Weight", &interpolationWeight, 0.0f, 1.0f, "%.3f");
    ImGui::Checkbox("View Transform Groups", &viewTransformGroups);
    ImGui::Checkbox("View Native Samplers", &viewNativeSamplers);
    ImGui::NewLine();

    // Runs after the controls, so the modes and framebuffer chosen in this frame apply at once,
    // and before the lists, so that their hover highlights are not overwritten.
    const FrameStats stats = colorDrawCalls(*this, workload);
    ImGui::TextUnformatted("Frame stats");
    ImGui::Text("Draw calls: %u", stats.calls);
    ImGui::Text("Triangles: %u", stats.triangles);
    ImGui::Text("Framebuffer Pairs: %u", pairCount);
    ImGui::Text("RDRAM Synchronizations: %u", stats.synchronizations);
    ImGui::NewLine();

    // Checkbox returns true only in the frame in which it is clicked, so the game's camera is
    // taken on switching on and does not overwrite the free camera in later frames.
    if (ImGui::Checkbox("Free Camera Enabled", &freeCamera) && freeCamera && pairCount > 0) {
        for (uint32_t d = 0; d < pairCount; d++) {
            const std::span<const ProjectionRecord> projections = projectionsOf(workload.framebufferPairs[d]);
            for (uint32_t k = 0; k < projections.size(); k++) {
                if (projections[k].type != PerspectiveProjection) continue;
                takeGameCamera(workload, d, k);
                break;
            }
        }
    }
    if (ImGui::CollapsingHeader("VI")) drawVI(vi);
    if (!workload.warnings.empty() && ImGui::CollapsingHeader("Warnings")) drawWarnings(*this, workload);
    if (!workload.s2dCommands.empty()) drawS2DCommands(view);
    drawRecordLists(workload);
    ImGui::NewLine();
    for (uint32_t d = 0; d < pairCount; d++) {
        // Projection headers in different pairs can have the same label, such as "Perspective #0".
        // The pair index keeps their ImGui identities, and with them their open states, apart.
        ImGui::PushID(int(d));
        drawPair(view, d);
        ImGui::PopID();
    }
    ImGui::EndChild();
    // The request lasts for one pass. If it stayed set, drawPair would force the headers open or
    // closed in every frame and the user could not change them.
    revealSelection = false;
}

} // namespace QELD
