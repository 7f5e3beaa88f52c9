// The "Draw call library" window built headless: its text, and adding, deleting and toggling
// presets through it, each of which empties the resolution cache.
#include "editor_fixture.h"
#include "qeld/draw_call_library_window.h"

namespace QELD::test {
namespace {

// Hashes the label directly under the window's name, so it only reaches items outside any further
// id scope. Items in a preset's row need the longer path given to itemId, such as window, "b",
// "##enabled".
ImGuiID libraryItem(const char* label) { return itemId({"Draw call library", label}); }

// Gives each field it sets a different value, so that two fields swapped on the way to the golden
// text or to a stored preset would show up.
DrawCallKey sampleKey() {
    DrawCallKey key;
    key.tmemHashes[1] = 0xABCDEF0123456789ull;
    key.combineL = 0x11;
    key.combineH = 0x22;
    key.otherModeL = 0x33;
    key.otherModeH = 0x44;
    key.geometryMode = 0x55;
    return key;
}

struct LibraryFixture : EditorFixture {
    DrawCallPresetLibrary editor;
    DrawCallPresets presets;
    MaterialPresets materials;

    LibraryFixture() {
        materials["chrome"] = PresetMaterial();
        // From here on frame() draws the library window too. The first frame below has to create
        // it, because ImGui's SetWindowPos and SetWindowSize by name do nothing for a window that
        // does not exist yet.
        targets.drawCallPresetLibrary = &editor;
        targets.drawCallPresets = &presets;
        targets.materialPresets = &materials;
        frame();
        // Below the editor window, so that nothing covers it.
        ImGui::SetWindowPos("Draw call library", ImVec2(0, 1100));
        // The window then spans rows 1100 to 2000, within the 3000-pixel display of the fixture.
        // The hover scan covers just the window's current size, so a smaller window would put
        // items out of reach.
        ImGui::SetWindowSize("Draw call library", ImVec2(900, 900));
        frame();
    }
    /// Clicks an item that lies `dx` pixels from the window's left edge.
    void clickAt(int dx, ImGuiID id) {
        // A scan that never meets the item ends only this helper, and the calling test runs on. On
        // success the mouse rests on the item, which is why its position is read back below.
        ASSERT_TRUE(hoverAlong("Draw call library", id, dx, 0));
        const ImVec2 at = ImGui::GetIO().MousePos;
        // Press and release each get a frame of their own, since ImGui's buttons fire on a release
        // that follows a press they have already seen.
        send(SDL_MOUSEBUTTONDOWN, int(at.x), int(at.y));
        frame();
        send(SDL_MOUSEBUTTONUP, int(at.x), int(at.y));
        frame();
    }
    /// Marks the cache as holding a resolution, to see whether a change empties it.
    void fillCache() { presets.resolvedKeyHashes[1] = true; }
};

TEST(DrawCallLibraryWindow, TheEditorDrawsItAndItsTextMatchesItsGolden) {
    LibraryFixture fixture;
    EXPECT_NE(ImGui::FindWindowByName("Draw call library"), nullptr);
    PresetDrawCall stored;
    stored.materialPresetName = "chrome";
    fixture.presets.setPreset("glass", stored);
    fixture.editor.createFromDrawCall(sampleKey());
    fixture.targets.drawCallPresetLibrary = nullptr; // drawn once, below, into the log
    std::string text;
    {
        std::lock_guard lock(fixture.queue.inspectorMutex);
        fixture.inspector().newFrame();
        // The log reaches fixture.clipboard through the clipboard callback installed by the
        // fixture, once LogFinish hands it over.
        ImGui::LogToClipboard();
        drawDrawCallLibrary(fixture.editor, fixture.presets, fixture.materials);
        ImGui::LogFinish();
        fixture.inspector().endFrame();
    }
    EXPECT_EQ(fixture.clipboard, R"(Draw call library
[x] glass -> chrome
--------------------------------
New preset
[x] Enabled
TMEM hash 1: ABCDEF0123456789
Combine: 0x00000011 0x00000022
Other mode: 0x00000033 0x00000044
Geometry mode: 0x00000055
[x] Match combine
[x] Match textures
[x] Match other mode
[x] Match geometry mode
{ FFFFFFFF } Other mode L mask
{ FFFFFFFF } Other mode H mask
{ FFFFFFFF } Geometry mode mask
{ Material preset }
{ } New preset name
[ Add preset ] [ Cancel ]
)");
}

TEST(DrawCallLibraryWindow, AddPresetStoresTheCreatedPresetUnderANewName) {
    struct Case {
        const char* name;
        bool added;
        const char* error;
    };
    for (const Case& c : {Case{"", false, "The preset needs a name."},
                          Case{"glass", false, "A preset named \"glass\" exists already."},
                          Case{"water", true, ""}}) {
        LibraryFixture fixture;
        PresetDrawCall existing;
        existing.materialPresetName = "chrome";
        // Takes the name "glass" in advance, so the second case collides with it while "water"
        // stays free.
        fixture.presets.setPreset("glass", existing);
        fixture.editor.createFromDrawCall(sampleKey());
        fixture.editor.preset.materialPresetName = "chrome";
        snprintf(fixture.editor.nameBuffer, sizeof(fixture.editor.nameBuffer), "%s", c.name);
        fixture.fillCache();
        fixture.click("Draw call library", libraryItem("Add preset"));
        EXPECT_EQ(fixture.editor.errorText, c.error) << c.name;
        // A refused name leaves the new preset pending, so its fields are kept and the name can be
        // corrected.
        EXPECT_EQ(fixture.editor.pendingNewPreset, !c.added) << c.name;
        EXPECT_EQ(fixture.presets.presets.size(), c.added ? 2u : 1u) << c.name;
        // The cache filled above has to survive a refusal and be emptied only by a real addition:
        // for "glass" empty() is false, for "water" it is true.
        EXPECT_EQ(fixture.presets.resolvedKeyHashes.empty(), c.added) << c.name;
        // The colliding case must not overwrite the stored preset, whose key is still the default
        // one and not sampleKey().
        EXPECT_EQ(fixture.presets.presets.at("glass").key, DrawCallKey()) << c.name;
        if (!c.added) continue;
        const PresetDrawCall& added = fixture.presets.presets.at("water");
        EXPECT_EQ(added.key, sampleKey());
        // A preset made from a draw call starts with all mask bits set.
        EXPECT_EQ(added.mask.attribute, ~0ull);
        EXPECT_EQ(added.mask.otherModeL, 0xFFFFFFFFu);
        EXPECT_EQ(added.materialPresetName, "chrome");
        EXPECT_EQ(fixture.editor.selectedName, "water");
        EXPECT_EQ(fixture.editor.nameBuffer[0], '\0');
    }
}

TEST(DrawCallLibraryWindow, DeleteRemovesTheSelectedPresetAndTheCheckboxTogglesOne) {
    LibraryFixture fixture;
    fixture.presets.setPreset("a", PresetDrawCall());
    fixture.presets.setPreset("b", PresetDrawCall());
    fixture.fillCache();
    // A row's id scope is the preset's name and its label is that name again, hence "a" twice.
    fixture.click("Draw call library", itemId({"Draw call library", "a", "a"}));
    EXPECT_EQ(fixture.editor.selectedName, "a");
    EXPECT_FALSE(fixture.presets.resolvedKeyHashes.empty()); // selecting changes nothing
    fixture.click("Draw call library", libraryItem("Delete preset"));
    EXPECT_EQ(fixture.presets.presets.count("a"), 0u);
    EXPECT_EQ(fixture.presets.presets.count("b"), 1u);
    EXPECT_TRUE(fixture.presets.resolvedKeyHashes.empty());
    EXPECT_TRUE(fixture.editor.selectedName.empty());

    // The deletion emptied the cache, so without refilling it the last check would pass even if
    // the checkbox left it alone.
    fixture.fillCache();
    // The checkbox sits near the left edge. click() scans at 40 pixels and further right, which
    // would pass it by.
    fixture.clickAt(16, itemId({"Draw call library", "b", "##enabled"}));
    EXPECT_FALSE(fixture.presets.presets.at("b").enabled);
    EXPECT_TRUE(fixture.presets.resolvedKeyHashes.empty());
}

} // namespace
} // namespace QELD::test
