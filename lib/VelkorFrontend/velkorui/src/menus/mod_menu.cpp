/*
 * Builds the mod list page, lets the user select, toggle, reorder and configure mods, and passes
 * those changes on to velkor::mods. One menu at a time is registered in g_menu, and free functions
 * elsewhere in the UI reach it there. Entries stand for list positions, not mods: entry i shows
 * mod_details[i], and a rebuild or a finished drag refills entries instead of moving them. Focus
 * on an entry selects it, drags go through mod_dragged, and outside requests wait for the menu's
 * Update event. Element work needs the right UI context open, so functions that switch context
 * first close the thread's current one and restore it afterwards.
 */
#include "velkorui/mod_menu.h"

#include "menus/focus_pulse.h"
#include "velkorui/config_options_menu.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkorui/renderer.h"
#include "velkorui/theme.h"
#include "velkorui/ui.h"

#include "velkor/mods.h"
#include "velkor/runtime.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <utility>
#include <variant>

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawnp below, so
// the folder opener runs with this process's environment.
extern char** environ;

namespace velkorui {

namespace {

constexpr uint32_t kRow = 3;
constexpr uint32_t kColumn = 2;
// In dp, and equal to the height of a list entry: the 120 dp thumbnail plus 4 dp of padding above
// and below it. The gap opened in place of a hidden entry thus takes the room that entry had.
// Change it together with the sizes in ModEntryView.
constexpr float kDragGap = 128.0f;

// Set by the ModMenu constructor and cleared by the destructor of the menu that is still
// registered. It is null before the first menu is made and after that menu goes, so callers test
// it.
ModMenu* g_menu = nullptr;
// The mod the next rebuild of the list selects (a mod just installed); empty for the first one.
// Read and written with the configuration modal's context open.
std::string g_select_after_refresh;
// Made by the first menu, kept until the UI goes down.
Modal* g_config_modal = nullptr;

// A mod can be on without the user having switched it on, so both states count. Entries, the
// dragged copy and the dimming after a toggle all use this one test and cannot disagree.
bool shows_enabled(const std::string& mod_id) {
    return velkor::mods::is_mod_enabled(mod_id) || velkor::mods::is_mod_auto_enabled(mod_id);
}

/// Runs work with the configuration modal's context open on this thread, then puts back
/// whatever context the thread had open.
template <typename Work> void in_modal_context(Work&& work) {
    // The previous context is closed before the modal's is opened, so the two are not held
    // together. The context opened here comes from config::get_modal_context_id(), the one the
    // menu is made in; the context of g_config_modal is a different matter and is opened through
    // its get_context().
    const ContextId previous = try_close_current_context();
    const ContextId modal = config::get_modal_context_id();
    modal.open();
    work();
    modal.close();
    if (previous != kNoContext) previous.open();
}

Element* make_div(ContextId context, Element* parent) { return context.create_element<Element>(parent, 0u, "div"); }

/// Switches the HD layer of the mod's texture pack from its HD option, the first option the
/// check accepts.
void apply_texture_pack_option(const std::string& mod_id, const velkor::config::Config& config) {
    // The first option that check_hd_texture_pack_option accepts decides, and later ones are not
    // looked at. A Bool counts as on when true, an Enum when its value is not 0, so 0 disables and
    // both 1 and 2 enable. If the stored value does not have the type the option declares, the
    // texture pack is left as it is.
    const velkor::config::ConfigSchema schema = velkor::mods::get_mod_config_schema(mod_id);
    for (const velkor::config::ConfigOption& option : schema.options) {
        const velkor::config::ConfigValueVariant value = config.get_option_value(option.id);
        if (!renderer::check_hd_texture_pack_option(option, true)) continue;
        bool on = false;
        if (option.type == velkor::config::ConfigOptionType::Bool && std::holds_alternative<bool>(value)) {
            on = std::get<bool>(value);
        } else if (option.type == velkor::config::ConfigOptionType::Enum && std::holds_alternative<uint32_t>(value)) {
            on = std::get<uint32_t>(value) != 0;
        } else {
            return;
        }
        if (on) {
            renderer::secondary_enable_texture_pack(mod_id);
        } else {
            renderer::secondary_disable_texture_pack(mod_id);
        }
        return;
    }
}

/// The modal's close callback for the mod it shows. The id, not the selection, names the mod:
/// a rebuilt list may select another one.
void mod_configuration_closed(const std::string& mod_id) {
    // The configuration is looked up again by id rather than kept as a pointer, and a mod that no
    // longer has one is skipped. Saving comes first, then the texture pack follows the values just
    // saved.
    if (velkor::config::Config* config = velkor::mods::get_mod_config(mod_id)) {
        config->save_config();
        apply_texture_pack_option(mod_id, *config);
    }
    if (g_menu != nullptr) {
        in_modal_context([] {
            // Tested again because the first test ran before the context was open. The menu is
            // made with this context open, so the answer found here is the one to act on.
            if (g_menu != nullptr) g_menu->details_panel->configure_button->focus();
        });
    }
}

} // namespace

// The key that ties a mod to its thumbnail image: the id "abc" gives "?/mods/abc/thumb". Entries,
// the details panel, the dragged copy and the image release in refresh_mods must all use the same
// name, and as it depends on the id alone it stays right when the mod changes position.
std::string mod_thumbnail_name(const std::string& mod_id) { return "?/mods/" + mod_id + "/thumb"; }

namespace mod_menu_detail {

// Expects tops in ascending order: the walk stops at the first entry that is not strictly closer,
// so later ones are never compared. With tops 0, 128 and 256, a probe of 200 has distances 200, 72
// and 56 and gives 2. A probe of 192 is 64 from both 128 and 256, and the tie stays with 1. An
// empty list gives 0, which callers must not take for an existing entry.
uint32_t nearest_entry(const std::vector<float>& tops, float probe) {
    if (tops.empty()) return 0;
    uint32_t best = 0;
    float distance = std::fabs(probe - tops[0]);
    while (best + 1 < tops.size()) {
        const float next = std::fabs(probe - tops[best + 1]);
        if (!(next < distance)) break;
        distance = next;
        ++best;
    }
    return best;
}

// Spacer i lies just before entry i, and target is the position the mod will have after the move.
// Moving down, the gap belongs after the target entry; moving up, before it. Dragging entry 1 to
// position 3 gives spacer 4, to position 0 gives spacer 0, and leaving it at 1 gives spacer 1, the
// gap opened when the drag began.
size_t drag_spacer_index(uint32_t dragged, uint32_t target) {
    return dragged < target ? size_t(target) + 1 : size_t(target);
}

// Moves the height towards the target at 1 dp per millisecond without passing it: from 0 towards
// 128, a step of 0.016 s gives 16, and the whole way takes 0.128 s. A negative time counts as
// zero. A height within 0.01 of the target becomes exactly the target, which lets the caller
// compare the two with != to know when to stop.
float step_spacer_height(float height, float target, double seconds) {
    const float reach = static_cast<float>(std::max(0.0, seconds) * 1000.0);
    if (height < target) {
        height = std::min(target, height + reach);
    } else {
        height = std::max(target, height - reach);
    }
    if (std::fabs(target - height) < 0.01f) height = target;
    return height;
}

// Returns false if the process could not be started, and then on_failure is not called. After a
// true return, on_failure is posted to the UI thread if the opener exits with a status other than
// 0 or is ended by a signal. A caller therefore handles the false return itself and gets at most
// one report per call. The wait runs on a detached thread, so whatever on_failure captures must
// outlive this call.
bool spawn_folder_opener(const char* opener, const std::string& folder, std::function<void()> on_failure) {
    char* argv[] = {const_cast<char*>(opener), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
    // Reaped when it exits, so that it leaves no zombie behind; an opener that finds no file
    // browser says so by its exit status.
    std::thread([pid, on_failure = std::move(on_failure)]() mutable {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // The callback is posted, not run here, because this is the waiting thread and the
        // callback may touch the UI. The lambda is mutable so that the callback can be moved out
        // of it.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) post_ui_work(std::move(on_failure));
    }).detach();
    return true;
}

} // namespace mod_menu_detail

// ModEntryView

ModEntryView::ModEntryView(ResourceId id, Element* parent) : Element(id, parent, event_mask(EventType::Update), "div") {
    const ContextId context = get_current_context();
    set_display(Display::Flex);
    set_flex_direction(FlexDirection::Row);
    set_width(100, Unit::Percent);
    set_height_auto();
    set_padding(4, Unit::Dp);
    set_border_left_width(2, Unit::Dp);
    set_border_color(ThemeColor::WhiteA5);
    set_background_color(ThemeColor::WhiteA5);
    set_cursor(Cursor::Pointer);
    set_color(ThemeColor::Text);

    checked_style.set_border_color(ThemeColor::BorderSolid);
    checked_style.set_color(ThemeColor::White);
    checked_style.set_background_color(ThemeColor::WhiteA20);
    hover_style.set_border_color(ThemeColor::BorderHard);
    checked_hover_style.set_border_color(ThemeColor::Text);
    focus_style.set_border_color(ThemeColor::SecondaryA80);

    thumbnail = context.create_element<Image>(this, "");
    thumbnail->set_width(120, Unit::Dp);
    thumbnail->set_height(120, Unit::Dp);
    thumbnail->set_min_width(120, Unit::Dp);
    thumbnail->set_min_height(120, Unit::Dp);
    thumbnail->set_background_color(ThemeColor::BGOverlay);

    text_body = make_div(context, this);
    text_body->set_width_auto();
    text_body->set_margin_left(16, Unit::Dp);
    text_body->set_padding_top(8, Unit::Dp);
    text_body->set_padding_bottom(8, Unit::Dp);
    // Long descriptions are cut at the thumbnail's height, so the text cannot make an entry taller
    // than the 128 dp that kDragGap counts on.
    text_body->set_max_height(120, Unit::Dp);
    text_body->set_overflow_y(Overflow::Hidden);
    // The texts take the room beside the thumbnail, not the room they would like: a long name
    // ends with an ellipsis on its one line, a long word of the description breaks.
    text_body->set_min_width(0, Unit::Dp);
    name_label = context.create_element<Label>(text_body, LabelStyle::Large);
    name_label->set_white_space(WhiteSpace::Nowrap);
    name_label->set_overflow_x(Overflow::Hidden);
    name_label->set_text_overflow(TextOverflow::Ellipsis);
    description_label = context.create_element<Label>(text_body, LabelStyle::Normal);
    description_label->set_overflow_wrap(OverflowWrap::BreakWord);
    description_label->set_margin_top(4, Unit::Dp);
    description_label->set_color(ThemeColor::TextDim);

    add_style(&checked_style, "checked");
    add_style(&hover_style, "hover");
    add_style(&checked_hover_style, {"checked", "hover"});
    add_style(&focus_style, "focus");
}

void ModEntryView::fill(const velkor::mods::ModDetails& details, const std::string& thumbnail_name, bool enabled) {
    name_label->set_text(details.display_name);
    description_label->set_text(details.short_description);
    thumbnail->set_src(thumbnail_name);
    // A mod that is off is shown at half opacity. mod_toggled sets the same two values without
    // refilling the entry, so change them in both places.
    set_opacity(enabled ? 1.0f : 0.5f);
}

void ModEntryView::process_event(const Event& event) {
    if (event.type == EventType::Update) detail::pulse_while_focused(*this, focus_style);
}

// ModEntryButton

ModEntryButton::ModEntryButton(ResourceId id, Element* parent, int32_t index)
    : Element(id, parent,
              event_mask(EventType::Click) | event_mask(EventType::Focus) | event_mask(EventType::Hover) |
                  event_mask(EventType::Drag),
              "div"),
      mod_index(index) {
    set_drag(Drag::Drag);
    enable_focus();
    view = get_current_context().create_element<ModEntryView>(this);
}

void ModEntryButton::process_event(const Event& event) {
    switch (event.type) {
    case EventType::Focus: {
        const bool active = std::get<EventFocus>(event.data).active;
        // Runs when the focus leaves as well as when it arrives, so an entry losing the focus also
        // reports its own index. The end of a drag in mod_dragged takes this into account by
        // moving the focus along with the mod.
        selected_callback(mod_index);
        view->set_style_enabled("focus", active);
        // The pulse runs in the view's own Update events, so a change of focus has to queue one
        // for the view to take notice.
        view->queue_update();
        if (active) scroll_into_view(false);
        break;
    }
    case EventType::Hover:
        view->set_style_enabled("hover", std::get<EventHover>(event.data).active);
        break;
    case EventType::Drag:
        drag_callback(mod_index, std::get<EventDrag>(event.data));
        break;
    default:
        break;
    }
}

// ModEntrySpacer

ModEntrySpacer::ModEntrySpacer(ResourceId id, Element* parent) : Element(id, parent, event_mask(EventType::Update), "div") {
    set_height(0, Unit::Dp);
    // The border is there from the start, only transparent. set_highlight then changes nothing but
    // colours, and lighting up a gap does not shift the entries around it.
    set_border_width(theme::border_width, Unit::Dp);
    set_border_color(ThemeColor::Transparent);
}

void ModEntrySpacer::set_target_height(float target) {
    target_height = target;
    // The clock restarts here. Otherwise the first step would count all the time since the last
    // animation and could jump straight to the target.
    last_step_ns = ui_time_ns();
    if (std::fabs(target - height) < 0.01f) {
        height = target;
        set_height(height, Unit::Dp);
    } else {
        queue_update();
    }
}

void ModEntrySpacer::set_height_now(float value) {
    height = value;
    // The target follows the height, so an Update still queued from a running animation finds
    // nothing left to do: it keeps this value and queues no further step.
    target_height = value;
    set_height(value, Unit::Dp);
}

void ModEntrySpacer::process_event(const Event& event) {
    if (event.type != EventType::Update) return;
    const int64_t now = ui_time_ns();
    const double seconds = static_cast<double>(now - last_step_ns) / 1e9;
    last_step_ns = now;
    height = mod_menu_detail::step_spacer_height(height, target_height, seconds);
    set_height(height, Unit::Dp);
    if (height != target_height) queue_update();
}

void ModEntrySpacer::set_highlight(bool on) {
    highlighted = on;
    if (on) {
        set_border_color(ThemeColor::PrimaryL);
        set_background_color(ThemeColor::PrimaryL, 63);
    } else {
        set_border_color(ThemeColor::Transparent);
        set_background_color(ThemeColor::Transparent);
    }
}

// ModMenu

ModMenu::ModMenu(ResourceId id, Element* parent) : Element(id, parent, event_mask(EventType::Update), "div") {
    const std::string current_game = get_game_mod_id();
    // Checked before g_menu is set. A constructor that throws gets no destructor call, so
    // registering first would leave g_menu pointing at a menu that was never made.
    if (current_game.empty()) {
        throw std::runtime_error("ModMenu created before game mod ID was set. call update_game_mod_id() first.");
    }
    game_mod_id = current_game;
    g_menu = this;
    const ContextId context = get_current_context();

    set_display(Display::Flex);
    set_position(Position::Relative);
    set_flex(1, 1, 100, Unit::Percent);
    set_flex_direction(FlexDirection::Column);
    set_align_items(AlignItems::Center);
    set_justify_content(JustifyContent::FlexStart);
    set_width(100, Unit::Percent);
    set_height(100, Unit::Percent);

    body = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    body->set_as_navigation_container(kRow);
    body->set_flex(1, 1, 100, Unit::Percent);
    body->set_width(100, Unit::Percent);
    body->set_height(100, Unit::Percent);

    list_column = context.create_element<Container>(body, FlexDirection::Column, JustifyContent::Center, 0u);
    list_column->set_as_navigation_container(kColumn);
    list_column->set_nav_selected(true);
    list_column->set_display(Display::Block);
    list_column->set_flex_basis(100, Unit::Percent);
    list_column->set_align_items(AlignItems::Center);
    list_column->set_height(100, Unit::Percent);
    list_column->set_background_color(ThemeColor::BGShadow);
    list_column->set_border_bottom_left_radius(16, Unit::Dp);
    // The dragged entry's view lies in the column, which clips it: dragged above or below the
    // list it does not cover the header or the footer.
    list_column->set_position(Position::Relative);
    list_column->set_overflow(Overflow::Hidden);

    list = context.create_element<ScrollContainer>(list_column, ScrollDirection::Vertical);

    details_panel = context.create_element<ModDetailsPanel>(body);
    details_panel->set_on_enable([this](bool enabled) { mod_toggled(enabled); });
    details_panel->set_on_configure([this] { mod_configure_requested(); });

    empty_message = context.create_element<Container>(this, FlexDirection::Column, JustifyContent::SpaceBetween, 0u);
    empty_message->set_flex(1, 1, 100, Unit::Percent);
    empty_message->set_display(Display::None);
    make_div(context, empty_message);
    context.create_element<Label>(empty_message, "You have no mods. Go get some!", LabelStyle::Huge);
    make_div(context, empty_message);

    folder_problem = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::Center, 0u);
    folder_problem->set_as_navigation_container(kRow);
    folder_problem->set_flex(1, 1, 100, Unit::Percent);
    folder_problem->set_width(100, Unit::Percent);
    folder_problem->set_align_items(AlignItems::Center);
    folder_problem->set_padding(20, Unit::Dp);
    folder_problem->set_gap(20, Unit::Dp);
    folder_problem->set_display(Display::None);
    folder_problem_label = context.create_element<Label>(folder_problem, LabelStyle::Large);
    // A long path breaks rather than pushing the button off the row.
    folder_problem_label->set_flex(0, 1);
    folder_problem_label->set_min_width(0, Unit::Dp);
    folder_problem_label->set_overflow_wrap(OverflowWrap::BreakWord);
    folder_problem_button = context.create_element<Button>(folder_problem, "Open Mods Folder", ButtonStyle::Tertiary, 72u);
    folder_problem_button->set_flex(0, 0);
    folder_problem_button->add_pressed_callback([this] { open_mods_folder(); });

