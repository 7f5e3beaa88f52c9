// Vertex batches with their records, lights and fog, triangles, projection records and
// transform groups.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "qeld/dl/draw_call_record.h"
#include "qeld/dl/rsp.h"
#include "qeld/dl/state.h"
#include "qeld/dl/triangle_histogram.h"
#include "qeld/fb/matrix_math.h"
#include "dl_internal.h"

namespace QELD {

namespace {

constexpr uint32_t kLighting = 0x20000;
constexpr uint32_t kFog = 0x10000;
constexpr uint32_t kTextureGen = 0x40000;
constexpr uint32_t kTextureGenLinear = 0x80000;
constexpr uint32_t kPointLighting = 0x400000;
// Tested against the RDP's otherModeL; the constants above it are geometry mode bits.
constexpr uint32_t kDepthUpdate = 0x20;

// Uses the upper three rows alone, so a direction is turned but not translated.
float4 rowTimes(const float (&v)[3], const float (&rows)[3][4]) {
    float4 r;
    for (int j = 0; j < 4; j++) r[j] = v[0] * rows[0][j] + v[1] * rows[1][j] + v[2] * rows[2][j];
    return r;
}

// Floor and ceiling of values already clamped to [-8192, 8192].
int32_t floorInt(float x) {
    const int32_t i = int32_t(x);
    // The cast cuts towards zero, which is too high for negative fractions: -1.5 gives -1 and is
    // corrected to -2. ceilInt mirrors this for positive ones.
    return float(i) > x ? i - 1 : i;
}
int32_t ceilInt(float x) {
    const int32_t i = int32_t(x);
    return float(i) < x ? i + 1 : i;
}

int32_t quarter(float value) { return int32_t(std::lround(double(value) * 4.0)); }

// A negative viewport scale swaps the edges, so they are put in order before a rectangle is built.
FixedRect sortedRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return FixedRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

} // namespace

// Copies the raw 16-byte vertices into their slots, then lets addVertices decode them. A batch
// that is empty, passes the last slot or cannot be read is dropped whole.
void RSP::loadVertices(uint32_t address, uint32_t count, uint32_t first) {
    if (first > 255 || first + count > kSlots || count == 0) return;
    const uint32_t resolved = fromSegmentedMasked(address);
    const uint8_t* source = read(resolved, uint64_t(count) * 16);
    if (source == nullptr) return;
    std::memcpy(vertexInput[first], source, size_t(count) * 16);
    addVertices(resolved, first, first + count, VertexForm::Standard);
}

// Expands 12-byte vertices into the 16-byte slot layout so that addVertices can decode both alike.
// Byte 7 is an offset from vertexColorBase to the four colour bytes; a colour byte outside RDRAM
// becomes 0.
void RSP::loadColorTableVertices(uint32_t address, uint32_t count, uint32_t first) {
    if (first > 255 || first + count > kSlots || count == 0) return;
    const uint32_t resolved = fromSegmented(address) & 0x00FFFFFC;
    if (!state->inRDRAM(resolved, uint64_t(count) * 12)) return;
    const uint8_t* rdram = state->rdram;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t v = resolved + 12 * i;
        uint8_t* slot = vertexInput[first + i];
        for (uint32_t field : {0u, 2u, 4u, 8u, 10u}) setConsoleU16(slot, field, consoleU16(rdram, v + field));
        const uint32_t color = vertexColorBase + consoleU8(rdram, v + 7);
        for (uint32_t b = 0; b < 4; b++) {
            setConsoleU8(slot, 12 + b, state->inRDRAM(color + b, 1) ? consoleU8(rdram, color + b) : 0);
        }
    }
    addVertices(resolved, first, first + count, VertexForm::ColorTable);
}

// The first 16 of each vertex's 24 bytes are a standard vertex; a second position follows at byte
// 16. Motion is the first minus the second: x = 100 against 90 gives 10. It is pushed here, and
// addVertices skips its own motion entries for this form.
void RSP::loadExtendedVertices(uint32_t address, uint8_t count, uint8_t first) {
    if (uint32_t(first) + count > kSlots || count == 0) return;
    const uint32_t resolved = fromSegmentedMasked(address);
    const uint8_t* source = read(resolved, uint64_t(count) * 24);
    if (source == nullptr) return;
    DrawData& data = state->workload().drawData;
    for (uint32_t i = 0; i < count; i++) {
        const uint8_t* v = source + 24 * i;
        std::memcpy(vertexInput[first + i], v, 16);
        auto s = [&](uint32_t o) { return float(int16_t(consoleU16(v, o))); };
        data.motion.push_back({s(0) - s(16), s(2) - s(18), s(4) - s(20)});
        data.texcoordMotion.push_back({});
    }
    addVertices(resolved, first, first + count, VertexForm::Extended);
}

