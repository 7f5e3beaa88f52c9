// The "Debugger" tab of the game editor on a small recorded workload: its text with every node
// open, the statistics, the colouring, the reveal of warnings and picks, the dumps and the camera.
#include "debugger_workload_fixture.h"

#include <fstream>
#include <iterator>

#include "pack_fixtures.h"
#include "shaders/shader_source.h"

namespace QELD::test {
namespace {

TEST(DebuggerTab, EveryNodeOpenMatchesItsGolden) {
    DebuggerFixture fixture;
    fixture.tall();
    fixture.openEverything();
    // The text is compared whole, so order, indentation and number formats are all part of the
    // check. Several lines show a raw value beside its decoded one: tile and rectangle coordinates
    // are quarter units (82 is 20.50, 62 is 15.50), while Dsdx and Dtdy are signed with ten
    // fraction bits, so 4294966272 is -1024 / 1024 = -1 and 512 is 0.5. An empty rectangle prints
    // as 2147483647 2147483647 -2147483648 -2147483648, its minimum above its maximum.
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
0.000000 0.000000 -1.020202 -1.000000
0.000000 0.000000 -2.020202 0.000000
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
    Pixel size: Unknown (5)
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
    Pixel size: Unknown (5)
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
    Pixel size: Unknown (5)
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
### Unknown #0 ###
Scissor: 2147483647 2147483647 -2147483648 -2147483648
### Triangle #1 ###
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
Render
)");
}

// Returns the first line that begins with start, without its newline, or an empty string if there
// is none. Searching for a newline plus start ties the match to a line's beginning, which also
// means that the text's very first line is not found. With the leading newline at 1 and the next
// at 10, 10 - 1 - 1 = 8 characters are taken; when no newline follows, the count becomes huge and
// substr stops at the end of the text.
std::string lineWith(const std::string& text, const std::string& start) {
    const size_t at = text.find("\n" + start);
    if (at == std::string::npos) return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(DebuggerTab, StatisticsCountCallsTrianglesPairsAndSynchronizations) {
    struct Case {
        const char* name;
        uint8_t firstFlag, lastFlag;
        const char* synchronizations;
    };
    // The last pair adds one synchronization whatever its flag says; an earlier pair adds one if
    // its flag is set. With two pairs that gives 0 + 1, 0 + 1 and 1 + 1, so the middle row would
    // read 2 if the last flag were counted on top.
    for (const Case& c : {Case{"last pair only", 0, 0, "RDRAM Synchronizations: 1"},
                          Case{"the last pair's own flag counts once", 0, 1, "RDRAM Synchronizations: 1"},
                          Case{"both", 1, 1, "RDRAM Synchronizations: 2"}}) {
        RecordedWorkload workload = fixtureWorkload();
        workload.pairs[0].rdramSync = c.firstFlag;
        workload.pairs[1].rdramSync = c.lastFlag;
        DebuggerFixture fixture(std::move(workload));
        const std::string text = fixture.debuggerText();
        EXPECT_NE(text.find("Draw calls: 3\nTriangles: 4\nFramebuffer Pairs: 2\n"), std::string::npos) << c.name;
        EXPECT_EQ(lineWith(text, "RDRAM"), c.synchronizations) << c.name;
    }
}

TEST(DebuggerTab, AWorkloadWithoutPairsPinsTheViewsAndTakesNoCamera) {
    DebuggerFixture fixture(RecordedWorkload{});
    // The views start at indices that don't fit an empty recording, as they would after switching
    // from a larger one. Framebuffer 3 falls back to -1, the last index of zero pairs, while draw
    // call 9 falls to 0.
    fixture.debugger().viewFramebuffer = 3;
    fixture.debugger().viewDrawCall = 9;
    const std::string text = fixture.debuggerText();
    EXPECT_NE(text.find("Draw calls: 0\nTriangles: 0\nFramebuffer Pairs: 0\nRDRAM Synchronizations: 0\n"), std::string::npos);
    EXPECT_EQ(fixture.debugger().viewFramebuffer, -1);
    EXPECT_EQ(fixture.debugger().viewDrawCall, 0); // the range ends at the total
    EXPECT_EQ(text.find("Framebuffers #"), std::string::npos);
    // The depth checkbox is disabled: a click changes nothing.
    fixture.clickInTab(DebuggerFixture::childItem({}, "View Depth Buffer"));
    EXPECT_FALSE(fixture.debugger().viewDepth);
    fixture.clickInTab(DebuggerFixture::childItem({}, "Free Camera Enabled"));
    EXPECT_TRUE(fixture.debugger().freeCamera);
    // The switch itself still works without a perspective projection to copy from; the camera
    // matrices simply keep their initial values.
    EXPECT_EQ(fixture.debugger().cameraView, mat4::identity());
    EXPECT_EQ(fixture.debugger().cameraProjection, mat4{});
}

TEST(DebuggerTab, ViewedFramebufferAddressFollowsTheDepthChoice) {
    DebuggerFixture fixture;
    // The address is worked out while the tab is drawn, so a frame has to run before it can be
    // read. 0x100000 and 0x200000 are the pair's colour and depth addresses.
    fixture.debugger().viewFramebuffer = 0;
    fixture.frame();
    EXPECT_EQ(fixture.debugger().viewFramebufferAddress, 0x100000u);
    fixture.clickInTab(DebuggerFixture::childItem({}, "View Depth Buffer"));
    EXPECT_TRUE(fixture.debugger().viewDepth);
    EXPECT_EQ(fixture.debugger().viewFramebufferAddress, 0x200000u);
}

TEST(DebuggerTab, PauseTogglesOnTheButtonAndOnF4) {
    DebuggerFixture fixture;
    fixture.clickInTab(DebuggerFixture::childItem({}, "Pause (F4)"));
    EXPECT_TRUE(fixture.debugger().paused);
    // Pause is true after the button, so one press must turn it off, and it must still be off
    // while the key stays down and after it is released. Reacting to the key's state instead of
    // its press would flip it again on the next frame.
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F4;
    fixture.inspector().filterEvent(key);
    fixture.frame();
    EXPECT_FALSE(fixture.debugger().paused);
    fixture.frame(); // held, not repeated yet
    EXPECT_FALSE(fixture.debugger().paused);
    key.type = SDL_KEYUP;
    fixture.inspector().filterEvent(key);
    fixture.frame();
    EXPECT_FALSE(fixture.debugger().paused);
}

/// One perspective projection of four calls over the three kinds of group, and a rectangle.
RecordedWorkload colouringWorkload() {
    RecordedWorkload w;
    w.addPair(0x100000, 2);
    w.addProjection(1, 0, {0, 1, 2, 3});
    w.addProjection(3, 0, {4});
    // Columns are the model matrix, the number of tiles and how many of those are native. Together
    // the rows cover no tiles, all native, some native and none native, and the last row is the
    // rectangle's call.
    const struct {
        uint16_t model;
        uint32_t tiles, native;
    } calls[] = {{0, 0, 0}, {1, 2, 2}, {2, 2, 1}, {3, 1, 0}, {1, 1, 1}};
    for (const auto& c : calls) {
        DrawCall& call = w.calls.emplace_back();
        call.minModelMatrix = c.model;
        // Read before the call's tiles are appended, so it is their first index. The starts come
        // out as 0, 0, 2, 4 and 5; a call without tiles shares its start with the next one and
        // relies on its count of 0.
        call.tileIndex = uint32_t(w.rdpTiles.size());
        call.tileCount = c.tiles;
        for (uint32_t t = 0; t < c.tiles; t++) w.rdpTiles.emplace_back().nativeSampler = t < c.native ? 1 : 0;
    }
    MatrixGroup zero, named, none;
    zero.identifier = 0;
    named.identifier = 0x42;
    w.groups = {zero, named, none};
    // Indexed by model matrix, with values that index groups. Models 1 and 2 share the named
    // group, so calls 1 and 2 must get the same group colour, whereas model 3 points at a group
    // left with its default identifier.
    w.modelGroups = {0, 1, 1, 2};
    return w;
}

// GroupZero and NoTiles are the same value, so call 0 looks alike in both modes and can't tell
// them apart; the checks that separate the modes are those on calls 1 to 4.
constexpr uint32_t Highlight = 0xFF00FF7F, GroupZero = 0x4040407F, Group42 = 0xE13F007F, NoGroupOf3 = 0x003ECC7F;
constexpr uint32_t AllNative = 0x40BF407F, SomeNative = 0x4040BF7F, NoneNative = 0xBF40407F, NoTiles = 0x4040407F;

TEST(DebuggerTab, ColouringByGroupOrSamplerKind) {
    struct Case {
        const char* name;
        bool groups, native;
        std::array<uint32_t, 5> colors;
    };
    // Group colours skip the rectangle, whose call stays 0 although its model matrix belongs to
    // the named group, while sampler colours cover all five calls. If both modes are on, the
    // sampler colours are expected unchanged.
    for (const Case& c : {Case{"none", false, false, {0, 0, 0, 0, 0}},
                          Case{"groups", true, false, {GroupZero, Group42, Group42, NoGroupOf3, 0}},
                          Case{"samplers", false, true, {NoTiles, AllNative, SomeNative, NoneNative, AllNative}},
                          Case{"both: samplers decide", true, true, {NoTiles, AllNative, SomeNative, NoneNative, AllNative}}}) {
        DebuggerFixture fixture(colouringWorkload());
        fixture.debugger().hoveredPair = 5; // no call is hovered in the popup
        // A leftover colour from an earlier frame. The row without any mode expects 0, which shows
        // that the tab clears the colours itself and doesn't just leave them when there is nothing
        // to show.
        for (DrawCall& call : fixture.recorded.calls) call.highlightColor = 0x12345678;
        fixture.debugger().viewTransformGroups = c.groups;
        fixture.debugger().viewNativeSamplers = c.native;
        fixture.frame();
        for (size_t i = 0; i < 5; i++) EXPECT_EQ(fixture.recorded.calls[i].highlightColor, c.colors[i]) << c.name << " " << i;
    }
}

TEST(DebuggerTab, TheCallHoveredInThePopupKeepsItsHighlight) {
    DebuggerFixture fixture(colouringWorkload());
    fixture.debugger().viewTransformGroups = true;
    fixture.debugger().hoveredPair = 0;
    fixture.debugger().hoveredProjection = 0;
    fixture.debugger().hoveredCall = 2;
    // Stands for the highlight the popup gives its hovered entry. The three hover indices above
    // resolve to workload call 2, and that one must be skipped when the mode colours are written;
    // call 1 is in the same group and does get its group colour.
    fixture.recorded.calls[2].highlightColor = Highlight;
    fixture.frame();
    EXPECT_EQ(fixture.recorded.calls[2].highlightColor, Highlight);
    EXPECT_EQ(fixture.recorded.calls[1].highlightColor, Group42);
}

TEST(DebuggerTab, HoveredHeadersOverrideTheModeColours) {
    struct Case {
        const char* name;
        std::function<void()> open;
        std::initializer_list<int> scopes;
        const char* header;
        std::array<uint32_t, 5> colors;
    };
    // A header highlights exactly the calls below it: the pair all five, the projection just the
    // rectangle's call, the call itself alone. The remaining calls keep the group colours, so
    // hovering has to win over the mode colours. Scopes are the index path pushed around a header,
    // so {0, 0, 3} is pair 0, projection 0, call 3.
    const Case cases[] = {
        {"pair", [] {}, {0}, "Framebuffers #0", {Highlight, Highlight, Highlight, Highlight, Highlight}},
        {"projection", [] { DebuggerFixture::setOpen({0}, "Framebuffers #0"); }, {0, 1}, "Rectangle #1",
         {GroupZero, Group42, Group42, NoGroupOf3, Highlight}},
        {"call",
         [] {
             DebuggerFixture::setOpen({0}, "Framebuffers #0");
             DebuggerFixture::setOpen({0, 0}, "Perspective #0");
         },
         {0, 0, 3}, "Call #3", {GroupZero, Group42, Group42, Highlight, 0}},
    };
    for (const Case& c : cases) {
        DebuggerFixture fixture(colouringWorkload());
        fixture.debugger().viewTransformGroups = true;
        fixture.debugger().hoveredPair = 5;
        c.open();
        ASSERT_TRUE(fixture.hoverInTab(DebuggerFixture::childItem(c.scopes, c.header))) << c.name;
        for (size_t i = 0; i < 5; i++) EXPECT_EQ(fixture.recorded.calls[i].highlightColor, c.colors[i]) << c.name << " " << i;
    }
}

TEST(DebuggerTab, S2DHeadersHighlightTheirCommandsCalls) {
    DebuggerFixture fixture;
    fixture.debugger().hoveredPair = 5;
    ASSERT_TRUE(fixture.hoverInTab(DebuggerFixture::childItem({}, "S2D Commands")));
    EXPECT_EQ(fixture.recorded.calls[1].highlightColor, Highlight);
    EXPECT_EQ(fixture.recorded.calls[2].highlightColor, Highlight);
    EXPECT_EQ(fixture.recorded.calls[0].highlightColor, 0u);
    DebuggerFixture::setOpen({}, "S2D Commands");
    // Moving from the section header to one command narrows the highlight: both commands' calls
    // were lit before, now call 1 is back at 0. Colours are therefore rebuilt per frame and not
    // accumulated.
    ASSERT_TRUE(fixture.hoverInTab(DebuggerFixture::childItem({1}, "Command #1")));
    EXPECT_EQ(fixture.recorded.calls[1].highlightColor, 0u);
    EXPECT_EQ(fixture.recorded.calls[2].highlightColor, Highlight);
}

/// The tree's open nodes: the two pairs, the projections of pair 0, the two calls of its
/// perspective projection and the call of its rectangle, and pair 1's projection and call.
std::vector<bool> openNodes() {
    // The order here fixes the positions in the expected lists of the warnings test: 0 and 1 are
    // the pairs, 2 and 3 the projections of pair 0, 4 to 6 their calls, 7 and 8 pair 1's
    // projection and its call. A node that isn't drawn reports the state it had last.
    return {DebuggerFixture::isOpen({0}, "Framebuffers #0"),   DebuggerFixture::isOpen({1}, "Framebuffers #1"),
            DebuggerFixture::isOpen({0, 0}, "Perspective #0"), DebuggerFixture::isOpen({0, 1}, "Rectangle #1"),
            DebuggerFixture::isOpen({0, 0, 0}, "Call #0"),     DebuggerFixture::isOpen({0, 0, 1}, "Call #1"),
            DebuggerFixture::isOpen({0, 1, 0}, "Call #0"),     DebuggerFixture::isOpen({1, 1}, "Triangle #1"),
            DebuggerFixture::isOpen({1, 1, 0}, "Call #0")};
}

TEST(DebuggerTab, WarningsSelectTheirCallAndRevealItAlone) {
    struct Case {
        const char* name;
        DebugWarning warning;
        DebuggerState::CallIndices selected;
        int32_t load, tile;
        // Nodes of the revealed path open, their drawn siblings closed; nodes not drawn keep their state.
        std::vector<bool> open;
    };
    // The revealed path determines which flags change. For the load row, load 2 belongs to call 0,
    // giving {0, 0, 0}: pair 1, the rectangle and Call #1 are drawn siblings and close, while the
    // nodes under the closed rectangle and pair 1 aren't drawn and stay open. For the draw call
    // row, pair 0 closes and everything inside it keeps its flag.
    const Case cases[] = {
        {"load operation", {0, "load", 2}, {0, 0, 0}, 2, 5, {true, false, true, false, true, false, true, true, true}},
        {"texture tile", {1, "tile", 2}, {0, 1, 0}, 5, 2, {true, false, false, true, true, true, true, true, true}},
        {"draw call", {2, "call", 0, 1, 1, 0}, {1, 1, 0}, -1, -1, {false, true, true, true, true, true, true, true, true}},
        {"a load in no call", {0, "load", 3}, {7, 7, 7}, 5, 5, std::vector<bool>(9, true)},
        {"a tile in no call", {1, "tile", 9}, {7, 7, 7}, 5, 5, std::vector<bool>(9, true)},
        {"another kind", {3, "other", 0}, {7, 7, 7}, 5, 5, std::vector<bool>(9, true)},
    };
    for (const Case& c : cases) {
        RecordedWorkload workload = fixtureWorkload();
        workload.warnings = {c.warning};
        // Lists call 2 a second time, under the perspective projection, so that Call #0 has a
        // drawn sibling for the reveal to close.
        workload.pairs[0].projections[0].drawCalls = {0, 2};
        DebuggerFixture fixture(std::move(workload));
        DebuggerState& state = fixture.debugger();
        // Values that no row selects, so whatever still reads 7 or 5 afterwards was left alone. A
        // load warning sets the load index and keeps the tile's 5, a tile warning does the
        // reverse, a draw call warning resets both to -1, and a warning that resolves to no call
        // changes neither these nor the open nodes.
        state.selectedPair = state.selectedProjection = state.selectedCall = 7;
        state.selectedLoadOperation = state.selectedTextureTile = 5;
        DebuggerFixture::setOpen({0}, "Framebuffers #0");
        DebuggerFixture::setOpen({1}, "Framebuffers #1");
        DebuggerFixture::setOpen({0, 0}, "Perspective #0");
        DebuggerFixture::setOpen({0, 1}, "Rectangle #1");
        DebuggerFixture::setOpen({0, 0, 0}, "Call #0");
        DebuggerFixture::setOpen({0, 0, 1}, "Call #1");
        DebuggerFixture::setOpen({0, 1, 0}, "Call #0");
        DebuggerFixture::setOpen({1, 1}, "Triangle #1");
        DebuggerFixture::setOpen({1, 1, 0}, "Call #0");
        DebuggerFixture::setOpen({}, "Warnings");
        fixture.frame();
        fixture.clickInTab(DebuggerFixture::childItem({0}, c.warning.text.c_str()));
        // The warnings are drawn above the framebuffer tree, so a click on one is handled before
        // the tree is laid out in the same frame, and the request is already consumed when the
        // frame ends.
        EXPECT_FALSE(state.revealSelection) << c.name; // revealed in the click's frame
        EXPECT_EQ((DebuggerState::CallIndices{state.selectedPair, state.selectedProjection, state.selectedCall}), c.selected)
            << c.name;
        EXPECT_EQ(state.selectedLoadOperation, c.load) << c.name;
        EXPECT_EQ(state.selectedTextureTile, c.tile) << c.name;
        EXPECT_EQ(openNodes(), c.open) << c.name;
        // A further frame without a request: the reveal must have been a one-time change of the
        // open flags that lasts by itself, with no need to force the nodes again.
        fixture.frame();
        EXPECT_EQ(openNodes(), c.open) << c.name << ": they stay so";
    }
}

/// The popup's window while it is open.
ImGuiWindow* popupWindow() {
    // Looks at the innermost open popup, which is the one opened last. Returns null when none is
    // open, which the test uses to see that a pick has closed the list.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
}

TEST(DebuggerTab, ThePopupSkipsStaleCandidatesAndAPickBringsTheTabToTheFront) {
    DebuggerFixture fixture;
    // Puts another tab in front so the pick has to switch tabs, and so the tree can't be revealed
    // in the click's own frame.
    fixture.tabText("Render");
    DebuggerState& state = fixture.debugger();
    // As a right click does: the candidates and the popup in one frame.
    fixture.alsoDraw = [&] {
        // Two entries don't fit the recording: pair 2 doesn't exist, and the perspective
        // projection of pair 0 has no call 4. The popup passes over them without removing them, so
        // the list still has 4 entries right after the pick.
        state.callCandidates = {{2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 4}};
        ImGui::OpenPopup("##popupCallindices");
    };
    fixture.frame();
    fixture.alsoDraw = nullptr;
    fixture.frame(); // the popup takes its size
    const auto logged = [&](const std::function<void()>& draw) {
        // Draws one frame by hand to catch its text. LogToClipboard has to come after newFrame,
        // and LogFinish before the clipboard is read, because ImGui hands the collected text over
        // at the finish.
        std::lock_guard lock(fixture.queue.inspectorMutex);
        fixture.inspector().newFrame();
        ImGui::LogToClipboard();
        draw();
        ImGui::LogFinish();
        fixture.inspector().endFrame();
        return fixture.clipboard;
    };
    const std::string first = "Framebuffers #0 - Rectangle #1 - Call #0";
    const std::string second = "Framebuffers #1 - Triangle #1 - Call #0";
    const std::string listed = logged([&] { buildGameEditor(fixture.targets, nullptr); });
    EXPECT_NE(listed.find(first + "\n" + second + "\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Call #4"), std::string::npos);

    ASSERT_NE(popupWindow(), nullptr);
    // An entry's ID is its label hashed with the popup window's ID as the seed. Hovering it
    // highlights workload call 1 and records its indices, which later frames use to keep that
    // highlight when the mode colours are written.
    ASSERT_TRUE(fixture.hover(popupWindow()->Name, ImHashStr(first.c_str(), 0, popupWindow()->ID)));
    EXPECT_EQ(fixture.recorded.calls[1].highlightColor, Highlight);
    EXPECT_EQ((DebuggerState::CallIndices{state.hoveredPair, state.hoveredProjection, state.hoveredCall}),
              (DebuggerState::CallIndices{0, 1, 0}));
    state.selectedLoadOperation = state.selectedTextureTile = 3;
    const ImVec2 at = ImGui::GetIO().MousePos;
    // Press and release go into separate frames so ImGui sees a button that went down and then up
    // on the same entry. The release's frame is the one logged, because that is where the pick
    // happens.
    fixture.send(SDL_MOUSEBUTTONDOWN, int(at.x), int(at.y));
    fixture.frame();
    fixture.send(SDL_MOUSEBUTTONUP, int(at.x), int(at.y));
    // The click's frame ends the list at the pick; the "Render" tab is still in front.
    const std::string clickFrame = logged([&] { buildGameEditor(fixture.targets, nullptr); });
    EXPECT_NE(clickFrame.find(first), std::string::npos);
    EXPECT_EQ(clickFrame.find(second), std::string::npos);
    EXPECT_EQ((DebuggerState::CallIndices{state.selectedPair, state.selectedProjection, state.selectedCall}),
              (DebuggerState::CallIndices{0, 1, 0}));
    EXPECT_EQ(state.selectedLoadOperation, -1);
    EXPECT_EQ(state.selectedTextureTile, -1);
    EXPECT_EQ(popupWindow(), nullptr);
    // The request is still pending because the "Debugger" tab hasn't been drawn yet. What follows
    // takes two frames: the first clears the candidates and brings the tab to the front, and after
    // the second the picked path is open and the request is gone.
    EXPECT_TRUE(state.revealSelection);
    EXPECT_EQ(state.callCandidates.size(), 4u);

    fixture.frame();
    EXPECT_TRUE(state.callCandidates.empty()); // the first frame that finds the popup closed
    ImGuiTabBar* bar = ImGui::GetCurrentContext()->TabBars.GetByIndex(0);
    EXPECT_STREQ(bar->GetTabName(ImGui::TabBarFindTabByID(bar, bar->SelectedTabId)), "Debugger");
    fixture.frame();
    EXPECT_FALSE(state.revealSelection);
    EXPECT_TRUE(DebuggerFixture::isOpen({0}, "Framebuffers #0"));
    EXPECT_TRUE(DebuggerFixture::isOpen({0, 1}, "Rectangle #1"));
    EXPECT_TRUE(DebuggerFixture::isOpen({0, 1, 0}, "Call #0"));
    EXPECT_FALSE(DebuggerFixture::isOpen({0, 0}, "Perspective #0"));
}

TEST(BlenderAnalysis, CyclesSimplicityAndApproximations) {
    // Other mode low's blender inputs: cycle 0 P, A, M, B at bits 30, 26, 22, 18; cycle 1 at 28, 24, 20, 16.
    const auto inputs = [](uint32_t p0, uint32_t a0, uint32_t m0, uint32_t b0, uint32_t p1, uint32_t a1, uint32_t m1,
                           uint32_t b1) {
        // Each argument is a two-bit selector from 0 to 3; a larger one would spill out of its
        // field. For example inputs(0, 3, 0, 2, 0, 0, 1, 0) is 0x0C000000 | 0x00080000 |
        // 0x00100000 = 0x0C180000, the blender part of the first call's other mode low in the
        // golden text, 202916416 = 0x0C184240.
        return p0 << 30 | a0 << 26 | m0 << 22 | b0 << 18 | p1 << 28 | a1 << 24 | m1 << 20 | b1 << 16;
    };
    constexpr uint32_t Force = 1u << 14, OneCycle = 0, TwoCycle = 1u << 20, Copy = 2u << 20;
    struct Case {
        const char* name;
        uint32_t l, h;
        int used, computed;
        bool simple;
        int approximation;
    };
    const uint32_t framebufferBlend = inputs(0, 0, 1, 1, 0, 0, 1, 1); // M = framebuffer, B = its alpha
    // Force blender decides whether the last used cycle is computed: one cycle gives 1 or 0, two
    // cycles give 2 or 1, and copy uses none at all. With no cycle computed the emulation counts
    // as simple whatever the inputs are, which is why the same framebuffer blend is simple in the
    // first row and not in the second. An approximation is reported just for two-cycle rows in
    // which both cycles are computed.
    for (const Case& c : {
             Case{"one cycle without force blender", framebufferBlend, OneCycle, 1, 0, true, 0},
             Case{"one cycle with force blender", framebufferBlend | Force, OneCycle, 1, 1, false, 0},
             Case{"one cycle passthrough", inputs(1, 0, 1, 0, 0, 0, 0, 0) | Force, OneCycle, 1, 1, true, 0},
             Case{"copy", framebufferBlend | Force, Copy, 0, 0, true, 0},
             Case{"two cycles, the first approximation", inputs(0, 0, 1, 0, 0, 0, 1, 0) | Force, TwoCycle, 2, 2, false, 1},
             Case{"two cycles, the second approximation", inputs(2, 1, 1, 0, 0, 0, 1, 0) | Force, TwoCycle, 2, 2, false, 2},
             Case{"two cycles, none", inputs(1, 1, 1, 1, 1, 0, 1, 1) | Force, TwoCycle, 2, 2, false, 0},
             Case{"two cycles without force blender", framebufferBlend, TwoCycle, 2, 1, false, 0},
         }) {
        const BlenderAnalysis result = analyzeBlender(c.l, c.h);
        EXPECT_EQ(result.cyclesUsed, c.used) << c.name;
        EXPECT_EQ(result.cyclesComputed, c.computed) << c.name;
        EXPECT_EQ(result.simpleEmulation, c.simple) << c.name;
        EXPECT_EQ(result.approximation, c.approximation) << c.name;
    }
    const BlenderAnalysis one = analyzeBlender(framebufferBlend, OneCycle);
    EXPECT_FALSE(one.cycles[0].usesFramebufferColor); // not evaluated: no cycle is computed
}

/// Dialogs answered with one path, counted.
struct SaveDialog {
    std::filesystem::path answer;
    int opened = 0;
    SaveDialog() {
        // The handler is global and captures this, so the object has to stay at one address and
        // live as long as dialogs may open. The destructor removes the handler; otherwise a later
        // dialog would call into a destroyed object. An empty answer yields an empty list, which
        // stands for a cancel and still counts as opened.
        setFileDialogOverride([this](FileDialogKind kind) {
            EXPECT_EQ(kind, FileDialogKind::Save);
            opened++;
            return answer.empty() ? std::vector<std::filesystem::path>{} : std::vector<std::filesystem::path>{answer};
        });
    }
    ~SaveDialog() { setFileDialogOverride({}); }
};

std::string fileText(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are, including zeros and line ends. A file that can't be
    // opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(DebuggerDumps, TMEMBytesAreWrittenWholeAndAnUnknownKeyAsksNothing) {
    DebuggerFixture fixture;
    TempDir dir;
    // The explicit length of 4 keeps the zero byte, at which a plain C string would end. The total
    // is 4 + 60 = 64 bytes.
    const std::string bytes = std::string("\x01\x00\x02\xFF", 4) + std::string(60, '\x7F');
    ASSERT_TRUE(fixture.textureCache->queueGPUUploadTMEM(0x1234, 1, reinterpret_cast<const uint8_t*>(bytes.data()),
                                                         int32_t(bytes.size()), 8, 4, 0, TileDescriptor{}, false));
    // The upload is merely queued above; waiting lets the cache process it before the dump looks
    // up the hash.
    fixture.textureCache->waitForGPUUploads();
    SaveDialog dialog;
    dialog.answer = dir.path() / "tmem.bin";
    {
        // An earlier, longer file: without truncation the dump would leave 200 - 64 = 136 of its
        // characters at the end. The inner scope closes it before the dump writes to the same
        // path.
        std::ofstream earlier(dialog.answer);
        earlier << std::string(200, 'x');
    }
    EXPECT_TRUE(dumpTMEM(*fixture.textureCache, 0x1234, 77));
    EXPECT_EQ(fileText(dialog.answer), bytes);
    EXPECT_EQ(dialog.opened, 1);

    dialog.answer = dir.path() / "unknown.bin";
    // The hash is looked up before the dialog opens, so an unknown one returns false without
    // asking for a path and the count stays at 1. The cancel below does open the dialog, raising
    // it to 2, and the last path fails at the file itself because its directory doesn't exist.
    EXPECT_FALSE(dumpTMEM(*fixture.textureCache, 0x9999, 77));
    EXPECT_EQ(dialog.opened, 1);
    EXPECT_FALSE(std::filesystem::exists(dialog.answer));

    dialog.answer.clear(); // a cancel
    EXPECT_FALSE(dumpTMEM(*fixture.textureCache, 0x1234, 77));
    EXPECT_EQ(dialog.opened, 2);
    dialog.answer = dir.path() / "missing" / "tmem.bin";
    EXPECT_FALSE(dumpTMEM(*fixture.textureCache, 0x1234, 77));
    EXPECT_FALSE(std::filesystem::exists(dialog.answer));
}

TEST(DebuggerDumps, ShaderTextOfTheCallsKeyAndThePixelButtonWins) {
    TempDir dir;
    SaveDialog dialog;
    dialog.answer = dir.path() / "shader.hlsl";
    RenderParams key;
    key.ccL = 0x1234;
    key.omH = 0x00100000;
    const RasterShaderSource source = generateRasterShaderSource(key);
    // If the two texts were equal, the comparisons below couldn't show which of them was written.
    ASSERT_NE(source.pixelText, source.vertexText);
    struct Case {
        bool pixel, vertex;
        const std::string* text;
    };
    // One file is rewritten per row, and each of these dumps opens one dialog. With both flags set
    // the pixel text is written and the vertex text dropped; with neither, the dump returns false
    // before any dialog, so the count stays at 3.
    for (const Case& c : {Case{true, false, &source.pixelText}, Case{false, true, &source.vertexText},
                          Case{true, true, &source.pixelText}}) {
        EXPECT_TRUE(dumpRasterShader(key, c.pixel, c.vertex));
        EXPECT_EQ(fileText(dialog.answer), *c.text) << c.pixel << c.vertex;
    }
    EXPECT_FALSE(dumpRasterShader(key, false, false));
    EXPECT_EQ(dialog.opened, 3);
}

TEST(DebuggerTab, CreateDrawCallModHandsTheCallsKeyToTheLibrary) {
    struct Case {
        const char* name;
        std::initializer_list<int> scopes;
        std::array<uint64_t, 8> hashes;
    };
    RecordedWorkload many = fixtureWorkload();
    // Ten tiles: the key has eight slots.
    many.calls[0].tileIndex = 3;
    // Tiles 3 to 12 are appended with hashes 0x100 to 0x109, and the key keeps the first eight, up
    // to 0x107. The loop fills tiles alone, so rdpTiles is resized to the same length to keep the
    // two lists parallel.
    many.calls[0].tileCount = 10;
    for (uint64_t t = 0; t < 10; t++) many.tiles.emplace_back().tmemHashOrID = 0x100 + t;
    many.rdpTiles.resize(many.tiles.size());
    RecordedWorkload past = fixtureWorkload();
    past.calls[0].tileIndex = 1; // the second tile is past the list
    // The call asks for tiles 1, 2 and 3 while the list ends at 2, so two slots are filled, with 5
    // and 99, and the rest stay 0. Clearing tileCopyUsed makes those two values count as texture
    // hashes; as a tile copy, tile 1 would leave its slot at 0, as the second row below expects.
    past.calls[0].tileCount = 3;
    past.tiles[1].tileCopyUsed = 0;
    past.tiles[2].tileCopyUsed = 0;
    for (auto [name, workload, pair, projection, hashes] :
         {std::tuple{"a call without tiles", fixtureWorkload(), 1, 1, std::array<uint64_t, 8>{}},
          std::tuple{"a native and a tile-copy tile", fixtureWorkload(), 0, 0, std::array<uint64_t, 8>{0x1234}},
          std::tuple{"more than eight tiles", many, 0, 0,
                     std::array<uint64_t, 8>{0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107}},
          std::tuple{"a range past the tiles", past, 0, 0, std::array<uint64_t, 8>{5, 99}}}) {
        DebuggerFixture fixture(workload);
        // Revealed: opened and scrolled to the top of the region.
        fixture.debugger().selectedPair = uint32_t(pair);
        fixture.debugger().selectedProjection = uint32_t(projection);
        fixture.debugger().selectedCall = 0;
        fixture.debugger().revealSelection = true;
        fixture.frame();
        fixture.clickInTab(DebuggerFixture::childItem({pair, projection, 0}, "Create draw call mod"));
        ASSERT_TRUE(fixture.drawCallLibrary.pendingNewPreset) << name;
        const DrawCallKey& key = fixture.drawCallLibrary.preset.key;
        // The expected values come from the recorded call that the path leads to, so the button is
        // also checked for picking up its own call and not a neighbour's.
        const DrawCall& call = fixture.recorded.calls[fixture.recorded.pairs[pair].projections[projection].drawCalls[0]];
        EXPECT_EQ(std::vector<uint64_t>(std::begin(key.tmemHashes), std::end(key.tmemHashes)),
                  std::vector<uint64_t>(hashes.begin(), hashes.end()))
            << name;
        EXPECT_EQ(key.combineL, call.combineL) << name;
        EXPECT_EQ(key.combineH, call.combineH) << name;
        EXPECT_EQ(key.otherModeL, call.otherModeL) << name;
        EXPECT_EQ(key.otherModeH, call.otherModeH) << name;
        EXPECT_EQ(key.geometryMode, call.geometryMode) << name;
    }
}

TEST(DebuggerTab, FreeCameraTakesTheFirstPerspectiveOfTheLastPairThatHasOne) {
    RecordedWorkload w;
    // Pair 2 holds a rectangle projection alone, so the search moves back to pair 1. There
    // transform 1 has another type and is passed over, transform 2 is the first perspective and is
    // taken, and transform 3 comes too late. Pair 0's perspective would be the result of searching
    // from the front.
    w.addPair(0x100000, 2);
    w.addProjection(1, 0, {});
    w.addPair(0x200000, 2);
    w.addProjection(2, 1, {});
    w.addProjection(1, 2, {});
    w.addProjection(1, 3, {});
    w.addPair(0x300000, 2);
    w.addProjection(3, 0, {});
    for (int t = 0; t < 4; t++) {
        mat4 view = mat4::identity();
        // Each transform gets its own position and its own near and far, so the result names its
        // source. For t = 2 the view is shifted by (2, 4, -3) and the projection runs from 1 + 2 =
        // 3 to 100 * 3 = 300, the values expected below.
        view[3] = {float(t), 2.0f * t, -3.0f, 1.0f};
        w.views.push_back(view);
        w.projections.push_back(perspective(1.0f + t, 100.0f * (t + 1)));
    }
    DebuggerFixture fixture(std::move(w));
    DebuggerState& state = fixture.debugger();
    state.freeCameraTarget = 9;
    fixture.clickInTab(DebuggerFixture::childItem({}, "Free Camera Enabled"));
    EXPECT_TRUE(state.freeCamera);
    EXPECT_EQ(state.freeCameraTarget, 0u);
    EXPECT_EQ(state.cameraView, fixture.recorded.views[2]);
    EXPECT_EQ(state.cameraProjection, fixture.recorded.projections[2]);
    const mat4 product = multiplyColumnMajor(state.cameraView, state.cameraViewInverse);
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) EXPECT_NEAR(product[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
    }
    // The test supplies near, far and field of view through the projection matrix alone, so they
    // have to be recovered from it. Far gets the wider tolerance because it follows from the small
    // difference between 303 / 297 and 1, which magnifies rounding in the stored floats.
    EXPECT_NEAR(state.cameraNear, 3.0f, 1e-4f);
    EXPECT_NEAR(state.cameraFar, 300.0f, 1e-2f);
    EXPECT_NEAR(state.cameraFieldOfView, float(M_PI / 2), 1e-5f);
}

TEST(DebuggerTab, RangesPastTheRecordingShowNothingForThatItem) {
    struct Case {
        const char* name;
        std::function<void(RecordedWorkload&)> change;
        std::vector<std::string> gone;
    };
    // Each row moves one index or range beyond its list and names the lines that must disappear.
    // Tiles: call 0 asks for two from index 2, the last of three, so #0 still has a tile and #1
    // has none. Loads: three from index 1 leave nothing for #2. A face index of 40 is within its
    // own list but names no vertex, so it is the vertex lookup that must drop the line.
    const Case cases[] = {
        {"tiles", [](RecordedWorkload& w) { w.calls[0].tileIndex = 2; }, {"Texture tile #1:"}},
        {"loads", [](RecordedWorkload& w) { w.calls[0].loadOperationIndex = 1; }, {"Load operation #2:"}},
        {"face indices", [](RecordedWorkload& w) { w.calls[0].faceIndicesStart = 2; }, {"#0: INDEX", "#1: INDEX"}},
        {"vertices", [](RecordedWorkload& w) { w.faceIndices[1] = 40; }, {"#1: INDEX"}},
        {"model matrices", [](RecordedWorkload& w) { w.calls[0].maxModelMatrix = 2; },
         {"Max matrix segmented address", "Max matrix:"}},
        {"groups", [](RecordedWorkload& w) { w.modelGroups[1] = 3; }, {"0xFFFFFFFF"}},
        {"transforms", [](RecordedWorkload& w) { w.pairs[0].projections[0].projectionIndex = 1; },
         {"Viewport Scale", "Matrix group:", "View (estimate):"}},
        {"raw vertices", [](RecordedWorkload& w) { w.calls[2].firstVertex = 1; }, {"    #3: POS"}},
        {"draw calls", [](RecordedWorkload& w) { w.pairs[0].projections[1].drawCalls = {9}; }, {"Dsdx"}},
    };
    // The unchanged workload serves as a control: a line that is gone has to be present here, or a
    // misspelt or renamed label would pass unnoticed.
    DebuggerFixture reference;
    reference.tall();
    reference.openEverything();
    const std::string whole = reference.debuggerText();
    for (const Case& c : cases) {
        RecordedWorkload workload = fixtureWorkload();
        c.change(workload);
        DebuggerFixture fixture(std::move(workload));
        fixture.tall();
        fixture.openEverything();
        const std::string text = fixture.debuggerText();
        for (const std::string& line : c.gone) {
            EXPECT_EQ(text.find(line), std::string::npos) << c.name << ": " << line;
            // This line doesn't occur in the unchanged text either, where each triangle list ends
            // at #2, so just its absence is checked.
            if (line != "    #3: POS") {
                EXPECT_NE(whole.find(line), std::string::npos) << c.name << ": " << line;
            }
        }
    }
}

} // namespace
} // namespace QELD::test
