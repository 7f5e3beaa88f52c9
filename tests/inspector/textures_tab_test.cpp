// The "Textures" tab of the game editor and the texture replacement panel, on packs made at test
// time and a dialog answered by the test.
#include "editor_fixture.h"

#include <deque>
#include <fstream>

#include "pack_fixtures.h"
#include "qeld/texture_replacement_panel.h"
#include "zip_writer.h"

namespace QELD::test {
namespace {

namespace fs = std::filesystem;

// The ID comes from the path window, tab bar, tab and label, so the label must match the widget's
// text exactly.
inline ImGuiID texturesItem(const char* label) { return itemId({"Game editor", "##tabs", "Textures", label}); }

// `textures` goes between the brackets as it stands, so it must be empty or a comma-separated list
// of JSON objects; nothing is escaped. database(5, "stream") gives {"configuration":
// {"hashVersion": 5, "defaultOperation": "stream"}, "textures": []}.
std::string database(uint32_t hashVersion, const std::string& defaultOperation, const std::string& textures = "") {
    return R"({"configuration": {"hashVersion": )" + std::to_string(hashVersion) + R"(, "defaultOperation": ")" +
           defaultOperation + R"("}, "textures": [)" + textures + "]}";
}

Bytes png(uint32_t side) { return makePNG(side, side, patternPixels(side, side)); }

/// The editor with its "Textures" tab in front, and dialogs that answer from a queue.
struct TexturesFixture : EditorFixture {
    TexturesFixture() {
        // The callback captures `this`, so the fixture must stay where it was built for as long as
        // dialogs can be asked for. The kind is recorded before the answer is looked up, which
        // makes cancelled dialogs count too.
        setFileDialogOverride([this](FileDialogKind kind) {
            kinds.push_back(kind);
            std::vector<fs::path> chosen;
            // An exhausted queue answers like a cancel, with no path, so a dialog a test did not
            // foresee shows up in `kinds` rather than waiting for an answer.
            if (!answers.empty()) {
                if (!answers.front().empty()) chosen.push_back(answers.front());
                answers.pop_front();
            }
            return chosen;
        });
        // Called for its effect, bringing the tab to the front; the text is dropped.
        tabText("Textures");
    }
    std::vector<ReplacementDirectory> loaded() { return textureCache->loadedDirectories(); }
    void loadFolders(const std::vector<std::string>& names) {
        std::vector<ReplacementDirectory> list;
        for (const std::string& name : names) list.push_back({dir.path() / name, name});
        // A failed ASSERT leaves this helper only; the calling test runs on, so its later
        // expectations may fail as a consequence.
        ASSERT_TRUE(textureCache->loadReplacementDirectories(list));
    }

    TempDir dir;
    std::deque<fs::path> answers; // an empty path is a cancel
    std::vector<FileDialogKind> kinds;
};

TEST(TexturesTab, TextMatchesItsGoldenForEachPackKind) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::string text;
    };
    // The two-folder case fixes whose defaults are shown: Half and Stream go with `stream`, the
    // first in the list, whose file names no shift, and not with the None and Stall of the second.
    // The performance warning and the button for unused entries appear with the single folder and
    // are gone with two.
    const Case cases[] = {
        {"nothing loaded", {}, R"(Game editor
Configuration Textures
[ Load pack ] [ Load directory ] [ Save directory ] [ Start dumping textures ]
[ Load packs ] [ Load directories ] Debugger Render
)"},
        {"one folder whose default operation is Stall", {"stall"}, R"(Game editor
Configuration Textures
Texture replacement path: DIR/stall
{ None } Default Shift
{ Stall } Default Operation
Operation modes other than 'Stream' are not good for performance.
Only set this if you know what you're doing!
[ Load pack ] [ Load directory ] [ Save directory ] [ Start dumping textures ] [ Remove unused entries ] [ Unload textures ]
[ Load packs ] [ Load directories ] Debugger Render
)"},
        {"two folders", {"stream", "stall"}, R"(Game editor
Configuration Textures
Texture replacement path: DIR/stream
Texture replacement path: DIR/stall
{ Half } Default Shift
{ Stream } Default Operation
Properties can only be edited when loading a texture pack as a single directory.
[ Load pack ] [ Load directory ] [ Save directory ] [ Start dumping textures ] [ Unload textures ]
[ Load packs ] [ Load directories ] Debugger Render
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TexturesFixture fixture;
        fixture.dir.write("stall/qeld.json", R"({"configuration": {"defaultOperation": "stall", "defaultShift": "none"}})");
        fixture.dir.write("stream/qeld.json", R"({"configuration": {"defaultOperation": "stream"}})");
        if (!c.folders.empty()) fixture.loadFolders(c.folders);
        std::string text = fixture.tabText("Textures");
        // The temporary path differs from run to run, so each occurrence becomes DIR before
        // comparing. The search starts again from the front, and it ends because DIR does not
        // contain the path; two folders take two rounds.
        for (size_t at; (at = text.find(fixture.dir.path().string())) != std::string::npos;) {
            text.replace(at, fixture.dir.path().string().size(), "DIR");
        }
        EXPECT_EQ(text, c.text);
    }
}