// Stream 0 replaces positions and stream 1 motion. base is the vertex address that matches the
// first float of the stream. Both addresses are resolved when a batch is loaded, with the segments
// of that time.
void RSP::setExtendedSlot(bool enabled, uint8_t stream, uint32_t address, uint32_t base) {
    if (stream > 1) return;
    vertexStreamAddress[stream] = address;
    vertexStreamBase[stream] = base;
    vertexStreamEnabled[stream] = enabled ? 1 : 0;
}

void RSP::recordLights(Workload& workload) {
    DrawData& data = workload.drawData;
    lightRecord = uint32_t(data.lights.size());
    // One more than lightCount: the entry after the directional or point lights is the ambient
    // one, which is why the loop includes i = lightCount.
    lightRecordCount = lightCount + 1;
    // The geometry mode bit alone is not enough; the current GBI must support point lights too.
    const bool pointLights = (geometryMode() & kPointLighting) != 0 && state->currentGBIPointLighting() == 1;
    for (uint32_t i = 0; i <= lightCount; i++) {
        const uint8_t* raw = lights[i];
        LightRecord record;
        for (int k = 0; k < 3; k++) {
            static constexpr uint32_t order[3] = {1, 0, 2};
            record.color[k] = float(consoleU8(raw, order[k])) / 255.0f;
            record.colorCopy[k] = float(consoleU8(raw, 4 + order[k])) / 255.0f;
        }
        // A non-zero byte 3 marks a point light, whose 16-bit position starts at byte 8. With zero
        // there, bytes 8 to 10 are a signed direction.
        if (pointLights && consoleU8(raw, 3) != 0) {
            for (int k = 0; k < 3; k++) record.position[k] = float(int16_t(consoleU16(raw, 8 + 2 * k)));
            record.kc = consoleU8(raw, 3);
            record.kl = consoleU8(raw, 7);
            record.kq = consoleU8(raw, 14);
        } else {
            const float d[3] = {float(int8_t(consoleU8(raw, 8))), float(int8_t(consoleU8(raw, 9))),
                                float(int8_t(consoleU8(raw, 10)))};
            // Directions are turned by the extended product just as model transforms are
            // multiplied by it, so both stay in one space.
            const float4 turned = rowTimes(d, extendedProductRows);
            record.position[0] = turned.x;
            record.position[1] = turned.y;
            record.position[2] = turned.z;
        }
        data.lights.emplace_back();
        writeRecord(data.lights.back(), record);
    }
    state->markChanged(ChangeLightCount);
    // Later lit batches reuse lightRecord until a light, the count or an extended matrix changes.
    lightsChanged = 0;
}

