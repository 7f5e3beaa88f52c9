// The frame hook: the window's events, queued by the input layer, handed to docui on the present
// thread once per presented frame; controller buttons and the left stick as navigation keys with
// repeat; mouse or keyboard/controller mode; the shown contexts' updates and their drawing.
//
// Concurrency: the event queue takes events from any thread. Everything else here runs on the
// present thread inside the UI lock, with the lock of every shown context held bottom to top (the
// UI lock before a context's lock), so no game thread changes a shown tree while docui reads it.
// The mouse-active flag is the only value shared without a lock.
#include "ui_state.h"

#include "velkorui/config_tabs.h"
#include "velkorui/document.h"
#include "velkorui/element.h"
#include "velkorui/focus_order.h"
#include "velkorui/menu_actions.h"
#include "velkorui/menus.h"
#include "velkorui/render_hooks.h"
#include "velkorui/ui.h"
#include "velkorui/ui_docui.h"

#include "velkor/runtime.h"
#include "velkorinput/bindings.h"
#include "velkorinput/controllers.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"

#include <docui/context.h>
#include <docui/controls.h>
#include <docui/debugger.h>
#include <docui/element_document.h>
#include <docui/input.h>
#include <docui_sdl/sdl_backend.h>

#include <vlarn/render_interface.h>

#include <concurrentqueue/concurrentqueue.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace velkorui {

namespace {

constexpr int64_t kFirstRepeatTicks = 5'000'000; // 0.5 s in 100 ns ticks
constexpr int64_t kNextRepeatTicks = 500'000;    // 50 ms
constexpr float kStickPress = 0.5f;
constexpr float kStickRelease = 0.15f;
constexpr int kMouseModeDistance = 100;
constexpr uint32_t kToggleMenuInput = 18;

moodycamel::ConcurrentQueue<SDL_Event>& event_queue() {
    static auto* queue = new moodycamel::ConcurrentQueue<SDL_Event>(1024);
    return *queue;
}
// Made at static initialisation, so that the first event needs no allocation of the queue.
[[maybe_unused]] const bool g_queue_made = (event_queue(), true);

std::atomic<bool> g_mouse_active{true};

int64_t system_ticks() {
    using ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}
std::atomic<int64_t (*)()> g_clock{&system_ticks};

// Touched only by the frame hook. The repeat and the last size live in the UI state, so that a
// restarted UI neither repeats an old key nor keeps the old size.
struct FrameValues {
    bool hint_set = false;
    bool last_background_input = false;
};
FrameValues g_frame;

/// A general setting, or `fallback` in a program without the general settings (a test program).
bool general_setting(bool (*read)(), bool fallback) {
    try {
        return read();
    } catch (const std::runtime_error&) {
        return fallback;
    }
}

ContextId top_mouse_context(const UIState& state) {
    for (auto it = state.shown_contexts.rbegin(); it != state.shown_contexts.rend(); ++it) {
        if (it->id.captures_mouse()) return it->id;
    }
    return kNoContext;
}

docui::ElementDocument* document_of(const UIState& state, ContextId id) {
    for (auto it = state.shown_contexts.rbegin(); it != state.shown_contexts.rend(); ++it) {
        if (it->id == id) return it->document;
    }
    return nullptr;
}

bool any_captures_input(const UIState& state) {
    return std::any_of(state.shown_contexts.begin(), state.shown_contexts.end(),
                       [](const UIState::ShownContext& entry) { return entry.id.captures_input(); });
}

void send_key(UIState& state, int32_t keycode) {
    docui::Key key = docui::sdl::ConvertKey(keycode);
    if (key == docui::Key::Unknown && keycode >= SDLK_F15 && keycode <= SDLK_F24) {
        key = static_cast<docui::Key>(static_cast<int>(docui::Key::F15) + (keycode - SDLK_F15));
    }
    state.rml_context->ProcessKeyDown(key, 0);
}

/// Whether slot 0 or 1 of the profile binds the input to the button (any kind but none).
bool button_bound(int profile, uint32_t game_input, int32_t button) {
    if (profile < 0) return false;
    for (size_t slot = 0; slot < 2; ++slot) {
        const velkorinput::InputField& field =
            velkorinput::get_input_binding(profile, static_cast<velkorinput::GameInput>(game_input), slot);
        if (field.input_type != static_cast<uint32_t>(velkorinput::InputType::None) && field.input_id == button) {
            return true;
        }
    }
    return false;
}

/// The navigation key a controller button sends with player 1's controller profile; 0 for none.
int32_t key_of_button(int32_t button) {
    const int profile = velkorinput::get_player_profile_index(0, velkorinput::InputDevice::Controller);
    for (const MenuActionRow& row : menu_action_table) {
        if (button_bound(profile, row.game_input, button)) return row.sdl_keycode;
    }
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDLK_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
    default: return 0;
    }
}

