// The workload thread's RSP vertex passes on the recording backend: where each source comes from,
// the uploads they add, and what a frame processes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fake_render.h"
#include "qeld/workload/vertex_pass.h"

namespace QELD::test {
namespace {

using L = DrawDataList;
// The slot is not 0, so code that ignored the slot it is given and read `ring[0]` would find a
// reset workload without vertices and fail the checks.
constexpr uint32_t Slot = 1, Vertices = 5;

/// A ring whose slot 1 holds five vertices, uploaded as the workload thread uploads them.
struct VertexPassRig {
    // The declaration order matters: the worker is built from the address of `device` and the
    // uploader from that of `worker`, so each is constructed after the one it points to and
    // destroyed before it.
    FakeDevice device;
    vlarn::RenderWorker worker{&device, "Workload Graphics", vlarn::RenderCommandListType::DIRECT};
    std::unique_ptr<Workload[]> ring = std::make_unique<Workload[]>(WorkloadMatchState::SlotCount);
    BufferUploader uploader{&worker};
    WorkloadMatchState matching;
    // Holds raw pointers to this rig's `ring` and `matching`, set in the constructor, so it is
    // valid only while the rig stays where it is.
    WorkloadDataSetContext context;

    VertexPassRig() {
        for (uint32_t i = 0; i < WorkloadMatchState::SlotCount; i++) ring[i].reset();
        DrawData& d = data();
        d.reset();
        // The per-vertex lists must stay the same length, because the shortest one limits how many
        // vertices are processed. The indices are 0 and so refer to the first record of their
        // lists.
        for (uint32_t v = 0; v < Vertices; v++) {
            d.positions.push_back({float(v), 0, 0});
            d.motion.push_back({});
            d.texcoords.push_back({});
            d.texcoordMotion.push_back({});
            // The same four bytes are later read through two views, unsigned as a colour and
            // signed as a normal.
            d.colors.push_back({{1, 2, 3, 4}});
            d.projectionIndices.push_back(0);
            d.transformIndices.push_back(0);
            d.fogIndices.push_back(0);
            d.lightIndices.push_back(0);
            d.lightCounts.push_back(0);
            d.texGenIndices.push_back(0);
        }
        // One record each for the look-ats, fogs and lights, so that these lists have something to
        // upload; the first test requires their buffers to exist.
        d.lookAts.emplace_back();
        d.fogs.emplace_back();
        d.lights.emplace_back();
        // The frame being matched consists of the filled slot alone. `matches` gets an entry for
        // each ring slot, so it can be indexed with the slot number itself.
        matching.workloadSlots = {Slot};
        matching.matches.resize(WorkloadMatchState::SlotCount);
        context.workloads = ring.get();
        context.matching = &matching;
    }
    Workload& workload() { return ring[Slot]; }
    DrawData& data() { return workload().drawData; }