    footer = context.create_element<Container>(this, FlexDirection::Row, JustifyContent::FlexStart, 0u);
    footer->set_as_navigation_container(kRow);
    footer->set_width(100, Unit::Percent);
    footer->set_align_items(AlignItems::Center);
    footer->set_background_color(ThemeColor::BGShadow);
    footer->set_border_top_width(theme::border_width, Unit::Dp);
    footer->set_border_top_color(ThemeColor::BorderSoft);
    footer->set_padding(20, Unit::Dp);
    footer->set_gap(20, Unit::Dp);
    footer->set_border_bottom_left_radius(16, Unit::Dp);
    footer->set_border_bottom_right_radius(16, Unit::Dp);
    install_button = context.create_element<Button>(footer, "Install Mods", ButtonStyle::Primary, 72u);
    install_button->add_pressed_callback([this] { open_install_dialog(); });
    Element* filler = make_div(context, footer);
    filler->set_flex(1, 0);
    filler->set_flex_basis_auto();
    refresh_button = context.create_element<IconButton>(footer, "icons/Reset.svg", ButtonStyle::Secondary, 72);
    refresh_button->add_pressed_callback([this] { refresh_mods(true); });
    open_folder_button = context.create_element<Button>(footer, "Open Mods Folder", ButtonStyle::Tertiary, 72u);
    open_folder_button->add_pressed_callback([this] { open_mods_folder(); });