// Turns the filled slots into workload vertices. Groups, transforms, projection, lights, fog and
// look-at vectors are recorded first, each only if it changed, because the vertices store their
// indices. Positions then come from the slots or a float stream, and clip, screen and texture
// coordinates are computed from the result.
void RSP::addVertices(uint32_t address, uint32_t first, uint32_t end, VertexForm form) {
    if (end > first && !state->roomForGeometry(end - first, 0)) return;
    Workload& workload = state->workload();
    DrawData& data = workload.drawData;
    // Recorded before the transform, which stores this group's index.
    if (modelViewGroups.dirty != 0) {
        modelViewGroups.workloadIndex = uint32_t(data.groups.size());
        data.groups.push_back(modelViewGroups.records[modelViewGroups.depth - 1]);
        modelViewGroups.dirty = 0;
    }
    const int32_t mvTop = modelViewDepth - 1, projTop = projectionDepth - 1;
    bool newTransform = false;
    if (modelViewProjectionDirty != 0) {
        computeModelViewProjection();
        transformIndex = uint16_t(data.transforms.size());
        data.transforms.push_back(Matrix4x4::multiply(modelViewStack[mvTop], extendedProduct));
        newTransform = true;
    } else if (modelViewProjectionForced != 0) {
        // The combined matrix was set directly, so no model-view matrix matches it. Multiplying by
        // the inverse projection recovers one. The flag is cleared so that following batches share
        // this transform.
        modelViewProjectionForced = 0;
        if (projectionInverseValid == 0) {
            projectionInverse[projTop] = Matrix4x4::inverseOrIdentity(projectionStack[projTop]);
            projectionInverseValid = 1;
        }
        transformIndex = uint16_t(data.transforms.size());
        data.transforms.push_back(Matrix4x4::multiply(
            Matrix4x4::multiply(modelViewProjection, projectionInverse[projTop]), extendedProduct));
        newTransform = true;
    }
    // Number of the batch's first vertex, read before anything is added to transformIndices.
    const uint32_t base = uint32_t(data.transformIndices.size());
    if (newTransform) {
        // Links the matrix's address in memory to its position in modelViewGroupIndices, which has
        // not grown yet. pushTransformGroup searches this map when it edits groups already
        // recorded.
        workload.matrixAddressMap.emplace_back(modelViewPhysical[mvTop], uint32_t(data.modelViewGroupIndices.size()));
        data.modelViewGroupIndices.push_back(modelViewGroups.workloadIndex);
        data.transformGroupIndices.push_back(modelViewGroups.workloadIndex);
        data.transformSegmentedAddresses.push_back(modelViewSegmented[mvTop]);
        data.transformPhysicalAddresses.push_back(modelViewPhysical[mvTop]);
        data.transformVertexCounts.push_back(base);
        workload.transformFirstVertices.push_back(base);
    }
    if (projectionRecord < 0 || projectionChanged != 0 || viewportChanged != 0) {
        // Pending triangles belong to the projection now open, so they are flushed before another
        // one is opened.
        state->flush();
        openProjection(projectionType());
    }
    const uint32_t mode = geometryMode();
    if ((mode & kLighting) != 0) {
        if (lightsChanged != 0) recordLights(workload);
        lightIndex = uint16_t(lightRecord);
        vertexLightCount = uint8_t(lightRecordCount);
    } else {
        lightIndex = 0;
        // A light count of zero marks the vertices as unlit, so the index beside it carries no
        // meaning.
        vertexLightCount = 0;
    }
    if ((mode & kFog) != 0) {
        if (fogChanged != 0) {
            fogRecord = uint32_t(data.fogs.size());
            data.fogs.push_back({fogMultiplier, fogOffset});
            fogChanged = 0;
        }
        // Shifted by one so that 0 can mean no fog: fog record 0 is stored as index 1.
        fogIndex = uint16_t(fogRecord + 1);
    } else {
        fogIndex = 0;
    }
    // Texture generation takes effect only together with lighting.
    const bool textureGen = (mode & kLighting) != 0 && (mode & kTextureGen) != 0;
    if (textureGen) {
        if (lookAtChanged != 0) {
            lookAtRecord = uint32_t(data.lookAts.size());
            float both[8];
            for (int which = 0; which < 2; which++) {
                const float4 turned = rowTimes(lookAt[which], extendedProductRows);
                for (int k = 0; k < 4; k++) both[4 * which + k] = turned[k];
            }
            data.lookAts.emplace_back();
            writeLookAt(data.lookAts.back(), both);
            lookAtChanged = 0;
        }
        // 0 means off. Otherwise the value packs the look-at record and the linear flag above a
        // constant 1: record 3 with linear generation gives 1 + 12 + 2 = 15.
        texGenIndex = uint16_t(1 + 4 * lookAtRecord + ((mode & kTextureGenLinear) != 0 ? 2 : 0));
    } else {
        texGenIndex = 0;
    }
    const size_t firstPosition = data.positions.size();
    for (uint32_t slot = first; slot < end; slot++) {
        const uint8_t* v = vertexInput[slot];
        data.positions.push_back({float(int16_t(consoleU16(v, 0))), float(int16_t(consoleU16(v, 2))),
                                  float(int16_t(consoleU16(v, 4)))});
        data.colors.push_back({{consoleU8(v, 12), consoleU8(v, 13), consoleU8(v, 14), consoleU8(v, 15)}});
        data.projectionIndices.push_back(projectionIndex);
        data.transformIndices.push_back(transformIndex);
        data.fogIndices.push_back(fogIndex);
        data.lightIndices.push_back(lightIndex);
        data.lightCounts.push_back(vertexLightCount);
        data.texGenIndices.push_back(texGenIndex);
        // From here on triangles reach the vertex through its slot. The used bit is cleared
        // because no triangle refers to the new vertex yet, so modifyVertex may change it in
        // place.
        vertexIndices[slot] = base + (slot - first);
        vertexUsed[slot / 64] &= ~(uint64_t(1) << (slot % 64));
        if (form != VertexForm::Extended) {
            data.motion.push_back({});
            data.texcoordMotion.push_back({});
        }
    }
    const uint32_t count = end - first;
    // Size of a source vertex in memory, needed to turn the batch's distance from the stream base
    // into a vertex count.
    const uint32_t stride = form == VertexForm::Standard ? 16 : form == VertexForm::ColorTable ? 12 : 24;
    for (int stream = 0; stream < 2; stream++) {
        if (vertexStreamEnabled[stream] == 0) continue;
        // A batch below its stream's base, or floats running past RDRAM, keep their positions.
        const uint32_t streamBase = fromSegmentedMasked(vertexStreamBase[stream]);
        if (address < streamBase) continue;
        // Three floats per vertex: a standard batch 160 bytes past the base starts at vertex 10,
        // so k = 30 and the floats begin 120 bytes into the stream.
        const uint64_t k = uint64_t((address - streamBase) / stride) * 3;
        const uint64_t floats = uint64_t(fromSegmentedMasked(vertexStreamAddress[stream])) + 4 * k;
        if (!state->inRDRAM(floats, uint64_t(count) * 12)) continue;
        // This batch's motion is the last count entries of its array, whichever function pushed
        // them. The copy has to come before the loop below, which projects the final positions.
        float3* target = stream == 0 ? &data.positions[firstPosition] : &data.motion[data.motion.size() - count];
        std::memcpy(target, state->fromRDRAM(uint32_t(floats)), size_t(count) * 12);
    }
    const Viewport& vp = viewportStack[viewportDepth - 1];
    for (uint32_t i = 0; i < count; i++) {
        const float3& p = data.positions[firstPosition + i];
        const mat4& m = modelViewProjection;
        float4 clip;
        // (x, y, z, 1) x MVP, kept here so the loop vectorises.
        for (int j = 0; j < 4; j++) clip[j] = p.x * m[0][j] + p.y * m[1][j] + p.z * m[2][j] + m[3][j];
        data.clipPositions.push_back(clip);
        // Perspective division, then viewport scale and translation; y is negated because screen
        // rows count downwards. A w of zero or less gives no usable point here, and drawTriangle
        // leaves such corners out by their clip w.
        data.screenPositions.push_back({clip.x / clip.w * vp.scale[0] + vp.translate[0],
                                        -clip.y / clip.w * vp.scale[1] + vp.translate[1],
                                        clip.z / clip.w * vp.scale[2] + vp.translate[2], 0.0f});
        if (textureGen) {
            // With generation on there are no coordinates to scale yet, so the raw scales are
            // stored in their place.
            data.texcoords.push_back({float(textureScaleS), float(textureScaleT)});
        } else {
            const uint8_t* v = vertexInput[first + i];
            // 2097152 is 65536 x 32: the scale is a 16-bit fraction and the coordinate counts 1/32
            // texel. 1024 with a scale of 32768 gives 16 texels.
            data.texcoords.push_back({float(double(int16_t(consoleU16(v, 8))) * textureScaleS / 2097152.0),
                                      float(double(int16_t(consoleU16(v, 10))) * textureScaleT / 2097152.0)});
        }
    }
}

