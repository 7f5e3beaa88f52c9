/*
 * Turns the framebuffer pairs of a workload into command-list work: data uploads, descriptor
 * writes, barriers, clears, depth tests and draws. renderWorkload drives it: pairs are recorded
 * into commands_, submitFrame uploads the frame's data and updates descriptors, recordUploads
 * records the copies, and drawFramebufferPair replays each pair's commands. commands_ and
 * renderIndices_ run in parallel, so a command's index also finds its render indices and its tile
 * set. Textures come from table_, a snapshot that copyTextureTable takes before resolveGPUTiles
 * adds slots for framebuffer copies. Devices with descriptor indexing read one large texture
 * array; the others get sets of eight tiles and a pool of raw TMEM bytes.
 */
#include "qeld/fb/framebuffer_renderer.h"

#include <algorithm>

#include "qeld/fb/framebuffer_manager.h"
#include "qeld/fb/rsp_processor.h"
#include "qeld/shaderlib/descriptor_sets.h"
#include "qeld/shaderlib/render_target_formats.h"
#include "qeld/shaderlib/shader_library.h"
#include "qeld/textures/texture_cache.h"

namespace QELD {

namespace {

// Access bits for the barriers on the test Z index buffer: written by the compute pass, then read
// as indices by the draws.
constexpr uint32_t BufferRead = 1, BufferUnorderedAccess = 2;

vlarn::RenderTextureViewDescription view2D(vlarn::RenderFormat format) {
    vlarn::RenderTextureViewDescription description;
    description.format = format;
    description.dimension = vlarn::RenderTextureViewDimension::TEXTURE_2D;
    return description;
}

// Hands out one list per thread, emptied on each call but with its capacity kept. A second call on
// the same thread clears what the first caller still holds, so use the list up before calling
// again.
std::vector<vlarn::RenderTextureBarrier>& scratchTransitions() {
    thread_local std::vector<vlarn::RenderTextureBarrier> transitions;
    transitions.clear();
    return transitions;
}

/// The texture a slot's descriptor shows: the replacement when in use, else the decoded texture,
/// else the raw TMEM bytes.
const vlarn::RenderTexture* slotTexture(const TextureTableSnapshot& table, uint32_t slot) {
    // resolveGPUTiles can raise slotCount past the end of both entry lists. The bounds checks here
    // and below turn such a slot into a null texture instead of a read out of range.
    const Texture* alternative = slot < table.alternativeEntries.size() ? table.alternativeEntries[slot] : nullptr;
    if (table.replacementsEnabled && alternative != nullptr && alternative->texture != nullptr) {
        return alternative->texture.get();
    }
    const Texture* entry = slot < table.entries.size() ? table.entries[slot] : nullptr;
    if (entry == nullptr) return nullptr;
    return entry->texture != nullptr ? entry->texture.get() : entry->tmem.get();
}

} // namespace

// The worker supplies the device and must be non-null. The shader library may be null: rasterSet_
// then stays null, and the later steps that need either one test for it.
FramebufferRenderer::FramebufferRenderer(vlarn::RenderWorker* worker, const ShaderLibrary* shaderLibrary)
    : device_(worker->device), shaderLibrary_(shaderLibrary), uploader_(std::make_unique<BufferUploader>(worker)) {
    const vlarn::RenderDeviceCapabilities& capabilities = device_->getCapabilities();
    // Chooses between the two texture paths used by submitFrame, restoreGraphicsState and
    // executeCommands.
    descriptorIndexing_ = capabilities.descriptorIndexing;
    if (shaderLibrary_ != nullptr) {
        rasterSet_ = std::make_unique<RasterCommonDescriptorSet>(*shaderLibrary_, capabilities.raytracing, device_);
    }
}

// The body runs before any member is destroyed, so the uploader goes while the buffer pairs its
// uploads point to still exist.
FramebufferRenderer::~FramebufferRenderer() {
    pairs_.clear();
    uploader_.reset();
}

// Empties the per-frame lists and makes the dummy targets if they are missing. The multisampling
// value matters only when a dummy is created, so a change of sample count needs
// releaseSampleDependent first.
void FramebufferRenderer::resetFrame(vlarn::RenderWorker* worker, bool viewUberShaders, float ditherNoiseStrength,
                                     const vlarn::RenderMultisampling& multisampling) {
    commands_.clear();
    renderIndices_.clear();
    tileBindings_.clear();
    tileTransitions_.clear();
    frameUploaders_.clear();
    frameParams_.viewUbershaders = viewUberShaders ? 1 : 0;
    frameParams_.ditherNoiseStrength = ditherNoiseStrength;
    // The records in pairs_ stay allocated; pairCount_ alone says how many belong to this frame,
    // and drawFramebufferPair rejects an index at or above it.
    pairCount_ = 0;
    testZIndexCount_ = 0;
    auto makeDummy = [&](vlarn::RenderFormat format, vlarn::RenderTextureFlags flags, const char* name,
                         std::unique_ptr<vlarn::RenderTexture>& texture, std::unique_ptr<vlarn::RenderTextureView>& view) {
        if (texture != nullptr) return;
        auto description = vlarn::RenderTextureDescription::Texture2D(4, 4, 1, format, flags);
        description.multisampling = multisampling;
        texture = worker->device->createTexture(description);
        // A failed creation leaves the pointer null, so the next resetFrame tries again.
        if (texture == nullptr) return;
        texture->setName(name);
        view = texture->createTextureView(view2D(format));
        // A new texture has not had its layout set yet. Clearing the flag makes the next
        // recordUploads record the barrier for both dummies.
        dummiesTransitioned_ = false;
    };
    const bool hdr = shaderLibrary_ != nullptr && shaderLibrary_->usesHDR;
    makeDummy(RenderTargetFormats::colorBufferFormat(hdr), vlarn::RenderTextureFlag::RENDER_TARGET,
              "Framebuffer Renderer Color Dummy", colorDummy_, colorDummyView_);
    makeDummy(RenderTargetFormats::depthBufferFormat(), vlarn::RenderTextureFlag::DEPTH_TARGET,
              "Framebuffer Renderer Depth Dummy", depthDummy_, depthDummyView_);
}

// Drops both dummies, each view before its texture, so that the next resetFrame creates them with
// the sample count it is given.
void FramebufferRenderer::releaseSampleDependent() {
    colorDummyView_.reset();
    colorDummy_.reset();
    depthDummyView_.reset();
    depthDummy_.reset();
    dummiesTransitioned_ = false;
}

void FramebufferRenderer::copyTextureTable(TextureCache& textureCache) {
    textureCache.withTextureTable([this](const TextureTable& table) { copyTextureTable(table); });
}

// Takes the snapshot that the descriptor code reads for the rest of the frame. The entries are
// plain pointers and own nothing, so the textures must stay alive elsewhere while the snapshot is
// in use.
void FramebufferRenderer::copyTextureTable(const TextureTable& table) {
    const uint32_t count = uint32_t(table.textures.size());
    table_.versions.assign(table.versions.begin(), table.versions.end());
    // Cuts or pads the versions to the texture count, so one slot number is valid in versions,
    // entries and alternativeEntries alike. A padded slot has version 0, which the update loops
    // take as unchanged for a slot they have not written.
    table_.versions.resize(count, 0);
    table_.entries.resize(count);
    table_.alternativeEntries.resize(count);
    for (uint32_t i = 0; i < count; i++) {
        table_.entries[i] = table.textures[i].get();
        table_.alternativeEntries[i] = i < table.replacements.size() ? table.replacements[i] : nullptr;
    }
    // resolveGPUTiles pops from this copy and raises this slotCount, which leaves the source
    // table's own list as it was.
    table_.freeSlots = table.freeSlots;
    table_.slotCount = count;
    table_.changeCount = table.changeCount;
    table_.replacementsEnabled = table.replacementsEnabled.load();
    // The bindings name slots picked from the previous snapshot. This is also why the copy has to
    // come before resolveGPUTiles: the other way round, the bindings just made would be lost.
    tileBindings_.clear();
    tileTransitions_.clear();
}

// Completes tiles[i] from sources[i]; both arrays need count elements. An invalid source leaves
// its tile untouched. A framebuffer tile gets a slot of its own for the copy's texture, and any
// other tile is looked up in the texture cache by hash.
void FramebufferRenderer::resolveGPUTiles(const GPUTileSource* sources, uint32_t count, GPUTile* tiles,
                                          FramebufferManager* framebufferManager, TextureCache* textureCache,
                                          uint64_t frame) {
    for (uint32_t i = 0; i < count; i++) {
        const GPUTileSource& source = sources[i];
        if (!source.valid) continue;
        GPUTile& tile = tiles[i];
        if (source.framebufferTile) {
            // Found by its id: a copy under another id is a miss, and a missing copy keeps the tile.
            if (framebufferManager == nullptr) continue;
            auto found = framebufferManager->tileCopies.find(source.tileCopyId);
            if (found == framebufferManager->tileCopies.end() || found->second.id != source.tileCopyId ||
                found->second.texture == nullptr) {
                continue;
            }
            const TileCopy& copy = found->second;
            copy.describeTile(tile, source.width, source.height);
            // A free slot is reused first; otherwise the table grows. With slotCount at 100 and no
            // free slot, the copy gets slot 100 and slotCount becomes 101, which
            // updateTextureDescriptors then uses to size its array.
            uint32_t slot;
            if (!table_.freeSlots.empty()) {
                slot = table_.freeSlots.back();
                table_.freeSlots.pop_back();
            } else {
                slot = table_.slotCount++;
            }
            // The binding list feeds the descriptor updates and the barriers before each pair,
            // while the transition list feeds the single barrier at the end of recordUploads. A
            // copy has to be in both.
            tileBindings_.push_back({copy.texture.get(), slot, nullptr});
            tileTransitions_.push_back({copy.texture.get(), vlarn::RenderTextureLayout::SHADER_READ});
            tile.textureIndex = slot;
            // Replaces the low five flag bits with the framebuffer code, its lowest three bits
            // inverted. Code 2 becomes 5, so flags of 0xE3 turn into 0xE5; the bits above the
            // fifth are kept.
            tile.flags = (tile.flags & ~0x1Fu) | ((source.framebufferCode ^ 7u) & 0x1Fu);
            continue;
        }
        TextureUse use;
        // On a miss, anything the lookup may have left in use is replaced by a default-constructed
        // value. The tile is still filled from it, so no field keeps data from an earlier texture.
        if (textureCache == nullptr || !textureCache->useTexture(source.hash, frame, use)) use = TextureUse();
        tile.tcScale[0] = use.scale[0];
        tile.tcScale[1] = use.scale[1];
        tile.ulScale[0] = use.scale[0];
        tile.ulScale[1] = use.scale[1];
        // A shift of 0 and a mask of all ones leave a texel coordinate as it is.
        tile.texelShift[0] = tile.texelShift[1] = 0;
        tile.texelMask[0] = tile.texelMask[1] = 0xFFFFFFFFu;
        tile.textureDimensions[0] = use.size[0];
        tile.textureDimensions[1] = use.size[1];
        tile.textureDimensions[2] = use.size[2];
        tile.textureIndex = use.slot;
        // Clears the bits decided below, along with bits 1 and 4, so that nothing stale survives
        // when a tile is resolved again. The other flags pass through.
        uint32_t flags = tile.flags & ~(1u | 4u | GPUTileReplacement | GPUTileRawTMEM | GPUTileMipmaps |
                                        GPUTileReplacementFlag);
        // A replacement wins over the raw TMEM path: loadFlag counts only when the texture has no
        // replacement.
        if (use.hasReplacement) flags |= GPUTileReplacement;
        else if (source.loadFlag) flags |= GPUTileRawTMEM;
        if (use.hasMipmaps) flags |= GPUTileMipmaps;
        if (use.shiftedByHalf) flags |= GPUTileReplacementFlag;
        tile.flags = flags;
    }
}

// Uploads the frame's data and then points the descriptors at it. The uploads hold plain pointers
// to renderIndices_, frameParams_ and tmemPool_, so these must not change or reallocate until the
// uploader is idle, which recordUploads waits for.
void FramebufferRenderer::submitFrame(vlarn::RenderWorker* worker, const FramebufferWorkloadBuffers& buffers,
                                      const FrameTileRecords& tiles) {
    std::vector<BufferUpload> uploads(2);
    uploads[0].data = renderIndices_.data();
    uploads[0].count = renderIndices_.size();
    uploads[0].stride = sizeof(RenderIndices);
    uploads[0].usageFlags = vlarn::RenderBufferFlag::STORAGE;
    uploads[0].bufferPair = &renderIndexBuffers_;
    uploads[1].data = &frameParams_;
    uploads[1].count = 1;
    uploads[1].stride = sizeof(GPUFrameParams);
    uploads[1].usageFlags = vlarn::RenderBufferFlag::CONSTANT;
    uploads[1].bufferPair = &frameParamBuffers_;
    // Has to run before submitUploads, because it appends the dirty parts of the TMEM pool to the
    // same batch.
    if (!descriptorIndexing_) updateTMEMPool(uploads);
    uploader_->submitUploads(worker, uploads);
    // The descriptor updates follow submitUploads because they read the defaultBuffer pointers of
    // the buffer pairs handed to it.
    updateTextureDescriptors(buffers);
    updateVertexTestZDescriptors(buffers);
    if (!descriptorIndexing_) updateTileDescriptorSets(worker, tiles);
}

// Keeps a CPU copy of the raw TMEM bytes, one block of TMEMSlotBytes per slot, and queues uploads
// for the parts that changed. A slot is copied again only when its version differs from the one
// last seen here.
void FramebufferRenderer::updateTMEMPool(std::vector<BufferUpload>& uploads) {
    tmemRuns_.clear();
    // Switching replacements changes which slots need raw bytes without changing their versions.
    // Forgetting the versions and the change count makes the loop below look at the slots again.
    if (table_.replacementsEnabled != tmemReplacementsEnabled_) {
        tmemVersions_.clear();
        tmemReplacementsEnabled_ = table_.replacementsEnabled;
        tmemSeenChangeCount_ = UINT32_MAX;
    }
    // The raster shaders read the pool whether or not a slot is raw: it always holds one slot.
    if (tmemPool_.empty()) {
        tmemPool_.assign(TMEMSlotBytes, 0);
        tmemHighestSlot_ = 0;
        tmemAnySlot_ = true;
        tmemRuns_.push_back({0, 1});
    }
    const uint32_t slots = uint32_t(table_.versions.size());
    if (tmemVersions_.size() < slots) tmemVersions_.resize(slots, 0);
    if (tmemStamps_.size() < slots) tmemStamps_.resize(slots, 0);
    if (table_.changeCount != tmemSeenChangeCount_) {
        for (uint32_t slot = 0; slot < slots; slot++) {
            if (tmemVersions_[slot] == table_.versions[slot]) continue;
            // The version is noted even when the slot turns out to need no raw bytes, so the slot
            // is not examined again until its version changes.
            tmemVersions_[slot] = table_.versions[slot];
            tmemStamps_[slot] = ++tmemStampCounter_;
            const Texture* entry = table_.entries[slot];
            const Texture* alternative = table_.alternativeEntries[slot];
            // The same test by which updateTileDescriptorSets binds a real texture. Such a slot is
            // not read from the pool, so its bytes are not copied.
            const bool gpuTexture = (table_.replacementsEnabled && alternative != nullptr && alternative->texture != nullptr) ||
                                    (entry != nullptr && entry->texture != nullptr);
            if (gpuTexture || entry == nullptr) continue;
            // Growing the vector can move it. The destination is therefore computed after this
            // line, and upload.data is taken only once the loop is done.
            if (tmemPool_.size() < size_t(slot + 1) * TMEMSlotBytes) tmemPool_.resize(size_t(slot + 1) * TMEMSlotBytes, 0);
            uint8_t* destination = tmemPool_.data() + size_t(slot) * TMEMSlotBytes;
            // Data longer than a slot is cut off, and shorter data is padded with zeros so that no
            // bytes of the slot's previous texture remain.
            const size_t bytes = std::min<size_t>(entry->bytesTMEM.size(), TMEMSlotBytes);
            std::copy_n(entry->bytesTMEM.data(), bytes, destination);
            std::fill(destination + bytes, destination + TMEMSlotBytes, uint8_t(0));
            // Runs of dirty slots; a slot up to 16 past the last run's end joins it.
            if (!tmemRuns_.empty() && slot >= tmemRuns_.back().first && slot <= tmemRuns_.back().second + 16) {
                tmemRuns_.back().second = std::max(tmemRuns_.back().second, slot + 1);
            } else {
                tmemRuns_.push_back({slot, slot + 1});
            }
            // The highest slot written so far, not just in this call, since a full upload has to
            // cover what earlier calls put in the pool.
            tmemHighestSlot_ = tmemAnySlot_ ? std::max(tmemHighestSlot_, slot) : slot;
            tmemAnySlot_ = true;
        }
        tmemSeenChangeCount_ = table_.changeCount;
    }
    if (tmemRuns_.empty()) return;
    const uint64_t needed = uint64_t(tmemHighestSlot_ + 1) * TMEMSlotBytes;
    BufferUpload upload;
    upload.data = tmemPool_.data();
    upload.stride = TMEMSlotBytes;
    upload.usageFlags = vlarn::RenderBufferFlag::STORAGE;
    upload.bufferPair = &tmemPoolBuffers_;
    // The existing buffer is large enough, so only the dirty runs are sent. The count is the run's
    // end, measured from slot 0 like the data pointer: run {3, 21} gives first 3 and count 21, not
    // 18.
    if (tmemPoolBuffers_.defaultBuffer != nullptr && tmemPoolBuffers_.capacity >= needed) {
        for (const auto& [first, end] : tmemRuns_) {
            upload.first = first;
            upload.count = end;
            uploads.push_back(upload);
        }
    } else {
        // With no buffer yet, or one that is too small, partial runs would leave the other slots
        // without data. The pool is sent from slot 0 to the highest slot, and tmemRuns_ is set to
        // match.
        upload.first = 0;
        upload.count = tmemHighestSlot_ + 1;
        uploads.push_back(upload);
        tmemRuns_.assign(1, {0, tmemHighestSlot_ + 1});
    }
}

// Gives each draw a descriptor set with its eight tile textures and samplers. A draw's bindings
// form a key, draws with equal keys share a set where the lookup finds it, and commandTileSets_
// keeps the set's index for executeCommands. The sets in tileSets_ outlive the frame and are
// rewritten only where their content differs.
void FramebufferRenderer::updateTileDescriptorSets(vlarn::RenderWorker* worker, const FrameTileRecords& tiles) {
    tileWrites_ = 0;
    if (tileDummy_ == nullptr) {
        tileDummy_ = device_->createTexture(
            vlarn::RenderTextureDescription::Texture2D(1, 1, 1, vlarn::RenderFormat::R8G8B8A8_UNORM));
        if (tileDummy_ != nullptr) {
            tileDummy_->setName("Framebuffer Renderer Tile Dummy");
            tileDummyView_ = tileDummy_->createTextureView(view2D(vlarn::RenderFormat::R8G8B8A8_UNORM));
        }
        tileDummyTransitioned_ = false;
    }
    // Recorded once per texture; until it succeeds in creating one, each call tries again.
    if (!tileDummyTransitioned_ && tileDummy_ != nullptr) {
        const vlarn::RenderTextureBarrier barrier = {tileDummy_.get(), vlarn::RenderTextureLayout::SHADER_READ};
        worker->commandList->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
        tileDummyTransitioned_ = true;
    }
    if (tmemPoolSet_ == nullptr) tmemPoolSet_ = std::make_unique<TMEMPoolDescriptorSet>(device_);
    // The pool's descriptor is rewritten only when the buffer behind it is another one, so this
    // has to run after submitUploads.
    if (tmemPoolSet_->descriptorSet != nullptr && tmemPoolBuffers_.defaultBuffer.get() != tmemPoolBound_ &&
        tmemPoolBuffers_.defaultBuffer != nullptr) {
        tmemPoolBound_ = tmemPoolBuffers_.defaultBuffer.get();
        tmemPoolSet_->descriptorSet->setBuffer(tmemPoolSet_->gTMEMPool, tmemPoolBound_, tmemPoolBuffers_.capacity);
    }

    const SamplerSet* samplers = shaderLibrary_ != nullptr ? &shaderLibrary_->nearestSamplers : nullptr;
    const vlarn::RenderSampler* samplerByNumber[10] = {};
    if (samplers != nullptr) {
        // The order here is the sampler numbering that tileNativeSampler's result indexes: three
        // times the first mode plus the second, with wrap 0, mirror 1 and clamp 2. mirrorClamp is
        // 3 + 2 = 5, and borderBorder follows as 9.
        const std::unique_ptr<vlarn::RenderSampler>* members[10] = {
            &samplers->wrapWrap,   &samplers->wrapMirror,  &samplers->wrapClamp,  &samplers->mirrorWrap,
            &samplers->mirrorMirror, &samplers->mirrorClamp, &samplers->clampWrap, &samplers->clampMirror,
            &samplers->clampClamp, &samplers->borderBorder};
        for (uint32_t i = 0; i < 10; i++) samplerByNumber[i] = members[i]->get();
    }
    tileSetByHash_.clear();
    frameKeys_.clear();
    frameKeyTiles_.clear();
    const size_t count = std::min(commands_.size(), renderIndices_.size());
    // UINT32_MAX marks a command without a tile set, such as a clear; executeCommands then leaves
    // set 1 alone.
    commandTileSets_.assign(commands_.size(), UINT32_MAX);
    uint32_t lastSet = UINT32_MAX;
    // A draw's tiles past its tile count bind the dummy: only the entries before it are written
    // and compared, the others are set back to the dummy when the previous draw had more.
    const TileBinding dummy = {tileDummy_.get(), tileDummyView_.get(), 0};
    TileKey key;
    key.fill(dummy);
    uint32_t keyTiles = 0;
    for (size_t c = 0; c < count; c++) {
        const DrawCommand& command = commands_[c];
        if (command.type != DrawCommandType::IndexedTriangles && command.type != DrawCommandType::RawTriangles &&
            command.type != DrawCommandType::Rectangles) {
            continue;
        }
        const RenderIndices& indices = renderIndices_[c];
        const uint32_t tileCount = std::min(indices.rdpTileCount, 8u);
        // If the previous draw had five tiles and this one has two, entries 2 to 4 go back to the
        // dummy and entries 5 to 7 already hold it.
        for (uint32_t t = tileCount; t < keyTiles; t++) key[t] = dummy;
        keyTiles = tileCount;
        for (uint32_t t = 0; t < tileCount; t++) {
            TileBinding& binding = key[t];
            // Starting from the dummy covers a tile index out of range and a slot with no texture;
            // only the sampler is then still chosen below.
            binding = dummy;
            const uint32_t tileIndex = indices.rdpTileIndex + t;
            if (tileIndex < tiles.gpuTileCount && tiles.gpuTiles != nullptr) {
                const uint32_t slot = tiles.gpuTiles[tileIndex].textureIndex;
                bool bound = false;
                // Framebuffer copies are searched first. They may sit in a free slot of the table
                // or past its end, so this match also keeps the slots added by resolveGPUTiles
                // from indexing the entry lists below.
                for (const FramebufferTileBinding& tile : tileBindings_) {
                    if (tile.slot == slot) {
                        binding.texture = tile.texture;
                        binding.view = tile.view;
                        bound = true;
                        break;
                    }
                }
                // A slot that has only raw TMEM bytes keeps the dummy texture; its data is in the
                // pool that updateTMEMPool fills.
                if (!bound && slot < table_.slotCount) {
                    const Texture* alternative = table_.alternativeEntries[slot];
                    const Texture* entry = table_.entries[slot];
                    if (table_.replacementsEnabled && alternative != nullptr && alternative->texture != nullptr) {
                        binding = {alternative->texture.get(), nullptr, 0};
                    } else if (entry != nullptr && entry->texture != nullptr) {
                        binding = {entry->texture.get(), nullptr, 0};
                    }
                }
            }
            const uint32_t recordSampler =
                tileIndex < tiles.rdpTileCount && tiles.rdpTiles != nullptr ? tiles.rdpTiles[tileIndex].nativeSampler : 0;
            binding.sampler = tileNativeSampler(command.params.flags, t, recordSampler);
        }
        // Neighbouring draws mostly share their tiles: the previous draw's set without a lookup.
        if (lastSet != UINT32_MAX && frameKeyTiles_[lastSet] == tileCount &&
            std::equal(key.begin(), key.begin() + tileCount, frameKeys_[lastSet].begin())) {
            commandTileSets_[c] = lastSet;
            continue;
        }
        uint64_t hash = 0;
        // Covers all eight entries, dummies included, to agree with the full key comparison below.
        // Sampler numbers reach 9 and so fit in the top four bits of the word.
        for (const TileBinding& binding : key) {
            const uint64_t word = uint64_t(reinterpret_cast<uintptr_t>(binding.texture)) ^
                                  (uint64_t(reinterpret_cast<uintptr_t>(binding.view)) << 7) ^ (uint64_t(binding.sampler) << 60);
            hash ^= word + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
        }
        auto found = tileSetByHash_.find(hash);
        // An equal hash is only a candidate; the whole key has to match before a set is shared.
        if (found != tileSetByHash_.end() && frameKeys_[found->second] == key) {
            commandTileSets_[c] = lastSet = found->second;
            continue;
        }
        const uint32_t setIndex = uint32_t(frameKeys_.size());
        frameKeys_.push_back(key);
        frameKeyTiles_.push_back(tileCount);
        // When two keys collide, the first keeps the hash entry. The other gets its own set each
        // time it is not caught by the neighbour check, which costs extra sets but does not bind
        // wrong textures.
        if (found == tileSetByHash_.end()) tileSetByHash_[hash] = setIndex;
        // Set indices restart at 0 each frame while tileSets_ keeps its sets, so a new one is made
        // only when a frame needs more than any before it.
        if (setIndex == tileSets_.size()) {
            TileSet made;
            made.set = std::make_unique<TileTexturesDescriptorSet>(device_);
            tileSets_.push_back(std::move(made));
        }
        TileSet& set = tileSets_[setIndex];
        if (set.set->descriptorSet != nullptr) {
            const uint32_t textureIndices[8] = {set.set->gTileTexture0, set.set->gTileTexture1, set.set->gTileTexture2,
                                                set.set->gTileTexture3, set.set->gTileTexture4, set.set->gTileTexture5,
                                                set.set->gTileTexture6, set.set->gTileTexture7};
            const uint32_t samplerIndices[8] = {set.set->gTileSampler0, set.set->gTileSampler1, set.set->gTileSampler2,
                                                set.set->gTileSampler3, set.set->gTileSampler4, set.set->gTileSampler5,
                                                set.set->gTileSampler6, set.set->gTileSampler7};
            for (uint32_t t = 0; t < 8; t++) {
                // Skips bindings the set still holds from an earlier frame. A new set has
                // everWritten false and gets all eight written, so no binding is left undefined.
                if (set.everWritten && set.written[t] == key[t]) continue;
                set.set->descriptorSet->setTexture(textureIndices[t], key[t].texture, vlarn::RenderTextureLayout::SHADER_READ,
                                                   key[t].view);
                if (samplerByNumber[key[t].sampler] != nullptr) {
                    set.set->descriptorSet->setSampler(samplerIndices[t], samplerByNumber[key[t].sampler]);
                }
                tileWrites_++;
            }
        }
        set.written = key;
        set.everWritten = true;
        commandTileSets_[c] = lastSet = setIndex;
    }
}

// Points the common raster set at this frame's buffers and, with descriptor indexing, brings the
// texture array up to date. Slots added by resolveGPUTiles count towards the array's size, so
// tiles must be resolved first.
void FramebufferRenderer::updateTextureDescriptors(const FramebufferWorkloadBuffers& buffers) {
    textureWrites_ = 0;
    if (descriptorIndexing_) {
        // Leaves about half again as much room, so that a growing table does not mean a new set
        // each frame. With 100 slots the capacity is 303 / 2 = 151, and the set is replaced once
        // slotCount reaches 151.
        if (textureSet_ == nullptr || textureSetCapacity_ < table_.slotCount + 1) {
            textureSetCapacity_ = (3 * table_.slotCount + 3) / 2;
            textureSet_ = std::make_unique<TextureArrayDescriptorSet>(textureSetCapacity_, device_);
            writtenVersions_.clear();
            // A new set holds nothing: every slot is written, whether the table changed or not.
            seenChangeCount_ = UINT32_MAX;
        }
        // The switch changes which texture a slot shows but not its version, so the written
        // versions are dropped to have the slots compared afresh.
        if (table_.replacementsEnabled != writtenReplacementsEnabled_) {
            writtenVersions_.clear();
            writtenReplacementsEnabled_ = table_.replacementsEnabled;
            seenChangeCount_ = UINT32_MAX;
        }
    }
    if (rasterSet_ != nullptr && rasterSet_->descriptorSet != nullptr) {
        vlarn::RenderDescriptorSet* set = rasterSet_->descriptorSet.get();
        // The numbers in these views are record strides in bytes. They have to match the layout of
        // the records in the buffers, so a change to a record needs a change here.
        const vlarn::RenderBufferStructuredView renderIndexView = {sizeof(RenderIndices), 0};
        const vlarn::RenderBufferStructuredView rdpParamsView = {144, 0};
        const vlarn::RenderBufferStructuredView tileView = {64, 0};
        const vlarn::RenderBufferStructuredView extraView = {20, 0};
        if (frameParamBuffers_.defaultBuffer != nullptr) {
            set->setBuffer(rasterSet_->FrParams, frameParamBuffers_.defaultBuffer.get(), sizeof(GPUFrameParams));
        }
        if (renderIndexBuffers_.defaultBuffer != nullptr) {
            set->setBuffer(rasterSet_->instanceRenderIndices, renderIndexBuffers_.defaultBuffer.get(), 0,
                           &renderIndexView);
        }
        // A null buffer skips its write, and the descriptor keeps whatever it held before.
        if (buffers.rdpParams != nullptr) set->setBuffer(rasterSet_->instanceRDPParams, buffers.rdpParams, 0, &rdpParamsView);
        if (buffers.rdpTiles != nullptr) set->setBuffer(rasterSet_->RDPTiles, buffers.rdpTiles, 0, &tileView);
        if (buffers.gpuTiles != nullptr) set->setBuffer(rasterSet_->GPUTiles, buffers.gpuTiles, 0, &tileView);
        if (buffers.extraParams != nullptr) {
            // The extra parameters have no named index here: they are taken to sit directly after
            // instanceRenderIndices in the set's layout.
            set->setBuffer(rasterSet_->instanceRenderIndices + 1, buffers.extraParams, 0, &extraView);
        }
    }
    if (!descriptorIndexing_ || textureSet_ == nullptr || textureSet_->descriptorSet == nullptr) return;
    vlarn::RenderDescriptorSet* set = textureSet_->descriptorSet.get();
    // New elements start at 0. A slot past the table's versions also counts as version 0, so the
    // loop skips it and the tile bindings further down fill it.
    writtenVersions_.resize(table_.slotCount, 0);
    if (table_.changeCount != seenChangeCount_) {
        for (uint32_t slot = 0; slot < table_.slotCount; slot++) {
            const uint32_t version = slot < table_.versions.size() ? table_.versions[slot] : 0;
            if (writtenVersions_[slot] == version) continue;
            writtenVersions_[slot] = version;
            const vlarn::RenderTexture* texture = slotTexture(table_, slot);
            // The version is already noted, so an empty slot is not tried again until its version
            // changes; the descriptor keeps its old content.
            if (texture == nullptr) continue;
            set->setTexture(textureSet_->gTextures + slot, texture, vlarn::RenderTextureLayout::SHADER_READ);
            textureWrites_++;
        }
        seenChangeCount_ = table_.changeCount;
    }
    // Runs even when the table has not changed, since the bindings belong to the frame. It comes
    // after the table loop so that a framebuffer copy wins over a cached texture in the same slot.
    for (const FramebufferTileBinding& binding : tileBindings_) {
        set->setTexture(textureSet_->gTextures + binding.slot, binding.texture, vlarn::RenderTextureLayout::SHADER_READ,
                        binding.view);
        textureWrites_++;
        // A texture the cache puts in this slot is written back.
        if (binding.slot < writtenVersions_.size()) writtenVersions_[binding.slot] = 0;
    }
}

// Binds the inputs and the output of the vertex Z test: positions of 16 bytes and indices of 4
// bytes. The set is made on first use, and executeCommands skips the test as long as there is
// none.
void FramebufferRenderer::updateVertexTestZDescriptors(const FramebufferWorkloadBuffers& buffers) {
    if (testZSet_ == nullptr) testZSet_ = std::make_unique<RSPVertexTestZDescriptorSet>(device_);
    if (testZSet_->descriptorSet == nullptr) return;
    const vlarn::RenderBufferStructuredView positionView = {16, 0};
    const vlarn::RenderBufferStructuredView indexView = {4, 0};
    if (buffers.screenPositions != nullptr) {
        testZSet_->descriptorSet->setBuffer(testZSet_->screenPos, buffers.screenPositions, 0, &positionView);
    }
    if (buffers.faceIndices != nullptr) {
        testZSet_->descriptorSet->setBuffer(testZSet_->srcFaceIndices, buffers.faceIndices, 0, &indexView);
    }
    if (buffers.testZIndices != nullptr) {
        testZSet_->descriptorSet->setBuffer(testZSet_->dstFaceIndices, buffers.testZIndices, 0, &indexView);
    }
}

// Records the uploads phase by phase across all uploaders, not uploader by uploader: first the
// barriers before, then the copies, then the barriers after. The RSP passes come after the
// callers' uploaders have recorded their closing barriers, and the tile copies are made readable
// last.
void FramebufferRenderer::recordUploads(vlarn::RenderWorker* worker, const std::vector<BufferUploader*>& uploaders,
                                        RSPProcessor* rspProcessor, RSPWorldProcessor* rspWorldProcessor,
                                        const RSPVertexOutputs* vertexOutputs) {
    vlarn::RenderCommandList* list = worker->commandList.get();
    // One flag covers both dummies, so nothing is recorded until both exist.
    if (!dummiesTransitioned_ && colorDummy_ != nullptr && depthDummy_ != nullptr) {
        const vlarn::RenderTextureBarrier barriers[2] = {
            {colorDummy_.get(), vlarn::RenderTextureLayout::SHADER_READ},
            {depthDummy_.get(), vlarn::RenderTextureLayout::DEPTH_READ}};
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS | vlarn::RenderBarrierStage::COMPUTE, nullptr, 0, barriers, 2);
        dummiesTransitioned_ = true;
    }
    // Every uploader has written its staging buffers before the copies out of them are recorded.
    uploader_->waitUntilIdle();
    for (BufferUploader* uploader : uploaders) uploader->waitUntilIdle();
    for (BufferUploader* uploader : uploaders) uploader->recordBarriersBefore(worker);
    uploader_->recordBarriersBefore(worker);
    for (BufferUploader* uploader : uploaders) uploader->recordCopies(worker);
    uploader_->recordCopies(worker);
    for (BufferUploader* uploader : uploaders) uploader->recordBarriersAfter(worker);
    if (vertexOutputs != nullptr && shaderLibrary_ != nullptr) {
        if (rspProcessor != nullptr) rspProcessor->recordCommands(list, *shaderLibrary_, *vertexOutputs);
        if (rspWorldProcessor != nullptr) rspWorldProcessor->recordCommands(list, *shaderLibrary_, *vertexOutputs);
    }
    uploader_->recordBarriersAfter(worker);
    // Kept so that waitForUploads can wait on them later. Only pointers are stored, so the
    // uploaders must live until then or until resetFrame empties the list.
    frameUploaders_ = uploaders;
    if (!tileTransitions_.empty()) {
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS | vlarn::RenderBarrierStage::COMPUTE, nullptr, 0,
                       tileTransitions_.data(), uint32_t(tileTransitions_.size()));
    }
}

