// The "Game editor" window built headless: each tab's text against its golden, and what the
// controls change and publish.
#include "editor_fixture.h"

namespace QELD::test {
namespace {

// The log follows the order in which widgets are submitted. The open tab's contents come right
// after its own label, so the names of the other three tabs land behind the last checkbox, "Scale
// LOD".
TEST(GameEditor, ConfigurationTabTextMatchesItsGolden) {
    EditorFixture fixture;
    EXPECT_EQ(fixture.tabText("Configuration"), R"(Game editor
Configuration
--------------------------------
User Configuration (persistent)
--------------------------------

{ Vulkan } Graphics API
{ Window Integer Scale } Resolution Mode
{ 1 } [ - ] [ + ] Downsample Multiplier
{ None } Antialiasing
{ Pixel Scaling } Filtering
{ Original } Aspect Ratio Mode
{ Original } Extended GBI Aspect Ratio Mode
{ Scaled Only } Upscale 2D Mode
{ Original } Refresh Rate Mode
{ Automatic } Color Format
{ Disabled } Hardware Resolve
[x] Three-Point Filtering
[x] High Performance State
--------------------------------
Emulator Configuration (not persistent)
--------------------------------
Dither
[x] Post Blend Noise
[ ] Post Blend Noise Negative
Framebuffer
[x] Render to RAM
[x] Copy with GPU
--------------------------------
Enhancement Configuration (not persistent)
--------------------------------
Framebuffer
[x] Reinterpretation Fix ULS
Presentation
{ Skip Buffering } Mode
[x] Remove Black Borders
Rect
[x] Fix LR with Scissor
F3DEX
[ ] Force Branch
S2DEX
[x] Fix Bilerp Mismatch
[x] Framebuffer Fast Path
Textures
[ ] Scale LOD Textures Debugger Render
)");
}

// Render is the last tab, so all four tab names come before its contents here. The fixture logs
// the same value 120 times into each profiler, which makes the averages exact, and the rate is
// 1000 divided by the milliseconds: 16 ms gives 62.5 FPS.
TEST(GameEditor, RenderTabTextMatchesItsGolden) {
    EditorFixture fixture;
    EXPECT_EQ(fixture.tabText("Render"), R"(Game editor
Configuration Textures Debugger Render
Average Present (OS): 16.000000ms (62.5 FPS)

Average Renderer (CPU): 2.000000ms (500.0 FPS)

Average Renderer (GPU): 4.000000ms (250.0 FPS)

Average Matching (CPU): 0.500000ms (2000.0 FPS)

Average Workload: 8.000000ms (125.0 FPS)

Average Display List (API): 1.000000ms (1000.0 FPS)

Average Display List (CPU): 10.000000ms (100.0 FPS)

Average Update Screen (API): 0.250000ms (4000.0 FPS)

Average Update Screen (VI Changed): 40.000000ms (25.0 FPS)

Average Update Screen (CPU): 20.000000ms (50.0 FPS)

Texture Pool Used: 0.0 MB

Texture Pool Cached: 0.0 MB

Texture Pool Limit: 0 MB

Average Texture Stream: 0.000000ms

Specialized Shaders: 7
[ ] Ubershaders Only
[x] Ubershaders Visible
Graphics API: Vulkan
Display Refresh Rate (OS): 60

Vendor ID: 0x00010005
Driver Version: 0x0000000000005801
Raytracing: 0
Raytracing State Update: 0
Sample Locations: 1
Descriptor Indexing: 0
Scalar Block Layout: 0
Sampler Mirror Clamp To Edge: 0
Present Wait: 0
Display Timing: 0
Prefer HDR: 0
)");
}

TEST(GameEditor, MetalShowsItsNoteUntilTheChoiceIsValidatedToAutomatic) {
    EditorFixture fixture;
    fixture.config.graphicsAPI = UserConfiguration::GraphicsAPI::Metal; // shown as it stands while unchanged
    EXPECT_NE(fixture.tabText("Configuration").find("{ Metal } Graphics API\nThis API is not available on this platform!"),
              std::string::npos);
    // Back to a valid value, so that choosing Metal through the combo is a change and goes through
    // validation, unlike the direct assignment above.
    fixture.config.graphicsAPI = UserConfiguration::GraphicsAPI::Vulkan;
    fixture.choose("Graphics API", 2, "Metal");
    EXPECT_EQ(fixture.config.graphicsAPI, UserConfiguration::GraphicsAPI::Automatic);
    const std::string text = fixture.tabText("Configuration");
    // The brace after the line break is the start of the next combo, which proves that no note
    // stands between the two.
    EXPECT_NE(text.find("{ Automatic } Graphics API\n{"), std::string::npos) << text;
    std::lock_guard lock(fixture.shared.configurationMutex);
    EXPECT_EQ(fixture.shared.configuration.graphicsAPI, UserConfiguration::GraphicsAPI::Automatic);
    EXPECT_TRUE(fixture.shared.configurationChanged);
    // The graphics API counts as a configuration change but not as a resolution change, so the two
    // flags must differ.
    EXPECT_FALSE(fixture.shared.resolutionChanged);
    // No workload side runs in this test, so nothing has marked the change as applied.
    EXPECT_FALSE(fixture.shared.configurationApplied);
}

TEST(GameEditor, EachEnhancementSwitchAlonePublishesTheWholeEnhancementConfiguration) {
    struct Case {
        const char* label;
        bool EnhancementConfiguration::*field;
    } cases[] = {
        {"Reinterpretation Fix ULS", &EnhancementConfiguration::reinterpretationFixULS},
        {"Remove Black Borders", &EnhancementConfiguration::removeBlackBorders},
        {"Fix LR with Scissor", &EnhancementConfiguration::rectFixLRWithScissor},
        {"Force Branch", &EnhancementConfiguration::f3dexForceBranch},
        {"Fix Bilerp Mismatch", &EnhancementConfiguration::s2dexFixBilerpMismatch},
        {"Framebuffer Fast Path", &EnhancementConfiguration::s2dexFramebufferFastPath},
        {"Scale LOD", &EnhancementConfiguration::texturesScaleLOD},
    };
    // A new fixture for each switch keeps the others at their defaults, so a label wired to the
    // wrong field fails the comparison of the whole structure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EditorFixture fixture;
        // An earlier change the shared copy does not hold yet goes with it.
        fixture.enhancement.presentationMode = 2;
        fixture.click("Game editor", configurationItem(c.label));
        EnhancementConfiguration expected;
        expected.presentationMode = 2;
        // Flips the default whichever way it stands: "Force Branch" goes from off to on, "Remove
        // Black Borders" from on to off.
        expected.*c.field = !(EnhancementConfiguration().*c.field);
        EXPECT_EQ(fixture.enhancement, expected);
        std::lock_guard lock(fixture.shared.configurationMutex);
        EXPECT_EQ(fixture.shared.enhancementConfiguration, expected);
        EXPECT_FALSE(fixture.shared.configurationChanged); // not the user configuration
    }
}

TEST(GameEditor, EmulatorCheckboxesPublishAllFiveBytes) {
    EditorFixture fixture;
    // This field has no checkbox in the tab, so it is set directly to a value that must travel
    // along when another field is clicked.
    fixture.emulator.renderHookAtFullSync = true;
    fixture.click("Game editor", configurationItem("Copy with GPU"));
    // The fourth value is the one the click turned off, and the fifth is the hook set above. The
    // first three are the defaults seen in the golden text.
    EXPECT_EQ(fixture.shared.emulatorConfiguration, (EmulatorConfiguration{true, false, true, false, true}));
}

TEST(GameEditor, AutomaticHardwareResolveSetsTheFlagAtOnce) {
    EditorFixture fixture;
    // The fixture starts with Disabled and a false flag, so the two choices drive the flag both
    // ways. It is checked right after the frames that choose() draws, with no workload thread
    // involved.
    fixture.choose("Hardware Resolve", 2, "Automatic");
    EXPECT_TRUE(fixture.hardwareResolve);
    fixture.choose("Hardware Resolve", 0, "Disabled");
    EXPECT_FALSE(fixture.hardwareResolve);
}

TEST(GameEditor, TheColorFormatNoteComesAndGoesAgainstTheFirstSeenFormat) {
    EditorFixture fixture;
    const char* note = "{ High } Color Format\nYou must restart the application for this change to be applied.";
    // The index has to be the item's position in the list as well as its label being right,
    // because both go into the item's id.
    fixture.choose("Color Format", 1, "High");
    // The search text spans both lines, so the note must stand directly under its combo.
    EXPECT_NE(fixture.tabText("Configuration").find(note), std::string::npos);
    // The first seen format is kept outside the fixture, whose constructor sets it again, so
    // earlier tests do not affect this one. Returning to Automatic matches it and the note goes.
    fixture.choose("Color Format", 2, "Automatic");
    EXPECT_EQ(fixture.tabText("Configuration").find("You must restart"), std::string::npos);
}

TEST(GameEditor, ResolutionChoicesAreFlaggedAsResolutionChanges) {
    EditorFixture fixture;
    fixture.choose("Resolution Mode", 2, "Manual");
    std::lock_guard lock(fixture.shared.configurationMutex);
    // The counterpart to the graphics API test, where the same flag stays false.
    EXPECT_TRUE(fixture.shared.resolutionChanged);
    EXPECT_EQ(fixture.shared.configuration.resolution, UserConfiguration::Resolution::Manual);
}

TEST(GameEditor, TheFileIsSavedOnlyAfterTheWorkloadSideAppliedTheChange) {
    EditorFixture fixture;
    // Nothing has changed yet, so there is nothing to save.
    EXPECT_FALSE(takeAppliedConfigurationChange(fixture.members, fixture.shared));
    fixture.click("Game editor", configurationItem("Three-Point Filtering"));
    EXPECT_TRUE(fixture.members.userConfigurationChanged);
    // The click alone is not enough: the change is pending, but the shared state does not yet
    // report it as applied.
    EXPECT_FALSE(takeAppliedConfigurationChange(fixture.members, fixture.shared));
    {
        std::lock_guard lock(fixture.shared.configurationMutex);
        fixture.shared.configurationApplied = true; // as the workload thread does
    }
    // Taking the change also consumes it, so it is reported once and the next call returns false.
    // A caller saving on true therefore writes the file once per change.
    EXPECT_TRUE(takeAppliedConfigurationChange(fixture.members, fixture.shared));
    EXPECT_FALSE(takeAppliedConfigurationChange(fixture.members, fixture.shared));
}

TEST(GameEditor, OpeningTheInspectorClearsTheFreeCameraAndNothingIsBuiltWithoutOne) {
    EditorFixture fixture;
    // The flag is a one-time request: the frame that sees it clears it along with the free camera.
    bool opened = true;
    fixture.targets.inspectorOpened = &opened;
    fixture.members.debugger.freeCamera = true;
    fixture.frame();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(fixture.members.debugger.freeCamera);
    // From here the queue has no inspector, so the frame below must return before it makes use of
    // one.
    fixture.queue.inspector.reset();
    fixture.members.userConfigurationChanged = false;
    fixture.frame(); // returns at once
    EXPECT_FALSE(fixture.members.userConfigurationChanged);
}

} // namespace
} // namespace QELD::test