    /// The draw data's own uploads and the view-projection matrices, and the output buffers.
    void upload() {
        // The ranges are counted first because the uploads are made from them. The view-projection
        // matrices are appended by hand, since the draw data's own uploads leave them to the
        // vertex pass. A test that changes the lists has to do so before calling this.
        Workload& w = workload();
        countDrawRanges(w.drawData, w.drawRanges);
        std::vector<BufferUpload> uploads;
        makeDrawDataUploads(w.drawData, w.drawRanges, w.drawBuffers, false, uploads);
        uploads.push_back(projectionTransformUpload(w.drawData, w.drawBuffers));
        uploader.submitUploads(&worker, uploads);
        // Blocks until the uploads are through, so the tests look at finished buffers and the
        // local `uploads` outlives the work on it.
        uploader.waitUntilIdle();
        // The outputs are sized by the number of transform indices, one per vertex: 5 for the rig
        // as built, 0 after the draw data is reset.
        sizeOutputBuffers(&device, w.outputBuffers, w.drawData.transformIndices.size(), 0, false);
    }
    // Null when the list has no buffer on the device, which is why callers assert on it before
    // comparing.
    const vlarn::RenderBuffer* drawBuffer(L list) { return workload().drawBuffers[uint32_t(list)].defaultBuffer.get(); }
    // `at` throws for a view that was not created, which fails the test instead of reading past
    // the end.
    const vlarn::RenderBufferFormattedView* view(L list, size_t i) {
        return workload().drawBuffers[uint32_t(list)].formattedViews.at(i).get();
    }
};

using S = RSPVertexSources;

TEST(WorkloadVertexSources, EachSourceIsItsListsBufferAndView) {
    VertexPassRig rig;
    rig.upload();
    const BufferPair noEdits;
    // The empty braces name no frame data sets, so the matrices and look-ats have to come from the
    // workload's own buffers.
    const RSPVertexSources s = workloadVertexSources(rig.workload(), {}, Slot, noEdits);
    EXPECT_EQ(s.vertexCount, Vertices);
    struct Typed {
        const char* name;
        RSPSourceBuffer S::*source;
        L list;
        size_t view;
    } typed[] = {
        {"positions", &S::positions, L::positions, 0},
        {"position deltas", &S::positionDeltas, L::motion, 0},
        {"texture coordinates", &S::texcoords, L::texcoords, 0},
        {"their deltas", &S::texcoordDeltas, L::texcoordMotion, 0},
        {"colours: the unsigned view", &S::colors, L::colors, 0},
        {"normals: the signed view of the same words", &S::normals, L::colors, 1},
        {"view-projection indices", &S::viewProjIndices, L::projectionIndices, 0},
        {"world indices", &S::worldIndices, L::transformIndices, 0},
        {"fog indices", &S::fogIndices, L::fogIndices, 0},
        {"light indices", &S::lightIndices, L::lightIndices, 0},
        {"light counts", &S::lightCounts, L::lightCounts, 0},
        {"look-at indices", &S::lookAtIndices, L::texGenIndices, 0},
    };
    // The buffer is asserted to exist first, because a missing source and a missing buffer are
    // both null and would compare equal. Colours and normals share one buffer and differ only in
    // the view index, 0 or 1, so both pointers are checked.
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(rig.drawBuffer(t.list), nullptr);
        EXPECT_EQ((s.*t.source).buffer, rig.drawBuffer(t.list));
        EXPECT_EQ((s.*t.source).view, rig.view(t.list, t.view));
    }
    struct Records {
        const char* name;
        const vlarn::RenderBuffer* S::*source;
        L list;
    } records[] = {
        {"viewports", &S::viewports, L::viewports},
        {"fogs", &S::fogs, L::fogs},
        {"lights", &S::lights, L::lights},
        {"look-ats", &S::lookAts, L::lookAts},
        {"view-projection matrices", &S::viewProjTransforms, L::projectionTransforms},
        {"world matrices", &S::worldTransforms, L::transforms},
    };
    for (const Records& r : records) {
        SCOPED_TRACE(r.name);
        ASSERT_NE(rig.drawBuffer(r.list), nullptr);
        EXPECT_EQ(s.*r.source, rig.drawBuffer(r.list));
    }
    // The draw data has no list for these matrices; they come from the world transform set, which
    // is not given here.
    EXPECT_EQ(s.inverseTransposeWorldTransforms, nullptr);
    EXPECT_EQ(s.screenModificationCount, 0u);
    EXPECT_TRUE(processSourcesComplete(s));
}

TEST(WorkloadVertexSources, OnlyVerticesEveryPerVertexListHoldsAreProcessed) {
    VertexPassRig rig;
    // Leaves 4 light counts beside 5 entries in the other per-vertex lists, so the count must come
    // out as the smallest, 4, and the last vertex is dropped.
    rig.data().lightCounts.pop_back();
    rig.upload();
    const BufferPair noEdits;
    EXPECT_EQ(workloadVertexSources(rig.workload(), {}, Slot, noEdits).vertexCount, Vertices - 1);
}

TEST(WorkloadVertexSources, AListTheProcessPassReadsThatNeverReachedTheGPULeavesThePassOut) {
    struct Case {
        L list;
        bool complete;
    } cases[] = {
        {L::positions, false},         {L::motion, false},          {L::texcoords, false},
        {L::texcoordMotion, false},    {L::colors, false},          {L::projectionIndices, false},
        {L::transformIndices, false},  {L::fogIndices, false},      {L::lightIndices, false},
        {L::lightCounts, false},       {L::texGenIndices, false},   {L::viewports, false},
        {L::projectionTransforms, false}, {L::transforms, false},
        // The pass binds a placeholder for records a workload has none of.
        {L::fogs, true},               {L::lights, true},           {L::lookAts, true},
    };
    // A fresh rig for each case, since the case removes one of its buffers and the next one needs
    // the full set again.
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.list));
        VertexPassRig rig;
        rig.upload();
        // An empty pair looks like a list that was not uploaded, while the draw data in memory
        // still has its entries. The decision must therefore rest on the buffers, not on the list
        // sizes.
        rig.workload().drawBuffers[uint32_t(c.list)] = BufferPair();
        const BufferPair noEdits;
        EXPECT_EQ(processSourcesComplete(workloadVertexSources(rig.workload(), {}, Slot, noEdits)), c.complete);
        WorkloadVertexPass pass(&rig.worker);
        FramebufferWorkloadBuffers buffers;
        const VertexPassFrame frame = pass.prepare(rig.workload(), Slot, {}, FrameWeights{}, buffers);
        // The pass sends the view-projection matrices itself.
        const bool runs = c.complete || c.list == L::projectionTransforms;
        EXPECT_EQ(frame.processor != nullptr, runs);
        // `prepare` fills `buffers` only when the pass runs; otherwise the pointer keeps its
        // initial null.
        EXPECT_EQ(buffers.screenPositions != nullptr, runs);
    }
}

