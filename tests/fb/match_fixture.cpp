/*
 * Builds workloads from JSON, runs them through matching and flattens the outcome into bytes that
 * can be compared. A batch is loaded into ring slots, grouped on one of two match states and
 * matched against the other, so batches have to run in document order: a result rests on the state
 * the batch before left behind. Loading resets a workload first and then fills it in a fixed
 * order, since some steps size lists that later steps overwrite or empty. The byte form carries no
 * field names, so the order of writing is part of the format.
 */
#include "match_fixture.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <limits>

namespace QELD::test {

namespace {

// JSON has no literal for NaN or infinity, so these come as strings. Another string falls through
// to get<float>, which throws a type error.
float number(const nlohmann::json& v) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
    }
    return v.get<float>();
}

// Copies the object's memory as it is, in host byte order and with any padding, so T has to be
// trivially copyable.
template <typename T>
void append(std::vector<uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Goes field by field, so padding between the members can't make two equal decompositions differ.
void appendDecomposition(std::vector<uint8_t>& out, const MatrixDecomposition& d) {
    for (const float4* v : {&d.quaternion, &d.scale, &d.skew, &d.translation, &d.perspective}) append(out, *v);
    append(out, d.flip);
    append(out, d.valid);
}

void appendInterpolation(std::vector<uint8_t>& out, const TransformInterpolation& r) {
    appendDecomposition(out, r.slots[0]);
    appendDecomposition(out, r.slots[1]);
    append(out, r.velocity);
    append(out, r.angle);
    for (uint8_t b : {r.currentSlot, r.translationFlag, r.rotationFlag, r.scaleFlag, r.skewFlag, r.perspectiveFlag,
                      r.decomposeFlag, r.unused, r.matched}) {
        append(out, b);
    }
    append(out, r.previousIndex);
}

} // namespace

// The object form sets a uniform scale and a translation that is not scaled: translate [1, 2, 3]
// with scale 2 gives the diagonal 2, 2, 2, 1 and row 3 as 1, 2, 3, 1. The array form holds 16
// numbers row by row, so value[6] becomes m[1][2].
mat4 matrixFromJson(const nlohmann::json& value) {
    mat4 m = mat4::identity();
    if (value.is_object()) {
        // {"translate": [x, y, z], "scale": s}
        const float s = value.contains("scale") ? number(value["scale"]) : 1.0f;
        for (int i = 0; i < 3; i++) m[i][i] = s;
        if (value.contains("translate")) {
            for (int i = 0; i < 3; i++) m[3][i] = number(value["translate"][i]);
        }
        return m;
    }
    for (int i = 0; i < 16; i++) m[i / 4][i % 4] = number(value[i]);
    return m;
}