// Blocks until the renderer's own uploader and those passed to the last recordUploads are idle.
// After resetFrame only its own is left to wait for.
void FramebufferRenderer::waitForUploads() {
    uploader_->waitUntilIdle();
    for (BufferUploader* uploader : frameUploaders_) uploader->waitUntilIdle();
}

// Replays one recorded pair: barriers first, then the framebuffer, then the command groups in the
// order of groupEntries. submitFrame and recordUploads must have run, since the draws use their
// buffers and descriptors.
void FramebufferRenderer::drawFramebufferPair(vlarn::RenderWorker* worker, uint32_t pairIndex) {
    if (pairIndex >= pairCount_) return;
    FramebufferPairRecord& pair = *pairs_[pairIndex];
    vlarn::RenderCommandList* list = worker->commandList.get();
    std::vector<vlarn::RenderTextureBarrier>& transitions = scratchTransitions();
    // recordUploads has already asked for this layout once, but renderWorkload calls
    // recordTileCopies right before each pair, so it is requested again here.
    for (const FramebufferTileBinding& binding : tileBindings_) {
        transitions.push_back({binding.texture, vlarn::RenderTextureLayout::SHADER_READ});
    }
    RenderTarget* color = pair.targets.colorTarget;
    RenderTarget* depth = pair.targets.depthTarget;
    if (color != nullptr && color->texture != nullptr) {
        transitions.push_back({color->texture.get(), vlarn::RenderTextureLayout::COLOR_WRITE});
    }
    if (depth != nullptr && depth->texture != nullptr) {
        transitions.push_back({depth->texture.get(), vlarn::RenderTextureLayout::DEPTH_WRITE});
    }
    if (!transitions.empty()) {
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, transitions.data(), uint32_t(transitions.size()));
    }
    if (pair.targets.framebuffer != nullptr) list->setFramebuffer(pair.targets.framebuffer);
    // Matches the DEPTH_WRITE barrier and the framebuffer set just above; from here on
    // setDepthRead keeps the flag in step.
    depthRead_ = false;
    for (uint8_t entry : pair.groupEntries) {
        if (entry >= pair.groups.size()) continue;
        // Each group starts with a writable depth target, even when the group before it ended in
        // the read state.
        if (depthRead_) setDepthRead(list, pair, false);
        executeCommands(worker, pair, pair.groups[entry]);
    }
}