// Slots keep their vertex numbers when a workload ends, so a number has to be checked against the
// vertices now present. The slot test comes first because it guards the array access.
bool RSP::slotInWorkload(uint32_t slot) const {
    return slot < kSlots && vertexIndices[slot] < state->workload().drawData.transformIndices.size();
}

// Gives the slot a private duplicate of its vertex. Triangles already drawn keep the old number,
// and clearing the used bit lets further changes edit the duplicate directly.
void RSP::copyVertex(uint32_t slot) {
    if (!state->roomForGeometry(1, 0)) return;
    DrawData& d = state->workload().drawData;
    const uint32_t v = vertexIndices[slot];
    d.positions.push_back(d.positions[v]);
    d.motion.push_back(d.motion[v]);
    d.colors.push_back(d.colors[v]);
    d.texcoords.push_back(d.texcoords[v]);
    d.texcoordMotion.push_back(d.texcoordMotion[v]);
    d.projectionIndices.push_back(d.projectionIndices[v]);
    d.transformIndices.push_back(d.transformIndices[v]);
    d.fogIndices.push_back(d.fogIndices[v]);
    d.lightIndices.push_back(d.lightIndices[v]);
    d.lightCounts.push_back(d.lightCounts[v]);
    d.texGenIndices.push_back(d.texGenIndices[v]);
    d.clipPositions.push_back(d.clipPositions[v]);
    d.screenPositions.push_back(d.screenPositions[v]);
    vertexIndices[slot] = uint32_t(d.transformIndices.size() - 1);
    vertexUsed[slot / 64] &= ~(uint64_t(1) << (slot % 64));
}

// Changes one attribute of a loaded vertex; the byte offset says which. If a triangle already uses
// the vertex, a copy is changed instead, so the earlier triangle keeps its look.
void RSP::modifyVertex(uint32_t slot, uint32_t offset, uint32_t value) {
    if (!slotInWorkload(slot)) return;
    if ((vertexUsed[slot / 64] >> (slot % 64)) & 1) copyVertex(slot);
    DrawData& d = state->workload().drawData;
    // Read after copyVertex, which may have given the slot a new number.
    const uint32_t v = vertexIndices[slot];
    switch (offset) {
    case 16:
        d.colors[v] = {{uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)}};
        // Fog and lighting are switched off for this vertex so that they do not replace the colour
        // just given.
        d.fogIndices[v] = d.lightIndices[v] = 0;
        d.lightCounts[v] = 0;
        break;
    case 20:
        // s is in the upper half and t in the lower, in 1/32 texel. The texture scale is not
        // applied, and clearing the generation index makes these coordinates count.
        d.texcoords[v] = {float(int16_t(value >> 16)) / 32.0f, float(int16_t(value)) / 32.0f};
        d.texGenIndices[v] = 0;
        break;
    case 24:
        // Overrides are stored as pairs, a key and the raw word. The key is twice the vertex
        // number for x and y and one more for z: vertex 7 uses 14 and 15.
        d.screenOverrides.push_back(v * 2);
        d.screenOverrides.push_back(value);
        // Quarter pixels, signed: 640 becomes 160.
        d.screenPositions[v].x = float(int16_t(value >> 16)) / 4.0f;
        d.screenPositions[v].y = float(int16_t(value)) / 4.0f;
        break;
    case 28:
        d.screenOverrides.push_back(v * 2 + 1);
        d.screenOverrides.push_back(value);
        d.screenPositions[v].z = float(value) / 65536.0f;
        break;
    default:
        break;
    }
}

