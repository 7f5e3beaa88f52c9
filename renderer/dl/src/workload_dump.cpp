/*
 * Turns a workload into one ordered JSON object with three parts: the draw data's lists, the
 * framebuffer pairs with their projections, and the draw calls. The vec overloads each convert one
 * element and list applies them to a whole vector, while records kept as raw bytes are first read
 * back into their struct. Keys keep the order in which they are added, so two dumps can be
 * compared as text.
 */
#include "qeld/dl/workload_dump.h"

#include "qeld/dl/draw_call_record.h"

namespace QELD {

namespace {

using json = nlohmann::ordered_json;

json vec(const float4& v) { return json::array({v.x, v.y, v.z, v.w}); }
json vec(const float3& v) { return json::array({v.x, v.y, v.z}); }
json vec(const float2& v) { return json::array({v.x, v.y}); }
json vec(const u8x4& v) { return json::array({v.v[0], v.v[1], v.v[2], v.v[3]}); }
json vec(const mat4& m) { return json::array({vec(m[0]), vec(m[1]), vec(m[2]), vec(m[3])}); }
json vec(const ViewportRecord& v) { return json{{"scale", vec(v.scale)}, {"translate", vec(v.translate)}}; }
json vec(const GroupRecord& g) {
    return json{{"identifier", g.identifier}, {"settings", std::vector<uint32_t>(g.settings, g.settings + 13)}};
}
// The byte size alone picks the overload: 48 bytes are read as a light and 72 as a texture.
// Another record type of either size would be dumped under the wrong field names.
json vec(const RecordBytes<48>& bytes) {
    const LightRecord l = readRecord<LightRecord>(bytes);
    return json{{"position", std::vector<float>(l.position, l.position + 3)},
                {"color", std::vector<float>(l.color, l.color + 3)},
                {"kc", l.kc}, {"kl", l.kl}, {"kq", l.kq}};
}
json vec(const RecordBytes<72>& bytes) {
    const TextureRecord t = readRecord<TextureRecord>(bytes);
    return json{{"tile", json(t.tile)}, {"sampled", t.sampled}, {"maskS", t.maskS}, {"maskT", t.maskT},
                {"clampS", t.clampS}, {"clampT", t.clampT}, {"tmemSize", t.tmemSize}, {"overTMEM", t.overTMEM},
                {"bounds", {t.minS, t.minT, t.maxS, t.maxT}}};
}
template <typename T>
json list(const std::vector<T>& values) {
    json out = json::array();
    for (const T& v : values) {
        // Plain numbers go in as they are; other element types need a vec overload declared above
        // this template, because lookup at instantiation does not search the unnamed namespace.
        if constexpr (std::is_arithmetic_v<T>) {
            out.push_back(v);
        } else {
            out.push_back(vec(v));
        }
    }
    return out;
}
json rect(const FixedRect& r) {
    // An empty rectangle becomes JSON null, so it cannot be mistaken for one with real edges.
    if (r.isNull()) return nullptr;
    return json::array({r.left, r.top, r.right, r.bottom});
}

} // namespace

nlohmann::ordered_json WorkloadDump::toJson(const Workload& w) {
    const DrawData& d = w.drawData;
    json out;
    // ordered_json stores its members in a vector, so adding a key to out can move the values
    // already there. Finish with this reference before the next out[...] adds a key; the same
    // holds for pairs below.
    json& lists = out["lists"];
// The member's name is also the JSON key, so renaming a list in DrawData changes the output.
#define QELD_DUMP(name) lists[#name] = list(d.name);
    QELD_DUMP(positions)
    QELD_DUMP(motion)
    QELD_DUMP(texcoords)
    QELD_DUMP(colors)
    QELD_DUMP(projectionIndices)
    QELD_DUMP(transformIndices)
    QELD_DUMP(fogIndices)
    QELD_DUMP(lightIndices)
    QELD_DUMP(lightCounts)
    QELD_DUMP(texGenIndices)
    QELD_DUMP(clipPositions)
    QELD_DUMP(screenPositions)
    QELD_DUMP(triangleIndices)
    QELD_DUMP(transforms)
    QELD_DUMP(views)
    QELD_DUMP(projections)
    QELD_DUMP(projectionTransforms)
    QELD_DUMP(fogs)
    QELD_DUMP(lights)
    QELD_DUMP(groups)
    QELD_DUMP(modelViewGroupIndices)
    QELD_DUMP(projectionGroupIndices)
    QELD_DUMP(viewports)
    QELD_DUMP(viewportOrigins)
    QELD_DUMP(clipRatioSets)
    QELD_DUMP(screenOverrides)
    QELD_DUMP(textures)
#undef QELD_DUMP
    json& pairs = out["framebufferPairs"];
    pairs = json::array();
    // Stops at the smaller of the count and the vector's size: entries past the count are left out
    // of the dump.
    for (uint32_t i = 0; i < w.framebufferPairCount && i < w.framebufferPairs.size(); i++) {
        const FramebufferPair& p = w.framebufferPairs[i];
        json projections = json::array();
        for (uint32_t k = 0; k < p.projectionCount; k++) {
            const ProjectionRecord& r = p.projections[k];
            projections.push_back({{"type", r.type}, {"projectionIndex", r.projectionIndex}, {"drawCalls", r.drawCalls}});
        }
        pairs.push_back({{"colorAddress", p.colorAddress}, {"format", p.format}, {"size", p.size}, {"width", p.width},
                         {"depthAddress", p.depthAddress}, {"drawCallCount", p.drawCallCount},
                         {"projections", projections}, {"drawnArea", rect(p.drawnArea)},
                         {"viewportScissorArea", rect(p.viewportScissorArea)},
                         {"depthWrittenArea", rect(p.depthWrittenArea)}, {"scissor", rect(p.scissor)}});
    }
    json& calls = out["drawCalls"];
    calls = json::array();
    for (const RecordBytes<404>& bytes : d.drawCalls) {
        const DrawCallRecord c = readRecord<DrawCallRecord>(bytes);
        // An initialiser list whose elements are all pairs starting with a string becomes an
        // object; a list of two numbers, such as the combine words, becomes an array.
        calls.push_back({{"identifier", c.identifier}, {"combine", {c.head.combinerLow, c.head.combinerHigh}},
                         {"otherMode", {c.head.otherModeLow, c.head.otherModeHigh}},
                         {"geometryMode", c.head.geometryMode},
                         {"transforms", {c.head.firstTransform, c.head.lastTransform}},
                         {"triangleCount", c.head.triangleCount}, {"firstFaceIndex", c.head.firstFaceIndex},
                         {"tiles", {c.head.firstTile, c.head.tileCount}}, {"changeMask", c.changeMask}});
    }
    return out;
}

} // namespace QELD
