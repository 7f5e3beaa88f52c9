// The per-workload data sets: tile, look-at and world-transform records blended for the frame's
// weight where matching paired them, passed through unchanged otherwise, and uploaded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "fake_render.h"
#include "qeld/fb/matrix_math.h"
#include "qeld/fb/pair_placement.h"
#include "qeld/fb/workload_data_sets.h"
#include "shaders/raster_records.h"

namespace QELD::test {
namespace {

// Drives the per-workload data sets on the CPU and compares their output records with
// hand-computed blends. A rig builds a ring of workloads with slot 1 matched against slot 0, and a
// context that points at both; a test edits the draw data and the match, sets the weights, calls
// process and reads output(1). Matched entries are blended, while unmatched ones, or all of them
// with interpolation off, come through as the workload holds them. The last test goes on through
// finish and the uploader to compare the bytes in the buffers.
RecordBytes<64> tileRecord(float uls, float ult, float lrs, float lrt, float shifts, float shiftt) {
    RDPTile tile{};
    // Fields the blend must not touch get non-zero values, so a record rebuilt from the blended
    // fields alone would be noticed.
    tile.fmt = 2;
    tile.masks = 5;
    tile.uls = uls;
    tile.ult = ult;
    tile.lrs = lrs;
    tile.lrt = lrt;
    tile.shifts = shifts;
    tile.shiftt = shiftt;
    tile.nativeSampler = 7;
    RecordBytes<64> record;
    std::memcpy(record.bytes, &tile, sizeof(tile));
    return record;
}

RDPTile readTile(const RecordBytes<64>& record) {
    RDPTile tile;
    std::memcpy(&tile, record.bytes, sizeof(tile));
    return tile;
}

// Eight floats fill the 32 bytes: the x vector in 0 to 2, the y vector in 4 to 6, with pads at 3
// and 7.
RecordBytes<32> lookAtRecord(const float (&values)[8]) {
    RecordBytes<32> record;
    std::memcpy(record.bytes, values, sizeof(values));
    return record;
}

mat4 translated(float x, float y, float z) {
    mat4 m = mat4::identity();
    m[3] = {x, y, z, 1};
    return m;
}

/// Slot 1 of the ring, matched against slot 0.
struct DataSetRig {
    // The context points into this object, so a rig must stay where it was built; a copy would
    // still refer to the first one's ring and matching.
    Workload ring[WorkloadMatchState::SlotCount];
    WorkloadMatchState matching;
    WorkloadDataSetContext context;