bool RSP::branchesForced() const { return forceBranch != 0 || state->enhancements().f3dexForceBranch; }

// True when the vertex is nearer than the given depth. Forced branches come first, so they succeed
// even for a slot without a vertex in this workload.
bool RSP::branchLessZ(uint32_t slot, uint32_t zValue) const {
    if (branchesForced()) return true;
    if (!slotInWorkload(slot)) return false;
    const float z = state->workload().drawData.screenPositions[vertexIndices[slot]].z;
    // zValue is 16.16, and the 1024 undoes the division made when the viewport was loaded. A z of
    // 0.5 compares as 512, so 0x02000000, which is 512.0, does not branch.
    return double(zValue) / 65536.0 > double(z) * 1024.0;
}

bool RSP::branchW(uint32_t slot, uint32_t wValue) const {
    if (branchesForced()) return true;
    if (!slotInWorkload(slot)) return false;
    // Compares the clip w from before the division with a signed whole number.
    return state->workload().drawData.clipPositions[vertexIndices[slot]].w < float(int32_t(wValue));
}

void RSP::setLight(uint32_t index, uint32_t address) {
    if (index >= kLights) return;
    const uint8_t* source = read(fromSegmentedMasked(address), 16);
    if (source == nullptr) return;
    // Kept as raw bytes; recordLights decodes them at the next lit batch, when the geometry mode
    // decides between point light and direction.
    std::memcpy(lights[index], source, 16);
    lightsChanged = 1;
}

void RSP::setLightColor(uint32_t index, uint32_t value) {
    if (index >= kLights) return;
    // Each light holds its colour twice and both copies are set. The whole word is written, so
    // bytes 3 and 7, read as kc and kl for point lights, change as well.
    std::memcpy(lights[index], &value, 4);
    std::memcpy(lights[index] + 4, &value, 4);
    lightsChanged = 1;
}

void RSP::setLightCount(uint32_t count) {
    // Seven lights and the ambient one fill the record array.
    lightCount = std::min<uint32_t>(count & 0xFF, kLights - 1);
    lightsChanged = 1;
}

void RSP::setLookAt(uint32_t which, uint32_t address) {
    if (which > 1) return;
    const uint8_t* source = read(fromSegmentedMasked(address), 16);
    if (source == nullptr) return;
    const float d[3] = {float(int8_t(consoleU8(source, 8))), float(int8_t(consoleU8(source, 9))),
                        float(int8_t(consoleU8(source, 10)))};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Normalises the signed byte direction, (0, 0, 127) becoming (0, 0, 1). A zero vector stays
    // zero instead of being divided by its length.
    for (int k = 0; k < 3; k++) lookAt[which][k] = length > 0.0f ? d[k] / length : 0.0f;
    lookAtChanged = 1;
}

// Takes the vectors as given, without the normalisation of setLookAt.
void RSP::setLookAtDirections(const float (&x)[3], const float (&y)[3]) {
    std::memcpy(lookAt[0], x, sizeof(x));
    std::memcpy(lookAt[1], y, sizeof(y));
    lookAtChanged = 1;
}

void RSP::setFog(int16_t multiplier, int16_t offset) {
    fogMultiplier = float(multiplier);
    fogOffset = float(offset);
    fogChanged = 1;
}

