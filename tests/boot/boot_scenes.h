#pragma once
// Scenes of the boot harness that bring their own image and checks: each names the game
// function at whose end a pass is checked (the call that runs the frame's game logic) and may
// put files into the application folder before the boot and hook game functions.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boot_image.h"
#include "boot_scene.h"
#include "gvda/functions.h"

namespace gvda::boot {

/// The game id the harness registers the synthetic image under (its save file is
/// "saves/<id>.bin" of the application folder).
constexpr const char* boot_game_id = "gvda.boot.synthetic";

/// These scenes' command scripts lie in the scene's segment after the hand-made scene's data,
/// whose area, model and behaviour scripts they use.
constexpr uint32_t own_script_offset = scene::end_offset;
constexpr uint32_t own_segment_end = 0x1000;
/// The commands that set the hand-made scene's area up with the scene's object in it (no ender
/// and no music), ready for a script's per-frame loop.
/// `area_layout` names the area's node-layout script (by default the scene's).
Script area_setup(uint32_t area_layout = scene::area_layout_offset);
/// The scene's image whose level-script start enters `script` at `own_script_offset`.
Image image_with_script(const Script& script);
void append(Script& to, const Script& from);
/// Commands of the value register and the game variables.
Script value_variable(uint8_t load, uint8_t variable);

/// A scene's checks, run on the game thread. Failures and notes are collected here and printed
/// (and counted) by the harness after each call.
class SceneChecks {
public:
    virtual ~SceneChecks() = default;
    /// At the end of each pass (from 1).
    virtual void pass(uint8_t* rdram, uint32_t pass) = 0;
    /// After the last pass.
    virtual void finish(uint8_t* rdram, uint32_t passes) = 0;

    std::vector<std::string> failures, notes;
    /// Whether the run's sound is checked as the hand-made scene's is: silence in every pass before
    /// the scene asks for its music (sequence `sound::music`), then its sound; with `sound_ends`
    /// (the pass in which the scene leaves its music behind), sound up to that pass and silence
    /// in the run's last passes.
    bool sound_check = false;
    uint32_t sound_ends = 0;

protected:
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

struct SceneEntry {
    const char* name;
    Image (*image)();
    fn::Id pass_function;
    /// Called with the application folder before the game starts; gives the checks, which may
    /// hook game functions through the callee slots.
    std::unique_ptr<SceneChecks> (*start)(const std::filesystem::path& folder);
    /// Whether the game may run frames without the pass function (a warp's transition).
    bool frames_without_pass = false;
};

/// The scene of that `--image` name, or null.
const SceneEntry* find_scene(const std::string& name);

} // namespace gvda::boot