TEST(TexturesTab, LoadPacksAsksUntilCancelledAndLoadsTheChosenPacksInOrder) {
    TexturesFixture fixture;
    // The names are out of alphabetical order, so loading that sorted them would fail the last
    // check.
    for (const char* name : {"c.qdz", "a.qdz", "b.qdz"}) {
        velkor::zip::test::TestZipEntry entry;
        entry.name = "qeld.json";
        entry.data = velkor::zip::test::bytesOf(database(5, "stream"));
        fixture.dir.write(name, velkor::zip::test::writeTestZip({entry}));
        fixture.answers.push_back(fixture.dir.path() / name);
    }
    fixture.answers.push_back({});
    fixture.click("Game editor", texturesItem("Load packs"));
    EXPECT_EQ(fixture.kinds, std::vector<FileDialogKind>(4, FileDialogKind::Open));
    std::vector<std::string> names;
    for (const ReplacementDirectory& pack : fixture.loaded()) {
        names.push_back(pack.dirOrZipPath.filename().string());
        EXPECT_EQ(pack.modId, "");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c.qdz", "a.qdz", "b.qdz"}));
}

TEST(TexturesTab, LoadDirectoryLoadsTheChosenFolderAloneAndACancelLoadsNothing) {
    TexturesFixture fixture;
    fixture.dir.write("pack/qeld.json", database(5, "stream"));
    fixture.answers = {fs::path()};
    fixture.click("Game editor", texturesItem("Load directory"));
    EXPECT_TRUE(fixture.loaded().empty());
    fixture.answers = {fixture.dir.path() / "pack"};
    fixture.click("Game editor", texturesItem("Load directory"));
    ASSERT_EQ(fixture.loaded().size(), 1u);
    EXPECT_EQ(fixture.kinds, (std::vector<FileDialogKind>{FileDialogKind::PickFolder, FileDialogKind::PickFolder}));
    // The golden text above has this button for one folder and not for two, so its presence shows
    // that the folder counts as loaded alone.
    EXPECT_NE(fixture.tabText("Textures").find("[ Remove unused entries ]"), std::string::npos);
}

TEST(TexturesTab, DumpingStartsOnlyWithAChosenFolderAndEveryTextureIsDumpedAgain) {
    TexturesFixture fixture;
    // Seeded by hand so that the clearing can be observed. The set is emptied even when the dialog
    // is cancelled, while the dump directory stays unset.
    fixture.members.dumpedTextureHashes = {1, 2};
    fixture.answers = {fs::path()};
    fixture.click("Game editor", texturesItem("Start dumping textures"));
    EXPECT_TRUE(fixture.members.textureDumpDirectory.empty());
    EXPECT_TRUE(fixture.members.dumpedTextureHashes.empty());
    EXPECT_NE(fixture.tabText("Textures").find("[ Start dumping textures ]"), std::string::npos);

    // Seeded again because the cancelled click has emptied the set; otherwise the check after the
    // second click would prove nothing.
    fixture.members.dumpedTextureHashes = {3};
    fixture.answers = {fixture.dir.path()};
    fixture.click("Game editor", texturesItem("Start dumping textures"));
    EXPECT_EQ(fixture.members.textureDumpDirectory, fixture.dir.path());
    EXPECT_TRUE(fixture.members.dumpedTextureHashes.empty());
    fixture.click("Game editor", texturesItem("Stop dumping textures"));
    EXPECT_TRUE(fixture.members.textureDumpDirectory.empty());
    EXPECT_EQ(fixture.kinds.size(), 2u); // stopping asks nothing
}

TEST(TexturesTab, DefaultsAreEditedAndSavedForASingleFolder) {
    TexturesFixture fixture;
    fixture.dir.write("pack/qeld.json", database(5, "stall"));
    fixture.loadFolders({"pack"});
    fixture.click("Game editor", texturesItem("Default Operation"));
    // An open combo is a popup window of its own, named by ImGui after its nesting depth, so its
    // options are not looked up under the editor window.
    fixture.click("##Combo_00", comboItem(1, "Stream"));
    EXPECT_EQ(fixture.tabText("Textures").find("not good for performance"), std::string::npos);
    fixture.click("Game editor", texturesItem("Save directory"));
    std::ifstream saved(fixture.dir.path() / "pack" / "qeld.json");
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The file was written with stall, so stream can come only from the save. The match also fixes
    // the single space after the colon.
    EXPECT_NE(text.find(R"("defaultOperation": "stream")"), std::string::npos) << text;
    fixture.click("Game editor", texturesItem("Unload textures"));
    EXPECT_TRUE(fixture.loaded().empty());
}

TEST(TexturesTab, RenderTabShowsThePoolInMegabytesAndTheLimitWithoutDecimals) {
    TexturesFixture fixture;
    // The product is taken before the division, giving 1572864 bytes. The tab shows 2 MB, so the
    // half is rounded and not cut off, which would give 1.
    fixture.textureCache->setTexturePoolLimit(3 * 1024 * 1024 / 2); // 1.5 MB
    const std::string text = fixture.tabText("Render");
    EXPECT_NE(text.find("Texture Pool Used: 0.0 MB\n\nTexture Pool Cached: 0.0 MB\n\nTexture Pool Limit: 2 MB\n\n"
                        "Average Texture Stream: 0.000000ms\n"),
              std::string::npos)
        << text;
}

/// The panel drawn in a window of its own, beside the editor.
struct PanelFixture : TexturesFixture {
    PanelFixture() {
        // Runs while a frame is drawn and reads `hash` and `newEntryShift` at that time, so a test
        // may change them after construction and the next frame shows it.
        alsoDraw = [this] {
            ImGui::SetNextWindowPos(ImVec2(0, 2000));
            ImGui::SetNextWindowSize(ImVec2(900, 400));
            ImGui::Begin("Panel");
            TextureReplacementContext context{textureCache.get()};
            drawTextureReplacementPanel(context, hash, newEntryShift);
            // Asked between Begin and End because ImGui derives a popup's ID from the current
            // window. `openPopup` is set and never cleared here, so it still names a popup that
            // has closed since.
            for (const char* popup : {"Replace directory only", "Replace outdated", "Replace error"}) {
                if (ImGui::IsPopupOpen(popup)) openPopup = popup;
            }
            ImGui::End();
        };
        frame();
    }
    // Logs one frame of the panel by wrapping `alsoDraw` and returns what ImGui put on the
    // clipboard. Whatever a test copied there before is lost.
    std::string panelText() {
        clipboard.clear();
        auto draw = alsoDraw;
        alsoDraw = [&] {
            ImGui::LogToClipboard();
            draw();
            ImGui::LogFinish();
        };
        frame();
        // The wrapper refers to the local `draw`, so it must be gone before this function returns.
        alsoDraw = draw;
        return clipboard;
    }
    ImGuiID panelItem(const char* label) { return itemId({"Panel", label}); }

    uint64_t hash = 1;
    ReplacementShift newEntryShift = ReplacementShift::None;
    std::string openPopup;
};

TEST(TextureReplacementPanel, ShowsTheHashWithSixteenDigitsAndCopiesThemWithoutPrefix) {
    PanelFixture fixture;
    EXPECT_EQ(fixture.panelText(), "Panel\nHash: 0x0000000000000001 [ Replace ] [ Copy hash ]\n");
    fixture.click("Panel", fixture.panelItem("Copy hash"));
    // Read straight from the clipboard, since panelText would overwrite it.
    EXPECT_EQ(fixture.clipboard, "0000000000000001");
}

TEST(TextureReplacementPanel, ReplaceOpensThePopupOfWhatStandsInTheWay) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::string chosen; // below the test folder; empty: nothing is offered
        std::string popup;  // empty: none
        bool asked;
    };
    // With two packs loaded the second has hash version 4, yet the popup is the one about
    // directories, so that obstacle takes precedence.
    const Case cases[] = {
        {"two packs", {"v5", "v4"}, "", "Replace directory only", false},
        {"hash version 4", {"v4"}, "", "Replace outdated", false},
        {"a file outside the pack", {"v5"}, "other/img.png", "Replace error", true},
        {"a cancelled dialog", {"v5"}, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture fixture;
        fixture.dir.write("v4/qeld.json", database(4, "stream"));
        fixture.dir.write("v5/qeld.json", database(5, "stream"));
        fixture.dir.write("other/img.png", png(4));
        fixture.loadFolders(c.folders);
        fixture.answers = {c.chosen.empty() ? fs::path() : fixture.dir.path() / c.chosen};
        fixture.click("Panel", fixture.panelItem("Replace"));
        EXPECT_EQ(fixture.openPopup, c.popup);
        EXPECT_EQ(!fixture.kinds.empty(), c.asked);
        EXPECT_FALSE(fixture.textureCache->hasReplacement(fixture.hash));
    }
}