void loadWorkload(const nlohmann::json& o, Workload& w) {
    w.reset();
    DrawData& d = w.drawData;
    // A missing key keeps what reset left in the list, while an empty array empties it.
    auto matrices = [&](const char* key, std::vector<mat4>& list) {
        if (!o.contains(key)) return;
        list.clear();
        for (const auto& m : o[key]) list.push_back(matrixFromJson(m));
    };
    matrices("views", d.views);
    matrices("projections", d.projections);
    matrices("merged", d.projectionTransforms);
    matrices("transforms", d.transforms);
    auto numbers = [&](const char* key, auto& list) {
        if (!o.contains(key)) return;
        list.clear();
        for (const auto& v : o[key]) list.push_back(v.get<typename std::decay_t<decltype(list)>::value_type>());
    };
    numbers("transformGroups", d.transformGroupIndices);
    numbers("viewGroups", d.projectionGroupIndices);
    numbers("firstVertices", w.transformFirstVertices);
    numbers("faces", d.triangleIndices);
    numbers("texGen", d.texGenIndices);
    if (o.contains("groups")) {
        d.groups.clear();
        // The position in this table is the index into MatrixGroup::settings, so both have to keep
        // the same order. A setting that the object omits keeps its default from MatrixGroup.
        static const char* names[] = {"decompose", "POS", "ROT", "SCA", "SKEW", "PERSP", "VERT",
                                      "TC",        "TILE", "LOOKAT", "ORDER", "ASPECT", "EDIT"};
        for (const auto& g : o["groups"]) {
            MatrixGroup group;
            group.identifier = g.value("id", 0xFFFFFFFFu);
            for (uint32_t s = 0; s < MatrixGroupSettingCount; s++) {
                if (g.contains(names[s])) group.settings[s] = g[names[s]].get<uint8_t>();
            }
            d.groups.push_back(group);
        }
    }
    if (o.contains("positions")) {
        for (const auto& p : o["positions"]) d.positions.push_back({number(p[0]), number(p[1]), number(p[2])});
        // The per-vertex lists take their length from positions. This has to come before
        // vertexTransforms is read below, because assign would set those indices back to 0, and
        // before noDeltaArrays, which empties the two motion lists again.
        d.transformIndices.assign(d.positions.size(), 0);
        d.motion.assign(d.positions.size(), {});
        d.texcoordMotion.assign(d.positions.size(), {});
        if (!o.contains("texcoords")) d.texcoords.assign(d.positions.size(), {});
    }
    if (o.contains("texcoords")) {
        for (const auto& t : o["texcoords"]) d.texcoords.push_back({number(t[0]), number(t[1])});
    }
    numbers("vertexTransforms", d.transformIndices);
    if (o.value("noDeltaArrays", false)) {
        d.motion.clear();
        d.texcoordMotion.clear();
    }
    if (o.contains("periods")) w.texcoordPeriods[0] = number(o["periods"][0]), w.texcoordPeriods[1] = number(o["periods"][1]);
    for (const auto& c : o.value("drawCalls", nlohmann::json::array())) {
        DrawCallHead head;
        head.firstTransform = c["transforms"][0].get<uint16_t>();
        head.lastTransform = c["transforms"][1].get<uint16_t>();
        if (c.contains("tiles")) head.firstTile = c["tiles"][0], head.tileCount = c["tiles"][1];
        head.triangleCount = c.value("triangles", 1u);
        head.combinerLow = c.value("combiner", 0u);
        head.geometryMode = c.value("geometry", 0u);
        head.firstFaceIndex = c.value("face", 0u);
        d.drawCalls.emplace_back();
        writeDrawCallHead(d.drawCalls.back(), head);
    }
    for (const auto& t : o.value("tiles", nlohmann::json::array())) {
        RDPTile tile{};
        // "wrap" in texels (a power of two, 0 for none), as masks.
        const std::vector<uint32_t> wrap = t.value("wrap", std::vector<uint32_t>{0, 0});
        // The mask is the base-2 logarithm of the period: 32 texels give 5. Zero is handled apart
        // because countr_zero(0u) returns 32.
        tile.masks = wrap[0] != 0 ? std::countr_zero(wrap[0]) : 0;
        tile.maskt = wrap[1] != 0 ? std::countr_zero(wrap[1]) : 0;
        tile.cms = int32_t(t.value("clamp", std::vector<uint32_t>{0, 0})[0]);
        tile.cmt = int32_t(t.value("clamp", std::vector<uint32_t>{0, 0})[1]);
        tile.address = int32_t(t.value("id", 0u));
        tile.fmt = int32_t(t.value("fmt", 0u));
        tile.siz = int32_t(t.value("siz", 0u));
        tile.shifts = t.value("shift", 0.0f);
        const auto& c = t["coords"];
        tile.uls = number(c[0]), tile.ult = number(c[1]), tile.lrs = number(c[2]), tile.lrt = number(c[3]);
        d.tileParams.emplace_back();
        writeRDPTile(d.tileParams.back(), tile);
        d.textures.emplace_back();
        writeTextureHash(d.textures.back(), t.value("hash", uint64_t(0)));
    }
    for (const auto& l : o.value("lookAts", nlohmann::json::array())) {
        float v[8];
        for (int i = 0; i < 8; i++) v[i] = number(l[i]);
        d.lookAts.emplace_back();
        writeLookAt(d.lookAts.back(), v);
    }
    const auto& pairs = o.value("pairs", nlohmann::json::array());
    if (!pairs.empty()) w.framebufferPairs.resize(pairs.size());
    // The count says how many pairs are in use. With no pairs given, the vector keeps the size it
    // had after reset and the count alone is 0.
    w.framebufferPairCount = uint32_t(pairs.size());
    for (size_t i = 0; i < pairs.size(); i++) {
        FramebufferPair& pair = w.framebufferPairs[i];
        pair.colorAddress = pairs[i].value("color", 0x100000u);
        pair.width = pairs[i].value("width", uint16_t(320));
        pair.depthAddress = pairs[i].value("depth", 0x200000u);
        // resize keeps pairs that already exist, so the list is emptied before the new projections
        // are appended.
        pair.projections.clear();
        for (const auto& p : pairs[i]["projections"]) {
            ProjectionRecord record;
            record.type = p.value("type", 1u);
            record.projectionIndex = p.value("index", 0u);
            record.drawCalls = p.value("draws", std::vector<uint32_t>{});
            pair.projections.push_back(record);
        }
        pair.projectionCount = uint32_t(pair.projections.size());
    }
}

