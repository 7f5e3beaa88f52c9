// Rumble in object and menu functions.
#include "scene_kit.h"

#include <functional>
#include <string>
#include <vector>

using namespace gvda;
using gvda::testing::Range;
using gvda::testing::Scene;
using Trace = std::vector<std::string>;

namespace {

constexpr uint32_t R = Scene::R, K = Scene::K, H = Scene::H, I = Scene::I;
constexpr uint32_t hit_count = 0x803327A4, level_record = 0x80361184;
constexpr uint32_t menu_frames = 0x801A81A8, selected = 0x801A81A0, selection = 0x801B9AA0,
                   selection_limit = 0x801B9AA3, choice_made = 0x80331620;
constexpr uint32_t first_pending = 0x801A7C34, second_pending = 0x801A7C38;
// Four bytes from selection on, so the range also takes in selection_limit, its last byte at
// 0x801B9AA3.
constexpr Range menu_selection{0x801B9AA0, 4};
constexpr Range menu_vars{0x801A7C34, 8};

} // namespace

TEST(Group10_147, PushedObjectSoundsAndRumblesForFiftyFrames) {
    // Only the low byte of the argument counts, sign-extended: 0xFF ends up in K+0xF8 as -1,
    // 0x12345602 as 2.
    for (uint32_t direction : {0x000000FFu, 0x12345602u}) {
        SCOPED_TRACE(direction);
        Scene s;
        // This is the low byte of the halfword K+0x02, whose bit 0 lets func_802CA1E0 play its
        // sound. Without it the sound entry would be missing from the trace.
        s.byte(K + 0x03, 0x01);
        s.word(K + 0x154, 44);
        s.run(func_802F5010, {direction}, {{hit_count, 1}});
        // func_802CA1E0 is recorded and then really runs, so its own sound call follows it. This
        // sound code brings no rumble of its own, which leaves the single one of func_802F5010.
        EXPECT_EQ(s.trace(), (Trace{"802CA1E0(0x30404081)", "sound(0x30404081,K+0x54)", "rumble(50,80)"}));
        EXPECT_EQ(s.word(K + 0xF8), direction == 0xFF ? 0xFFFFFFFFu : 2u);
        EXPECT_EQ(s.word(K + 0x154), 0u);
        EXPECT_EQ(s.byte(hit_count), 5u);
        EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{1, 80, 50, 0}));
    }
}

TEST(Group10_147, TouchedItemIsCollectedWithARumble) {
    // Collecting needs a result of exactly 1; the run with 2 shows that non-zero alone is not
    // enough.
    for (uint32_t touched : {1u, 0u, 2u}) {
        SCOPED_TRACE(touched);
        Scene s;
        s.byte(R + 0xAD, 9);
        s.half(K + 0x74, 1);
        s.returns(fn::func_802A1424, {touched});
        s.run(func_802F3C54, {});
        const Trace taken{"802A1424(K,M)", "sound(0x3058FF81,L)", "rumble(5,80)"};
        EXPECT_EQ(s.trace(), touched == 1 ? taken : Trace{"802A1424(K,M)"});
        EXPECT_EQ(s.byte(R + 0xAD), touched == 1 ? 10u : 9u);
        EXPECT_EQ(s.half(K + 0x74), touched == 1 ? 0u : 1u);
    }
}