TEST(TextureReplacementPanel, AChosenImageInThePackBecomesTheReplacementWithTheNewEntryShift) {
    PanelFixture fixture;
    fixture.hash = 0xabc;
    fixture.newEntryShift = ReplacementShift::Auto;
    fixture.dir.write("pack/qeld.json", database(5, "stream"));
    fixture.dir.write("pack/sub/img.png", png(4));
    fixture.loadFolders({"pack"});
    // The detour through `..` must not reach the database: sub/../sub/img.png has to be stored as
    // sub/img.png.
    fixture.answers = {fixture.dir.path() / "pack" / "sub" / ".." / "sub" / "img.png"};
    fixture.click("Panel", fixture.panelItem("Replace"));
    EXPECT_EQ(fixture.openPopup, "");
    EXPECT_EQ(fixture.panelText(), R"(Panel
Hash: 0x0000000000000abc [ Replace ] [ Copy hash ]
Replacement: sub/img.png
{ Auto } Shift
{ Auto } Operation
)");
    fixture.click("Panel", fixture.panelItem("Shift"));
    fixture.click("##Combo_00", comboItem(1, "Half"));
    const ReplacementTexture record = fixture.textureCache->withTextureTable(
        [](TextureTable& table) { return table.replacementMap.database.findTexture(0xabc); });
    EXPECT_EQ(record.path, "sub/img.png");
    EXPECT_EQ(record.shift, ReplacementShift::Half);
}

