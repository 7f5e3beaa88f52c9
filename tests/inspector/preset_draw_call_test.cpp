/*
 * Checks the presets that tie a draw call to a material: their JSON form, the matching of a call's
 * key under a mask, and the lookup that collects materials for a key. A key holds eight texture
 * hashes plus combine, other-mode and geometry-mode words; the mask says which parts and bits
 * count. The library walks its presets once per new key and answers repeats from a cache. The last
 * tests cover the editor, which turns a draw call's key into a new preset and brings its window to
 * the front.
 */
#include <gtest/gtest.h>

#include "qeld/preset_draw_call.h"

namespace {

using nlohmann::json;
using QELD::DrawCallKey;
using QELD::DrawCallMask;
using QELD::PresetDrawCall;

// Slots without a hash keep the default 0, which stands for an empty slot. The list must fit the
// key's eight slots, as the loop doesn't check.
DrawCallKey keyWith(std::initializer_list<uint64_t> hashes, uint32_t combineL = 0, uint32_t combineH = 0) {
    DrawCallKey key;
    size_t i = 0;
    for (uint64_t hash : hashes) key.tmemHashes[i++] = hash;
    key.combineL = combineL;
    key.combineH = combineH;
    return key;
}

// Several layouts are read. If textureHashes is present, the eight slots become all ones and
// tmemHashes is ignored. A 64-bit combine wins over combineL and combineH: 8589934593 is 2 * 2^32
// + 1, so L is 1 and H is 2. If filter is present, it replaces key and mask: the hashes come from
// it, enabledAttributes becomes the attribute mask and the other mask words are all ones. Numbers
// convert loosely: 7.9 reads as 7, true as 1, and -1 as 64 set bits.
TEST(PresetDrawCall, ReadsTheAcceptedForms) {
    const uint64_t all = ~0ull;
    const uint32_t ones = 0xFFFFFFFFu;
    struct Case {
        const char* text;
        bool enabled;
        DrawCallKey key;
        DrawCallMask mask;
        const char* material;
    } cases[] = {
        {"{}", false, {}, {}, ""},
        {R"({"enabled":true,"key":{"textureHashes":[1],"tmemHashes":[1,2]}})", true,
         keyWith({all, all, all, all, all, all, all, all}), {}, ""},
        {R"({"key":{"tmemHashes":[1,2,3,4,5,6,7,8,9,10]}})", false, keyWith({1, 2, 3, 4, 5, 6, 7, 8}), {}, ""},
        {R"({"key":{"tmemHashes":[1,2,3]}})", false, keyWith({1, 2, 3}), {}, ""},
        {R"({"key":{"combine":8589934593,"combineL":5,"combineH":6}})", false, keyWith({}, 1, 2), {}, ""},
        {R"({"key":{"combineL":7.9,"otherModeH":true,"geometryMode":3},"mask":{"otherModeL":1,"attribute":2048},
             "materialPresetName":"m"})",
         false, [] { DrawCallKey k = keyWith({}, 7); k.otherModeH = 1; k.geometryMode = 3; return k; }(),
         {1, 0, 0, 2048}, "m"},
        {R"({"filter":{"tmemHashes":[9],"enabledAttributes":256},"key":{"combineL":1},"mask":{"attribute":1}})",
         false, keyWith({9}), {ones, ones, ones, 0x100}, ""},
        {R"({"filter":{"enabledAttributes":-1}})", false, {}, {ones, ones, ones, all}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PresetDrawCall preset;
        // Old values are put in first, so a member absent from the text has to be reset: for "{}"
        // the name becomes empty and combineL goes from 99 to 0.
        preset.materialPresetName = "old";
        preset.key.combineL = 99;
        ASSERT_TRUE(preset.fromJson(json::parse(c.text)));
        EXPECT_EQ(preset.enabled, c.enabled);
        EXPECT_EQ(preset.key, c.key);
        EXPECT_EQ(preset.mask, c.mask);
        EXPECT_EQ(preset.materialPresetName, c.material);
    }
}

