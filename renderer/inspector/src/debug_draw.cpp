/*
 * Collects debug primitives and text per layer over a frame and turns them into draw lists. A
 * frame runs from newFrame, which empties the lists and samples the input, to endFrame, which
 * emits the unsorted vertices first, then the depth-sorted ones, then the text. The draw lists
 * hold pointers into the vertex, text and character arrays, so those must stay untouched until the
 * draw lists have been consumed.
 */
#include "qeld/debug_draw.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace QELD {

namespace detail {

// Allocates extra room so the start can be moved up to the alignment with the raw pointer stored
// just below it. With 8-byte pointers, alignment 16 and raw 0x1000, the data starts at 0x1010 and
// 0x1008 holds raw. Failure aborts, so callers never see null.
void* alignedArrayAllocate(size_t bytes, size_t alignment) {
    constexpr size_t header = sizeof(void*);
    // The comparison keeps the padded size from wrapping round to a small allocation.
    void* raw = bytes <= SIZE_MAX - header - alignment ? std::malloc(bytes + header + alignment - 1) : nullptr;
    if (raw == nullptr) {
        std::fprintf(stderr, "Debug draw: out of memory for a list of %zu bytes\n", bytes);
        std::abort();
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(raw) + header;
    start = (start + alignment - 1) / alignment * alignment;
    // Copied bytewise because a small alignment can leave this slot unaligned for a pointer.
    std::memcpy(reinterpret_cast<void*>(start - header), &raw, sizeof(raw));
    return reinterpret_cast<void*>(start);
}

// Takes only pointers from alignedArrayAllocate, or null: the address for free is read from the
// slot below the data.
void alignedArrayFree(void* data) {
    if (data == nullptr) return;
    void* raw;
    std::memcpy(&raw, static_cast<char*>(data) - sizeof(void*), sizeof(raw));
    std::free(raw);
}

} // namespace detail

DebugDrawContext DebugDrawContext::defaultContext;
DebugDrawContext* DebugDrawContext::current = &DebugDrawContext::defaultContext;

DebugDrawContext::DebugDrawContext() {
    const float infinity = std::numeric_limits<float>::infinity();
    // An infinite fourth component marks a plane as unset; newFrame skips such planes.
    for (auto& plane : application.cullPlanes)
        for (float& value : plane) value = infinity;
    DebugMatrix identity = {};
    for (int i = 0; i < 4; i++) identity.m[i * 5] = 1.0f;
    matrixStack.push(identity);
    colorStack.push(0xFFFFFFFFu);
    alphaStack.push(1.0f);
    sizeStack.push(1.0f);
    sortingStack.push(0);
    pushLayer(0);
    idStack.push(0x811C9DC5u);
}

DebugDrawContext::~DebugDrawContext() {
    for (auto& set : vertexLists)
        for (uint32_t i = 0; i < set.size; i++) delete set[i];
    for (uint32_t i = 0; i < textLists.size; i++) delete textLists[i];
}

// Reuses the index of a known layer or appends a new one. Both vertex sets gain one list per
// primitive type, which keeps layer L, type T at L * 3 + T: layer index 2, type 1 is list 7.
void DebugDrawContext::pushLayer(uint32_t layerId) {
    uint32_t index = 0;
    while (index < layerMap.size && layerMap[index] != layerId) index++;
    if (index == layerMap.size) {
        layerMap.push(layerId);
        for (int type = 0; type < 3; type++) {
            vertexLists[0].push(new DebugVertexList());
            vertexLists[1].push(new DebugVertexList());
        }
        textLists.push(new DebugTextList());
    }
    layerIdStack.push(layerId);
    layerIndex = index;
}

// Only sizes are reset here; the list objects and layers carry over to the next frame.
void DebugDrawContext::newFrame() {
    primitiveMode = 0;
    primitiveType = DebugPrimitiveNone;
    for (auto& set : vertexLists)
        for (uint32_t i = 0; i < set.size; i++) set[i]->size = 0;
    for (uint32_t i = 0; i < textLists.size; i++) textLists[i]->size = 0;
    drawLists.size = 0;
    textDrawLists.size = 0;
    characters.size = 0;
    sortDone = false;
    endFrameDone = false;

    float* direction = application.viewDirection;
    const float length =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    if (length > 0.0f)
        for (int i = 0; i < 3; i++) direction[i] /= length;

    // The old state is saved before the new one is read, so a key counts as pressed only in the
    // frame it goes down.
    for (int i = 0; i < 5; i++) {
        previousKeys[i] = keys[i];
        keys[i] = application.keyDown[i];
    }

    cullPlaneCount = 0;
    for (int plane = 0; plane < 6; plane++) {
        if (std::isinf(application.cullPlanes[plane][3])) continue;
        if (plane == 0 && application.orthographic) continue;
        std::memcpy(cullPlanes[cullPlaneCount++], application.cullPlanes[plane], sizeof(cullPlanes[0]));
    }

    auto pressed = [this](int key) { return keys[key] && !previousKeys[key]; };
    auto clearInteraction = [this] {
        activeId = hotId = applicationActiveId = applicationHotId = 0;
        hotDepth = FLT_MAX;
    };
    const int modeKeys[3][2] = {{4, 0}, {2, 1}, {3, 2}};
    // The first pressed key in table order wins, so key 4 beats 2 and 3 when several go down
    // together.
    for (const auto& [key, newMode] : modeKeys) {
        if (pressed(key)) {
            mode = newMode;
            clearInteraction();
            break;
        }
    }
    if (pressed(1)) {
        local = !local;
        clearInteraction();
    }
}

void DebugDrawContext::endFrame() {
    endFrameDone = true;
    AlignedArray<DebugVertexList*>& unsorted = vertexLists[0];
    for (uint32_t i = 0; i < unsorted.size; i++) {
        DebugVertexList& list = *unsorted[i];
        if (list.size == 0) continue;
        // Undoes the L * 3 + T layout: list 7 belongs to layer index 2 and has type 1.
        drawLists.push({layerMap[i / 3], i % 3, list.data, list.size});
    }
    if (!sortDone) sort();
    for (uint32_t i = 0; i < textLists.size; i++) {
        DebugTextList& list = *textLists[i];
        if (list.size == 0) continue;
        textDrawLists.push({layerMap[i], list.data, list.size, characters.data});
    }
}

// Orders larger keys first, so qsort puts the farthest primitives at the front.
int DebugDrawContext::compareSortEntries(const void* a, const void* b) {
    const float ka = static_cast<const SortEntry*>(a)->key;
    const float kb = static_cast<const SortEntry*>(b)->key;
    return (ka < kb) - (ka > kb);
}

// The scratch arrays are shared by all contexts, so two sorts must not run at the same time.
AlignedArray<DebugDrawContext::SortEntry>& DebugDrawContext::sortScratch(uint32_t primitiveType) {
    static AlignedArray<SortEntry> scratch[3];
    return scratch[primitiveType];
}

// Sorts each type by itself, then merges the three orders per layer. Farthest first over all
// types, with keys 9 and 7 for triangles and 6 for a line, gives one six-vertex triangle draw and
// then a two-vertex line draw.
void DebugDrawContext::sort() {
    const float* origin = application.viewOrigin;
    for (uint32_t layer = 0; layer < layerMap.size; layer++) {
        DebugVertex* rebuilt[3] = {};
        for (uint32_t type = 0; type < 3; type++) {
            // Vertices per primitive: 3, 2 and 1 for types 0, 1 and 2.
            const uint32_t n = 3 - type;
            DebugVertexList& list = *vertexLists[1][layer * 3 + type];
            AlignedArray<SortEntry>& entries = sortScratch(type);
            // Emptied before the early continue, or the merge below would see the previous layer's
            // entries.
            entries.size = 0;
            if (list.size == 0) continue;
            const uint32_t count = list.size / n;
            entries.reserve(count < 8 ? 8 : count);
            for (uint32_t p = 0; p < count; p++) {
                DebugVertex* first = list.data + p * n;
                float key = 0.0f;
                for (uint32_t v = 0; v < n; v++) {
                    const float dx = first[v].x - origin[0];
                    const float dy = first[v].y - origin[1];
                    const float dz = first[v].z - origin[2];
                    key += dx * dx + dy * dy + dz * dz;
                }
                // The key is the mean squared distance of the vertices: a line with ends at 4 and
                // 16 gets 10.
                entries.push({key / float(n), first});
            }
            std::qsort(entries.data, entries.size, sizeof(SortEntry), compareSortEntries);

            const uint32_t capacity = list.size < 8 ? 8 : list.size;
            // The entries point into the old array, so the sorted copy needs its own memory. Once
            // the old array is freed, only the keys of the entries may be used.
            auto* fresh = static_cast<DebugVertex*>(
                detail::alignedArrayAllocate(sizeof(DebugVertex) * capacity, alignof(DebugVertex)));
            for (uint32_t p = 0; p < entries.size; p++)
                std::memcpy(fresh + p * n, entries[p].vertex, sizeof(DebugVertex) * n);
            detail::alignedArrayFree(list.data);
            list.data = fresh;
            list.capacity = capacity;
            list.size = entries.size * n;
            rebuilt[type] = fresh;
        }

        uint32_t next[3] = {};
        auto left = [&](uint32_t type) { return next[type] < sortScratch(type).size; };
        uint32_t cursor = 0;
        bool first = true;
        while (left(0) || left(1) || left(2)) {
            while (!left(cursor)) cursor = (cursor + 1) % 3;
            uint32_t best = cursor;
            for (uint32_t step = 1; step < 3; step++) {
                const uint32_t type = (cursor + step) % 3;
                // The strict comparison keeps ties with the current type, which makes for longer
                // runs and fewer draws.
                if (left(type) && sortScratch(type)[next[type]].key > sortScratch(best)[next[best]].key)
                    best = type;
            }
            const uint32_t n = 3 - best;
            // Vertices of one type lie in sorted order in its new array, so a run grows by count
            // alone. The first primitive of a layer always opens a new draw, since the entry
            // before it may point into another array.
            if (!first && drawLists.size != 0 && drawLists.back().layerId == layerMap[layer] &&
                drawLists.back().primitiveType == best) {
                drawLists.back().vertexCount += n;
            } else {
                drawLists.push({layerMap[layer], best, rebuilt[best] + next[best] * n, n});
            }
            first = false;
            next[best]++;
            cursor = best;
        }
    }
    sortDone = true;
}

} // namespace QELD