    DataSetRig() {
        matching.workloadSlots = {1};
        // Matches are indexed by ring slot, not by position in workloadSlots, so the vector needs
        // an entry for each slot before slot 1 is filled in.
        matching.matches.resize(WorkloadMatchState::SlotCount);
        WorkloadMatch& m = matching.matches[1];
        m.valid = 1;
        m.prevSlot = 0;
        context.workloads = ring;
        context.matching = &matching;
        context.interpolate = true;
    }
    WorkloadMatch& match() { return matching.matches[1]; }
    DrawData& current() { return ring[1].drawData; }
};

TEST(WorkloadTileSet, MatchedTilesScrollForTheWeightOthersPassUnchanged) {
    struct Case {
        float w;
        float uls, lrs, shifts;
    } cases[] = {
        // From (8, 72) to (16, 80); shift factor 0.5 halves the shift at w = 0.
        {0.0f, 8.0f, 72.0f, 1.0f},
        {0.5f, 12.0f, 76.0f, 1.5f},
        {1.0f, 16.0f, 80.0f, 2.0f},
    };
    for (const Case& c : cases) {
        DataSetRig rig;
        rig.current().tileParams = {tileRecord(16, 4, 80, 68, 2.0f, 3.0f), tileRecord(1, 2, 3, 4, 5.0f, 6.0f)};
        // Two entries for two tiles, but just the first is marked as matched below, which leaves
        // the second as the pass-through case.
        rig.match().tileInterp.resize(2);
        TileInterpolation& t = rig.match().tileInterp[0];
        t.matched = 1;
        // The order is uls, ult, lrs, lrt. The s edges move by 8 while the t edges stand still, so
        // a mix-up of the axes shows.
        const float start[4] = {8, 4, 72, 68}, end[4] = {16, 4, 80, 68};
        std::memcpy(t.start, start, sizeof(start));
        std::memcpy(t.end, end, sizeof(end));
        // The factor runs from this value at w = 0 to 1 at w = 1. At w = 0.5 it is 0.75, so a
        // shift of 2 becomes 1.5. The t factor of 1 keeps shiftt at 3.
        t.scale[0] = 0.5f;
        t.scale[1] = 1.0f;
        rig.context.weight = c.w;
        WorkloadTileSet set;
        set.process(rig.context);
        const auto& tiles = set.output(1).tiles;
        ASSERT_EQ(tiles.size(), 2u);
        const RDPTile a = readTile(tiles[0]);
        EXPECT_FLOAT_EQ(a.uls, c.uls) << c.w;
        EXPECT_FLOAT_EQ(a.lrs, c.lrs) << c.w;
        EXPECT_FLOAT_EQ(a.ult, 4.0f) << c.w;
        EXPECT_FLOAT_EQ(a.shifts, c.shifts) << c.w;
        EXPECT_FLOAT_EQ(a.shiftt, 3.0f) << c.w;
        EXPECT_EQ(a.fmt, 2);
        EXPECT_EQ(a.masks, 5);
        EXPECT_EQ(a.nativeSampler, 7u);
        EXPECT_EQ(std::memcmp(tiles[1].bytes, rig.current().tileParams[1].bytes, 64), 0) << "unmatched tile";
        // At full weight the rectangle is the end one and the factor is 1, so the record must
        // match the source byte for byte.
        if (c.w == 1.0f) {
            EXPECT_EQ(std::memcmp(tiles[0].bytes, rig.current().tileParams[0].bytes, 64), 0);
        }
    }
}

TEST(WorkloadTileSet, WithInterpolationOffOrNoValidMatchTheRecordsReachTheGPUUnchanged) {
    for (int variant = 0; variant < 2; variant++) {
        DataSetRig rig;
        rig.current().tileParams = {tileRecord(16, 4, 80, 68, 2.0f, 3.0f)};
        rig.match().tileInterp.resize(1);
        rig.match().tileInterp[0].matched = 1; // start and end all 0: would move the tile
        rig.context.weight = 0.5f;
        // The first variant switches interpolation off for the frame, the second invalidates this
        // workload's match. Either must be enough to ignore the matched tile entry.
        if (variant == 0) rig.context.interpolate = false; else rig.match().valid = 0;
        WorkloadTileSet set;
        set.process(rig.context);
        ASSERT_EQ(set.output(1).tiles.size(), 1u);
        EXPECT_EQ(std::memcmp(set.output(1).tiles[0].bytes, rig.current().tileParams[0].bytes, 64), 0) << variant;
    }
}

// The result is the current value less (1 - w) times the delta. At w = 0.5 the first component is
// 1 - 0.5 * 1 = 0.5 and the last of y is 6 - 0.5 * 2 = 5.
TEST(WorkloadLookAtSet, MatchedLookAtsMoveBackAlongTheirDeltas) {
    const float now[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    struct Case {
        bool interpolate;
        float w;
        float x0, y2;
    } cases[] = {
        {true, 1.0f, 1.0f, 6.0f},
        {true, 0.5f, 0.5f, 5.0f},
        {true, 0.0f, 0.0f, 4.0f},
        {false, 0.0f, 1.0f, 6.0f},
    };
    for (const Case& c : cases) {
        DataSetRig rig;
        rig.current().lookAts = {lookAtRecord(now), lookAtRecord(now)};
        rig.match().lookAtDeltas.resize(2);
        LookAtDelta& d = rig.match().lookAtDeltas[0];
        d.matched = 1;
        d.delta[0] = 1.0f; // x moved by 1 in its first component
        d.delta[6] = 2.0f; // y by 2 in its third
        d.delta[3] = 9.0f; // the pads are not part of the vectors
        rig.context.interpolate = c.interpolate;
        rig.context.weight = c.w;
        WorkloadLookAtSet set;
        set.process(rig.context);
        const auto& lookAts = set.output(1).lookAts;
        ASSERT_EQ(lookAts.size(), 2u);
        float got[8];
        std::memcpy(got, lookAts[0].bytes, sizeof(got));
        EXPECT_FLOAT_EQ(got[0], c.x0) << c.w;
        EXPECT_FLOAT_EQ(got[6], c.y2) << c.w;
        EXPECT_FLOAT_EQ(got[1], 2.0f);
        // Had the pad been blended, its delta of 9 would make this -9 at w = 0.
        EXPECT_FLOAT_EQ(got[3], 0.0f);
        EXPECT_EQ(std::memcmp(lookAts[1].bytes, now, sizeof(now)), 0) << "unmatched look-at";
    }
}

TEST(WorkloadWorldTransformSet, MatchedWorldLandsAtTheWeightAndPreviousAtThePreviousWeight) {
    DataSetRig rig;
    rig.ring[0].drawData.transforms = {translated(0, 0, 0)};
    rig.current().transforms = {translated(4, 8, 0), translated(1, 1, 1)};
    // Both entries start unmatched and the first is then matched by hand, so transform 1 must
    // appear unchanged in the current and the previous output.
    rig.match().modelInterp.assign(2, TransformInterpolation::reset());
    TransformInterpolation& r = rig.match().modelInterp[0];
    r.matched = 1;
    r.previousIndex = 0;
    r.translationFlag = 1;
    // The two weights differ so that swapped outputs fail: x goes from 0 to 4, giving 2 at 0.5 and
    // 1 at 0.25.
    rig.context.weight = 0.5f;
    rig.context.previousWeight = 0.25f;
    WorkloadWorldTransformSet set;
    set.process(rig.context);
    const auto& out = set.output(1);
    ASSERT_EQ(out.world.size(), 2u);
    EXPECT_FLOAT_EQ(out.world[0][3].x, 2.0f);
    EXPECT_FLOAT_EQ(out.world[0][3].y, 4.0f);
    EXPECT_FLOAT_EQ(out.previousWorld[0][3].x, 1.0f);
    EXPECT_EQ(out.world[1], translated(1, 1, 1)) << "unmatched";
    EXPECT_EQ(out.previousWorld[1], translated(1, 1, 1)) << "unmatched";
    // The inverse transpose of the interpolated matrix: the translation negated in the last column.
    EXPECT_FLOAT_EQ(out.inverseTransposes[0][0].w, -2.0f);
    // Built from the blended matrix, whose y is 4; the current frame's y of 8 would give -8 here.
    EXPECT_FLOAT_EQ(out.inverseTransposes[0][1].w, -4.0f);

    rig.context.weight = 1.0f;
    // The same set is processed again, so the second result must replace the first in slot 1
    // rather than add to it.
    set.process(rig.context);
    EXPECT_EQ(set.output(1).world[0], translated(4, 8, 0)) << "w = 1 is the current frame exactly";
}

TEST(WorkloadWorldTransformSet, WithInterpolationOffTheSourceServesAndOnlyInverseTransposesAreMade) {
    DataSetRig rig;
    rig.context.interpolate = false;
    rig.current().transforms = {translated(3, 0, 0)};
    WorkloadWorldTransformSet set;
    set.process(rig.context);
    // Empty arrays mean that the workload's own transforms are to be used, which saves a copy. The
    // inverse transposes exist nowhere in the workload and are needed all the same.
    EXPECT_TRUE(set.output(1).world.empty());
    EXPECT_TRUE(set.output(1).previousWorld.empty());
    ASSERT_EQ(set.output(1).inverseTransposes.size(), 1u);
    EXPECT_FLOAT_EQ(set.output(1).inverseTransposes[0][0].w, -3.0f);
}

TEST(MatrixMath, InverseTransposeOrIdentityWhenTheMatrixCannotBeInverted) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mat4 scaled = mat4::identity();
    // The inverse of a diagonal matrix holds the reciprocals, and powers of two keep them exact,
    // so the comparison below can be for equality.
    scaled[0].x = 2.0f, scaled[1].y = 4.0f, scaled[2].z = 8.0f;
    mat4 expectedScaled = mat4::identity();
    expectedScaled[0].x = 0.5f, expectedScaled[1].y = 0.25f, expectedScaled[2].z = 0.125f;
    mat4 flat = mat4::identity();
    // A zero on the diagonal makes the determinant 0, so there is no inverse to return.
    flat[1].y = 0.0f;
    mat4 withNaN = mat4::identity();
    withNaN[2].x = nan;
    mat4 huge = mat4::identity();
    // The reciprocal would be 1e39, above the float maximum of about 3.4e38, although the elements
    // themselves are finite and not zero.
    huge[0].x = huge[1].y = huge[2].z = 1e-39f; // the inverse overflows a float
    struct Case {
        const char* what;
        mat4 m, expected;
    } cases[] = {
        {"identity", mat4::identity(), mat4::identity()},
        {"scale", scaled, expectedScaled},
        {"zero", mat4{}, mat4::identity()},
        {"flattened axis", flat, mat4::identity()},
        {"NaN element", withNaN, mat4::identity()},
        {"not finite inverse", huge, mat4::identity()},
    };
    // A NaN that got through would fail here too, as it is not equal to anything.
    for (const Case& c : cases) EXPECT_EQ(Matrix4x4::inverseTranspose(c.m), c.expected) << c.what;

    // A general matrix: M times the transpose of its inverse transpose is the identity.
    mat4 m = {{{2, 1, 0, 0}, {0, 3, 1, 0}, {1, 0, 4, 0}, {5, -2, 7, 1}}};
    // Transposing the inverse transpose gives back the plain inverse. The matrix is not symmetric
    // and has a translation, so a missing transpose would not go unnoticed.
    const mat4 product = Matrix4x4::multiply(m, Matrix4x4::transpose(Matrix4x4::inverseTranspose(m)));
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) EXPECT_NEAR(product[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
    }
}

/// Workload slot 1 with projection 1 (view, projection, viewport, group) in pair 0, grouped alone.
struct ProjectionRig : DataSetRig {
    ProjectionRig() {
        // After the reset each per-projection array already has an entry 0, so the values pushed
        // below land at index 1.
        for (Workload& w : ring) w.drawData.reset();
        DrawData& d = current();
        d.views.push_back(translated(0, 0, -10));
        d.projections.push_back(perspective());
        d.projectionTransforms.push_back(mat4::identity());
        d.groups.push_back(GroupRecord());
        // Indexed by projection: projection 1 belongs to group 1, whose settings aspectMode()
        // edits.
        d.projectionGroupIndices.push_back(1);
        // Scale and translation of (160, 120) cover 0 to 320 by 0 to 240 pixels. The scissor of
        // 1280 by 960 is the same area in quarter pixels.
        d.viewports.push_back(ViewportRecord{{160, 120, 1, 0}, {160, 120, 0, 0}});
        d.viewportOrigins.push_back(NoOrigin);
        // Four ratios go in for each projection, so this array grows four times as fast as the
        // others.
        for (int16_t ratio : {1, 1, -1, -1}) d.clipRatioSets.push_back(ratio);
        Workload& w = ring[1];
        w.framebufferPairs.resize(1);
        w.framebufferPairCount = 1;
        w.framebufferPairs[0].scissor = FixedRect(0, 0, 1280, 960);
        w.framebufferPairs[0].addProjection(1, 1);
        // Set after addProjection because projection() refers to the record which that call
        // creates.
        projection().scissor = FixedRect(0, 0, 1280, 960);
        // The reference names workload slot 1, pair 0 and projection 0 of that pair. It is the
        // position in the pair, not the index 1 into the draw data.
        matching.groups1 = {{ProjectionRef{1, 0, 0}}};
        // The ratio of a 16:9 target to a 4:3 source, 4 / 3, so a widened projection has its first
        // column scaled by 0.75.
        context.aspect = 16.0f / 9.0f / (4.0f / 3.0f);
    }
    static mat4 perspective() {
        mat4 m = {};
        m[0] = {2, 0, 0, 0};
        m[1] = {0, 2, 0, 0};
        // The off-centre term 0.5 puts a second value in the first column, which shows whether the
        // whole column is scaled or just its top element. The -1 makes w equal to -z.
        m[2] = {0.5f, 0, 1, -1};
        m[3] = {0, 0, 2, 0};
        return m;
    }
    ProjectionRecord& projection() { return ring[1].framebufferPairs[0].projections[0]; }
    uint8_t& aspectMode() { return current().groups[1].settings[Aspect]; }
};

// In these cases mode 2 scales even a partial scissor and mode 1 never does. Mode 0 scales when
// the projection spans the full width and has no origin of its own.
TEST(WorkloadProjectionSet, AspectModesWidenTheFirstColumn) {
    struct Case {
        const char* name;
        uint8_t mode;
        FixedRect scissor;
        uint16_t origin;
        float viewportScaleX;
        bool squeezed;
    } cases[] = {
        {"mode 2 on part of the screen", 2, FixedRect(0, 0, 400, 960), NoOrigin, 160, true},
        {"mode 1 never", 1, FixedRect(0, 0, 1280, 960), NoOrigin, 160, false},
        {"mode 0 over the whole width", 0, FixedRect(0, 0, 1280, 960), NoOrigin, 160, true},
        {"mode 0 on part of the width", 0, FixedRect(0, 0, 1000, 960), NoOrigin, 160, false},
        // 200 x 240 pixels inside the scissor, reaching neither edge.
        {"mode 0 taller than wide", 0, FixedRect(0, 0, 1280, 960), NoOrigin, 100, false},
        {"mode 0 with an origin", 0, FixedRect(0, 0, 1280, 960), 512, 160, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectionRig rig;
        rig.context.interpolate = false;
        rig.aspectMode() = c.mode;
        rig.projection().scissor = c.scissor;
        rig.current().viewportOrigins[1] = c.origin;
        rig.current().viewports[1].scale.x = c.viewportScaleX;
        WorkloadProjectionSet set;
        set.process(rig.context);
        const auto& out = set.output(1);
        // Aspect is 4 / 3, so a squeezed case expects 2 * 0.75 = 1.5 and 0.5 * 0.75 = 0.375 in the
        // first column.
        const float l = c.squeezed ? 1.0f / rig.context.aspect : 1.0f;
        EXPECT_FLOAT_EQ(out.projection[1][0].x, 2.0f * l);
        EXPECT_FLOAT_EQ(out.projection[1][2].x, 0.5f * l);
        EXPECT_FLOAT_EQ(out.projection[1][1].y, 2.0f) << "only the first column";
        EXPECT_EQ(out.viewProjection[1], Matrix4x4::multiply(out.view[1], out.projection[1]));
        // With interpolation off there is no separate previous frame, so the previous product must
        // equal the current one and yield no motion.
        EXPECT_EQ(out.previousViewProjection[1], out.viewProjection[1]);
    }
}

TEST(WorkloadProjectionSet, NullScissorKeepsTheCopiesAndOffTheViewIsTheWorkloads) {
    ProjectionRig rig;
    rig.context.interpolate = false;
    // Mode 2 would scale the projection if it were handled, so an untouched matrix shows that the
    // null scissor left it out.
    rig.aspectMode() = 2;
    rig.projection().scissor = FixedRect();
    WorkloadProjectionSet set;
    set.process(rig.context);
    EXPECT_EQ(set.output(1).projection[1], ProjectionRig::perspective());
    // The product of this view and projection is not the identity. Finding the identity shows that
    // the workload's projectionTransforms entry was kept rather than recomputed.
    EXPECT_EQ(set.output(1).viewProjection[1], mat4::identity()) << "the merged copy";
    EXPECT_EQ(set.output(1).view[1], translated(0, 0, -10));
}

TEST(WorkloadProjectionSet, MatchedViewBlendsForTheWeightsAndIsExactAtOne) {
    ProjectionRig rig;
    // Pushed after the rig's reset, so it has index 1 in the previous workload too, which is what
    // previousIndex names below.
    rig.ring[0].drawData.views.push_back(translated(0, 0, -20));
    rig.ring[0].drawData.projections.push_back(ProjectionRig::perspective());
    rig.match().viewInterp.assign(2, TransformInterpolation::reset());
    TransformInterpolation& entry = rig.match().viewInterp[1];
    entry.matched = 1;
    entry.previousIndex = 1;
    entry.translationFlag = 1;
    // Aspect mode 1 keeps widening out, so the matrices can be compared with the plain
    // perspective.
    rig.aspectMode() = 1;
    rig.context.weight = 0.5f;
    rig.context.previousWeight = 0.25f;
    WorkloadProjectionSet set;
    set.process(rig.context);
    // From z = -20 to -10, the weight 0.5 gives -15 and the previous weight 0.25 gives -17.5.
    EXPECT_FLOAT_EQ(set.output(1).view[1][3].z, -15.0f);
    EXPECT_FLOAT_EQ(set.output(1).previousView[1][3].z, -17.5f);
    EXPECT_EQ(set.output(1).previousViewProjection[1],
              Matrix4x4::multiply(set.output(1).previousView[1], set.output(1).previousProjection[1]));

    rig.context.weight = 1.0f;
    set.process(rig.context);
    // Compared for equality, not nearness: at full weight a matched view may not carry any
    // rounding from the blend.
    EXPECT_EQ(set.output(1).view[1], translated(0, 0, -10));
    EXPECT_EQ(set.output(1).viewProjection[1], Matrix4x4::multiply(translated(0, 0, -10), ProjectionRig::perspective()));
}

TEST(WorkloadProjectionSet, CameraOverrideReplacesItsGroupsViewAndProjectionOnly) {
    ProjectionRig rig;
    rig.aspectMode() = 1;
    // A second perspective projection in another group.
    DrawData& d = rig.current();
    d.views.push_back(translated(5, 0, 0));
    d.projections.push_back(ProjectionRig::perspective());
    d.projectionTransforms.push_back(mat4::identity());
    d.groups.push_back(GroupRecord());
    // This is the group just pushed. It gets aspect mode 1 like the first, so neither projection
    // is scaled.
    d.groups[2].settings[Aspect] = 1;
    d.projectionGroupIndices.push_back(2);
    d.viewports.push_back(d.viewports[1]);
    d.viewportOrigins.push_back(NoOrigin);
    for (int16_t ratio : {1, 1, -1, -1}) d.clipRatioSets.push_back(ratio);
    rig.ring[1].framebufferPairs[0].addProjection(2, 1);
    rig.ring[1].framebufferPairs[0].projections[1].scissor = FixedRect(0, 0, 1280, 960);
    // The second projection is in a group of its own; the last number is its position within the
    // pair.
    rig.matching.groups1.push_back({ProjectionRef{1, 0, 1}});
    CameraOverride& camera = rig.ring[1].cameraOverride;
    camera.active = true;
    // The override selects by group, so projection 1 is replaced and projection 2, in group 2,
    // must keep its own matrices.
    camera.groupIndex = 1;
    camera.view = translated(7, 7, 7);
    camera.projection = mat4::identity();
    WorkloadProjectionSet set;
    set.process(rig.context);
    EXPECT_EQ(set.output(1).view[1], translated(7, 7, 7));
    EXPECT_EQ(set.output(1).projection[1], mat4::identity());
    // With an identity projection the product is the override view itself, so this also shows that
    // the product was made after the replacement.
    EXPECT_EQ(set.output(1).viewProjection[1], translated(7, 7, 7));
    EXPECT_EQ(set.output(1).view[2], translated(5, 0, 0));
    EXPECT_EQ(set.output(1).projection[2], ProjectionRig::perspective());
}

TEST(WorkloadDataSet, FinishUploadsEveryArrayOfTheFrameIntoItsBuffers) {
    FakeDevice device;
    vlarn::RenderWorker worker(&device, "Workload Graphics", vlarn::RenderCommandListType::COPY);
    DataSetRig rig;
    rig.context.interpolate = false;
    rig.current().tileParams = {tileRecord(1, 2, 3, 4, 1, 1), tileRecord(5, 6, 7, 8, 1, 1)};
    rig.current().transforms = {translated(3, 0, 0)};
    WorkloadTileSet tiles;
    WorkloadWorldTransformSet world;
    // The casts give both elements the same pointer type, without which the braced list could not
    // be deduced.
    for (WorkloadDataSet* set : {static_cast<WorkloadDataSet*>(&tiles), static_cast<WorkloadDataSet*>(&world)}) {
        set->setup(&worker);
        set->process(rig.context);
        set->finish(&worker, rig.context);
        // Waiting here lets the uploader finish its work for this set before its copies are
        // recorded.
        set->uploader()->waitUntilIdle();
        vlarn::RenderWorkerExecution execution(&worker);
        // The order matters: the barriers before prepare the buffers for the copy, and those after
        // make them ready for their later use.
        set->uploader()->recordBarriersBefore(&worker);
        set->uploader()->recordCopies(&worker);
        set->uploader()->recordBarriersAfter(&worker);
    }
    // The fake buffers keep their contents in host memory, so the default buffer can be read
    // directly without a read-back copy.
    const auto bytes = [](const BufferPair& pair) {
        return static_cast<const FakeBuffer*>(pair.defaultBuffer.get())->storage.data();
    };
    ASSERT_NE(tiles.output(1).buffers.defaultBuffer, nullptr);
    // 128 bytes are the two tile records of 64 bytes each.
    EXPECT_EQ(std::memcmp(bytes(tiles.output(1).buffers), rig.current().tileParams.data(), 128), 0);
    const auto& w = world.output(1);
    ASSERT_NE(w.worldBuffers.defaultBuffer, nullptr);
    ASSERT_NE(w.inverseTransposeBuffers.defaultBuffer, nullptr);
    // With interpolation off the set's own world arrays are empty, so both world buffers must be
    // filled from the workload's transforms.
    EXPECT_EQ(std::memcmp(bytes(w.worldBuffers), rig.current().transforms.data(), 64), 0);
    EXPECT_EQ(std::memcmp(bytes(w.previousWorldBuffers), rig.current().transforms.data(), 64), 0);
    EXPECT_EQ(std::memcmp(bytes(w.inverseTransposeBuffers), w.inverseTransposes.data(), 64), 0);
    // Both sets are destroyed while the worker and the device still exist.
    tiles.destroy();
    world.destroy();
}

} // namespace
} // namespace QELD::test