// nlohmann's json keeps object members sorted by name, so the dump can be compared as one string.
// The hash array is written with its eight slots even when most are 0.
TEST(PresetDrawCall, WritesSortedMembersAndEightHashes) {
    PresetDrawCall preset;
    preset.key = keyWith({5}, 1, 2);
    preset.key.otherModeL = 3;
    // A bit above 31 shows that the attribute mask survives as a 64-bit number.
    preset.mask.attribute = 1ull << 40;
    preset.materialPresetName = "mat";
    json out;
    ASSERT_TRUE(preset.toJson(out));
    EXPECT_EQ(out.dump(),
              R"({"enabled":true,"key":{"combineH":2,"combineL":1,"geometryMode":0,"otherModeH":0,"otherModeL":3,)"
              R"("tmemHashes":[5,0,0,0,0,0,0,0]},"mask":{"attribute":1099511627776,"geometryMode":0,)"
              R"("otherModeH":0,"otherModeL":0},"materialPresetName":"mat"})");
    PresetDrawCall back;
    // A new preset starts enabled, so it is switched off here to show that the value really is
    // read.
    back.enabled = false;
    ASSERT_TRUE(back.fromJson(out));
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.key, preset.key);
    EXPECT_EQ(back.mask, preset.mask);
    EXPECT_EQ(back.materialPresetName, preset.materialPresetName);
}