// Switches the depth target between being written and being read. The texture layout, the
// framebuffer and descriptor set 3 have to change together, or a draw would use depth in a way
// that does not fit its layout. Callers compare depthRead_ first, which avoids needless barriers.
void FramebufferRenderer::setDepthRead(vlarn::RenderCommandList* list, FramebufferPairRecord& pair, bool depthRead) {
    RenderTarget* depth = pair.targets.depthTarget;
    if (depth != nullptr && depth->texture != nullptr) {
        const vlarn::RenderTextureBarrier barrier = {
            depth->texture.get(), depthRead ? vlarn::RenderTextureLayout::DEPTH_READ : vlarn::RenderTextureLayout::DEPTH_WRITE};
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    }
    const vlarn::RenderFramebuffer* framebuffer = depthRead ? pair.targets.depthReadFramebuffer : pair.targets.framebuffer;
    if (framebuffer != nullptr) list->setFramebuffer(framebuffer);
    // Sets are bound through the uber shader's layout; without one nothing draws that reads them.
    if (pipelineLayout_ != nullptr) {
        list->setGraphicsDescriptorSet((depthRead ? pair.setA : pair.setB)->descriptorSet.get(), 3);
    }
    depthRead_ = depthRead;
}

// Forgets the cached bindings and binds the pair's shared state again. It runs at the start of a
// group and after a compute pass, when what the cache describes may no longer be bound.
void FramebufferRenderer::restoreGraphicsState(vlarn::RenderCommandList* list, FramebufferPairRecord& pair) {
    lastType_ = DrawCommandType::None;
    lastIndexChoice_ = -1;
    lastPipeline_ = nullptr;
    // No draw can match this value: a rectangle whose edges are all equal is empty, and
    // executeCommands rejects empty scissors before comparing.
    lastScissor_ = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    lastTileSet_ = -1;
    list->setViewports(&pair.viewport, 1);
    // Without the uber shader's layout (no raster shaders) only clears draw: nothing is bound.
    if (pipelineLayout_ == nullptr) return;
    list->setGraphicsPipelineLayout(pipelineLayout_);
    if (rasterSet_ != nullptr) list->setGraphicsDescriptorSet(rasterSet_->descriptorSet.get(), 0);
    if (descriptorIndexing_) {
        // With descriptor indexing the same texture array serves sets 1 and 2. Otherwise set 2 is
        // the TMEM pool, and set 1 is left for executeCommands to bind per draw.
        if (textureSet_ != nullptr) {
            list->setGraphicsDescriptorSet(textureSet_->descriptorSet.get(), 1);
            list->setGraphicsDescriptorSet(textureSet_->descriptorSet.get(), 2);
        }
    } else if (tmemPoolSet_ != nullptr) {
        list->setGraphicsDescriptorSet(tmemPoolSet_->descriptorSet.get(), 2);
    }
    // Follows depthRead_, so a restore after the vertex Z test, which leaves depth readable, picks
    // the set for that state.
    list->setGraphicsDescriptorSet((depthRead_ ? pair.setA : pair.setB)->descriptorSet.get(), 3);
}