MatchingResult MatchRun::runBatch(const nlohmann::json& batch) {
    std::vector<uint32_t> slots;
    for (const auto& entry : batch) {
        const uint32_t slot = entry["slot"];
        // Loading overwrites ring[slot] before matching starts, so a batch that reuses a slot of
        // the batch before it replaces the older data. The slot has to be 0 to 3, the range of
        // ring.
        loadWorkload(entry["workload"], ring[slot]);
        slots.push_back(slot);
    }
    // Switches between states 0 and 1. As current starts at 0, the first batch uses state 1 and is
    // matched against state 0, which has not been grouped yet. Grouping has to come before
    // matching on the same state.
    current ^= 1;
    states[current].groupProjections(ring, slots.data(), uint32_t(slots.size()));
    const MatchingResult result = states[current].matchWorkloads(nullptr, ring, states[current ^ 1], nullptr);
    results.push_back(result);
    return result;
}

void MatchRun::run(const nlohmann::json& document) {
    for (const auto& batch : document["batches"]) runBatch(batch);
}

// A file that can't be opened leaves the stream without input, and parse then throws.
nlohmann::json readFixture(const std::string& name) {
    std::ifstream file(std::string(QELD_FB_FIXTURES) + "/" + name);
    return nlohmann::json::parse(file);
}

std::vector<uint8_t> serialize(const WorkloadMatchState& s) {
    std::vector<uint8_t> out;
    append(out, s.valid);
    for (uint32_t slot : s.workloadSlots) append(out, slot);
    for (const auto* groups : {&s.groups1, &s.groups2}) {
        // The length goes in front of the groups, so the same references split into another number
        // of groups give different bytes.
        append(out, groups->size());
        for (const ProjectionGroup& g : *groups) {
            for (const ProjectionRef& r : g) append(out, r);
        }
    }
    for (const WorkloadMatch& m : s.matches) {
        append(out, m.valid);
        append(out, m.prevSlot);
        for (const auto& r : m.viewInterp) appendInterpolation(out, r);
        for (const auto& r : m.modelInterp) appendInterpolation(out, r);
        for (const TileInterpolation& t : m.tileInterp) {
            for (const float* v : {t.step, t.start, t.end, t.accumulated, t.largest, t.lag}) {
                for (int i = 0; i < 4; i++) append(out, v[i]);
            }
            for (int i = 0; i < 4; i++) append(out, t.count[i]), append(out, t.history[i]);
            append(out, t.matched);
        }
        for (const LookAtDelta& l : m.lookAtDeltas) {
            for (float f : l.delta) append(out, f);
            append(out, l.matched);
        }
        // Each flag becomes a byte of 0 or 1, however the container stores it.
        for (const auto* bits : {&m.prevModelUsed, &m.prevTileUsed, &m.prevLookAtUsed}) {
            for (bool b : *bits) out.push_back(b ? 1 : 0);
        }
    }
    return out;
}

} // namespace QELD::test