/// Whether the button asks for the menu in the profile of the controller that pressed it.
bool button_opens_menu(const SDL_ControllerButtonEvent& event) {
    int profile;
    if (velkorinput::is_single_player_mode()) {
        profile = velkorinput::get_sp_controller_profile_index();
    } else {
        profile = velkorinput::get_controller_profile_index(velkorinput::get_controller_by_instance_id(event.which));
    }
    return button_bound(profile, kToggleMenuInput, event.button);
}

/// The context locks the frame hook holds; kept between frames so that a frame allocates nothing.
/// Released when the hook returns, before the UI lock.
struct HeldContexts {
    HeldLocks& locks;
    ~HeldContexts() { locks.clear(); }
};

struct FrameFlags {
    bool keyboard = false;
    bool controller = false;
    bool keys = false;
    bool mouse = false;
};

void handle_event(UIState& state, const SDL_Event& event, bool capturing, FrameFlags& flags) {
    const bool input_captured = any_captures_input(state);
    const bool mouse_captured = top_mouse_context(state) != kNoContext;

    if (event.type == SDL_CONTROLLERBUTTONUP && key_of_button(event.cbutton.button) == state.repeat_key) {
        state.repeat_key = 0;
    }
    if (capturing) return;

    bool to_docui = input_captured;
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) break;
        flags.keyboard = true;
        if (event.key.keysym.scancode == SDL_SCANCODE_F8 && general_setting(&config::get_debug_mode_enabled, false)) {
            docui::Debugger::SetVisible(!docui::Debugger::IsVisible());
        }
        flags.keys = true;
        break;
    case SDL_MOUSEMOTION: {
        if (!state.mouse_position_known) {
            // The first report of the pointer (the window appeared under it, or it entered the
            // window) tells where it lies; it is no move of the mouse.
            state.mouse_position_known = true;
            state.last_mouse_position[0] = state.first_mouse_position[0] = event.motion.x;
            state.last_mouse_position[1] = state.first_mouse_position[1] = event.motion.y;
        }
        if (!state.pointer_moved) {
            // Until the pointer moves, what lies under it does not look hovered beside the
            // focused element: the user has not pointed at it.
            if (event.motion.x == state.first_mouse_position[0] && event.motion.y == state.first_mouse_position[1]) {
                to_docui = false;
                break;
            }
            state.pointer_moved = true;
        }
        const double dx = event.motion.x - state.last_mouse_position[0];
        const double dy = event.motion.y - state.last_mouse_position[1];
        if (!state.mouse_mode && std::sqrt(dx * dx + dy * dy) < kMouseModeDistance) break;
        state.last_mouse_position[0] = event.motion.x;
        state.last_mouse_position[1] = event.motion.y;
        if (!state.controller_active) {
            flags.mouse = true;
            to_docui = mouse_captured;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        flags.mouse = true;
        to_docui = mouse_captured;
        break;
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: to_docui = mouse_captured; break;
    case SDL_CONTROLLERAXISMOTION: {
        const int axis = event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX   ? 0
                         : event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1
                                                                         : -1;
        if (axis < 0) break;
        const float t = event.caxis.value / 32768.0f;
        const int32_t key = axis == 1 ? (t < 0 ? SDLK_UP : SDLK_DOWN) : (t < 0 ? SDLK_LEFT : SDLK_RIGHT);
        if (std::fabs(t) > kStickPress) {
            if (!state.stick_held[axis]) {
                state.stick_held[axis] = true;
                if (input_captured) {
                    send_key(state, key);
                    state.repeat_key = key;
                    state.next_repeat = g_clock.load()() + kFirstRepeatTicks;
                }
            }
            flags.controller = true;
            flags.keys = true;
        } else if (std::fabs(t) < kStickRelease && state.stick_held[axis]) {
            state.stick_held[axis] = false;
            if (key == state.repeat_key) state.repeat_key = 0;
        }
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN: {
        const int32_t key = key_of_button(event.cbutton.button);
        if (key != 0 && input_captured) {
            send_key(state, key);
            state.repeat_key = key;
            state.next_repeat = g_clock.load()() + kFirstRepeatTicks;
        }
        flags.controller = true;
        flags.keys = true;
        break;
    }
    case SDL_USEREVENT:
        if (event.user.code == 0 || event.user.code == 1) state.stick_held[event.user.code] = true;
        break;
    default: break;
    }
    if (to_docui) docui::sdl::InputEventHandler(state.rml_context, get_main_window(), event);
}

/// Mouse mode shows no focus ring: the focused element is blurred, unless it is a text field
/// being edited, which keeps the keyboard until a click elsewhere, navigation or Escape.
void blur_focus_leaf(docui::ElementDocument* document) {
    docui::Element* leaf = document->GetFocusLeafNode();
    if (leaf == nullptr) return;
    const auto* field = dynamic_cast<const docui::ElementFormControlInput*>(leaf);
    if (field != nullptr && field->IsEditable()) return;
    leaf->Blur();
}

} // namespace