    // One spare entry view stands in for whichever entry is dragged. It is a child of the column,
    // not of the scrolling list, and is placed absolutely, so its position does not change when
    // the list scrolls under it.
    drag_view = context.create_element<ModEntryView>(list_column);
    drag_view->set_display(Display::None);
    drag_view->set_position(Position::Absolute);
    drag_view->set_style_enabled("checked", true);

    // The modal outlives the menu, so a second menu takes over the one already made. After
    // shut_mod_config_modal_down the pointer is null again, and a new menu would make another.
    if (g_config_modal == nullptr) g_config_modal = Modal::create(ModalType::Default);
    // Toggles and moves reach "mods.json" on the mod system's save thread, after the menu's
    // call has returned: a write that fails there is told on the UI thread.
    velkor::mods::set_mods_config_failure_handler([](const std::filesystem::path&, const std::string& message) {
        post_ui_work([text = message] {
            open_info_prompt("Could not save the mod list", escape_rml_text(text), "OK", nullptr,
                             ButtonStyle::Tertiary);
        });
    });
    // The first list uses the mods already scanned. It also takes up a selection that refresh left
    // in g_select_after_refresh while no menu existed.
    refresh_mods(false);
}

ModMenu::~ModMenu() {
    // A newer menu may have registered itself before this one is destroyed. In that case both
    // g_menu and the failure handler belong to the newer one and must stay.
    if (g_menu == this) {
        g_menu = nullptr;
        velkor::mods::set_mods_config_failure_handler(nullptr);
    }
}

// Both lists are checked because they can differ in length: refresh_mods replaces mod_details
// before create_mod_list brings entry_buttons into line. An index of -1 means that nothing is
// selected.
bool ModMenu::is_selected_valid() const {
    return selected_index >= 0 && static_cast<size_t>(selected_index) < mod_details.size() &&
           static_cast<size_t>(selected_index) < entry_buttons.size();
}

// Needs the menu's context open, as the list is built in the current one. The order matters: the
// configuration page closes before a scan can free what it shows, and the old thumbnails are
// released before create_mod_list queues new ones under the same names. Once the game has started,
// no scan is made and the list is rebuilt from the mods already known.
void ModMenu::refresh_mods(bool rescan) {
    // The rebuilt list may select another mod, and a rescan frees the configurations.
    close_mod_configuration();
    for (const std::string& name : loaded_thumbnails) release_image(name);
    loaded_thumbnails.clear();
    if (rescan && !velkor::is_game_started()) velkor::mods::scan_mods();
    mod_details = velkor::mods::get_mod_details(game_mod_id);
    create_mod_list();
    // Taken and emptied in one step, so a request counts for one rebuild, even if the mod is not
    // found. When nothing matches, the first mod stays selected, as create_mod_list left it.
    const std::string wanted = std::exchange(g_select_after_refresh, {});
    for (size_t i = 0; i < mod_details.size() && !wanted.empty(); ++i) {
        if (mod_details[i].mod_id != wanted) continue;
        mod_selected(static_cast<int32_t>(i));
        entry_buttons[i]->scroll_into_view(false);
        break;
    }
}

void ModMenu::create_mod_list() {
    const ContextId context = get_current_context();
    // mod_details is already the new list here, while the entries are still the old ones. If 5
    // mods became 3 and entry 4 was selected, the test fails and its style is not cleared, which
    // does no harm: entry 4 is past the kept count and is removed below.
    if (is_selected_valid()) {
        entry_buttons[selected_index]->view->set_style_enabled("checked", false);
        entry_buttons[selected_index]->set_nav_selected(false);
    }
    selected_index = -1;
    // Entries at positions that still hold a mod are refilled rather than made again: making
    // and destroying thousands of elements was most of a rebuild. The closing spacers and the
    // entries past the new count go; nothing may point at them any more.
    const size_t kept = std::min(mod_details.size(), entry_buttons.size());
    if (kept == 0) {
        list->clear_children();
        entry_buttons.clear();
        entry_spacers.clear();
    }
    // Trimming to the kept count also takes away the two closing spacers, leaving the children as
    // spacer 0, entry 0, spacer 1, entry 1 and so on. New pairs can then simply be appended in
    // order.
    while (entry_spacers.size() > kept) {
        list->remove_child(entry_spacers.back()->get_resource_id(), true);
        entry_spacers.pop_back();
    }
    while (entry_buttons.size() > kept) {
        list->remove_child(entry_buttons.back()->get_resource_id(), true);
        entry_buttons.pop_back();
    }

    for (size_t i = 0; i < mod_details.size(); ++i) {
        const velkor::mods::ModDetails& details = mod_details[i];
        const std::string thumbnail = mod_thumbnail_name(details.mod_id);
        const std::vector<char>& bytes = velkor::mods::get_mod_thumbnail(details.mod_id);
        // A mod without thumbnail bytes queues no image. Those queued are remembered by name so
        // that the next refresh_mods can release them.
        if (!bytes.empty()) {
            queue_image_from_bytes(thumbnail, std::vector<uint8_t>(bytes.begin(), bytes.end()));
            loaded_thumbnails.insert(thumbnail);
        }
        ModEntryButton* button = nullptr;
        if (i < kept) {
            // A drag cut short by the rebuild leaves no hidden entry or open gap behind.
            button = entry_buttons[i];
            button->set_display(Display::Block);
            entry_spacers[i]->set_height_now(0);
            entry_spacers[i]->set_highlight(false);
        } else {
            entry_spacers.push_back(context.create_element<ModEntrySpacer>(list));
            // The index given here stays with the entry for as long as it exists. That holds
            // because entries never change places; only the mod shown in them does.
            button = context.create_element<ModEntryButton>(list, static_cast<int32_t>(i));
            button->selected_callback = [this](int32_t index) { mod_selected(index); };
            button->drag_callback = [this](int32_t index, const EventDrag& drag) { mod_dragged(index, drag); };
            entry_buttons.push_back(button);
        }
        button->view->fill(details, thumbnail, shows_enabled(details.mod_id));
    }
    // Two closing spacers give n + 2 spacers for n entries. Spacer n is the gap after the last
    // entry. Spacer n + 1 is never a drop target, as drag_spacer_index gives at most n, and serves
    // as extra room at the end during a drag.
    entry_spacers.push_back(context.create_element<ModEntrySpacer>(list));
    entry_spacers.push_back(context.create_element<ModEntrySpacer>(list));
    entry_tops.resize(entry_buttons.size());

    // A folder that cannot be read is named in place of the list; it holds no mods to list.
    const std::string folder_error = velkor::mods::get_mods_folder_error();
    folder_problem->set_display(folder_error.empty() ? Display::None : Display::Flex);
    folder_problem_label->set_text(
        folder_error.empty() ? std::string()
                             : velkor::mods::mods_folder_failure_text(velkor::mods::get_mods_directory(), folder_error));
    if (mod_details.empty()) {
        body->set_display(Display::None);
        empty_message->set_display(folder_error.empty() ? Display::Flex : Display::None);
    } else {
        body->set_display(Display::Flex);
        empty_message->set_display(Display::None);
        mod_selected(0);
    }
}

void ModMenu::mod_selected(int32_t index) {
    if (is_selected_valid()) {
        ModEntryButton* old = entry_buttons[selected_index];
        old->view->set_style_enabled("checked", false);
        old->set_nav_selected(false);
    }
    selected_index = index;
    // An index outside the list clears the selection and leaves the details panel as it was.
    if (!is_selected_valid()) {
        selected_index = -1;
        return;
    }
    const velkor::mods::ModDetails& details = mod_details[selected_index];
    const bool auto_enabled = velkor::mods::is_mod_auto_enabled(details.mod_id);
    const bool enabled = velkor::mods::is_mod_enabled(details.mod_id) || auto_enabled;
    const int32_t issue = velkor::mods::get_known_issue(details.mod_id);
    const bool has_issue = velkor::mods::has_known_issue(details.mod_id, details.version);
    const bool notice = auto_enabled || has_issue;
    // A mod that is auto enabled or has a known issue shows a notice and cannot be toggled. Other
    // mods can be toggled until the game starts, and after that only if they are runtime
    // toggleable. An auto-enabled mod thus appears as on with its toggle locked. process_event
    // applies the same conditions when the game starts later, so keep the two in step.
    const bool toggle_usable = !notice && (details.runtime_toggleable || !velkor::is_game_started());
    const bool configure_usable = !velkor::mods::get_mod_config_schema(details.mod_id).options.empty();
    details_panel->set_mod_details(details, mod_thumbnail_name(details.mod_id), enabled, toggle_usable, notice,
                                   configure_usable, static_cast<uint32_t>(issue));
    ModEntryButton* button = entry_buttons[selected_index];
    button->view->set_style_enabled("checked", true);
    button->set_nav_selected(true);
}

void ModMenu::mod_toggled(bool enabled) {
    if (!is_selected_valid()) return;
    velkor::mods::enable_mod(mod_details[selected_index].mod_id, enabled);
    // All entries are dimmed anew, not just the toggled one: shows_enabled also depends on auto
    // enabling, which may change for other mods with this switch.
    for (size_t i = 0; i < entry_buttons.size() && i < mod_details.size(); ++i) {
        entry_buttons[i]->view->set_opacity(shows_enabled(mod_details[i].mod_id) ? 1.0f : 0.5f);
    }
}

void ModMenu::mod_configure_requested() {
    if (!is_selected_valid() || g_config_modal == nullptr) return;
    const velkor::mods::ModDetails& details = mod_details[selected_index];
    velkor::config::Config* config = velkor::mods::get_mod_config(details.mod_id);
    if (config == nullptr) return;
    Modal* modal = g_config_modal;
    const ContextId previous = try_close_current_context();
    const ContextId context = modal->get_context();
    context.open();
    // The callback holds its own copy of the id, since details points into mod_details, which a
    // refresh replaces while the modal still has the callback.
    modal->set_on_close([mod_id = details.mod_id] { mod_configuration_closed(mod_id); });

    Container* header = modal->get_header()->left;
    header->set_padding(16, Unit::Dp);
    header->set_padding_left(20, Unit::Dp);
    header->set_gap(24, Unit::Dp);
    header->set_flex_grow(1);
    header->set_flex_shrink(1);
    header->set_flex_basis(100, Unit::Percent);
    header->clear_children();
    Button* back = context.create_element<Button>(header, "Back", ButtonStyle::Secondary, 48u);
    back->add_pressed_callback([modal] { modal->close(); });
    // The Back action works in two steps: the first press moves the focus to the Back button, and
    // a press while that button has the focus closes the modal.
    modal->add_footer_prompt(MenuAction::Back, [modal, back] {
        if (modal->get_context().get_focused_element() == back) {
            modal->close();
        } else {
            back->focus();
        }
    }, "");
    context.create_element<Label>(header, details.display_name, LabelStyle::Large);

    // The page of an earlier configuration goes before the new one is made.
    modal->get_body()->clear_children();
    context.create_element<ConfigPageOptionsMenu>(modal->get_body(), *config, false);
    context.close();
    if (previous != kNoContext) previous.open();
    modal->open();
    back->focus();
}

ModEntrySpacer* ModMenu::target_spacer(int32_t dragged, uint32_t target) const {
    const size_t index = mod_menu_detail::drag_spacer_index(static_cast<uint32_t>(dragged), target);
    return index < entry_spacers.size() ? entry_spacers[index] : nullptr;
}

void ModMenu::mod_dragged(int32_t index, const EventDrag& drag) {
    if (index < 0 || static_cast<size_t>(index) >= entry_buttons.size() ||
        static_cast<size_t>(index) >= mod_details.size()) {
        return;
    }
    ModEntryButton* button = entry_buttons[index];
    switch (drag.phase) {
    case DragPhase::Start: {
        const float column_top = list_column->get_absolute_top();
        // All measurements come before the entry is hidden, while the layout is still the
        // undisturbed one. entry_tops is not measured again during the drag, so the gaps that open
        // and close do not move the positions the target is chosen from.
        for (size_t i = 0; i < entry_buttons.size(); ++i) entry_tops[i] = entry_buttons[i]->get_offset_top();
        const float width = button->get_client_width();
        const float height = button->get_client_height();
        const float left = button->get_absolute_left();
        const float top = button->get_absolute_top();
        button->set_display(Display::None);
        button->view->set_style_enabled("focus", false);
        button->view->queue_update();
        const velkor::mods::ModDetails& details = mod_details[index];
        drag_view->set_display(Display::Flex);
        drag_view->fill(details, mod_thumbnail_name(details.mod_id), shows_enabled(details.mod_id));
        drag_view->set_left(0, Unit::Px);
        // The measured positions are absolute, while the view is placed within the column: an
        // entry at 300 in a column starting at 100 goes to 200. Measured values are in px, unlike
        // the spacers' heights in dp.
        drag_view->set_top(top - column_top, Unit::Px);
        drag_view->set_width(width, Unit::Px);
        drag_view->set_height(height, Unit::Px);
        drag_start_x = drag.x;
        drag_start_y = drag.y;
        drag_start_left = left;
        drag_start_top = top;
        drag_target_index = static_cast<uint32_t>(index);
        // Opened at once rather than animated, so the gap replaces the entry hidden above and the
        // entries below it keep their places.
        entry_spacers[index]->set_height_now(kDragGap);
        entry_spacers[index]->set_highlight(true);
        entry_spacers.back()->set_height_now(kDragGap);
        break;
    }
    case DragPhase::Move: {
        const float menu_top = get_absolute_top();
        const float dy = drag.y - drag_start_y;
        drag_view->set_left(0, Unit::Px);
        drag_view->set_top(drag_start_top + dy - list_column->get_absolute_top(), Unit::Px);
        // Turns the dragged entry's top into a position in the scrolled content, to compare with
        // entry_tops. With the list scrolled by 300, a start at 200, a move of 50 and the menu at
        // 100, the probe is 300 + 200 + 50 - 100 = 450.
        const float probe = list->get_scroll_top() + drag_start_top + dy - menu_top;
        const uint32_t nearest = mod_menu_detail::nearest_entry(entry_tops, probe);
        // While the target stays the same, the gaps are left alone, so small moves do not restart
        // the animation or scroll the list again.
        if (nearest == drag_target_index) break;
        if (ModEntrySpacer* old = target_spacer(index, drag_target_index)) {
            old->set_target_height(0);
            old->set_highlight(false);
        }
        drag_target_index = nearest;
        if (ModEntrySpacer* now = target_spacer(index, drag_target_index)) {
            now->set_target_height(kDragGap);
            now->scroll_into_view(true);
            now->set_highlight(true);
        }
        break;
    }
    case DragPhase::End: {
        button->set_display(Display::Block);
        button->view->set_style_enabled("checked", false);
        button->set_nav_selected(false);
        if (ModEntrySpacer* spacer = target_spacer(index, drag_target_index)) {
            spacer->set_height_now(0);
            spacer->set_highlight(false);
        }
        drag_view->set_display(Display::None);
        // drag_target_index is the mod's final position, so it needs no correction for the
        // direction of the move. The id is read before the next line replaces mod_details with the
        // new order. Refilling the entries is then enough: their number is unchanged and the
        // thumbnails are still loaded under the mods' names.
        velkor::mods::set_mod_index(game_mod_id, mod_details[index].mod_id, drag_target_index);
        mod_details = velkor::mods::get_mod_details(game_mod_id);
        for (size_t i = 0; i < entry_buttons.size() && i < mod_details.size(); ++i) {
            entry_buttons[i]->view->fill(mod_details[i], mod_thumbnail_name(mod_details[i].mod_id),
                                         shows_enabled(mod_details[i].mod_id));
        }
        // The focus, which the press gave the dragged entry, goes with the mod to its new place:
        // left where the mod was, it would select the mod now there once it moves on.
        if (drag_target_index < entry_buttons.size()) entry_buttons[drag_target_index]->focus();
        mod_selected(static_cast<int32_t>(drag_target_index));
        // For the last position the closing spacer is scrolled to instead, which brings the very
        // end of the list into view. It is closed only after that.
        if (drag_target_index + 1 < entry_buttons.size()) {
            entry_buttons[drag_target_index]->scroll_into_view(true);
        } else {
            entry_spacers.back()->scroll_into_view(true);
        }
        entry_spacers.back()->set_height_now(0);
        break;
    }
    default:
        break;
    }
}

void ModMenu::open_install_dialog() {
    open_file_dialog_multiple([](bool chosen, const std::list<std::filesystem::path>& paths) {
        if (!chosen || paths.empty()) return;
        const ContextId previous = try_close_current_context();
        drop_files(paths);
        // The installation showed the settings anew and may have left a prompt above them (an
        // error, the question before an overwrite): the focus comes back to the button.
        if (ModMenu* menu = get_mod_menu()) return_focus_to(config::get_modal_context_id(), menu->install_button);
        if (previous != kNoContext) previous.open();
    });
}

void ModMenu::open_mods_folder() {
    const std::string folder = velkor::mods::get_mods_directory().string();
    // Without a file browser the user is told where the folder is.
    const auto report = [folder] {
        std::fprintf(stderr, "[ERROR] Could not open the mods folder %s\n", folder.c_str());
        open_info_prompt("Could not open the mods folder", escape_rml_text(folder), "OK", nullptr,
                         ButtonStyle::Tertiary);
    };
    if (!mod_menu_detail::spawn_folder_opener("xdg-open", folder, report)) report();
}

void ModMenu::request_update(bool rescan) {
    // Only notes the request; the rebuild happens in process_event. Several requests made before
    // that Update lead to a single rebuild.
    update_requested = true;
    rescan_requested = rescan;
    queue_update();
}

void ModMenu::process_event(const Event& event) {
    if (event.type != EventType::Update) return;
    // An Update without a request, such as one from queue_mod_menu_update, skips the rebuild and
    // only brings the buttons and the toggle up to date with the state of the game.
    if (update_requested) {
        refresh_mods(rescan_requested);
        update_requested = false;
        rescan_requested = false;
    }
    const bool started = velkor::is_game_started();
    if (started) {
        install_button->set_enabled(false);
        refresh_button->set_enabled(false);
    }
    if (is_selected_valid()) {
        const velkor::mods::ModDetails& details = mod_details[selected_index];
        if (velkor::mods::is_mod_auto_enabled(details.mod_id) ||
            velkor::mods::has_known_issue(details.mod_id, details.version) ||
            (!details.runtime_toggleable && started)) {
            // This only ever locks the toggle. It becomes usable again through mod_selected, which
            // works the state out afresh for the mod it shows.
            details_panel->disable_toggle();
        }
    }
}

// Needs a context open on this thread and update_game_mod_id called beforehand, or the constructor
// throws. The new menu registers itself, so get_mod_menu returns it from then on.
ModMenu* create_mod_menu(Element* parent) { return get_current_context().create_element<ModMenu>(parent); }

ModMenu* get_mod_menu() { return g_menu; }

Modal* get_mod_config_modal() { return g_config_modal; }

void close_mod_configuration() {
    if (g_config_modal == nullptr) return;
    const ContextId previous = try_close_current_context();
    const ContextId context = g_config_modal->get_context();
    context.open();
    // Only an open modal is closed, but the body is emptied either way: a modal the user closed
    // earlier may still hold the page of its last configuration, which must go before the mod
    // system frees that configuration.
    if (g_config_modal->is_modal_open()) g_config_modal->close();
    g_config_modal->get_body()->clear_children();
    context.close();
    if (previous != kNoContext) previous.open();
}

void shut_mod_config_modal_down() {
    // Once the pointer is null, close_mod_configuration and mod_configure_requested return without
    // doing anything.
    close_mod_configuration();
    g_config_modal = nullptr;
}

namespace {

void refresh(bool rescan, const std::string& select) {
    // The mods tab asks for a first refresh before any menu or modal exists.
    if (g_menu == nullptr && !rescan) return;
    // The menu is made in the modal's context: with it open here, none is made meanwhile.
    in_modal_context([&] {
        g_select_after_refresh = select;
        // With a menu, the scan is left to its refresh_mods, which closes the configuration page
        // first. Without one, the scan runs here unless the game has started, and the selection
        // waits for the next menu to be made.
        if (g_menu != nullptr) {
            g_menu->request_update(rescan);
        } else if (!velkor::is_game_started()) {
            velkor::mods::scan_mods();
        }
    });
}

} // namespace

void refresh_mod_menu(bool rescan) { refresh(rescan, {}); }

void refresh_mod_menu_selecting(const std::string& mod_id) { refresh(true, mod_id); }

void queue_mod_menu_update() {
    if (g_menu == nullptr) return;
    in_modal_context([] { g_menu->queue_update(); });
}

} // namespace velkorui