TEST(WorkloadVertexSources, TheFramesDataSetsStandInOnlyWhenTheyRan) {
    VertexPassRig rig;
    rig.upload();
    WorkloadProjectionSet projections;
    WorkloadWorldTransformSet world;
    WorkloadLookAtSet lookAts;
    std::vector<WorkloadDataSet*> ran = {&projections, &world, &lookAts};
    // The sets go through the order a frame needs: set up, process the matched workloads, finish,
    // then wait for the set's uploader, so their outputs exist before the sources are chosen.
    for (WorkloadDataSet* set : ran) {
        set->setup(&rig.worker);
        set->process(rig.context);
        set->finish(&rig.worker, rig.context);
        set->uploader()->waitUntilIdle();
    }
    // Without these checks the comparisons with the sets' outputs below could pass with null on
    // both sides.
    ASSERT_NE(projections.output(Slot).viewProjectionBuffers.defaultBuffer, nullptr);
    ASSERT_NE(world.output(Slot).worldBuffers.defaultBuffer, nullptr);
    ASSERT_NE(lookAts.output(Slot).buffers.defaultBuffer, nullptr);
    const BufferPair noEdits;
    const std::vector<WorkloadDataSet*> none;
    // The sets are passed with filled outputs, but the list of those that ran is empty. Membership
    // in that list decides, not whether an output buffer exists, so outputs left from an earlier
    // frame are not picked up.
    const RSPVertexSources own = workloadVertexSources(rig.workload(), {&none, &projections, &world, &lookAts}, Slot, noEdits);
    EXPECT_EQ(own.viewProjTransforms, rig.drawBuffer(L::projectionTransforms));
    EXPECT_EQ(own.worldTransforms, rig.drawBuffer(L::transforms));
    EXPECT_EQ(own.lookAts, rig.drawBuffer(L::lookAts));
    EXPECT_EQ(own.inverseTransposeWorldTransforms, nullptr);
    const RSPVertexSources sets = workloadVertexSources(rig.workload(), {&ran, &projections, &world, &lookAts}, Slot, noEdits);
    EXPECT_EQ(sets.viewProjTransforms, projections.output(Slot).viewProjectionBuffers.defaultBuffer.get());
    EXPECT_EQ(sets.worldTransforms, world.output(Slot).worldBuffers.defaultBuffer.get());
    EXPECT_EQ(sets.lookAts, lookAts.output(Slot).buffers.defaultBuffer.get());
    EXPECT_EQ(sets.inverseTransposeWorldTransforms, world.output(Slot).inverseTransposeBuffers.defaultBuffer.get());
    EXPECT_EQ(sets.previousWorldTransforms, world.output(Slot).previousWorldBuffers.defaultBuffer.get());
    for (WorkloadDataSet* set : ran) set->destroy();
}