TEST(Group10_147, SinkingLevelPulsesEveryFrameOfItsDescent) {
    struct Row {
        const char* what;
        uint32_t phase, trigger;
        bool record;
        int16_t height;
        Trace trace;
        uint32_t phase_after;
        int16_t height_after;
        uint16_t active_after;
    };
    const Trace sink{"sound(0x41160001,L)", "8027F8B8(9)", "pulse5(2)"};
    // A sinking frame lowers the height by 5, down to -335. From -330 it lands exactly on -335 and
    // the object stays active; from -331 it would reach -336, so it is held at -335 and the object
    // goes inactive.
    const Row rows[] = {
        {"started", 0, 5, true, 0, {"803220F0()", "803206BC(0,127,1000)"}, 1, 0, 1},
        {"not triggered", 0, 4, true, 0, {}, 0, 0, 1},
        {"sinking", 1, 0, true, 100, sink, 1, 95, 1},
        {"reaching the bottom", 1, 0, true, -330, sink, 1, -335, 1},
        {"past the bottom", 1, 0, true, -331, sink, 1, -335, 0},
        {"no record", 1, 0, false, 0, {}, 1, 0, 1},
        {"phase 2", 2, 5, true, 100, {}, 2, 100, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(K + 0x14C, r.phase);
        s.word(K + 0xF4, r.trigger);
        s.half(K + 0x74, 1);
        s.word(level_record, r.record ? H : 0);
        // Written even when level_record is 0, so that the "no record" row can show the height
        // left alone.
        s.half(H + 0x0C, static_cast<uint16_t>(r.height));
        s.run(func_802F8044, {});
        EXPECT_EQ(s.trace(), r.trace);
        EXPECT_EQ(s.word(K + 0x14C), r.phase_after);
        EXPECT_EQ(s.shalf(H + 0x0C), r.height_after);
        EXPECT_EQ(s.half(K + 0x74), r.active_after);
    }
}

TEST(Group10_147, MenuListChoosesWithAStrongRumbleAfterTenFrames) {
    struct Row {
        const char* what;
        int32_t frames;
        uint8_t buttons;
        int8_t item;
        uint8_t limit;
        bool chosen;
        uint8_t selection_after;
    };
    // The frame count is tested before it is raised, so 11 chooses and 10 does not. Bits 0x80,
    // 0x40 and 0x10 choose; 0x2F is all the others together. The selection becomes item + 1,
    // capped at the limit: 5 + 1 with limit 5 gives 5.
    const Row rows[] = {
        {"A after 11 frames", 11, 0x80, 2, 5, true, 3},
        {"start at the last entry", 30, 0x10, 5, 5, true, 5},
        {"B beyond the last", 30, 0x40, 7, 5, true, 5},
        {"negative entry", 30, 0x80, -1, 5, true, 0},
        {"before 11 frames", 10, 0x80, 2, 5, false, 0x44},
        {"other buttons", 30, 0x2F, 2, 5, false, 0x44},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(menu_frames, static_cast<uint32_t>(r.frames));
        s.word(0x8032D5EC, I);
        s.byte(I + 0x12, r.buttons);
        s.byte(selected, static_cast<uint8_t>(r.item));
        s.byte(selection_limit, r.limit);
        // 0x44 here and 0x66 below are values no choosing row produces, so finding them afterwards
        // proves that nothing was written.
        s.byte(selection, 0x44);
        s.byte(choice_made, 0x66);
        const uint32_t v0 = s.run_v0(func_80177610, {}, {{menu_frames, 4}, menu_selection, {choice_made, 1}});
        const Trace chosen{"sound(0x7024FF81,L)", "rumble(60,70)", "decay(1)", "8027B164()"};
        EXPECT_EQ(s.trace(), r.chosen ? chosen : Trace{"8027B164()"});
        EXPECT_EQ(s.byte(selection), r.selection_after);
        // choice_made takes item + 1 without the cap: item 7 gives 8 here while selection gets 5.
        EXPECT_EQ(s.byte(choice_made), r.chosen ? static_cast<uint8_t>(r.item + 1) : 0x66u);
        // v0 is the selection read back as a signed byte, also when nothing was chosen, where it
        // is the untouched 0x44.
        EXPECT_EQ(v0, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(r.selection_after))));
        EXPECT_EQ(s.word(menu_frames), static_cast<uint32_t>(r.frames + 1));
    }
}

TEST(Group10_147, MenuScreensRumbleOnThePressAndPlayTheFollowUpSoundNextCall) {
    struct Row {
        const char* what;
        velkor_func_t* f;
        uint32_t pending;
        int32_t frame;
        std::string follow_up;
    };
    // 128 and 129 sit on either side of the point where the first screen changes its follow-up
    // sound.
    const Row rows[] = {
        {"first screen, early", func_8016F3CC, first_pending, 128, "sound(0x2432FF81,L)"},
        {"first screen, late", func_8016F3CC, first_pending, 129, "sound(0x2433FFA1,L)"},
        {"second screen", func_8016F4B0, second_pending, 5000, "sound(0x2431FF81,L)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Scene s;
        s.word(0x8032D5E4, I);
        s.byte(I + 0x12, 0x10);
        s.byte(0x8032D58C, 0xFB); // -5
        s.word(0x8032D5D4, static_cast<uint32_t>(r.frame));
        // A single scripted value is repeated, so the press and the call after it both get 0x77.
        s.returns(fn::func_8016F000, {0x77});
        // The press.
        EXPECT_EQ(s.run_v0(r.f, {}, {menu_vars}), 0x77u);
        EXPECT_EQ(s.trace(), (Trace{"8027A8B0()", "sound(0x701EFF81,L)", "rumble(60,70)", "decay(1)", "8016F000(95)"}));
        EXPECT_EQ(s.half(r.pending), 1u);
        EXPECT_EQ(s.pending_request(), (std::vector<uint32_t>{2, 70, 60, 1}));
        // The next call plays the follow-up sound; no press, no rumble.
        s.byte(I + 0x12, 0xEF);
        // 0xEF sets every button bit except 0x10, so this also shows that no other bit counts as a
        // press. The trace holds the second run alone.
        EXPECT_EQ(s.run_v0(r.f, {}, {menu_vars}), 0x77u);
        EXPECT_EQ(s.trace(), (Trace{r.follow_up, "8027A8B0()", "8016F000(0)"}));
        EXPECT_EQ(s.half(r.pending), 0u);
    }
}

TEST(Group10_147, MenuScreensKeepTheirOwnPendingFlag) {
    Scene s;
    s.word(0x8032D5E4, I);
    s.half(first_pending, 1);
    // With the first screen's flag set, the second screen must neither play a follow-up sound nor
    // clear that flag.
    s.run_v0(func_8016F4B0, {}, {menu_vars});
    EXPECT_EQ(s.trace(), (Trace{"8027A8B0()", "8016F000(0)"}));
    EXPECT_EQ(s.half(first_pending), 1u);
}