// Indexed triangles use the processed vertex views; raw triangles and rectangles share the raw
// ones. The three streams are bound together or not at all.
void FramebufferRenderer::bindVertexInput(vlarn::RenderCommandList* list, DrawCommandType type, bool testZIndices) {
    // A workload without vertices of a kind binds nothing for them (its draws of that kind have
    // nothing to read either).
    const vlarn::RenderVertexBufferView* views =
        type == DrawCommandType::IndexedTriangles ? processedVertexViews_ : rawVertexViews_;
    if (views[0].buffer.ref != nullptr && views[1].buffer.ref != nullptr && views[2].buffer.ref != nullptr) {
        list->setVertexBuffers(0, views, 3, inputSlots_);
    }
    if (type == DrawCommandType::IndexedTriangles) {
        // Draws that follow a vertex Z test can take their indices from the buffer the compute
        // pass wrote instead of the workload's face indices.
        const vlarn::RenderIndexBufferView* indices = testZIndices ? &testZIndexView_ : &faceIndexView_;
        if (indices->buffer.ref != nullptr) list->setIndexBuffer(indices);
    }
}

// Runs the commands of one group in order; group holds indices into commands_, and those out of
// range are skipped. Pipeline, scissor, vertex input and tile set are remembered between draws, so
// only changes are recorded.
void FramebufferRenderer::executeCommands(vlarn::RenderWorker* worker, FramebufferPairRecord& pair,
                                          const std::vector<uint32_t>& group) {
    vlarn::RenderCommandList* list = worker->commandList.get();
    RenderTarget* color = pair.targets.colorTarget;
    RenderTarget* depth = pair.targets.depthTarget;
    if (color != nullptr) restoreGraphicsState(list, pair);
    for (uint32_t index : group) {
        if (index >= commands_.size()) continue;
        const DrawCommand& command = commands_[index];
        switch (command.type) {
        case DrawCommandType::None:
            break;
        case DrawCommandType::Clear: {
            const vlarn::RenderRect& r = command.clearRect;
            // A rectangle that covers the target is passed as no rectangle at all: {0, 0, 320,
            // 240} on a 320 by 240 target gives null and a count of 0. Any other rectangle has to
            // be non-empty.
            const bool whole = r.left == 0 && r.top == 0 && r.right == int32_t(pair.targetWidth) &&
                               r.bottom == int32_t(pair.targetHeight);
            if (!whole && (r.left >= r.right || r.top >= r.bottom)) break;
            if (color != nullptr) {
                list->clearColor(0, command.clearColor, whole ? nullptr : &r, whole ? 0 : 1);
            } else {
                // Reached only when the pair has no color target. The depth value travels in the
                // first component of clearColor.
                list->clearDepth(true, false, command.clearColor[0], 0, whole ? nullptr : &r, whole ? 0 : 1);
            }
            break;
        }
        case DrawCommandType::VertexTestZ: {
            if (shaderLibrary_ == nullptr || testZSet_ == nullptr || testZIndexBuffer_ == nullptr) break;
            // The compute pass reads the depth target through setA, so depth has to be in its read
            // state before the dispatch.
            if (!depthRead_) setDepthRead(list, pair, true);
            const vlarn::RenderBufferBarrier toWrite = {testZIndexBuffer_, BufferUnorderedAccess};
            list->barriers(vlarn::RenderBarrierStage::COMPUTE, &toWrite, 1, nullptr, 0);
            // The pass reads the depth target as it is sampled: its sample count picks the variant.
            const bool multisampled = depth != nullptr && depth->multisampling.sampleCount >= 2;
            list->setPipeline(multisampled ? shaderLibrary_->rspVertexTestZMSPipeline.get()
                                           : shaderLibrary_->rspVertexTestZPipeline.get());
            list->setComputePipelineLayout(multisampled ? shaderLibrary_->rspVertexTestZMSLayout.get()
                                                        : shaderLibrary_->rspVertexTestZLayout.get());
            list->setComputePushConstants(0, &command.testZ, 0, sizeof(command.testZ));
            list->setComputeDescriptorSet(testZSet_->descriptorSet.get(), 0);
            list->setComputeDescriptorSet(pair.setA->descriptorSet.get(), 1);
            list->dispatch(1, 1, 1);
            // Makes the compute writes visible to the index fetch of later draws; without it they
            // could read old indices.
            const vlarn::RenderBufferBarrier toRead = {testZIndexBuffer_, BufferRead};
            list->barriers(vlarn::RenderBarrierStage::GRAPHICS, &toRead, 1, nullptr, 0);
            // The dispatch replaced the bound pipeline, so the cached one no longer holds and the
            // graphics state is bound again.
            restoreGraphicsState(list, pair);
            break;
        }
        case DrawCommandType::IndexedTriangles:
        case DrawCommandType::RawTriangles:
        case DrawCommandType::Rectangles: {
            // The masked flag is compared with 1 below, which works because UseTestZIndices is
            // taken to be the lowest bit. Draws without indices use -1.
            const int indexChoice = command.type == DrawCommandType::IndexedTriangles
                                        ? int(command.flags & DrawCommand::UseTestZIndices)
                                        : -1;
            if (command.type != lastType_ || indexChoice != lastIndexChoice_) {
                bindVertexInput(list, command.type, indexChoice == 1);
                lastType_ = command.type;
                lastIndexChoice_ = indexChoice;
            }
            const vlarn::RenderRect& s = command.scissor;
            if (s.left >= s.right || s.top >= s.bottom) break;
            const uint32_t omL = command.params.omL;
            // Both 0xC00 bits set and no prepass means depth is read. Otherwise bit 0x20 or a
            // prepass demands writable depth, and a draw with neither keeps the current state to
            // save a switch. So omL 0xC20 reads, 0x420 writes, and 0x400 leaves things as they
            // are.
            if ((omL & 0xC00) == 0xC00 && command.prepassPipeline == nullptr) {
                if (!depthRead_) setDepthRead(list, pair, true);
            } else if (((omL & 0x20) != 0 || command.prepassPipeline != nullptr) && depthRead_) {
                setDepthRead(list, pair, false);
            }
            if (s.left != lastScissor_.left || s.top != lastScissor_.top || s.right != lastScissor_.right ||
                s.bottom != lastScissor_.bottom) {
                list->setScissors(&s, 1);
                lastScissor_ = s;
            }
            if (command.pipeline != lastPipeline_) {
                list->setPipeline(command.pipeline);
                lastPipeline_ = command.pipeline;
            }
            // lastTileSet_ is a signed 64-bit value, so -1 can mean that no set is bound without
            // clashing with a real index.
            if (!descriptorIndexing_ && index < commandTileSets_.size() && commandTileSets_[index] != UINT32_MAX &&
                int64_t(commandTileSets_[index]) != lastTileSet_) {
                lastTileSet_ = commandTileSets_[index];
                list->setGraphicsDescriptorSet(tileSets_[commandTileSets_[index]].set->descriptorSet.get(), 1);
            }
            RasterParams constants{};
            // The index into commands_ is also the index into the uploaded renderIndices_, so the
            // two lists must stay parallel.
            constants.renderIndex = index;
            constants.screenScale[0] = command.screenScale[0];
            constants.screenScale[1] = command.screenScale[1];
            constants.screenOffset[0] = command.screenOffset[0];
            constants.screenOffset[1] = command.screenOffset[1];
            // Records three vertices per triangle, so two triangles draw six, and a count of zero
            // records nothing. For draws without indices, firstIndex is the first vertex.
            auto draw = [&] {
                if (command.triangleCount == 0) return;
                if (command.type == DrawCommandType::IndexedTriangles) {
                    list->drawIndexedInstanced(3 * command.triangleCount, 1, command.firstIndex, 0, 0);
                } else {
                    list->drawInstanced(3 * command.triangleCount, 1, command.firstIndex, 0);
                }
            };
            // Draws the same geometry once with the prepass pipeline and padding0 set to 1, then
            // puts the main pipeline and the value 0 back. As the main pipeline is bound again,
            // lastPipeline_ stays correct.
            if (command.prepassPipeline != nullptr) {
                list->setPipeline(command.prepassPipeline);
                constants.padding0 = 1;
                list->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
                draw();
                list->setPipeline(command.pipeline);
                constants.padding0 = 0;
            }
            list->setGraphicsPushConstants(0, &constants, 0, sizeof(constants));
            draw();
            // Repeats the geometry with the push constants already set: once with pipeline 2, or
            // with pipeline 0 and then 1.
            if ((command.flags & DrawCommand::NoisePasses) != 0) {
                if ((command.flags & DrawCommand::SingleNoisePass) != 0) {
                    list->setPipeline(noisePipelines_[2]);
                    draw();
                } else {
                    list->setPipeline(noisePipelines_[0]);
                    draw();
                    list->setPipeline(noisePipelines_[1]);
                    draw();
                }
                // A noise pipeline is still bound here, so the cache is cleared to make the next
                // draw set its own, even if it equals this command's pipeline.
                lastPipeline_ = nullptr;
            }
            break;
        }
        }
    }
    if (color != nullptr) color->markUsed();
    if (depth != nullptr) depth->markUsed();
}

