// The "QELD Texture" upload thread: one copy list and one direct list per batch, one CPU wait,
// and only then the new textures and replacements in the texture table.
#include <qeld/textures/texture_cache.h>

#include <qeld/platform.h>
#include <qeld/shaderlib/descriptor_sets.h>
#include <qeld/shaderlib/shader_library.h>

#include <cstring>
#include <exception>

namespace QELD {
namespace {

// Debugging names count raw TMEM textures and decoded textures separately, across caches.
std::atomic<uint64_t> tmemTextureCounter{0};
std::atomic<uint64_t> rgbaTextureCounter{0};

constexpr vlarn::RenderBarrierStages kGraphicsAndCompute =
    vlarn::RenderBarrierStage::GRAPHICS | vlarn::RenderBarrierStage::COMPUTE;

} // namespace

// Working storage for one pass of the upload loop. The loop reuses one instance, and clearing the
// vectors keeps their capacity for the next pass.
struct TextureCache::Batch {
    // A finished upload waiting for its commands and its table slot. Dropped uploads leave gaps,
    // so index can differ from the position in newTextures: if upload 1 of 0, 1 and 2 fails, the
    // entry at position 1 has index 2.
    struct NewTexture {
        uint64_t hash = 0;
        uint32_t index = 0; // in the queue, and of its staging buffer and descriptor set
        bool hasBytes = false;
        std::unique_ptr<Texture> texture;
    };
    // One slot change to apply after the fence. The pointer does not own the texture: it belongs
    // to the replacement map or its low-mip placeholders.
    struct ReplacementOperation {
        uint64_t hash = 0;
        Texture* replacement = nullptr;
        uint32_t shift = 0;
        bool pooled = false;
    };

    void clear() {
        uploads.clear();
        found.clear();
        results.clear();
        copyBarriers.clear();
        preDispatchBarriers.clear();
        postDispatchBarriers.clear();
        readyTextures.clear();
        newTextures.clear();
        operations.clear();
        keepUntilDone.clear();
    }

