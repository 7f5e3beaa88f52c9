#pragma once
// An immediate-mode context for 3-D debug primitives in layers: reset per frame, and at the end of a
// frame its vertex lists become draw lists, the depth-sorted ones ordered back to front and merged.
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace QELD {

namespace detail {
void* alignedArrayAllocate(size_t bytes, size_t alignment);
void alignedArrayFree(void* data);
} // namespace detail

/// A growable list in one malloc'd buffer; emptying keeps the capacity.
template <typename T>
struct AlignedArray {
    T* data = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;

    AlignedArray() = default;
    AlignedArray(const AlignedArray&) = delete;
    AlignedArray& operator=(const AlignedArray&) = delete;
    ~AlignedArray() { release(); }

    void release() {
        detail::alignedArrayFree(data);
        data = nullptr;
        size = capacity = 0;
    }
    /// Replaces the buffer by one of `newCapacity` elements holding the first `size` ones.
    void reallocate(uint32_t newCapacity) {
        T* fresh = static_cast<T*>(detail::alignedArrayAllocate(sizeof(T) * newCapacity, alignof(T)));
        if (size != 0) std::memcpy(static_cast<void*>(fresh), data, sizeof(T) * size);
        detail::alignedArrayFree(data);
        data = fresh;
        capacity = newCapacity;
    }
    void reserve(uint32_t count) {
        if (count > capacity) reallocate(count);
    }
    void push(const T& value) {
        if (size == capacity) {
            const uint32_t grown = size + size / 2;
            reallocate(grown < 8 ? 8 : grown);
        }
        data[size++] = value;
    }
    T& back() { return data[size - 1]; }
    T& operator[](uint32_t i) { return data[i]; }
    const T& operator[](uint32_t i) const { return data[i]; }
};

struct DebugVertex {
    float x, y, z;
    float size;
    uint32_t color;
};

enum DebugPrimitiveType : uint32_t {
    DebugPrimitiveTriangles = 0,
    DebugPrimitiveLines = 1,
    DebugPrimitivePoints = 2,
    DebugPrimitiveNone = 3,
};

/// A text item: where it is drawn and its characters in the context's character buffer.
struct DebugTextRecord {
    float x, y, z;
    uint32_t color;
    uint32_t start;
    uint32_t length;
};

struct DebugVertexList : AlignedArray<DebugVertex> {};
struct DebugTextList : AlignedArray<DebugTextRecord> {};

struct DebugDrawList {
    uint32_t layerId;
    uint32_t primitiveType;
    DebugVertex* vertices;
    uint32_t vertexCount;
};

struct DebugTextDrawList {
    uint32_t layerId;
    DebugTextRecord* records;
    uint32_t recordCount;
    const char* characters;
};

struct DebugMatrix {
    float m[16];
};

class DebugDrawContext {
public:
    DebugDrawContext();
    ~DebugDrawContext();
    DebugDrawContext(const DebugDrawContext&) = delete;
    DebugDrawContext& operator=(const DebugDrawContext&) = delete;

    void pushLayer(uint32_t layerId);
    void newFrame();
    void endFrame();

    struct SortEntry {
        float key;
        DebugVertex* vertex;
    };
    /// Larger key first.
    static int compareSortEntries(const void* a, const void* b);
    /// The scratch entry list of a primitive type, shared by all contexts.
    static AlignedArray<SortEntry>& sortScratch(uint32_t primitiveType);

    static DebugDrawContext defaultContext;
    static DebugDrawContext* current;

    // Interaction state.
    bool local = false;
    uint32_t mode = 0;
    uint32_t activeId = 0;
    uint32_t hotId = 0;
    float hotDepth = FLT_MAX;
    uint32_t applicationId = 0;
    uint32_t applicationActiveId = 0;
    uint32_t applicationHotId = 0;

    // State stacks.
    AlignedArray<uint32_t> colorStack;
    AlignedArray<float> alphaStack;
    AlignedArray<float> sizeStack;
    AlignedArray<uint8_t> sortingStack;
    AlignedArray<DebugMatrix> matrixStack;
    AlignedArray<uint32_t> idStack;
    AlignedArray<uint32_t> layerIdStack;

    /// Set 0 in submission order, set 1 depth-sorted; index layer index x 3 + primitive type.
    AlignedArray<DebugVertexList*> vertexLists[2];
    AlignedArray<uint32_t> layerMap;
    uint32_t layerIndex = 0;

    AlignedArray<DebugDrawList> drawLists;
    bool sortDone = false;
    bool endFrameDone = false;

    AlignedArray<DebugTextList*> textLists;
    AlignedArray<char> characters;
    AlignedArray<DebugTextDrawList> textDrawLists;

    uint32_t primitiveMode = 0;
    uint32_t primitiveType = DebugPrimitiveNone;

    struct ApplicationData {
        bool keyDown[5] = {};
        float cullPlanes[6][4];
        float viewOrigin[3] = {};
        float viewDirection[3] = {};
        bool orthographic = false;
    } application;

    bool keys[5] = {};
    bool previousKeys[5] = {};

    float cullPlanes[6][4] = {};
    uint32_t cullPlaneCount = 0;

private:
    void sort();
};

} // namespace QELD
