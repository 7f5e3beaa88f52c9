/*
 * Checks how render-interface formats, buffers, textures and views become D3D12 values, and which
 * heap the allocator picks for a resource. These are calculations on descriptions, so no GPU
 * device is needed. Formats run through a table indexed by the interface's enumeration, and
 * resource descriptions combine those formats with sizes, flags and states. The heap test follows
 * the allocator from creation to release and compares an allocation with a pool to one without.
 */
#include <gtest/gtest.h>

#include "vlarn_d3d12/d3d12_allocator.h"
#include "vlarn_d3d12/d3d12_logic.h"

namespace vlarn {
namespace {

// The render formats against the header's own DXGI names.
TEST(D3D12Formats, EveryFormatMapsToItsDxgiName) {
    // The position in this array is the numeric value of the RenderFormat, so the order matters: a
    // format inserted in the enumeration must be inserted at the same place here.
    const DXGI_FORMAT expected[75] = {
        DXGI_FORMAT_UNKNOWN,
        DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32A32_UINT,
        DXGI_FORMAT_R32G32B32A32_SINT,
        DXGI_FORMAT_R32G32B32_TYPELESS, DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32_UINT,
        DXGI_FORMAT_R32G32B32_SINT,
        DXGI_FORMAT_R16G16B16A16_TYPELESS, DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R16G16B16A16_UNORM,
        DXGI_FORMAT_R16G16B16A16_UINT, DXGI_FORMAT_R16G16B16A16_SNORM, DXGI_FORMAT_R16G16B16A16_SINT,
        DXGI_FORMAT_R32G32_TYPELESS, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32_UINT, DXGI_FORMAT_R32G32_SINT,
        DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UINT,
        DXGI_FORMAT_R8G8B8A8_SNORM, DXGI_FORMAT_R8G8B8A8_SINT,
        DXGI_FORMAT_B8G8R8A8_UNORM,
        DXGI_FORMAT_R16G16_TYPELESS, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16_UNORM, DXGI_FORMAT_R16G16_UINT,
        DXGI_FORMAT_R16G16_SNORM, DXGI_FORMAT_R16G16_SINT,
        DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_D32_FLOAT, DXGI_FORMAT_R32G8X24_TYPELESS,
        DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32_UINT, DXGI_FORMAT_R32_SINT,
        DXGI_FORMAT_R8G8_TYPELESS, DXGI_FORMAT_R8G8_UNORM, DXGI_FORMAT_R8G8_UINT, DXGI_FORMAT_R8G8_SNORM,
        DXGI_FORMAT_R8G8_SINT,
        DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_D16_UNORM,
        DXGI_FORMAT_R16_UNORM, DXGI_FORMAT_R16_UINT, DXGI_FORMAT_R16_SNORM, DXGI_FORMAT_R16_SINT,
        DXGI_FORMAT_R8_TYPELESS, DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8_UINT, DXGI_FORMAT_R8_SNORM, DXGI_FORMAT_R8_SINT,
        DXGI_FORMAT_BC1_TYPELESS, DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_UNORM_SRGB,
        DXGI_FORMAT_BC2_TYPELESS, DXGI_FORMAT_BC2_UNORM, DXGI_FORMAT_BC2_UNORM_SRGB,
        DXGI_FORMAT_BC3_TYPELESS, DXGI_FORMAT_BC3_UNORM, DXGI_FORMAT_BC3_UNORM_SRGB,
        DXGI_FORMAT_BC4_TYPELESS, DXGI_FORMAT_BC4_UNORM, DXGI_FORMAT_BC4_SNORM,
        DXGI_FORMAT_BC5_TYPELESS, DXGI_FORMAT_BC5_UNORM, DXGI_FORMAT_BC5_SNORM,
        DXGI_FORMAT_BC6H_TYPELESS, DXGI_FORMAT_BC6H_UF16, DXGI_FORMAT_BC6H_SF16,
        DXGI_FORMAT_BC7_TYPELESS, DXGI_FORMAT_BC7_UNORM, DXGI_FORMAT_BC7_UNORM_SRGB,
    };
    for (uint32_t i = 0; i < 75; i++) {
        EXPECT_EQ(toDXGI(RenderFormat(i)), uint32_t(expected[i])) << i;
    }
    // Value 75 is the first past the table. The result has all bits set, which keeps a failed
    // lookup apart from UNKNOWN, a valid format that maps to 0.
    EXPECT_EQ(toDXGI(RenderFormat(75)), 0xFFFFFFFFu);
}

TEST(D3D12Formats, ViewFormatsReadDepthAsColour) {
    // D3D12 doesn't allow a D32 format in a shader resource view, so the view reads the same bits
    // as a single red float channel.
    EXPECT_EQ(d3d12TextureViewFormat(RenderFormat::D32_FLOAT), DXGI_FORMAT_R32_FLOAT);
    // This form exposes the depth part as red and leaves the stencil bits unread.
    EXPECT_EQ(d3d12TextureViewFormat(RenderFormat::D32_FLOAT_S8_UINT), DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS);
    EXPECT_EQ(d3d12TextureViewFormat(RenderFormat::D16_UNORM), DXGI_FORMAT_D16_UNORM);
    EXPECT_EQ(d3d12TextureViewFormat(RenderFormat::R8G8B8A8_UNORM), DXGI_FORMAT_R8G8B8A8_UNORM);
}

// D3D12 constant buffer views need sizes in multiples of 256. Sizes round up, so 1 becomes 256 and
// 257 becomes 512, while 256 stays. The case with two flags shows that CONSTANT is tested as a bit
// and not by equality.
TEST(D3D12Resources, ConstantBuffersRoundTo256AndOthersKeepTheirSize) {
    const struct { uint64_t size; RenderBufferFlags flags; uint64_t width; } cases[] = {
        {1, RenderBufferFlag::CONSTANT, 256}, {256, RenderBufferFlag::CONSTANT, 256},
        {257, RenderBufferFlag::CONSTANT | RenderBufferFlag::VERTEX, 512}, {1, RenderBufferFlag::VERTEX, 1},
        {1000, RenderBufferFlag::NONE, 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d3d12BufferResourceDesc({c.size, RenderHeapType::DEFAULT, c.flags, false}).Width, c.width) << c.size;
    }
    // Zero is already a multiple of 256 and stays zero, so an empty size doesn't grow to a full
    // block.
    EXPECT_EQ(d3d12ConstantBufferSize(0), 0u);
    EXPECT_EQ(d3d12ConstantBufferSize(100), 256u);
}

TEST(D3D12Resources, BufferFlagsStatesAndHeaps) {
    // Building an acceleration structure writes to both its result and its scratch buffer through
    // unordered access, so these flags need the same D3D12 permission as UNORDERED_ACCESS itself.
    // STORAGE alone doesn't grant it.
    for (RenderBufferFlags flag : {RenderBufferFlag::ACCELERATION_STRUCTURE, RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH,
                                   RenderBufferFlag::UNORDERED_ACCESS}) {
        EXPECT_EQ(d3d12BufferResourceDesc({16, RenderHeapType::DEFAULT, flag, false}).Flags,
                  D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS) << flag;
    }
    EXPECT_EQ(d3d12BufferResourceDesc({16, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE, false}).Flags,
              D3D12_RESOURCE_FLAG_NONE);
    // D3D12 fixes the starting state by heap: upload buffers must begin in GENERIC_READ and
    // readback buffers in COPY_DEST.
    EXPECT_EQ(d3d12BufferInitialState(RenderBufferDescription::UploadBuffer(16)), D3D12_RESOURCE_STATE_GENERIC_READ);
    EXPECT_EQ(d3d12BufferInitialState(RenderBufferDescription::ReadbackBuffer(16)), D3D12_RESOURCE_STATE_COPY_DEST);
    // An acceleration structure must be created in this state, since D3D12 doesn't let a buffer
    // move into or out of it later.
    EXPECT_EQ(d3d12BufferInitialState(RenderBufferDescription::DefaultBuffer(16, RenderBufferFlag::ACCELERATION_STRUCTURE)),
              D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE);
    // An unknown heap type falls back to the default heap instead of failing.
    EXPECT_EQ(toD3D12HeapType(RenderHeapType::UNKNOWN), D3D12_HEAP_TYPE_DEFAULT);
    EXPECT_EQ(toD3D12HeapType(RenderHeapType::UPLOAD), D3D12_HEAP_TYPE_UPLOAD);
    EXPECT_EQ(toD3D12HeapType(RenderHeapType::READBACK), D3D12_HEAP_TYPE_READBACK);
    EXPECT_EQ(toD3D12HeapType(RenderHeapType::GPU_UPLOAD), D3D12HeapTypeGpuUpload);
}

TEST(D3D12Resources, PoolsCommitWithTheirHeapProperties) {
    D3D12MA::ALLOCATION_DESC plain;
    plain.HeapType = D3D12_HEAP_TYPE_READBACK;
    plain.ExtraHeapFlags = D3D12_HEAP_FLAG_SHARED;
    // Without a pool, the heap type and the extra flags come straight from the allocation
    // description.
    const D3D12MA::CommittedHeap plainHeap = D3D12MA::committedHeapFor(plain);
    EXPECT_EQ(plainHeap.properties.Type, D3D12_HEAP_TYPE_READBACK);
    EXPECT_EQ(plainHeap.flags, D3D12_HEAP_FLAG_SHARED);

    D3D12MA::ALLOCATOR_DESC allocatorDesc;
    D3D12MA::Allocator* allocator = nullptr;
    // Creation without a device fails and leaves the output pointer null, so a caller can test
    // either one.
    EXPECT_EQ(D3D12MA::CreateAllocator(&allocatorDesc, &allocator), E_INVALIDARG); // no device
    EXPECT_EQ(allocator, nullptr);

    // Pools only choose the heap, so the allocator never touches the device here.
    alignas(8) char deviceStandIn[8] = {};
    allocatorDesc.pDevice = reinterpret_cast<ID3D12Device*>(deviceStandIn);
    ASSERT_EQ(D3D12MA::CreateAllocator(&allocatorDesc, &allocator), S_OK);
    D3D12MA::POOL_DESC poolDesc;
    // A custom heap must state its CPU page property and memory pool, which D3D12 wants left
    // unknown for the standard heap types. That makes these two fields a good test that the pool's
    // full properties are carried over.
    poolDesc.HeapProperties.Type = D3D12_HEAP_TYPE_CUSTOM;
    poolDesc.HeapProperties.CPUPageProperty = D3D12_CPU_PAGE_PROPERTY_WRITE_BACK;
    poolDesc.HeapProperties.MemoryPoolPreference = D3D12_MEMORY_POOL_L0;
    poolDesc.HeapFlags = D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS;
    D3D12MA::Pool* pool = nullptr;
    ASSERT_EQ(allocator->CreatePool(&poolDesc, &pool), S_OK);
    D3D12MA::ALLOCATION_DESC pooled;
    pooled.HeapType = D3D12_HEAP_TYPE_DEFAULT; // the pool's heap wins
    pooled.CustomPool = pool;
    const D3D12MA::CommittedHeap pooledHeap = D3D12MA::committedHeapFor(pooled);
    EXPECT_EQ(pooledHeap.properties.Type, D3D12_HEAP_TYPE_CUSTOM);
    EXPECT_EQ(pooledHeap.properties.CPUPageProperty, D3D12_CPU_PAGE_PROPERTY_WRITE_BACK);
    EXPECT_EQ(pooledHeap.properties.MemoryPoolPreference, D3D12_MEMORY_POOL_L0);
    // The flag for buffers only is made of two denials, 0x40 for render-target and depth textures
    // and 0x80 for other textures, which gives 0xC0.
    EXPECT_EQ(uint32_t(pooledHeap.flags), 0xC0u);
    // The pool is released before the allocator that created it. The pooled description still
    // holds its pointer and must not be used after this.
    pool->Release();
    allocator->Release();
}

TEST(D3D12Resources, TextureDescriptions) {
    RenderTextureDescription d = RenderTextureDescription::Texture2D(64, 32, 3, RenderFormat::R16G16B16A16_UNORM,
                                                                     RenderTextureFlag::RENDER_TARGET |
                                                                         RenderTextureFlag::UNORDERED_ACCESS);
    d.arraySize = 6;
    d.multisampling.sampleCount = 4;
    D3D12_RESOURCE_DESC r = d3d12TextureResourceDesc(d);
    EXPECT_EQ(r.Dimension, D3D12_RESOURCE_DIMENSION_TEXTURE2D);
    // For a 2D texture the shared D3D12 field holds the number of array layers, here 6.
    EXPECT_EQ(r.DepthOrArraySize, 6);
    EXPECT_EQ(r.MipLevels, 3);
    EXPECT_EQ(r.SampleDesc.Count, 4u);
    EXPECT_EQ(r.Format, DXGI_FORMAT_R16G16B16A16_UNORM);
    EXPECT_EQ(r.Layout, D3D12_TEXTURE_LAYOUT_UNKNOWN);
    EXPECT_EQ(uint32_t(r.Flags), uint32_t(D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET | D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS));
    // The array size is still 6 from above, so the 9 expected below proves that a 3D texture takes
    // the field from its depth instead.
    d.dimension = RenderTextureDimension::TEXTURE_3D;
    d.depth = 9;
    d.textureArrangement = RenderTextureArrangement::ROW_MAJOR;
    // The assignment replaces the earlier flags, so only the depth-stencil permission may remain
    // in the result.
    d.flags = RenderTextureFlag::DEPTH_TARGET;
    r = d3d12TextureResourceDesc(d);
    EXPECT_EQ(r.DepthOrArraySize, 9);
    EXPECT_EQ(r.Layout, D3D12_TEXTURE_LAYOUT_ROW_MAJOR);
    EXPECT_EQ(r.Flags, D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL);
}

TEST(D3D12Resources, ViewRangesClampToWhatRemains) {
    RenderTextureViewDescription view;
    view.mipSlice = 2;
    view.arrayIndex = 1;
    // With 5 mip levels and a start at 2, 5 - 2 = 3 remain. With 4 layers and a start at 1, 4 - 1
    // = 3 remain. A view that sets no counts covers all of that remainder.
    EXPECT_EQ(d3d12TextureViewRange(view, 5, 4).mipLevels, 3u);
    EXPECT_EQ(d3d12TextureViewRange(view, 5, 4).arraySize, 3u);
    view.mipLevels = 1;
    view.arraySize = 2;
    // Requests that fit within the remainder are kept as they are.
    EXPECT_EQ(d3d12TextureViewRange(view, 5, 4).mipLevels, 1u);
    EXPECT_EQ(d3d12TextureViewRange(view, 5, 4).arraySize, 2u);
    // The start lies past the 5 existing levels. The count must become 0, since an unsigned 5 - 9
    // would wrap to a huge number.
    view.mipSlice = 9;
    EXPECT_EQ(d3d12TextureViewRange(view, 5, 4).mipLevels, 0u);
}

TEST(D3D12Resources, ComponentMappingEncodesSwizzles) {
    // An empty mapping leaves each channel in its own place, which is what the D3D12 default
    // stands for.
    EXPECT_EQ(d3d12ComponentMapping({}), uint32_t(D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING));
    const RenderComponentMapping bgra{RenderSwizzle::B, RenderSwizzle::G, RenderSwizzle::R, RenderSwizzle::ONE};
    EXPECT_EQ(d3d12ComponentMapping(bgra),
              uint32_t(D3D12_ENCODE_SHADER_4_COMPONENT_MAPPING(2, 1, 0, D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_1)));
    // IDENTITY means the channel at that position, not a fixed one: in second place it selects 1
    // (green), in fourth place 3 (alpha). The explicit A in third place also selects 3, hence 0,
    // 1, 3, 3 with the first forced to zero.
    const RenderComponentMapping zero{RenderSwizzle::ZERO, RenderSwizzle::IDENTITY, RenderSwizzle::A, RenderSwizzle::IDENTITY};
    EXPECT_EQ(d3d12ComponentMapping(zero),
              uint32_t(D3D12_ENCODE_SHADER_4_COMPONENT_MAPPING(D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_0, 1, 3, 3)));
}

TEST(D3D12Resources, FootprintRowPitchCountsBlocks) {
    // Uncompressed formats count one pixel per block, so 10 pixels of 4 bytes give 40. The result
    // isn't rounded to the 256-byte row alignment that D3D12 copies need, so a caller has to
    // provide for that.
    EXPECT_EQ(d3d12FootprintRowPitch(RenderFormat::R8G8B8A8_UNORM, 10), 40u);
    EXPECT_EQ(d3d12FootprintRowPitch(RenderFormat::BC1_UNORM, 10), 24u);  // 3 blocks of 8 bytes
    // Four pixels fill exactly one BC7 block of 16 bytes, so the rounding up to whole blocks must
    // not add a second one.
    EXPECT_EQ(d3d12FootprintRowPitch(RenderFormat::BC7_UNORM, 4), 16u);
}

} // namespace
} // namespace vlarn