TEST(VertexPassUploads, TheMatricesGoWholeAndTheEditsStartAtTheFirstPair) {
    DrawData data;
    data.reset();
    // A reset list already holds one matrix, so this makes two, and the upload has to cover both
    // from index 0. The stride of 64 is 16 floats of 4 bytes.
    data.projectionTransforms.push_back(mat4::identity());
    DrawBuffers buffers;
    const BufferUpload matrices = projectionTransformUpload(data, buffers);
    EXPECT_EQ(matrices.data, data.projectionTransforms.data());
    EXPECT_EQ(matrices.first, 0u);
    EXPECT_EQ(matrices.count, 2u);
    EXPECT_EQ(matrices.stride, 64u);
    EXPECT_EQ(matrices.usageFlags, vlarn::RenderBufferFlag::STORAGE);
    EXPECT_EQ(matrices.bufferPair, &buffers[uint32_t(L::projectionTransforms)]);

    BufferPair edits;
    // After a reset the list holds one leading word that belongs to no pair, so there is nothing
    // to upload.
    const BufferUpload none = screenEditUpload(data, edits);
    EXPECT_EQ(none.count, 0u);
    // Vertex 3's x and y, then its z.
    data.screenOverrides.insert(data.screenOverrides.end(), {6, 0x00100020, 7, 0x8000});
    // The list now has 1 + 4 = 5 words. The upload reads from word 1 and writes 4 words from the
    // start of the buffer, so the first pair lands at index 0. The first word of a pair is twice
    // the vertex number for x and y, and one more for z: 6 and 7 for vertex 3.
    const BufferUpload two = screenEditUpload(data, edits);
    EXPECT_EQ(two.data, data.screenOverrides.data() + 1);
    EXPECT_EQ(two.first, 0u);
    EXPECT_EQ(two.count, 4u);
    EXPECT_EQ(two.stride, 4u);
    EXPECT_EQ(two.usageFlags, vlarn::RenderBufferFlag::FORMATTED);
    EXPECT_EQ(two.formats, std::vector<vlarn::RenderFormat>{vlarn::RenderFormat::R32_UINT});
    EXPECT_EQ(two.bufferPair, &edits);
}

