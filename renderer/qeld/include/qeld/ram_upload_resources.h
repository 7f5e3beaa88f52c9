#pragma once
// The images a RAM upload converts RDRAM pixels into, and the present side's entries of them by
// operation id: a screen update records a framebuffer the CPU redrew into one, the present draws
// it into the framebuffer's target before its picture and then gives the entry back.
#include <cstdint>
#include <map>
#include <memory>

#include "qeld/render_target.h"

namespace QELD {

/// A RAM upload's colour, depth and change images of width x height (each side at least 1), with
/// their two descriptor sets.
std::unique_ptr<RAMUpload> makeRAMUpload(vlarn::RenderDevice* device, uint32_t width, uint32_t height, bool usesHDR);

class RAMUploadResources {
public:
    struct Entry {
        std::unique_ptr<RAMUpload> upload;
        bool usesHDR = false;
        /// The framebuffer whose colour target the upload is drawn into, and its rows.
        uint32_t address = 0;
        uint32_t width = 0;
        uint32_t rows = 0;
        bool inUse = false;
        /// Drawn into its target: never drawn a second time.
        bool applied = false;
    };

    /// The entry of `id`, or null.
    Entry* find(uint64_t id);
    /// The entry of `id`, marked in use: a free entry of this size is taken over, else one is
    /// made (and free entries of other sizes are dropped).
    Entry& getOrCreate(uint64_t id, vlarn::RenderDevice* device, uint32_t width, uint32_t height, bool usesHDR);
    /// Marks the entry of `id` as no longer in use.
    void release(uint64_t id);
    void releaseAll();
    /// Frees every entry with its images.
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    size_t inUse() const;

private:
    std::map<uint64_t, Entry> entries_;
};

} // namespace QELD