    std::vector<TMEMUpload> uploads;
    std::vector<ReplacementResolvedPath> found;
    std::vector<StreamResult> results;
    std::vector<vlarn::RenderTextureBarrier> copyBarriers;
    std::vector<vlarn::RenderTextureBarrier> preDispatchBarriers;
    std::vector<vlarn::RenderTextureBarrier> postDispatchBarriers;
    std::vector<Texture*> readyTextures;
    std::vector<NewTexture> newTextures;
    std::vector<ReplacementOperation> operations;
    // Textures that commands of this batch name but no owner took; freed after the fence.
    std::vector<std::unique_ptr<Texture>> keepUntilDone;
    std::vector<uint8_t> fileBytes;
};

// Each pass waits for work, copies the queue, processes the batch and only then removes the
// processed uploads. An upload thus stays visible in tmemUploads until its batch has ended, and an
// empty queue means that no upload is still under way.
void TextureCache::uploadLoop() {
    setCurrentThreadName("QELD Texture");
    Batch batch;
    while (true) {
        // The flag ends the loop only here, so a stop that arrives during the wait below still
        // runs one last batch with whatever is queued.
        if (!uploadThreadRunning) return;
        batch.clear();
        {
            std::unique_lock lock(uploadMutex_);
            uploadCondition_.wait(lock, [&] {
                return !uploadThreadRunning || !tmemUploads.empty() || !foundReplacements.empty() ||
                       !streamResults.empty();
            });
        }
        // Held until the end of the pass, across processing and the final notification. It is
        // taken before uploadMutex_ and tableMutex_; code that needs several of these locks must
        // keep that order to avoid a deadlock.
        std::lock_guard loading(loadingMutex_);
        size_t queued = 0;
        try {
            std::lock_guard lock(uploadMutex_);
            // Set before the copy, which may throw: the erase below then still removes the entries
            // that could not be copied, instead of retrying them forever.
            queued = tmemUploads.size();
            // Copied rather than swapped, so that the queue does not look empty while its uploads
            // are being processed. The other two lists are swapped out because the erase below
            // does not track them.
            batch.uploads = tmemUploads;
            batch.found.swap(foundReplacements);
            batch.results.swap(streamResults);
        } catch (const std::exception&) {
            // Without the copy of the queue nothing of it can be made: it is dropped whole.
            batch.uploads.clear();
        }
        try {
            processBatch(batch);
        } catch (const std::exception& error) {
            fprintf(stderr, "QELD: a texture upload batch was dropped: %s\n", error.what());
        }
        batch.keepUntilDone.clear();
        {
            std::lock_guard lock(uploadMutex_);
            // Only the entries counted at the start go. If 3 were taken and 2 were appended
            // meanwhile, those 2 remain for the next pass; this relies on producers appending at
            // the back.
            tmemUploads.erase(tmemUploads.begin(), tmemUploads.begin() + ptrdiff_t(queued));
        }
        // Reached after a dropped batch too, so a thread waiting for the queue to drain is woken
        // in that case as well.
        uploadEmptyCondition_.notify_all();
    }
}

// Works in fixed phases: create the resources, record the copies, load or request replacements,
// submit the copy list, submit the direct list behind it, wait for the fence, and publish under
// tableMutex_. Staging buffers, descriptor sets and command lists are reused by the next batch,
// which is possible because a submitted batch is waited for before this returns.
void TextureCache::processBatch(Batch& batch) {
    ReplacementMap& map = textureTable.replacementMap;

    // Stream results are finished on their own queue: they need only the move to shader reads, as
    // do the images the pack loader preloaded.
    {
        std::lock_guard lock(tableMutex_);
        // The batch's list was cleared at the start of the pass, so the swap leaves the pending
        // list empty and each texture is taken once.
        batch.readyTextures.swap(pendingShaderReadTextures);
        recordStreamResults(batch.results, batch.readyTextures, batch.found);
    }
    for (Texture* ready : batch.readyTextures) {
        batch.postDispatchBarriers.push_back({ready->texture.get(), vlarn::RenderTextureLayout::SHADER_READ});
    }
    // With no uploads, replacements or layout changes there is nothing to submit, so the pass ends
    // without touching the GPU.
    if (batch.uploads.empty() && batch.found.empty() && batch.postDispatchBarriers.empty()) return;

    const size_t n = batch.uploads.size();
    vlarn::RenderDevice* copyDevice = copyWorker->device;
    vlarn::RenderDevice* directDevice = directWorker->device;
    {
        std::lock_guard lock(poolMutex_);
        // Buffer i serves upload i. The list grows to the largest batch seen and does not shrink
        // here. A missing pool leaves null entries, and an upload with bytes is then dropped when
        // it tries to map its buffer.
        while (uploadBuffers.size() < n) {
            uploadBuffers.push_back(
                uploadPool != nullptr
                    ? uploadPool->createBuffer(vlarn::RenderBufferDescription::UploadBuffer(TMEMUploadSize))
                    : nullptr);
        }
    }
    while (decodeDescriptorSets.size() < n) {
        decodeDescriptorSets.push_back(std::make_unique<TextureDecodeDescriptorSet>(directDevice));
    }

    // Every object of an upload is made before anything of it is recorded: an upload that cannot
    // have all of them is dropped whole, with nothing of it in the lists.
    for (uint32_t i = 0; i < n; i++) {
        const TMEMUpload& upload = batch.uploads[i];
        // Leaving the iteration early destroys the local texture and whatever it already owns, so
        // a failed upload leaves no entry behind and the next one proceeds.
        try {
            auto texture = std::make_unique<Texture>();
            texture->creationFrame = upload.creationFrame;
            texture->format = uint32_t(vlarn::RenderFormat::R8_UINT);
            texture->width = upload.width;
            texture->height = upload.height;
            // The TMEM image is a 1D texture with one texel per byte. An empty upload still gets a
            // width of 1, since a texture cannot have zero width.
            vlarn::RenderTextureDescription raw = vlarn::RenderTextureDescription::Texture2D(
                std::max<uint32_t>(1, uint32_t(upload.bytes.size())), 1, 1, vlarn::RenderFormat::R8_UINT);
            raw.dimension = vlarn::RenderTextureDimension::TEXTURE_1D;
            texture->tmem = copyDevice->createTexture(raw);
            if (texture->tmem == nullptr) continue;
            texture->tmem->setName("Texture Cache TMEM #" + std::to_string(tmemTextureCounter++));
            texture->bytesTMEM = upload.bytes;
            texture->tlut = upload.tlut;
            texture->loadTile = upload.loadTile;
            texture->decodeTMEM = upload.decodeTMEM;
            if (!upload.bytes.empty()) {
                uint8_t* mapped = uploadBuffers[i] != nullptr ? static_cast<uint8_t*>(uploadBuffers[i]->map()) : nullptr;
                if (mapped == nullptr) continue;
                memcpy(mapped, upload.bytes.data(), upload.bytes.size());
                uploadBuffers[i]->unmap();
            }
            // Only decoded uploads get an RGBA8 target, with the storage flags the compute shader
            // needs to write it. Otherwise the entry keeps its raw TMEM texture alone and the
            // format set above stands.
            if (upload.decodeTMEM) {
                if (decodeDescriptorSets[i]->descriptorSet == nullptr) continue;
                texture->texture = directDevice->createTexture(vlarn::RenderTextureDescription::Texture2D(
                    upload.width, upload.height, 1, vlarn::RenderFormat::R8G8B8A8_UNORM,
                    vlarn::RenderTextureFlag::STORAGE | vlarn::RenderTextureFlag::UNORDERED_ACCESS));
                if (texture->texture == nullptr) continue;
                texture->format = uint32_t(vlarn::RenderFormat::R8G8B8A8_UNORM);
                texture->texture->setName("Texture Cache RGBA32 #" + std::to_string(rgbaTextureCounter++));
            }
            Batch::NewTexture entry;
            entry.hash = upload.hash;
            entry.index = i;
            entry.hasBytes = !upload.bytes.empty();
            entry.texture = std::move(texture);
            batch.newTextures.push_back(std::move(entry));
            // A match is appended to batch.found and handled further down in this same batch, so a
            // new texture can enter the table together with its replacement.
            findReplacement(upload.hash, upload.width, upload.height, upload.tlut, upload.loadTile, upload.bytes,
                            upload.decodeTMEM, batch.found, 0);
        } catch (const std::exception&) {
            // This upload gets no slot; the others go on.
        }
    }

    vlarn::RenderCommandList* copyList = copyWorker->commandList.get();
    copyList->begin();
    for (const Batch::NewTexture& entry : batch.newTextures) {
        // The layout changes are gathered so that a single barrier call precedes the copies.
        batch.copyBarriers.push_back({entry.texture->tmem.get(), vlarn::RenderTextureLayout::COPY_DEST});
    }
    if (!batch.copyBarriers.empty()) {
        copyList->barriers(vlarn::RenderBarrierStage::COPY, nullptr, 0, batch.copyBarriers.data(),
                           uint32_t(batch.copyBarriers.size()));
    }
    for (const Batch::NewTexture& entry : batch.newTextures) {
        Texture& texture = *entry.texture;
        if (entry.hasBytes) {
            // The staging bytes are described as a single row of count one-byte texels, which
            // matches the 1D texture made above.
            const uint32_t count = uint32_t(texture.bytesTMEM.size());
            copyList->copyTextureRegion(vlarn::RenderTextureCopyLocation::Subresource(texture.tmem.get()),
                                        vlarn::RenderTextureCopyLocation::PlacedFootprint(
                                            uploadBuffers[entry.index].get(), vlarn::RenderFormat::R8_UINT, count, 1,
                                            1, count),
                                        0, 0, 0, nullptr);
        }
        // The move to shader reads is kept for the direct list, which waits for the copy on the
        // semaphore. It applies to uploads without bytes too, as their texture also has to leave
        // COPY_DEST.
        batch.preDispatchBarriers.push_back({texture.tmem.get(), vlarn::RenderTextureLayout::SHADER_READ});
        if (texture.decodeTMEM) {
            // Rewriting the set is allowed here because the previous batch that used it was waited
            // for on its fence.
            TextureDecodeDescriptorSet& set = *decodeDescriptorSets[entry.index];
            set.descriptorSet->setTexture(set.TMEM, texture.tmem.get(), vlarn::RenderTextureLayout::SHADER_READ);
            set.descriptorSet->setTexture(set.RGBA32, texture.texture.get(), vlarn::RenderTextureLayout::GENERAL);
            batch.preDispatchBarriers.push_back({texture.texture.get(), vlarn::RenderTextureLayout::GENERAL});
        }
    }

    // Found replacements: the queue's first, then those released by stream results, then the new ones.
    // Images loaded here stay in staging buffers until the batch's fence: past the budget, the
    // entries that would load more wait for the next batch.
    const uint64_t stagingBudget = batchReplacementBytes.load();
    // The budget is tested before a load, so the last image may exceed it: with a budget of 100
    // and 90 used, an image of 30 still loads and brings the total to 120. The next entry that
    // needs a load is then deferred. Any non-zero budget lets at least one load through per batch,
    // so deferred work keeps advancing.
    uint64_t stagingBytes = 0;
    std::vector<ReplacementResolvedPath> deferred;
    for (size_t f = 0; f < batch.found.size(); f++) {
        const ReplacementResolvedPath& entry = batch.found[f];
        try {
            if (entry.layerIndex >= map.fileSystems.size()) continue;
            // An image the map already holds is reused. It takes no staging memory, so it goes
            // through even when the budget is spent.
            Texture* replacement = map.getFromRelativePath(entry.layerIndex, entry.relativePath);
            bool loaded = replacement != nullptr;
            if (!loaded && entry.operation != ReplacementOperation::Stream && stagingBytes >= stagingBudget) {
                deferred.push_back(entry);
                continue;
            }
            // Images outside the Stream operation are read and recorded in this batch. Streamed
            // ones take the branch below, which shows a placeholder if there is one and requests
            // the full image.
            if (!loaded && entry.operation != ReplacementOperation::Stream) {
                FileSystem& fileSystem = *map.fileSystems[entry.layerIndex];
                if (!readPackImage(fileSystem, entry.relativePath, batch.fileBytes)) continue;
                // Each image gets its own staging buffer. The buffers stay in this list until
                // after the fence, because the copy list may still read them.
                replacementUploadBuffers.emplace_back();
                std::string problem;
                std::unique_ptr<Texture> texture =
                    loadTextureFromBytes(copyDevice, copyList, batch.fileBytes, replacementUploadBuffers.back(),
                                         nullptr, nullptr, &problem);
                if (texture == nullptr) {
                    reportRefusedImage(fileSystem, entry.relativePath, problem);
                    continue;
                }
                stagingBytes += texture->memorySize;
                // Kept for the comparison below, since ownership moves to the map and the
                // unique_ptr can no longer be asked.
                Texture* recorded = texture.get();
                batch.keepUntilDone.push_back(std::move(texture));
                {
                    // One pooled flag for the record and the slot: a preload image is never pooled,
                    // so a slot never samples a texture of the unreferenced list.
                    std::lock_guard lock(tableMutex_);
                    replacement = map.addLoadedTexture(std::move(batch.keepUntilDone.back()), entry.layerIndex,
                                                       entry.relativePath,
                                                       entry.operation != ReplacementOperation::Preload,
                                                       textureTable.deleteList);
                }
                batch.keepUntilDone.pop_back();
                // The barrier is for the texture loaded just now. A different pointer means that
                // the map answered with another texture, which this load must not transition.
                if (replacement == recorded) {
                    batch.postDispatchBarriers.push_back(
                        {replacement->texture.get(), vlarn::RenderTextureLayout::SHADER_READ});
                }
                loaded = true;
            } else if (!loaded) {
                bool request = false;
                {
                    std::lock_guard lock(tableMutex_);
                    const auto placeholder = map.lowMipTextures.find(entry.relativePath);
                    if (placeholder != map.lowMipTextures.end() && placeholder->second.texture != nullptr) {
                        replacement = placeholder->second.texture.get();
                        // A placeholder needs its move to shader reads once. The flag is set under
                        // tableMutex_ after the barrier is stored, so later entries with the same
                        // path skip it.
                        if (!placeholder->second.used) {
                            batch.postDispatchBarriers.push_back(
                                {replacement->texture.get(), vlarn::RenderTextureLayout::SHADER_READ});
                            placeholder->second.used = 1;
                        }
                    }
                    // The insertion reports whether the path is new for this layer, so several
                    // textures sharing an image cause one stream request. The entry is stored as
                    // pending so that the stream result can release it.
                    request = map.layerRequestedPaths[entry.layerIndex].insert(entry.relativePath).second;
                    map.layerPendingStreams[entry.layerIndex].emplace(entry.relativePath, entry);
                }
                // Done after the block above has released tableMutex_, so that lock is not held
                // while the request is queued.
                if (request) queueStreamRequest({entry.layerIndex, entry.relativePath, false});
                // Without a placeholder the slot keeps what it shows for now; the pending entry
                // stays behind for the stream result.
                if (replacement == nullptr) continue;
            }
            // A placeholder leaves loaded false, so it is never marked as pooled, whatever the map
            // would say of it.
            batch.operations.push_back(
                {entry.hash, replacement, uint32_t(entry.shift), loaded && map.isPooled(replacement)});
        } catch (const std::exception& error) {
            // This replacement is dropped; its slot keeps what it shows.
            if (entry.layerIndex < map.fileSystems.size()) {
                reportRefusedImage(*map.fileSystems[entry.layerIndex], entry.relativePath, error.what());
            }
        }
    }
    // Between the submissions and the fence wait nothing allocates: submitted work is always waited for.
    batch.postDispatchBarriers.reserve(batch.postDispatchBarriers.size() + batch.newTextures.size());
    copyList->end();
    vlarn::RenderCommandSemaphore* semaphore = uploadSemaphore.get();
    const vlarn::RenderCommandList* copyLists[] = {copyList};
    // No fence is given here. The direct submission waits for this semaphore, so its fence covers
    // the copy work as well.
    copyWorker->commandQueue->executeCommandLists(copyLists, 1, nullptr, 0, &semaphore, 1, nullptr);

    vlarn::RenderCommandList* directList = directWorker->commandList.get();
    directList->begin();
    if (!batch.preDispatchBarriers.empty()) {
        directList->barriers(kGraphicsAndCompute, nullptr, 0, batch.preDispatchBarriers.data(),
                             uint32_t(batch.preDispatchBarriers.size()));
    }
    for (const Batch::NewTexture& entry : batch.newTextures) {
        const Texture& texture = *entry.texture;
        if (!texture.decodeTMEM) continue;
        // The order must match the push constants of the decode shader. Start and stride are
        // turned from 64-bit words into bytes: a tmem of 256 becomes 2048.
        const uint32_t constants[8] = {texture.width,
                                       texture.height,
                                       texture.loadTile.fmt,
                                       texture.loadTile.siz,
                                       uint32_t(texture.loadTile.tmem) * 8,
                                       uint32_t(texture.loadTile.line) * 8,
                                       texture.tlut,
                                       texture.loadTile.palette};
        directList->setPipeline(shaderLibrary->textureDecodePipeline.get());
        directList->setComputePipelineLayout(shaderLibrary->textureDecodeLayout.get());
        directList->setComputePushConstants(0, constants);
        directList->setComputeDescriptorSet(decodeDescriptorSets[entry.index]->descriptorSet.get(), 0);
        // One group covers 8 by 8 pixels and partial groups round up: a width of 32 needs 4
        // groups, a width of 33 needs 5.
        directList->dispatch((texture.width + 7) / 8, (texture.height + 7) / 8, 1);
        // At most one barrier is added per new texture, which stays within the capacity reserved
        // before the first submission.
        batch.postDispatchBarriers.push_back({texture.texture.get(), vlarn::RenderTextureLayout::SHADER_READ});
    }
    // This one call covers the decoded textures, the finished stream and preload images, the
    // replacements loaded above and the placeholders used for the first time.
    if (!batch.postDispatchBarriers.empty()) {
        directList->barriers(kGraphicsAndCompute, nullptr, 0, batch.postDispatchBarriers.data(),
                             uint32_t(batch.postDispatchBarriers.size()));
    }
    directList->end();
    const vlarn::RenderCommandList* directLists[] = {directList};
    directWorker->commandQueue->executeCommandLists(directLists, 1, &semaphore, 1, nullptr, 0,
                                                    directWorker->commandFence.get());
    directWorker->wait();

    // The GPU has finished the batch: only now do its textures enter the table.
    replacementUploadBuffers.clear();
    // Deferred entries go to the front, ahead of those queued meanwhile, and keep their order. The
    // list is then not empty, so the loop's wait lets the next pass start at once. uploadMutex_ is
    // released again before tableMutex_ is taken.
    if (!deferred.empty()) {
        std::lock_guard upload(uploadMutex_);
        foundReplacements.insert(foundReplacements.begin(), deferred.begin(), deferred.end());
    }
    // One hold of the lock covers the additions, replacements and eviction, so other holders of it
    // see the batch either not at all or complete.
    std::lock_guard lock(tableMutex_);
    for (Batch::NewTexture& entry : batch.newTextures) {
        // Read before the call because the order in which arguments are evaluated is unspecified:
        // the move could otherwise empty the pointer first.
        const uint64_t frame = entry.texture->creationFrame;
        textureTable.add(entry.hash, frame, std::move(entry.texture));
    }
    // Runs after the additions so that replacements for this batch's own textures find their
    // slots. Operations keep their recorded order, so for a repeated hash the later one is applied
    // last.
    for (const Batch::ReplacementOperation& operation : batch.operations) {
        textureTable.replace(operation.hash, operation.replacement, operation.shift == 1, operation.pooled);
    }
    // Comes last so that eviction sees the table with this batch's replacements already in place.
    map.evict(textureTable.deleteList);
}

} // namespace QELD
