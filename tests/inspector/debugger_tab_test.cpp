// The "Debugger" tab of the game editor on a small recorded workload: its text with every node
// open, the statistics, the colouring, the reveal of warnings and picks, the dumps and the camera.
#include "debugger_workload_fixture.h"

namespace QELD::test {
namespace {

TEST(DebuggerTab, EveryNodeOpenMatchesItsGolden) {
    DebuggerFixture fixture;
    fixture.openEverything();
    EXPECT_EQ(fixture.debuggerText(), R"(Game editor
Configuration Textures Debugger
[ Pause (F4) ]
{ -1 } View Framebuffer [ ] View Depth Buffer
{ -1 } View Draw Call
{ 1.000 } Interpolation Weight
[ ] View Transform Groups
[ ] View Native Samplers
Frame stats
Draw calls: 3
Triangles: 4
Framebuffer Pairs: 2
RDRAM Synchronizations: 1
[ ] Free Camera Enabled
### VI ###
Status:
Type: 16_BIT
Gamma Dither Enable: 1
Gamma Correction Enable: 1
Divot Enable: 1
V Bus Clock Enable: 0
Serrate: 0
Test Mode: 0
Anti-Aliasing Mode: Unknown
Reserved: 0
Diagnostics: 0
Pixel Advance: 15
Dither Filter: 0
Origin: 1049216 / 0x100280
Width: 320
Intr: 0
V Current Line: 0
Burst:
H Sync Width: 57
Color Width: 34
V Sync Width: 5
Color Start: 62
V Sync: 525
H Sync:
H Sync: 3093
Leap: 21
Leap:
Leap A: 3093
Leap B: 3093
H Region:
H Start: 108
H End: 748
V Region:
V Start: 37
V End: 511
V Burst:
V Burst Start: 14
V Burst End: 516
X Transform:
X Scale: 2.000000
X Offset: 0.000977
Y Transform:
Y Scale: inf
Y Offset: 0.000000
### Warnings ###
Load past TMEM
Tile mask too large
Blender not emulated
### S2D Commands ###
### Command #0 ###
Hash: 0x0000000000000abc [ Replace ] [ Copy hash ]
### Command #1 ###
Hash: 0x0000000000000def [ Replace ] [ Copy hash ]
### Fog ###
Fog #0: Mul 256.000000 Offset -128.000000
### Lights ###
Light #0: DirPos 1.000000 0.000000 0.000000 COL 0.000000 0.500000 0.000000 COLC 0.000000 0.000000 0.250000 KC 8 KL 9 KQ 10
### LookAt ###
LookAt #0: X 1.000000 0.000000 0.000000 Y 0.000000 1.000000 0.000000
### Modify ###
Modify Z #3: 4660 (Raw value)
Modify XY #4: 17 (Raw value)
### Framebuffers #0 ###
Display List Address: 0x80001000
Display List Counter: 7
Flush Reason: The next framebuffer pair samples from this color image.
Color:
Address: 1048576 / 0x100000
Color format: G_IM_FMT_RGBA
Pixel size: G_IM_SIZ_16b
Width: 320
Depth:
Address: 2097152 / 0x200000
Read: 1
Write: 1
Draw Color Area: 0 0 1280 960
Draw Depth Area: 4 4 8 8
> Framebuffer Operations(Start)
    > Operation #0 WriteChanges
        Address: 0x00100000
        Tile ID: 3
    > Operation #1 CreateTileCopy
        Address (Operation): 0x00100800
        Tile ID: 5
        Address (Tile): 0x00100000
        Left: 1
        Top: 2
        Right: 33
        Bottom: 34
        Pixel Size: G_IM_SIZ_16b
        Pixel Format: Unknown (1)
> Framebuffer Operations(End)
    > Operation #0 ReinterpretTile
        Source Tile ID: 5
        Source Pixel Size: G_IM_SIZ_16b
        Source Pixel Format: G_IM_FMT_RGBA
        Destination Tile ID: 6
        Destination Pixel Size: G_IM_SIZ_8b
        Destination Pixel Format: G_IM_FMT_CI
        UL Scale S: 1
        UL Scale T: 0
        Texel Shift: 2 3
        Texel Mask: 0x1F 0x3F
        TLUT Hash: 0x0000000000abcdef
    > Operation #1 Unknown
### Perspective #0 ###
Scissor: 0 0 1280 960
Viewport Scale: 160.000000 -120.000000 511.000000
Viewport Translate: 160.000000 120.000000 511.000000
Viewport Clip Ratios: 1 1 -1 -1
Viewport Rect: 0 0 1280 960
Matrix group:
0x00000000 (POS 2 ROT 2 SCA 2 SKEW 2 PERSP 2 VERT 0 TC 0 TILE 2 LOOKAT 2 ORDER 1 ASPECT 0 EDIT 0)
View (estimate):
0.000000 1.000000 2.000000 3.000000
4.000000 5.000000 6.000000 7.000000
8.000000 9.000000 10.000000 11.000000
12.000000 13.000000 14.000000 15.000000
Projection (estimate):
1.000000 0.000000 0.000000 0.000000
0.000000 1.000000 0.000000 0.000000
0.000000 0.000000 -1.010101 -1.000000
0.000000 0.000000 -1.010101 0.000000
Merged projection (RSP):
100.000000 101.000000 102.000000 103.000000
104.000000 105.000000 106.000000 107.000000
108.000000 109.000000 110.000000 111.000000
112.000000 113.000000 114.000000 115.000000
### Call #0 ###
[ Create draw call mod ]
Draw Attributes Changed
Zero
Unknown
Combine
Triangle count: 1
Face Indices Start: 0
> Vertex contents
    #0: INDEX 0 POS 0.00 1.50 -2.00 TC 0.50 0.00 NORM/COL 0 10 20 255 VIEWPROJ 0 WORLD 1 FOG 2 LIGHT 3/1 LOOKAT 4 POS_TF 1.00 2.00 3.00 4.00 POS_SCR 0.00 20.00 0.5000
    #1: INDEX 1 POS 1.00 1.50 -2.00 TC 0.50 1.00 NORM/COL 1 10 20 255 VIEWPROJ 0 WORLD 1 FOG 2 LIGHT 3/1 LOOKAT 4 POS_TF 1.00 2.00 3.00 4.00 POS_SCR 10.00 20.00 0.5000
    #2: INDEX 2 POS 2.00 1.50 -2.00 TC 0.50 2.00 NORM/COL 2 10 20 255 VIEWPROJ 0 WORLD 1 FOG 2 LIGHT 3/1 LOOKAT 4 POS_TF 1.00 2.00 3.00 4.00 POS_SCR 20.00 20.00 0.5000
> Min/Max model matrix: 0/1
    Min matrix segmented address: 0x06000100
    Min matrix physical address: 0x00200100
    Min matrix group:
    0x00000042 (POS 2 ROT 2 SCA 2 SKEW 2 PERSP 2 VERT 0 TC 0 TILE 2 LOOKAT 2 ORDER 1 ASPECT 0 EDIT 0)
    Min matrix:
    200.000000 201.000000 202.000000 203.000000
    204.000000 205.000000 206.000000 207.000000
    208.000000 209.000000 210.000000 211.000000
    212.000000 213.000000 214.000000 215.000000
    Max matrix segmented address: 0x06000140
    Max matrix physical address: 0x00200140
    Max matrix group:
    0xFFFFFFFF (POS 2 ROT 2 SCA 2 SKEW 2 PERSP 2 VERT 0 TC 0 TILE 2 LOOKAT 2 ORDER 1 ASPECT 0 EDIT 0)
    Max matrix:
    300.000000 301.000000 302.000000 303.000000
    304.000000 305.000000 306.000000 307.000000
    308.000000 309.000000 310.000000 311.000000
    312.000000 313.000000 314.000000 315.000000
> Load operation #0:
    Texture
    Address: 0x00400000
    Color format: G_IM_FMT_RGBA
    Pixel size: G_IM_SIZ_16b
    Width: 64
    Tile
    Addressing S G_TX_WRAP
    Addressing T G_TX_WRAP
    Mask S 0
    Mask T 0
    Shift S 0
    Shift T 0
    Upper left S 0 (0.00)
    Upper left T 0 (0.00)
    Lower right S 0 (0.00)
    Lower right T 0 (0.00)
    Color format: Unknown (9)
    Pixel size: G_IM_SIZ_4b
    Line 0
    TMEM 0
    Palette 0
    Operation
    Type: Tile
    Tile #7
    Upper left S 4 (1.00)
    Upper left T 8 (2.00)
    Lower right S 124 (31.00)
    Lower right T 60 (15.00)
> Load operation #1:
    Texture
    Address: 0x00400000
    Color format: G_IM_FMT_RGBA
    Pixel size: G_IM_SIZ_16b
    Width: 64
    Tile
    Addressing S G_TX_WRAP
    Addressing T G_TX_WRAP
    Mask S 0
    Mask T 0
    Shift S 0
    Shift T 0
    Upper left S 0 (0.00)
    Upper left T 0 (0.00)
    Lower right S 0 (0.00)
    Lower right T 0 (0.00)
    Color format: Unknown (9)
    Pixel size: G_IM_SIZ_4b
    Line 0
    TMEM 0
    Palette 0
    Operation
    Type: Block
    Tile #7
    Upper left S 4 (1.00)
    Upper left T 8 (2.00)
    Lower right S 124 (31.00)
    DXT 2048
> Load operation #2:
    Texture
    Address: 0x00400000
    Color format: G_IM_FMT_RGBA
    Pixel size: G_IM_SIZ_16b
    Width: 64
    Tile
    Addressing S G_TX_WRAP
    Addressing T G_TX_WRAP
    Mask S 0
    Mask T 0
    Shift S 0
    Shift T 0
    Upper left S 0 (0.00)
    Upper left T 0 (0.00)
    Lower right S 0 (0.00)
    Lower right T 0 (0.00)
    Color format: Unknown (9)
    Pixel size: G_IM_SIZ_4b
    Line 0
    TMEM 0
    Palette 0
    Operation
    Type: TLUT
    Tile #7
    Upper left S 4 (1.00)
    Upper left T 8 (2.00)
    Lower right S 124 (31.00)
    Lower right T 60 (15.00)
> Texture tile #0:
    Addressing S G_TX_MIRROR
    Addressing T Unknown (6)
    Mask S 5
    Mask T 4
    Shift S 0
    Shift T 0
    Upper left S 0 (0.00)
    Upper left T 0 (0.00)
    Lower right S 124 (31.00)
    Lower right T 62 (15.50)
    Color format: G_IM_FMT_CI
    Pixel size: G_IM_SIZ_8b
    Line 4
    TMEM 256
    Palette 3
    Sample Width 32
    Sample Height 16
    Min Texcoord: -2 0
    Max Texcoord: 30 15
    Hash: 0x0000000000001234 [ Replace ] [ Copy hash ]
    [ Dump TMEM ]
> Texture tile #1:
    Addressing S G_TX_WRAP
    Addressing T G_TX_WRAP
    Mask S 0
    Mask T 0
    Shift S 0
    Shift T 0
    Upper left S 0 (0.00)
    Upper left T 0 (0.00)
    Lower right S 0 (0.00)
    Lower right T 0 (0.00)
    Color format: G_IM_FMT_RGBA
    Pixel size: G_IM_SIZ_4b
    Line 0
    TMEM 0
    Palette 0
    Sample Width 0
    Sample Height 0
    > Tile Copy ID 5
        Address 1048576 / 0x100000
        Left 1
        Top 2
        Width 32
        Height 32
    [ Dump TMEM ]
> Combine: 4229044260 4281597951
    Cycle #0:
    Color: (C_TEXEL0(1) - C_ZERO(15)) * C_SHADE(4) + C_ZERO(7)
    Alpha: (A_TEXEL0(1) - A_ZERO(7)) * A_SHADE(4) + A_ZERO(7)
    Cycle #1:
    Color: (C_TEXEL0(1) - C_ZERO(15)) * C_SHADE(4) + C_ZERO(7)
    Alpha: (A_TEXEL0(1) - A_ZERO(7)) * A_SHADE(4) + A_ZERO(7)
> Other mode low: 202916416
    Alpha compare: G_AC_NONE
    Coverage destination: CVG_DST_FULL
    Coverage multiply alpha: 0
    Alpha coverage select: 0
    Color on coverage: 0
    Anti-aliasing enabled: 0
    Z source: G_ZS_PIXEL
    Z compare: 0
    Z update: 0
    Z mode: ZMODE_OPA
    Force blender: 1
    Blender cycles used: 1
    Blender cycles computed: 1
    Blender simple emulation: 1
    Cycle #0:
    P: CC_OR_BLENDER
    M: CC_OR_BLENDER
    A: ZERO
    B: ONE
    Color = (CC_OR_BLENDER * ZERO + CC_OR_BLENDER * ONE)  / (ZERO + ONE)
    Cycle #1:
    P: CC_OR_BLENDER
    M: FRAMEBUFFER_COLOR
    A: CC_ALPHA
    B: ONE_MINUS_A
    Color = (CC_OR_BLENDER * CC_ALPHA + FRAMEBUFFER_COLOR * ONE_MINUS_A)
> Other mode high: 8192
    Cycle type: G_CYC_1CYCLE
    Texture filtering: G_TF_BILERP
    Texture detail: G_TD_CLAMP
    Texture LUT: G_TT_NONE
    Alpha Dither: G_AD_PATTERN
    RGB Dither: G_CD_MAGICSQ
    Combiner key: G_CK_NONE
    Texture LOD: G_TL_TILE
    Texture perspective: G_TP_NONE
> Geometry mode: 200708
    Lighting: 1
    Point lighting: 0
    Texture gen: 0
    Texture gen linear: 0
    Fog: 1
    Cull flags: 4096
    Shading: 1
    Shading smooth: 0
Prim color: 1.000000 0.500000 0.250000 1.000000
Prim LOD (Frac/Min): 0.000000 0.000000
Prim depth (Z/DZ): 0.000000 0.000000
Env color: 0.000000 0.000000 0.000000 0.000000
Fog color: 0.000000 0.000000 0.000000 0.000000
Fill color: 1.000000 0.000000 0.000000 1.000000
Blend color: 0.000000 0.000000 0.000000 0.000000
Convert K: 0 0 0 0 0 0
Key center: 0.000000 0.000000 0.000000
Key scale: 0.000000 0.000000 0.000000
Scissor: 0 0 1280 960
Scissor Mode: 0
[ Dump Pixel Shader ]
[ Dump Vertex Shader ]
### Rectangle #1 ###
Scissor: 2147483647 2147483647 -2147483648 -2147483648
### Call #0 ###
[ Create draw call mod ]
Rect: 40 40 80 82 (10.00 10.00 20.00 20.50)
Dsdx: 4294966272 (-1.000000)
Dtdy: 512 (0.500000)
Triangle count: 2
> Triangle contents
    #0: POS 0.000 2.000 3.000 1.000 TC 0.250 0.750 COL 1.000 1.000 1.000 0.500
    #1: POS 1.000 2.000 3.000 1.000 TC 0.250 0.750 COL 1.000 1.000 1.000 0.500
    #2: POS 2.000 2.000 3.000 1.000 TC 0.250 0.750 COL 1.000 1.000 1.000 0.500
> Texture tile #0:
    Addressing S G_TX_WRAP
    Addressing T G_TX_WRAP
    Mask S 0
    Mask T 0
    Shift S 0
    Shift T 0
    Upper left S 0 (0.00)
    Upper left T 0 (0.00)
    Lower right S 0 (0.00)
    Lower right T 0 (0.00)
    Color format: G_IM_FMT_RGBA
    Pixel size: G_IM_SIZ_4b
    Line 0
    TMEM 0
    Palette 0
    Sample Width 0
    Sample Height 0
    Min Texcoord: 0 0
    Max Texcoord: 0 0
    [ Dump TMEM ]
> Combine: 0 0
    Cycle #0:
    Color: (C_COMBINED(0) - C_COMBINED(0)) * C_COMBINED(0) + C_COMBINED(0)
    Alpha: (A_COMBINED(0) - A_COMBINED(0)) * A_LOD_FRACTION(0) + A_COMBINED(0)
    Cycle #1:
    Color: (C_COMBINED(0) - C_COMBINED(0)) * C_COMBINED(0) + C_COMBINED(0)
    Alpha: (A_COMBINED(0) - A_COMBINED(0)) * A_LOD_FRACTION(0) + A_COMBINED(0)
> Other mode low: 5242880
    Alpha compare: G_AC_NONE
    Coverage destination: CVG_DST_CLAMP
    Coverage multiply alpha: 0
    Alpha coverage select: 0
    Color on coverage: 0
    Anti-aliasing enabled: 0
    Z source: G_ZS_PIXEL
    Z compare: 0
    Z update: 0
    Z mode: ZMODE_OPA
    Force blender: 0
    Blender cycles used: 2
    Blender cycles computed: 1
    Blender simple emulation: 1
    Cycle #0:
    P: CC_OR_BLENDER
    M: FRAMEBUFFER_COLOR
    A: CC_ALPHA
    B: ONE_MINUS_A
    Color = (CC_OR_BLENDER * CC_ALPHA + FRAMEBUFFER_COLOR * ONE_MINUS_A)  / (CC_ALPHA + ONE_MINUS_A)
    Cycle #1:
    P: CC_OR_BLENDER
    M: FRAMEBUFFER_COLOR
    A: CC_ALPHA
    B: ONE_MINUS_A
    Color = (CC_OR_BLENDER * CC_ALPHA + FRAMEBUFFER_COLOR * ONE_MINUS_A)
> Other mode high: 1048576
    Cycle type: G_CYC_2CYCLE
    Texture filtering: G_TF_POINT
    Texture detail: G_TD_CLAMP
    Texture LUT: G_TT_NONE
    Alpha Dither: G_AD_PATTERN
    RGB Dither: G_CD_MAGICSQ
    Combiner key: G_CK_NONE
    Texture LOD: G_TL_TILE
    Texture perspective: G_TP_NONE
> Geometry mode: 0
    Lighting: 0
    Point lighting: 0
    Texture gen: 0
    Texture gen linear: 0
    Fog: 0
    Cull flags: 0
    Shading: 0
    Shading smooth: 0
Prim color: 0.000000 0.000000 0.000000 0.000000
Prim LOD (Frac/Min): 0.000000 0.000000
Prim depth (Z/DZ): 0.000000 0.000000
Env color: 0.000000 0.000000 0.000000 0.000000
Fog color: 0.000000 0.000000 0.000000 0.000000
Fill color: 0.000000 0.000000 0.000000 0.000000
Blend color: 0.000000 0.000000 0.000000 0.000000
Convert K: 0 0 0 0 0 0
Key center: 0.000000 0.000000 0.000000
Key scale: 0.000000 0.000000 0.000000
Scissor: 2147483647 2147483647 -2147483648 -2147483648
Scissor Mode: 0
[ Dump Pixel Shader ]
[ Dump Vertex Shader ]
### Framebuffers #1 ###
Display List Address: 0x00000000
Display List Counter: 0
Flush Reason: All display lists were processed.
Color:
Address: 3145728 / 0x300000
Color format: G_IM_FMT_RGBA
Pixel size: G_IM_SIZ_32b
Width: 0
Depth:
Address: 0 / 0x0
Read: 0
Write: 0
Draw Color Area: 2147483647 2147483647 -2147483648 -2147483648
Draw Depth Area: 2147483647 2147483647 -2147483648 -2147483648
### Triangle #0 ###
Scissor: 2147483647 2147483647 -2147483648 -2147483648
### Call #0 ###
[ Create draw call mod ]
Triangle count: 1
> Triangle contents
    #0: POS 0.000 2.000 3.000 1.000 TC 0.250 0.750 COL 1.000 1.000 1.000 0.500
    #1: POS 1.000 2.000 3.000 1.000 TC 0.250 0.750 COL 1.000 1.000 1.000 0.500
    #2: POS 2.000 2.000 3.000 1.000 TC 0.250 0.750 COL 1.000 1.000 1.000 0.500
> Combine: 0 0
    Cycle #0:
    Color: (C_COMBINED(0) - C_COMBINED(0)) * C_COMBINED(0) + C_COMBINED(0)
    Alpha: (A_COMBINED(0) - A_COMBINED(0)) * A_LOD_FRACTION(0) + A_COMBINED(0)
    Cycle #1:
    Color: (C_COMBINED(0) - C_COMBINED(0)) * C_COMBINED(0) + C_COMBINED(0)
    Alpha: (A_COMBINED(0) - A_COMBINED(0)) * A_LOD_FRACTION(0) + A_COMBINED(0)
> Other mode low: 0
    Alpha compare: G_AC_NONE
    Coverage destination: CVG_DST_CLAMP
    Coverage multiply alpha: 0
    Alpha coverage select: 0
    Color on coverage: 0
    Anti-aliasing enabled: 0
    Z source: G_ZS_PIXEL
    Z compare: 0
    Z update: 0
    Z mode: ZMODE_OPA
    Force blender: 0
    Blender cycles used: 0
    Blender cycles computed: 0
    Blender simple emulation: 1
    Cycle #0:
    P: CC_OR_BLENDER
    M: CC_OR_BLENDER
    A: CC_ALPHA
    B: ONE_MINUS_A
    Color = (CC_OR_BLENDER * CC_ALPHA + CC_OR_BLENDER * ONE_MINUS_A)
    Cycle #1:
    P: CC_OR_BLENDER
    M: CC_OR_BLENDER
    A: CC_ALPHA
    B: ONE_MINUS_A
    Color = (CC_OR_BLENDER * CC_ALPHA + CC_OR_BLENDER * ONE_MINUS_A)
> Other mode high: 3145728
    Cycle type: G_CYC_FILL
    Texture filtering: G_TF_POINT
    Texture detail: G_TD_CLAMP
    Texture LUT: G_TT_NONE
    Alpha Dither: G_AD_PATTERN
    RGB Dither: G_CD_MAGICSQ
    Combiner key: G_CK_NONE
    Texture LOD: G_TL_TILE
    Texture perspective: G_TP_NONE
> Geometry mode: 0
    Lighting: 0
    Point lighting: 0
    Texture gen: 0
    Texture gen linear: 0
    Fog: 0
    Cull flags: 0
    Shading: 0
    Shading smooth: 0
Prim color: 0.000000 0.000000 0.000000 0.000000
Prim LOD (Frac/Min): 0.000000 0.000000
Prim depth (Z/DZ): 0.000000 0.000000
Env color: 0.000000 0.000000 0.000000 0.000000
Fog color: 0.000000 0.000000 0.000000 0.000000
Fill color: 0.066667 0.133333 0.200000 0.266667
Blend color: 0.000000 0.000000 0.000000 0.000000
Convert K: 0 0 0 0 0 0
Key center: 0.000000 0.000000 0.000000
Key scale: 0.000000 0.000000 0.000000
Scissor: 2147483647 2147483647 -2147483648 -2147483648
Scissor Mode: 0
[ Dump Pixel Shader ]
[ Dump Vertex Shader ]
### Unknown #1 ###
Scissor: 2147483647 2147483647 -2147483648 -2147483648
Render
)");
}

} // namespace
} // namespace QELD::test
