/*
 * Checks how texture, view and window settings are turned into Direct3D 12 and DXGI descriptions,
 * by comparing plain structs field by field without creating a device or a swap chain. Two helpers
 * build textures and views that carry descriptions alone. The tests pass a null view to ask for
 * the whole texture, or a view that selects a mip and a range of layers.
 */
#include <gtest/gtest.h>

#include "vlarn_d3d12/d3d12_framebuffer.h"
#include "vlarn_d3d12/d3d12_logic.h"
#include "vlarn_d3d12/d3d12_resource.h"

namespace vlarn {
namespace {

// The size is fixed at 256x128 with 4 mips. The dimension is overwritten after the Texture2D call,
// so the same helper also makes the 1D and 3D cases.
D3D12Texture makeTexture(RenderTextureDimension dimension, RenderFormat format, uint32_t arraySize,
                         uint32_t samples) {
    D3D12Texture texture;
    texture.desc = RenderTextureDescription::Texture2D(256, 128, 4, format);
    texture.desc.dimension = dimension;
    texture.desc.arraySize = arraySize;
    texture.desc.multisampling.sampleCount = samples;
    return texture;
}

// Covers exactly one mip in a color format, so the depth test must replace the format before it
// builds its view.
RenderTextureViewDescription viewOf(RenderTextureViewDimension dimension, uint32_t mip, uint32_t first,
                                    uint32_t count) {
    RenderTextureViewDescription view;
    view.format = RenderFormat::R8G8B8A8_UNORM;
    view.dimension = dimension;
    view.mipSlice = mip;
    view.mipLevels = 1;
    view.arrayIndex = first;
    view.arraySize = count;
    return view;
}

TEST(D3D12Framebuffer, RenderTargetViewsFollowTheViewOrTheWholeTexture) {
    using D = RenderTextureViewDimension;
    D3D12Texture plain = makeTexture(RenderTextureDimension::TEXTURE_2D, RenderFormat::R16G16B16A16_UNORM, 1, 1);
    D3D12_RENDER_TARGET_VIEW_DESC d = d3d12RenderTargetViewDesc(plain, nullptr);
    EXPECT_EQ(d.Format, DXGI_FORMAT_R16G16B16A16_UNORM);
    EXPECT_EQ(d.ViewDimension, D3D12_RTV_DIMENSION_TEXTURE2D);
    EXPECT_EQ(d.Texture2D.MipSlice, 0u);

    D3D12Texture multisampled = makeTexture(RenderTextureDimension::TEXTURE_2D, RenderFormat::R8G8B8A8_UNORM, 1, 4);
    EXPECT_EQ(d3d12RenderTargetViewDesc(multisampled, nullptr).ViewDimension, D3D12_RTV_DIMENSION_TEXTURE2DMS);

    D3D12Texture layered = makeTexture(RenderTextureDimension::TEXTURE_2D, RenderFormat::R8G8B8A8_UNORM, 6, 1);
    // The texture has 6 layers and the view starts at layer 1, so 6 - 1 = 5 remain and the
    // requested 8 must come back as 5.
    D3D12TextureView slices(&layered, viewOf(D::TEXTURE_2D, 2, 1, 8)); // asks for more layers than remain
    d = d3d12RenderTargetViewDesc(layered, &slices);
    EXPECT_EQ(d.ViewDimension, D3D12_RTV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(d.Texture2DArray.MipSlice, 2u);
    EXPECT_EQ(d.Texture2DArray.FirstArraySlice, 1u);
    EXPECT_EQ(d.Texture2DArray.ArraySize, 5u);
    D3D12TextureView one(&layered, viewOf(D::TEXTURE_2D, 1, 3, 1));
    EXPECT_EQ(d3d12RenderTargetViewDesc(layered, &one).ViewDimension, D3D12_RTV_DIMENSION_TEXTURE2D);

    D3D12Texture layeredMs = makeTexture(RenderTextureDimension::TEXTURE_2D, RenderFormat::R8G8B8A8_UNORM, 4, 2);
    // Layers 2 and 3 are the last two of four, so the request just fits and its count must stay 2.
    D3D12TextureView msSlices(&layeredMs, viewOf(D::TEXTURE_2D, 0, 2, 2));
    d = d3d12RenderTargetViewDesc(layeredMs, &msSlices);
    EXPECT_EQ(d.ViewDimension, D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY);
    EXPECT_EQ(d.Texture2DMSArray.FirstArraySlice, 2u);
    EXPECT_EQ(d.Texture2DMSArray.ArraySize, 2u);

    D3D12Texture volume = makeTexture(RenderTextureDimension::TEXTURE_3D, RenderFormat::R8G8B8A8_UNORM, 1, 1);
    d = d3d12RenderTargetViewDesc(volume, nullptr);
    EXPECT_EQ(d.ViewDimension, D3D12_RTV_DIMENSION_TEXTURE3D);
    // In Direct3D 12 a WSize of -1 means all depth slices from the first one on, so the whole
    // volume is covered without working out its depth.
    EXPECT_EQ(d.Texture3D.WSize, UINT(-1));

    // Without a view, the layer count of the texture alone selects the array form, and all 3
    // layers must be covered.
    D3D12Texture line = makeTexture(RenderTextureDimension::TEXTURE_1D, RenderFormat::R8G8B8A8_UNORM, 3, 1);
    d = d3d12RenderTargetViewDesc(line, nullptr);
    EXPECT_EQ(d.ViewDimension, D3D12_RTV_DIMENSION_TEXTURE1DARRAY);
    EXPECT_EQ(d.Texture1DArray.ArraySize, 3u);
}

TEST(D3D12Framebuffer, DepthStencilViewsUseDepthFormatsAndTheReadOnlyFlag) {
    D3D12Texture depth = makeTexture(RenderTextureDimension::TEXTURE_2D, RenderFormat::D32_FLOAT_S8_UINT, 1, 1);
    D3D12_DEPTH_STENCIL_VIEW_DESC d = d3d12DepthStencilViewDesc(depth, nullptr, false);
    EXPECT_EQ(d.Format, DXGI_FORMAT_D32_FLOAT_S8X24_UINT);
    EXPECT_EQ(d.ViewDimension, D3D12_DSV_DIMENSION_TEXTURE2D);
    EXPECT_EQ(d.Flags, D3D12_DSV_FLAG_NONE);

    // A view in the depth format still binds the depth form, not the shader-read form.
    RenderTextureViewDescription viewDesc = viewOf(RenderTextureViewDimension::TEXTURE_2D, 0, 0, 1);
    viewDesc.format = RenderFormat::D32_FLOAT;
    // Four samples let this one call check the multisampled dimension together with the read-only
    // flag.
    D3D12Texture plainDepth = makeTexture(RenderTextureDimension::TEXTURE_2D, RenderFormat::D32_FLOAT, 1, 4);
    D3D12TextureView view(&plainDepth, viewDesc);
    d = d3d12DepthStencilViewDesc(plainDepth, &view, true);
    EXPECT_EQ(d.Format, DXGI_FORMAT_D32_FLOAT);
    EXPECT_EQ(d.ViewDimension, D3D12_DSV_DIMENSION_TEXTURE2DMS);
    // D32_FLOAT has no stencil part, so the read-only flag for depth is expected without the one
    // for stencil.
    EXPECT_EQ(d.Flags, D3D12_DSV_FLAG_READ_ONLY_DEPTH);

    D3D12Texture layered = makeTexture(RenderTextureDimension::TEXTURE_2D, RenderFormat::D16_UNORM, 4, 1);
    d = d3d12DepthStencilViewDesc(layered, nullptr, false);
    EXPECT_EQ(d.Format, DXGI_FORMAT_D16_UNORM);
    EXPECT_EQ(d.ViewDimension, D3D12_DSV_DIMENSION_TEXTURE2DARRAY);
    EXPECT_EQ(d.Texture2DArray.ArraySize, 4u);
}

TEST(D3D12SwapChain, FlipModelBuffersOfTheWindowSize) {
    const uint32_t flags = d3d12SwapChainFlags(true);
    // The flags go in as computed above and must reach the description unchanged, which the last
    // check compares bit for bit.
    const DXGI_SWAP_CHAIN_DESC1 d = d3d12SwapChainDesc(1280, 720, RenderFormat::B8G8R8A8_UNORM, 3, flags);
    EXPECT_EQ(d.Width, 1280u);
    EXPECT_EQ(d.Height, 720u);
    EXPECT_EQ(d.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_FALSE(d.Stereo);
    // Flip-model swap chains cannot be multisampled, so the sample count has to be 1.
    EXPECT_EQ(d.SampleDesc.Count, 1u);
    EXPECT_EQ(d.BufferUsage, 0x20u);
    EXPECT_EQ(d.BufferCount, 3u);
    EXPECT_EQ(d.Scaling, DXGI_SCALING_STRETCH);
    EXPECT_EQ(d.SwapEffect, DXGI_SWAP_EFFECT_FLIP_DISCARD);
    EXPECT_EQ(d.AlphaMode, DXGI_ALPHA_MODE_UNSPECIFIED);
    EXPECT_EQ(d.Flags, 64u | 2048u);
}

TEST(D3D12SwapChain, NeedsResizeWithoutAChainOrWhenTheClientSizeChanges) {
    // Without a chain the answer is yes even when the sizes agree. With one, a single pixel of
    // width (800 to 801) or a height that drops to 0 is enough, while a stored 0x0 that equals the
    // client size asks for nothing.
    const struct { bool hasChain; uint32_t w, h, clientW, clientH; bool needs; } cases[] = {
        {false, 800, 600, 800, 600, true}, {true, 800, 600, 800, 600, false}, {true, 800, 600, 801, 600, true},
        {true, 800, 600, 800, 0, true},    {true, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        // The inputs are added to the message because all rows fail at the same source line and
        // could not be told apart otherwise.
        EXPECT_EQ(d3d12SwapChainNeedsResize(c.hasChain, c.w, c.h, c.clientW, c.clientH), c.needs)
            << c.hasChain << " " << c.w << "x" << c.h << " " << c.clientW << "x" << c.clientH;
    }
}

} // namespace
} // namespace vlarn