namespace detail {
void set_frame_clock(int64_t (*clock)()) { g_clock = clock != nullptr ? clock : &system_ticks; }
} // namespace detail

void queue_event(const SDL_Event& event) {
    // What the user does while a message box is up is aimed at the box, not at the interface
    // behind it: it would otherwise all happen once the box is closed. That holds for the keys
    // and the pointer's events the window stamped before the box returned, too, which reach
    // here only afterwards when the pump waited meanwhile (an event without a time is new).
    if (is_message_box_shown()) return;
    const bool key_or_mouse = event.type >= SDL_KEYDOWN && event.type <= SDL_MOUSEWHEEL;
    const uint32_t closed = get_message_box_closed_ticks();
    if (key_or_mouse && closed != 0 && event.common.timestamp != 0 && SDL_TICKS_PASSED(closed, event.common.timestamp)) {
        return;
    }
    event_queue().enqueue(event);
}

bool is_mouse_active() { return g_mouse_active.load(); }

bool is_controller_input_active() {
    return with_ui_state(false, [](const UIState& state) { return state.controller_active; });
}

docui::Element* find_autofocus_element(docui::Element* start) {
    docui::Element* e = start;
    docui::Element* first = nullptr;
    while (e != nullptr) {
        if (e->HasAttribute("autofocus")) return e;
        e = find_next_focusable(e, true);
        if (first == nullptr) {
            first = e;
        } else if (e == first) {
            return e;
        }
    }
    return nullptr;
}

void UIState::update_input_mode(bool mouse_input, bool key_input) {
    mode_changed = false;
    if (key_input || mouse_input) {
        if (key_input) {
            if (mouse_mode) {
                mouse_mode = false;
                mode_changed = true;
            }
        } else if (!mouse_mode) {
            mouse_mode = true;
            mode_changed = true;
        }
        mode_known = true;
        g_mouse_active.exchange(mouse_mode);
    } else if (mode_known) {
        g_mouse_active.exchange(mouse_mode);
    }

    const ContextId top = top_mouse_context(*this);
    if (top == kNoContext) return;
    docui::ElementDocument* document = document_of(*this, top);
    if (document == nullptr) return;
    docui::Element* window = document->GetElementById("window");
    if (window == nullptr) return;
    if (mouse_mode) {
        if (!window->HasAttribute("mouse-active")) window->SetAttribute("mouse-active", true);
    } else if (window->HasAttribute("mouse-active")) {
        window->RemoveAttribute("mouse-active");
    }
}

void UIState::update_focus(bool /*mouse_input*/, bool key_input) {
    const ContextId top = top_mouse_context(*this);
    if (top == kNoContext) return;
    docui::ElementDocument* document = document_of(*this, top);
    if (document == nullptr) return;
    if (key_input) {
        const bool opened = top.open_if_not_open();
        Element* focused = top.get_focused_element();
        if (focused == nullptr || focused->get_nav_state() != 1) {
            auto* root = dynamic_cast<Document*>(top.get_root_element());
            docui::Element* candidate =
                root != nullptr ? root->get_key_focus_candidate() : find_autofocus_element(document);
            if (candidate != nullptr) candidate->Focus(false);
        }
        if (opened) top.close();
        return;
    }
    if (controller_active) return;
    if (mouse_mode && mode_changed) blur_focus_leaf(document);
}

