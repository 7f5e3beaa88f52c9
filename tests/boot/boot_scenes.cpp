/*
 * Builds level scripts for boot scenes, puts them into a ROM image and resolves a scene name to
 * its entry. A scene starts from the commands area_setup returns, appends its own, and hands the
 * result to image_with_script, which writes it where the image's start address points. Lookup
 * walks one fixed table, then the lists other modules supply, and returns pointers into them.
 */
#include "boot_scenes.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene_actions3.h"
#include "scene_actions56.h"
#include "scene_camera.h"
#include "scene_commands.h"
#include "scene_file_select.h"
#include "scene_graph.h"
#include "scene_level_commands.h"
#include "scene_menu_segment.h"
#include "scene_menus.h"
#include "scene_moves.h"
#include "scene_objects.h"
#include "scene_play.h"
#include "scene_routines.h"
#include "scene_save.h"
#include "scene_scripted.h"
#include "scene_states1.h"
#include "scene_states2.h"
#include "scene_tail.h"
#include "scene_talk.h"
#include "scene_title.h"
#include "scene_touch.h"
#include "scene_views.h"

namespace gvda::boot {

// Only records the message: the calling check carries on, so one pass can add several failures.
void SceneChecks::fail(const char* format, ...) {
    va_list values;
    va_start(values, format);
    failures.push_back(vformatted(format, values));
    va_end(values);
}

// Goes into its own list and leaves the failures as they are.
void SceneChecks::note(const char* format, ...) {
    va_list values;
    va_start(values, format);
    notes.push_back(vformatted(format, values));
    va_end(values);
}

// Copies the bytes unchanged, so an address inside the appended script is not adjusted to its new
// position.
void append(Script& to, const Script& from) {
    for (uint8_t b : from.bytes()) to.u8(b);
}

Script value_variable(uint8_t load, uint8_t variable) {
    Script s;
    s.u8(command::value_variable).u8(4).u8(load).u8(variable);
    return s;
}

Script area_setup(uint32_t area_layout) {
    using namespace commands;
    // Segment number in the top byte, offset in the low 24 bits: segment 2 with offset 0x120 would
    // give 0x02000120. An offset of 0x1000000 or more would spill into the segment byte.
    const auto at = [](uint32_t offset) { return uint32_t(scene::segment) << 24 | offset; };
    Script s;
    append(s, callback(0, scene::audio_tasks_on));
    append(s, black_video(0));
    append(s, plain(command::scene_setup));
    append(s, plain(command::open_subpool));
    // Binds the model id to its layout before the placement below refers to that id.
    append(s, node_graph_by_id(scene::model_id, at(scene::model_layout_offset)));
    append(s, select_slot(scene::slot, at(area_layout)));
    append(s, placement(31, scene::model_id, scene::object_position, {0, 90, 0}, 0, at(scene::behaviour_offset)));
    append(s, plain(command::end_selection));
    append(s, plain(command::close_subpool));
    // The slot is activated last, once its contents are complete and the selection and subpool are
    // closed.
    append(s, activate_slot(scene::slot));
    return s;
}

Image image_with_script(const Script& script) {
    // The segmented form of the place the script is written to below; both use own_script_offset
    // and must change together.
    const uint32_t start = uint32_t(scene::segment) << 24 | own_script_offset;
    Image image = scene_image(commands::frame_call(scene::segment, rom::scene, rom::scene + own_segment_end, start));
    // A script may end exactly at own_segment_end: from an offset of 0xC00, 0x400 bytes would fit
    // and one more would abort. Anything beyond lies outside the ROM range given to frame_call.
    if (own_script_offset + script.size() > own_segment_end) {
        std::fprintf(stderr, "boot image: a scene script of %zu bytes does not fit its segment\n", script.size());
        std::abort();
    }
    image.bytes(rom::scene + own_script_offset, script.bytes());
    return image;
}

// Names are compared exactly, case included, and the first match wins, so a duplicate name in a
// later list is never reached.
const SceneEntry* find_scene(const std::string& name) {
    static const SceneEntry* const scenes[] = {
        &menus_scene(),         &save_scene(),          &title_scene(),          &objects_scene(),
        &objects_main2_scene(), &objects_main3_scene(), &objects_main4_scene(),  &objects_main57_scene(),
        &objects_extra_scene(), &objects_extra2_scene(), &file_select_scene(),   &item_row_scene(),
        &talk_scene(),          &touch::level_scene(),  &touch::collect_scene(), &touch::hurt_scene(),
        &touch::grab_scene(),   &touch::doors_scene(),
        &touch::touches_scene(), &touch::captures_scene(),
        &touch::holds_scene(),    &touch::actions_scene(), &script_commands::object_commands_scene(),
        &play::platform_scene(), &play::enemy_scene(), &play::launcher_scene(),
        &play::pause_scene(),    &play::second_level_scene(), &play::level_objects_scene(),
        &level_commands::level_commands_scene(), &states::flyer_scene(), &states::pair_scene(),
        &states::pair_hit_scene(), &states::pair_start_scene(),
        &states::asker_scene(),
        &actions56::pole_top_scene(), &actions56::heavy_swing_scene(), &actions56::dive_place_scene(),
        &moves::ledge_scene(), &actions56::star_stays_scene(), &actions56::star_water_scene(),
        &moves::ledge_climbs_scene(), &states2::thrower_scene(), &states2::hopper_scene(),
        &states2::wanderer_scene(), &states2::tethered_scene(), &moves::bare_ledge_scene(), &moves::hang_scene(),
        &moves::long_fall_scene(), &moves::asker_answered_scene(), &moves::pair_answered_scene(),
        &moves::burning_wall_scene()};
    for (const SceneEntry* scene : scenes) {
        if (name == scene->name) return scene;
    }
    // The result points into the list itself, so the list must outlive this call; the same holds
    // for the loops below.
    for (const SceneEntry& scene : views::views_scenes()) {
        if (name == scene.name) return &scene;
    }
    for (const SceneEntry& scene : camera::camera_scenes()) {
        if (name == scene.name) return &scene;
    }
    for (const SceneEntry& scene : actions3::scenes()) {
        if (name == scene.name) return &scene;
    }
    for (const SceneEntry& scene : scripted::scripted_scenes()) {
        if (name == scene.name) return &scene;
    }
    for (const SceneEntry& scene : graph::graph_scenes()) {
        if (name == scene.name) return &scene;
    }
    for (const SceneEntry& scene : tail::scenes()) {
        if (name == scene.name) return &scene;
    }
    for (const SceneEntry& scene : menu_segment::scenes()) {
        if (name == scene.name) return &scene;
    }
    return nullptr;
}

} // namespace gvda::boot
