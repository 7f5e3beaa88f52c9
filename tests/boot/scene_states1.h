#pragma once
// Object behaviours of the game's own run through their states in Pelbo's level: each object is
// placed by the level's command script with a behaviour script of the test's that runs the game's
// per-frame dispatcher, and its states follow from what the dispatcher's handlers react to (Pelbo's
// distance and attacks, timers, the parent's state, the floor). Each scene holds every state change
// to what its handler leaves.
#include <cstdint>

#include "boot_scenes.h"
#include "scene_pelbo.h"

namespace gvda::boot::states {

/// The places in segment 0x13 of the scripts of the pair's parent, of the children its start makes
/// (the script the game names, 0x130052D0) and of the asker; the asker's message.
constexpr uint32_t parent_at = 0x4000, made_child_at = 0x52D0, asker_at = 0x5400;
constexpr int16_t asked_message = 120;
/// The entries of the view sequence 162, which 163 shares (the image's, at 0x8032F7D4).
constexpr uint32_t talk_entries = 0x8032F7D4;
/// The levels of the pair's start and of the asker, without those entries.
pelbo::Level pair_start_level();
pelbo::Level asker_level();

/// The flying object of func_8031129C: circling, hit by Pelbo, rising, returning, swooping.
const SceneEntry& flyer_scene();
/// The pair of func_8030FFF8 with their parent of func_8030EA9C.
const SceneEntry& pair_scene();
/// The same pair with Pelbo beside one child, whose steps his punches hit.
const SceneEntry& pair_hit_scene();
/// The pair's parent from its own start: the children made, woken and active, the exchange begun.
const SceneEntry& pair_start_scene();
/// The object of func_80312070 asking Pelbo its message.
const SceneEntry& asker_scene();

} // namespace gvda::boot::states