void activate_mouse_mode() {
    const ContextId reopen = try_close_current_context();
    {
        std::lock_guard lock(get_ui_lock());
        if (UIState* state = detail::ui_state()) {
            state->update_input_mode(true, false);
            const ContextId top = top_mouse_context(*state);
            if (top != kNoContext && !state->controller_active && state->mode_changed) {
                std::unique_lock held = top.hold_lock();
                if (docui::ElementDocument* document = document_of(*state, top)) blur_focus_leaf(document);
            }
        }
    }
    if (reopen != kNoContext) reopen.open();
}

void draw_hook(vlarn::RenderCommandList* list, vlarn::RenderFramebuffer* framebuffer) {
    // 1. Background input.
    const bool background = general_setting(&config::get_background_input_mode, false);
    if (!g_frame.hint_set || background != g_frame.last_background_input) {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, background ? "1" : "0");
        g_frame.hint_set = true;
    }
    g_frame.last_background_input = background;

    std::unique_lock ui_lock(get_ui_lock());
    UIState* state = detail::ui_state();
    if (state == nullptr) return;

    // 2. Launcher fallback: the launcher comes back as the user left it, the option that opened
    // the settings focused.
    if (state->shown_contexts.empty() && !velkor::is_game_started()) {
        detail::show_context_again(get_launcher_context_id());
    }

    // 3. Frame start.
    const ContextId modal = config::get_modal_context_id();
    const bool modal_shown = std::any_of(state->shown_contexts.begin(), state->shown_contexts.end(),
                                         [&](const UIState::ShownContext& e) { return e.id == modal; });
    const bool capturing = velkorinput::is_capturing_input();
    FrameFlags flags;
    static HeldLocks held_locks;
    const HeldContexts holding{held_locks};
    HeldLocks& held = holding.locks;
    hold_shown_contexts(*state, held);
    // Work posted for the UI thread (dialog answers among it) may show contexts.
    run_posted_ui_work();
    hold_shown_contexts(*state, held);

    // 4. Events, oldest first.
    SDL_Event event;
    while (event_queue().try_dequeue(event)) {
        // Escape at a prompt answers the prompt; it does not open the settings as well.
        const bool prompt_up = is_prompt_shown();
        handle_event(*state, event, capturing, flags);
        // Handlers may have shown further contexts.
        hold_shown_contexts(*state, held);
        if (!modal_shown && !prompt_up && velkor::is_game_started()) {
            const bool menu_button = event.type == SDL_CONTROLLERBUTTONDOWN && button_opens_menu(event.cbutton);
            const bool escape = event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE;
            if (menu_button || escape) {
                config::open_modal();
                hold_shown_contexts(*state, held);
            }
        }
    }

    // 5. Key repeat, at most once per frame.
    if (state->repeat_key != 0 && g_clock.load()() >= state->next_repeat) {
        send_key(*state, state->repeat_key);
        state->next_repeat += kNextRepeatTicks;
    }

    // 6 and 7. Device and mode.
    if (flags.keyboard || flags.controller || flags.mouse) state->controller_active = flags.controller;
    state->update_input_mode(flags.mouse, flags.keys);
    state->update_focus(flags.mouse, flags.keys);

    // 8. Updates and drawing.
    if (state->shown_contexts.empty()) return;
    if (is_context_shown(get_launcher_context_id())) update_launcher_menu();
    hold_shown_contexts(*state, held);
    // By index: an update may show or hide contexts.
    for (size_t i = 0; i < state->shown_contexts.size(); ++i) {
        const ContextId id = state->shown_contexts[i].id;
        id.open();
        id.process_updates();
        id.close();
    }
    if (framebuffer == nullptr || list == nullptr) {
        // No swap-chain image: everything but the drawing.
        state->rml_context->Update();
        return;
    }
    const int32_t width = static_cast<int32_t>(framebuffer->getWidth());
    const int32_t height = static_cast<int32_t>(framebuffer->getHeight());
    state->rml_context->SetDensityIndependentPixelRatio(static_cast<float>(height) / 1080.0f);
    state->render_interface.start(list, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    if (width != state->last_size[0] || height != state->last_size[1]) {
        state->rml_context->SetDimensions({width, height});
        state->last_size[0] = width;
        state->last_size[1] = height;
    }
    state->rml_context->Update();
    state->rml_context->Render();
    state->render_interface.end(list, framebuffer);
}

} // namespace velkorui