// Members are stored as they are read, so a throw leaves the preset partly changed. With combineL
// 3 and a string for otherModeL, both enabled and combineL are kept. A bad mask leaves combineL at
// 4, because the key is read before the mask.
TEST(PresetDrawCall, WrongTypesThrowKeepingEarlierFields) {
    struct Case {
        const char* text;
        const char* message;
        bool enabled;
        uint32_t combineL;
    } cases[] = {
        {"5", "cannot use value() with number", false, 0},
        {R"({"enabled":true,"key":{"combineL":3,"otherModeL":"x"}})", "type must be number, but is string", true, 3},
        {R"({"enabled":true,"key":{"tmemHashes":[true]}})", "type must be number, but is boolean", true, 0},
        {R"({"key":{"tmemHashes":5}})", "type must be array, but is number", false, 0},
        {R"({"key":{"combine":true}})", "type must be number, but is boolean", false, 0},
        {R"({"key":{"combineL":4},"mask":{"attribute":false}})", "type must be number, but is boolean", false, 4},
        {R"({"key":3})", "cannot use value() with number", false, 0},
        {R"({"enabled":1})", "type must be boolean, but is number", false, 0},
        {R"({"materialPresetName":2})", "type must be string, but is number", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PresetDrawCall preset;
        preset.enabled = false;
        try {
            preset.fromJson(json::parse(c.text));
            // Reached only if fromJson returns without throwing.
            ADD_FAILURE() << "no exception";
        } catch (const json::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(preset.enabled, c.enabled);
        EXPECT_EQ(preset.key.combineL, c.combineL);
    }
}

// The order of hashes doesn't matter, so {A, B} matches {B, A}, but an extra hash, a missing one
// or an empty slot at a different place fails. A part whose attribute bit is clear isn't compared:
// with the four bits off, a key that differs in hashes and combine still matches.
TEST(PresetDrawCall, Matching) {
    const uint64_t A = 0xA, B = 0xB;
    struct Case {
        DrawCallKey preset;
        uint64_t attribute;
        DrawCallKey call;
        bool matches;
    } cases[] = {
        {keyWith({A, B}), DrawCallMask::Texture, keyWith({A, 0, B}), false},
        {keyWith({A, B}), DrawCallMask::Texture, keyWith({B, A}), true},
        {keyWith({A}), DrawCallMask::Texture, keyWith({A, B}), false},
        {keyWith({A, B}), DrawCallMask::Texture, keyWith({A}), false},
        {keyWith({0, A}), DrawCallMask::Texture, keyWith({A}), false},
        {keyWith({}, 1, 2), DrawCallMask::Combine, keyWith({}, 1, 3), false},
        {keyWith({}, 1, 2), DrawCallMask::Combine, keyWith({}, 1, 2), true},
        {keyWith({A}, 1, 2), ~(DrawCallMask::Texture | DrawCallMask::Combine | DrawCallMask::OtherMode |
                               DrawCallMask::GeometryMode),
         keyWith({B}, 5, 6), true},
    };
    for (const Case& c : cases) {
        PresetDrawCall preset;
        preset.key = c.preset;
        preset.mask.attribute = c.attribute;
        EXPECT_EQ(preset.matches(c.call), c.matches);
    }
    // Masked other-mode and geometry-mode bits.
    PresetDrawCall preset;
    preset.key.otherModeL = 0x10;
    preset.key.otherModeH = 0x3;
    preset.key.geometryMode = 0x4;
    // The mask applies to both sides. The preset's otherModeH 0x3 and the call's 0x1 both become
    // 0x1, and the call's extra bits in 0x11 and 0xC drop out.
    preset.mask = {0x10, 0x1, 0x4, DrawCallMask::OtherMode | DrawCallMask::GeometryMode};
    DrawCallKey call;
    call.otherModeL = 0x11;
    call.otherModeH = 0x1;
    call.geometryMode = 0xC;
    EXPECT_TRUE(preset.matches(call));
    // 0x8 under mask 0x4 is 0, not the preset's 0x4.
    call.geometryMode = 0x8;
    EXPECT_FALSE(preset.matches(call));
    // Geometry mode is made to match again, so the next failure can come only from otherModeH,
    // where 0x2 under mask 0x1 is 0.
    call.geometryMode = 0x4;
    call.otherModeH = 0x2;
    EXPECT_FALSE(preset.matches(call));
}

// A slot belongs to a tile's position in the call and is not closed up when a tile gives no hash.
// Tile 2 is a copy, so slot 1 stays 0; hash 4 is zeroed, so slot 3 is 0 too. The call has ten
// tiles, and the hashes 9 and 10 don't fit.
TEST(DrawCallKey, FromDrawCallSkipsCopiesAndFillsAtMostEightSlots) {
    auto tile = [](uint64_t hash, bool copy) {
        QELD::TextureTile t;
        t.tmemHashOrID = hash;
        t.tileCopyUsed = copy;
        return t;
    };
    std::vector<QELD::TextureTile> tiles;
    // This tile lies before tileIndex, so its hash must not show up in the key.
    tiles.push_back(tile(0x99, false));
    for (uint64_t i = 1; i <= 10; i++) tiles.push_back(tile(i, i == 2));
    tiles[4].tmemHashOrID = 0;
    QELD::DrawCall call;
    call.combineL = 1, call.combineH = 2, call.otherModeL = 3, call.otherModeH = 4, call.geometryMode = 5;
    call.tileIndex = 1;
    call.tileCount = 10;
    DrawCallKey expected = keyWith({1, 0, 3, 0, 5, 6, 7, 8}, 1, 2);
    expected.otherModeL = 3, expected.otherModeH = 4, expected.geometryMode = 5;
    EXPECT_EQ(DrawCallKey::fromDrawCall(call, tiles), expected);
}

struct Resolution : ::testing::Test {
    QELD::DrawCallPresets library;
    QELD::MaterialPresets materials;

    // With the default attribute 0 no part of the key is compared, so the preset matches any call.
    void addPreset(const std::string& name, const std::string& material, bool enabled = true,
                   uint64_t attribute = 0, uint32_t combineL = 0) {
        PresetDrawCall preset;
        preset.enabled = enabled;
        preset.materialPresetName = material;
        preset.mask.attribute = attribute;
        preset.key.combineL = combineL;
        library.setPreset(name, preset);
    }
    // Returns the roughness of each material found, in lookup order. The tests give each material
    // its own roughness, so the numbers tell which were found. The range's entries hold indices
    // into resolvedMaterials, not the materials themselves.
    std::vector<float> roughness(const DrawCallKey& key) {
        std::vector<float> out;
        auto [first, last] = library.findMaterials(key, materials);
        for (auto it = first; it != last; ++it)
            out.push_back(library.resolvedMaterials[it->second].description.roughnessFactor);
        return out;
    }
};

// Presets apply in name order, not in order of insertion: "a" gives 2, then "b" and "c" give 1
// each. "d" names no existing material, "e" is disabled and "f" wants combineL 7, so these three
// add nothing for the empty key.
TEST_F(Resolution, MaterialsInPresetNameOrderCachedPerKey) {
    materials["one"].description.roughnessFactor = 1;
    materials["two"].description.roughnessFactor = 2;
    addPreset("b", "one");
    addPreset("a", "two");
    addPreset("c", "one");
    addPreset("d", "missing");
    addPreset("e", "two", false);
    addPreset("f", "two", true, DrawCallMask::Combine, 7);
    const DrawCallKey key;
    EXPECT_EQ(roughness(key), (std::vector<float>{2, 1, 1}));
    // The six presets are walked, including those that add nothing. The same key asked again
    // leaves the count at 6, which shows the cached answer was used.
    EXPECT_EQ(library.presetsWalked, 6u);
    // "b" and "c" share one resolved material, so two entries serve three results.
    EXPECT_EQ(library.resolvedMaterials.size(), 2u);
    EXPECT_EQ(roughness(key), (std::vector<float>{2, 1, 1}));
    EXPECT_EQ(library.presetsWalked, 6u);
    EXPECT_EQ(roughness(keyWith({}, 7)), (std::vector<float>{2, 1, 1, 2}));
}

// After a material is edited in its own map, clearCache is called by hand before the next lookup.
// setPreset and removePreset need no such call: the lookup that follows them already sees the
// change.
TEST_F(Resolution, ChangesEmptyTheCache) {
    materials["one"].description.roughnessFactor = 1;
    addPreset("a", "one");
    const DrawCallKey key;
    EXPECT_EQ(roughness(key), (std::vector<float>{1}));
    materials["one"].description.roughnessFactor = 3;
    library.clearCache();
    EXPECT_EQ(roughness(key), (std::vector<float>{3}));
    addPreset("b", "one");
    EXPECT_EQ(roughness(key), (std::vector<float>{3, 3}));
    library.removePreset("a");
    EXPECT_EQ(roughness(key), (std::vector<float>{3}));
}

TEST(DrawCallPresetLibrary, CreateFromDrawCallKeepsEnabledAndName) {
    QELD::DrawCallPresetLibrary editor;
    EXPECT_STREQ(editor.windowTitle, "Draw call library");
    EXPECT_STREQ(editor.newPresetCaption, "New preset name");
    editor.preset.enabled = false;
    editor.preset.materialPresetName = "keep";
    const DrawCallKey key = keyWith({4}, 9);
    // This test creates no ImGui context, so the call has to work without one. It replaces the key
    // and sets the mask to all ones, so the new preset compares the whole key.
    editor.createFromDrawCall(key);
    EXPECT_EQ(editor.preset.key, key);
    EXPECT_EQ(editor.preset.mask, (DrawCallMask{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, ~0ull}));
    EXPECT_TRUE(editor.pendingNewPreset);
    EXPECT_FALSE(editor.preset.enabled);
    EXPECT_EQ(editor.preset.materialPresetName, "keep");
}

} // namespace

#include <imgui.h>
#include <imgui_internal.h>

namespace {

// The window must have been drawn once before it can be found by name. It starts collapsed, and
// "Other" is begun after it to take the focus, so both the unfolding and the focus must come from
// createFromDrawCall.
TEST(DrawCallPresetLibrary, CreateFromDrawCallFocusesTheLibraryWindow) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no settings file in the working folder
    io.DisplaySize = {800, 600};
    unsigned char* pixels;
    int width, height;
    // Fetching the pixels builds the font atlas, which NewFrame needs when no renderer backend has
    // done so.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::NewFrame();
    ImGui::SetNextWindowCollapsed(true);
    ImGui::Begin("Draw call library");
    ImGui::End();
    ImGui::Begin("Other");
    ImGui::End();
    ImGui::EndFrame();
    QELD::DrawCallPresetLibrary editor;
    editor.createFromDrawCall({});
    ImGuiWindow* window = ImGui::FindWindowByName("Draw call library");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Collapsed);
    // NavWindow is ImGui's focused window.
    EXPECT_EQ(ImGui::GetCurrentContext()->NavWindow, window);
    ImGui::DestroyContext();
}

} // namespace