// Records a whole workload. All its pairs are recorded before submitFrame, because the render
// indices and tile sets of every draw go up in one batch; only then are the pairs drawn one by
// one.
void FramebufferRenderer::renderWorkload(vlarn::RenderWorker* worker, const FramebufferWorkloadInput& workload,
                                         const std::vector<FramebufferPairParams>& pairs,
                                         const std::vector<BufferUploader*>& uploaders, TextureCache* textureCache,
                                         bool viewUberShaders, const vlarn::RenderMultisampling& multisampling,
                                         RSPProcessor* rspProcessor, RSPWorldProcessor* rspWorldProcessor,
                                         const RSPVertexOutputs* vertexOutputs) {
    // beginWorkload may already have been called for this workload. The flag is used up here, so
    // the next call begins its own unless that is done ahead again.
    if (!workloadBegun_) beginWorkload(worker, textureCache, viewUberShaders, multisampling);
    workloadBegun_ = false;
    std::vector<std::pair<uint32_t, uint32_t>> recorded;
    for (const FramebufferPairParams& params : pairs) {
        // Workloads are told apart by address, so the list may hold pairs of several. A pair
        // without a framebuffer is not recorded.
        if (params.workload != &workload || params.targets.framebuffer == nullptr) continue;
        // pairCount_ is read before recordFramebufferPair runs, as the position the new record
        // takes in pairs_. It can differ from pairIndex, the pair's position in the workload,
        // because pairs may be skipped.
        recorded.emplace_back(pairCount_, params.pairIndex);
        recordFramebufferPair(worker, params);
    }
    submitFrame(worker, workload.buffers, workload.tiles);
    recordUploads(worker, uploaders, rspProcessor, rspWorldProcessor, vertexOutputs);
    // Drops a copyWorkload_ that belongs to another workload before the recordTileCopies calls
    // below; it is cleared again after them so that it does not carry over.
    if (copyWorkload_ != &workload) copyWorkload_ = nullptr;
    for (const auto& [record, pairIndex] : recorded) {
        // Copies are recorded before the pair's framebuffer is bound, so its draws can sample
        // them. If pairs 0 and 2 of four are recorded, the calls get 1, 3 and finally 4, the last
        // one reaching past the last pair drawn.
        recordTileCopies(worker, pairIndex + 1);
        drawFramebufferPair(worker, record);
    }
    recordTileCopies(worker, uint32_t(workload.pairs.size()));
    copyWorkload_ = nullptr;
}

} // namespace QELD