// Appends one triangle to the current draw call and grows the areas its framebuffer pair tracks.
// a, b and c are slots, or vertex numbers of this workload when direct is set, as endVertexTest
// needs. Refusals come first, so a dropped triangle changes no state.
void RSP::drawTriangle(uint32_t a, uint32_t b, uint32_t c, bool direct) {
    const uint32_t mode = geometryMode();
    // With both faces culled nothing can show. The test for zero matters: a mask of 0 would
    // otherwise match any mode and drop each triangle.
    if (cullBothMask != 0 && (mode & cullBothMask) == cullBothMask) return;
    Workload& workload = state->workload();
    DrawData& data = workload.drawData;
    const uint32_t vertexCount = uint32_t(data.transformIndices.size());
    uint32_t v[3] = {a, b, c};
    if (!direct) {
        // A slot out of range becomes a number that the check below is bound to reject.
        for (uint32_t& slot : v) slot = slot < kSlots ? vertexIndices[slot] : UINT32_MAX;
    }
    // Slots keep numbers of earlier workloads, and raw numbers may be anything: such a
    // triangle names no vertex of this workload.
    for (uint32_t index : v) {
        if (index >= vertexCount) return;
    }
    if (!state->roomForGeometry(0, 1)) return;
    state->rdp.applyImageChanges();
    const uint32_t type = projectionType();
    // A rectangle drawn since the last triangle leaves its own projection last in the pair, so a
    // match cannot be assumed even when no matrix changed.
    if (!workload.framebufferPairs[workload.lastFramebufferPairIndex()].lastProjectionMatches(projectionIndex, type)) {
        state->flush();
        openProjection(type);
    }
    DrawCallRecord& call = state->drawCall;
    // The draw call is compared rather than a flag, because setTexture marks nothing and the RDP's
    // selectTiles writes the same fields for rectangles.
    if (call.textureOn != textureOn || call.textureTile != textureTile || call.textureLevels != textureLevels) {
        call.textureOn = textureOn;
        call.textureTile = textureTile;
        call.textureLevels = textureLevels;
        state->markChanged(ChangeTexture);
    }
    if (state->flushIfChanged()) state->applyChanges();
    // With front culling alone the corners are reversed, (a, b, c) becoming (c, b, a), so the
    // winding test further down has to know just one direction.
    if (cullFrontMask != 0 && (mode & cullBothMask) == cullFrontMask) std::swap(v[0], v[2]);
    if (!direct) {
        // Marked once the triangle is certain to be added; modifyVertex then copies these vertices
        // before changing them. The slots are in range here, since others were rejected above.
        for (uint32_t slot : {a, b, c}) vertexUsed[slot / 64] |= uint64_t(1) << (slot % 64);
    }
    data.triangleIndices.insert(data.triangleIndices.end(), v, v + 3);
    const bool textured = call.head.tileCount != 0;
    for (uint32_t index : v) {
        if (textured) state->rdp.growTextureBounds(data.texcoords[index].x, data.texcoords[index].y);
        const uint16_t transform = data.transformIndices[index];
        // Tracks the lowest and highest transform index the call uses.
        call.head.firstTransform = std::min(call.head.firstTransform, transform);
        call.head.lastTransform = std::max(call.head.lastTransform, transform);
    }
    const float4* screen[3] = {&data.screenPositions[v[0]], &data.screenPositions[v[1]], &data.screenPositions[v[2]]};
    uint32_t behind = 0;
    bool unbounded = false, large = false;
    for (int k = 0; k < 3; k++) {
        // Division by a w of zero or less puts the point in the wrong place, so such corners are
        // counted and not measured.
        if (data.clipPositions[v[k]].w <= 0.0f) {
            behind++;
            continue;
        }
        const float x = screen[k]->x, y = screen[k]->y;
        if (std::isnan(x) || std::isnan(y)) unbounded = true;
        // 16777216 is 4096 squared, so this finds corners 4096 pixels or more from the origin
        // without taking a root. The winding test is skipped for them.
        if (x * x >= 16777216.0f || y * y >= 16777216.0f) large = true;
    }
    // With one or two corners behind, or a NaN, the corners do not enclose what is drawn, so the
    // area falls back to the whole scissor. With all three behind, the triangle adds no drawn
    // area.
    const bool partial = behind == 1 || behind == 2 || unbounded;
    bool visible = behind < 3;
    if ((mode & cullBothMask) != 0 && behind == 0 && !unbounded && !large) {
        const float abx = screen[1]->x - screen[0]->x, aby = screen[1]->y - screen[0]->y;
        const float acx = screen[2]->x - screen[0]->x, acy = screen[2]->y - screen[0]->y;
        // Twice the signed area, zero included as visible. Corners (0, 0), (0, 10), (10, 0) give
        // 100 and pass; the reverse order gives -100. This affects the tracked areas and the
        // histogram; the triangle itself is already in the list.
        visible = aby * acx - acy * abx >= 0.0f;
    }
    FramebufferPair& pair = workload.framebufferPairs[workload.lastFramebufferPairIndex()];
    const RDP& rdp = state->rdp;
    const FixedRect& scissor = rdp.scissors[rdp.scissorDepth - 1];
    const Viewport& vp = viewportStack[viewportDepth - 1];
    updateTriangleRects();
    if (!scissor.isNull()) {
        // Merged even for a triangle found not visible.
        const FixedRect area = triangleRects_.viewportRect.intersection(scissor);
        if (!area.isNull()) pair.viewportScissorArea.merge(area);
    }
    if (state->triangleHistogram != nullptr && visible && !partial && type == 1) {
        const float x0 = std::min({screen[0]->x, screen[1]->x, screen[2]->x});
        const float x1 = std::max({screen[0]->x, screen[1]->x, screen[2]->x});
        // The viewport's left edge and width use the absolute scale, so a mirrored viewport gives
        // the same range.
        state->triangleHistogram->add(&pair, x0, x1, vp.translate[0] - std::fabs(vp.scale[0]), 2.0f * std::fabs(vp.scale[0]));
    }
    if (visible && !scissor.isNull()) {
        if (!(pair.scissor == scissor)) pair.mergeScissor(scissor);
        FixedRect bounds = scissor;
        if (!partial) {
            float x0 = 8192.0f, y0 = 8192.0f, x1 = -8192.0f, y1 = -8192.0f;
            for (const float4* p : screen) {
                // The clamp gives floorInt and ceilInt the range they require and keeps the
                // multiplication by 4 far from overflow. Corners spanning x = 10.3 to 20.1 give 40
                // to 84, whole pixels in quarter units.
                const float x = std::clamp(p->x, -8192.0f, 8192.0f), y = std::clamp(p->y, -8192.0f, 8192.0f);
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
            bounds = FixedRect(floorInt(x0) * 4, floorInt(y0) * 4, ceilInt(x1) * 4, ceilInt(y1) * 4).intersection(scissor);
        }
        bounds = bounds.intersection(triangleRects_.clipRect);
        if (!bounds.isNull()) {
            pair.drawnArea.merge(bounds);
            if ((rdp.otherModeL & kDepthUpdate) != 0) pair.depthWrittenArea.merge(bounds);
        }
    }
    state->triangleCount++;
}

// Recomputes the viewport and clip rectangles only when the viewport or the ratios differ from
// those of the last call, since drawTriangle asks for them with each triangle.
void RSP::updateTriangleRects() {
    const Viewport& vp = viewportStack[viewportDepth - 1];
    TriangleRects& r = triangleRects_;
    if (r.valid && std::memcmp(&r.viewport, &vp, sizeof(vp)) == 0 &&
        std::memcmp(r.clipRatios, clipRatios, sizeof(clipRatios)) == 0) {
        return;
    }
    r.viewport = vp;
    std::memcpy(r.clipRatios, clipRatios, sizeof(clipRatios));
    r.valid = true;
    r.viewportRect = sortedRect(quarter(vp.translate[0] - vp.scale[0]), quarter(vp.translate[1] - vp.scale[1]),
                                quarter(vp.translate[0] + vp.scale[0]), quarter(vp.translate[1] + vp.scale[1]));
    // Subtracting works for both corners because entries 2 and 3 are negative. Scale and
    // translation of 160 with ratios 1 and -1 give 0 to 320 pixels, stored as 0 to 1280; ratios 2
    // and -2 give -160 to 480.
    r.clipRect = sortedRect(quarter(vp.translate[0] - clipRatios[0] * vp.scale[0]),
                            quarter(vp.translate[1] - clipRatios[1] * vp.scale[1]),
                            quarter(vp.translate[0] - clipRatios[2] * vp.scale[0]),
                            quarter(vp.translate[1] - clipRatios[3] * vp.scale[1]));
}

// Draws a triangle made of one vertex three times, with the test mode set just for that draw.
// Marking the change before and after keeps the test apart from the geometry around it.
void RSP::beginVertexTest(uint8_t slot) {
    if (!slotInWorkload(slot)) return;
    vertexTestMode = 1;
    // The vertex number is kept, not the slot, because the slot may be loaded again before
    // endVertexTest.
    vertexTestVertex = vertexIndices[slot];
    state->markChanged(ChangeVertexTest);
    drawTriangle(slot, slot, slot, false);
    vertexTestMode = 0;
    state->markChanged(ChangeVertexTest);
}

void RSP::endVertexTest() {
    vertexTestMode = 2;
    state->markChanged(ChangeVertexTest);
    // Passed as a direct number; drawTriangle ignores it if this workload has no such vertex.
    drawTriangle(vertexTestVertex, vertexTestVertex, vertexTestVertex, true);
    vertexTestMode = 0;
    state->markChanged(ChangeVertexTest);
}

// Adds a projection to the current framebuffer pair. Matrices and viewport are written only if
// they changed; otherwise the pair refers to the existing projectionIndex. Callers flush first, so
// pending triangles stay with the previous projection.
void RSP::openProjection(uint32_t type) {
    Workload& workload = state->workload();
    DrawData& data = workload.drawData;
    // Written ahead of the projection data, which stores the group's index.
    if (projectionGroups.dirty != 0) {
        projectionGroups.workloadIndex = uint32_t(data.groups.size());
        data.groups.push_back(projectionGroups.records[projectionGroups.depth - 1]);
        projectionGroups.dirty = 0;
    }
    if (projectionChanged != 0 || viewportChanged != 0) {
        const int32_t top = projectionDepth - 1;
        // The arrays below get their entries together, so this one index finds the view,
        // projections, viewport and origin alike. clipRatioSets takes four values each time.
        projectionIndex = uint16_t(data.views.size());
        workload.matrixAddressMap.emplace_back(projectionPhysical[top], uint32_t(data.projectionGroupIndices.size()));
        // The inverses undo the extended product that addVertices multiplied into the model
        // transforms.
        data.views.push_back(Matrix4x4::multiply(extendedMatrix1Inverse, projectionView[top]));
        data.projections.push_back(Matrix4x4::multiply(extendedMatrix0Inverse, projectionPure[top]));
        data.projectionTransforms.push_back(Matrix4x4::multiply(extendedProductInverse, projectionStack[top]));
        data.projectionGroupIndices.push_back(projectionGroups.workloadIndex);
        const Viewport& vp = viewportStack[viewportDepth - 1];
        data.viewports.push_back(ViewportRecord{{vp.scale[0], vp.scale[1], vp.scale[2], 0.0f},
                                                {vp.translate[0], vp.translate[1], vp.translate[2], 0.0f}});
        data.viewportOrigins.push_back(viewportOrigins[viewportDepth - 1]);
        data.clipRatioSets.insert(data.clipRatioSets.end(), clipRatios, clipRatios + 4);
        projectionChanged = 0;
        viewportChanged = 0;
    }
    projectionRecord =
        int32_t(workload.framebufferPairs[workload.lastFramebufferPairIndex()].addProjection(projectionIndex, type));
}

namespace {
// The thirteen settings in record order, from their bits of the command's second word.
void decodeGroupSettings(uint32_t fields, uint8_t (&settings)[13]) {
    static constexpr uint8_t positions[13] = {2, 3, 5, 7, 9, 11, 13, 22, 15, 24, 17, 20, 19};
    for (int i = 0; i < 13; i++) {
        // The first and last settings are single bits, the rest are two bits wide: settings[1] is
        // read from bits 3 and 4, so fields = 0x18 makes it 3. Positions do not rise steadily, so
        // the table's order matters.
        const uint32_t bits = i == 0 || i == 12 ? 1 : 2;
        settings[i] = uint8_t(bitField(fields, positions[i], bits));
    }
}
} // namespace

// Without edit, sets the top group, after a push if asked; at full depth the push is dropped and
// the top is overwritten. The record reaches the workload with the next vertices or projection.
// With edit, identifier is a matrix address, and groups already recorded for that matrix get new
// settings.
void RSP::pushTransformGroup(uint32_t identifier, uint32_t fields, uint8_t push, uint8_t projection, bool edit) {
    uint8_t settings[13];
    decodeGroupSettings(fields, settings);
    if (!edit) {
        GroupStack& stack = projection != 0 ? projectionGroups : modelViewGroups;
        // The new entry needs no copy of the one below, because identifier and settings are both
        // written next.
        if (push != 0 && stack.depth < GroupStack::kDepth) stack.depth++;
        GroupRecord& top = stack.records[stack.depth - 1];
        top.identifier = identifier;
        std::memcpy(top.settings, settings, sizeof(settings));
        stack.dirty = 1;
        return;
    }
    const uint32_t address = fromSegmentedMasked(identifier);
    Workload& workload = state->workload();
    DrawData& data = workload.drawData;
    for (const auto& [matrix, position] : workload.matrixAddressMap) {
        if (matrix != address) continue;
        // The address map holds positions from both the transform and the projection lists. A
        // position beyond the projection list is looked up in the model-view list instead.
        const std::vector<uint32_t>& list = projection != 0 && position < data.projectionGroupIndices.size()
                                                ? data.projectionGroupIndices
                                                : data.modelViewGroupIndices;
        if (position >= list.size() || list[position] >= data.groups.size()) continue;
        GroupRecord& group = data.groups[list[position]];
        // Only groups recorded with a last setting of 1 accept an edit. That setting is replaced
        // too, so the new value decides whether another edit can follow.
        if (group.settings[12] == 1) std::memcpy(group.settings, settings, sizeof(settings));
    }
}

void RSP::popTransformGroup(uint8_t count, bool projection) {
    GroupStack& stack = projection ? projectionGroups : modelViewGroups;
    // The bottom group stays: at depth 2 a count of 5 pops 1. The dirty flag then makes the
    // uncovered group be recorded again as a new entry.
    const int32_t pops = std::min<int32_t>(count, stack.depth - 1);
    if (pops <= 0) return;
    stack.depth -= pops;
    stack.dirty = 1;
}

} // namespace QELD