TEST(WorkloadVertexPass, EveryFrameProcessesEveryVertexAndModifiesWithTheEdits) {
    VertexPassRig rig;
    rig.data().screenOverrides.insert(rig.data().screenOverrides.end(), {6, 0x00100020, 7, 0x8000});
    rig.upload();
    WorkloadVertexPass pass(&rig.worker);
    // The second frame reuses the same pass and workload, and must again start at vertex 0 and
    // cover 5 vertices rather than treat them as done.
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        FramebufferWorkloadBuffers buffers;
        const VertexPassFrame f = pass.prepare(rig.workload(), Slot, {}, FrameWeights{0.0f, 1.0f}, buffers);
        ASSERT_NE(f.processor, nullptr);
        EXPECT_EQ(f.processor->processConstants().vertexStart, 0u);
        EXPECT_EQ(f.processor->processConstants().vertexCount, Vertices);
        EXPECT_EQ(f.processor->processConstants().curFrameWeight, 1.0f);
        // Counted in pairs, not words: 4 words make 2 edits.
        EXPECT_EQ(f.processor->modifyConstants().modifyCount, 2u);
        EXPECT_EQ(f.worldProcessor, nullptr) << "a real frame";
        EXPECT_EQ(f.uploaders.size(), 1u);
        EXPECT_EQ(buffers.screenPositions, rig.workload().outputBuffers[0].buffer.get());
        EXPECT_EQ(buffers.texcoords, rig.workload().outputBuffers[1].buffer.get());
        EXPECT_EQ(buffers.colors, rig.workload().outputBuffers[2].buffer.get());
        EXPECT_EQ(buffers.vertexCount, Vertices);
    }
}

TEST(WorkloadVertexPass, OnlyAnInterpolatedFrameWhoseWorldSetRanRunsTheWorldPass) {
    VertexPassRig rig;
    rig.upload();
    WorkloadWorldTransformSet world;
    world.setup(&rig.worker);
    world.process(rig.context);
    world.finish(&rig.worker, rig.context);
    world.uploader()->waitUntilIdle();
    // `none` leaves out a set whose outputs are ready, which separates the set having run for this
    // frame from it merely having buffers.
    const std::vector<WorkloadDataSet*> ran = {&world}, none;
    struct Case {
        const char* name;
        const std::vector<WorkloadDataSet*>* active;
        FrameWeights weights;
        bool worldPass;
    } cases[] = {
        {"interpolated", &ran, {0.25f, 0.5f}, true},
        {"real", &ran, {0.0f, 1.0f}, false},
        {"interpolated without the set", &none, {0.25f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkloadVertexPass pass(&rig.worker);
        FramebufferWorkloadBuffers buffers;
        // The projection and look-at sets may be null here because the active list does not name
        // them.
        const VertexPassFrame f = pass.prepare(rig.workload(), Slot, {c.active, nullptr, &world, nullptr}, c.weights, buffers);
        ASSERT_NE(f.processor, nullptr);
        // The weights reach the shader constants unchanged, start as the previous frame's and end
        // as the current one's: 0.25 and 0.5 for the interpolated cases.
        EXPECT_EQ(f.processor->processConstants().prevFrameWeight, c.weights.start);
        EXPECT_EQ(f.processor->processConstants().curFrameWeight, c.weights.end);
        // Asserted, not just expected, because the block below dereferences the pointer when a
        // world pass is due.
        ASSERT_EQ(f.worldProcessor != nullptr, c.worldPass);
        if (c.worldPass) {
            EXPECT_EQ(f.worldProcessor->worldConstants().vertexCount, Vertices);
        }
    }
    world.destroy();
}

TEST(WorkloadVertexPass, AWorkloadWithoutVerticesProcessesNothingButStillUploads) {
    VertexPassRig rig;
    // Removes the rig's five vertices before the upload, so the vertex count is 0 and the output
    // buffers are sized for none.
    rig.data().reset();
    rig.upload();
    WorkloadVertexPass pass(&rig.worker);
    FramebufferWorkloadBuffers buffers;
    const VertexPassFrame f = pass.prepare(rig.workload(), Slot, {}, FrameWeights{}, buffers);
    EXPECT_EQ(f.processor, nullptr);
    EXPECT_EQ(f.worldProcessor, nullptr);
    EXPECT_EQ(f.outputs, nullptr);
    // The uploader is still handed back although no processor is, so a caller must wait for the
    // frame's uploaders without first checking for a processor.
    EXPECT_EQ(f.uploaders.size(), 1u);
    EXPECT_EQ(buffers.screenPositions, nullptr);
    EXPECT_EQ(buffers.vertexCount, 0u);
}

} // namespace
} // namespace QELD::test