TEST(TextureReplacementPanel, AnEntryOfAListOfPacksIsShownAsItIsDeclaredAndGreyedOut) {
    PanelFixture fixture;
    fixture.hash = 0x1234;
    // The path has no extension and is shown as img.png, the name of the file written below. The
    // operation differs from the pack's default, stream, so the panel must show the entry's own.
    const std::string entry = R"({"path": "img", "hashes": {"qeld": "0000000000001234"}, "shift": "auto", "operation": "stall"})";
    fixture.dir.write("a/qeld.json", database(5, "stream", entry));
    fixture.dir.write("a/img.png", png(4));
    fixture.dir.write("b/qeld.json", database(5, "stream"));
    fixture.loadFolders({"a", "b"});
    EXPECT_EQ(fixture.panelText(), R"(Panel
Hash: 0x0000000000001234 [ Replace ] [ Copy hash ]
Replacement: img.png
{ Auto } Shift
{ Stall } Operation
Properties can only be edited when loading a texture pack as a single directory.
)");
}

TEST(TextureReplacementPanel, PathsInThePackAreRelativeAndOthersHaveNone) {
    const fs::path pack = "/packs/one";
    struct Case {
        fs::path file;
        std::string relative;
    };
    // Nothing is created at these paths. In the second, `.` drops out and `b/..` cancels, leaving
    // a/img.png; the pack folder itself has no path inside the pack and gives the empty string.
    const Case cases[] = {
        {"/packs/one/img.png", "img.png"},
        {"/packs/one/a/./b/../img.png", "a/img.png"},
        {"/packs/two/img.png", ""}, // leaves the pack
        {"/img.png", ""},
        {"/packs/one", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replacementPathInPack(pack, c.file), c.relative) << c.file;
    }
}

} // namespace
} // namespace QELD::test
