// The UI's life inside the renderer: start-up in the init hook (docui, its interfaces, the
// context "main", fonts, base styles, the built-in menus), the device-reset and deinit hooks,
// and the stack of shown contexts.
//
// Concurrency: the UI lock guards the UI state pointer and everything in the state. Lock order:
// the UI lock, a context's lock, the registry lock; showing and hiding step out of the caller's
// open context before they take the UI lock.
#include "ui_state.h"
#include "menus/prompt_overlay.h"

#include "velkorui/base_styles.h"
#include "velkorui/color_markup.h"
#include "velkorui/config_tabs.h"
#include "velkorui/document.h"
#include "velkorui/element.h"
#include "velkorui/menus.h"
#include "velkorui/render_hooks.h"
#include "velkorui/theme.h"
#include "velkorui/ui.h"
#include "velkorui/ui_docui.h"

#include "ostrakern/error_handling.h"
#include "velkor/platform/host.h"
#include "qeld/file_dialog.h"
#include "qeld/platform.h"

#include <docui/context.h>
#include <docui/core.h>
#include <docui/debugger.h>
#include <docui/element_image.h>
#include <docui/element_document.h>
#include <docui/factory.h>
#include <docui/font_engine.h>
#include <docui/style_sheet.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace velkorui {

namespace {

constexpr const char* kEmojiFont = "NotoColorEmoji.ttf";
// Chinese, Japanese and Korean letters, which the text faces lack.
constexpr const char* kCjkFont = "wqy-microhei.ttc";
constexpr const char* kPromptFont = "promptfont/promptfont.ttf";

// Changed under the UI lock; atomic for the image queue, which takes no lock.
std::atomic<UIState*> g_ui_state{nullptr};

// Written by init_base_styles before documents are made; read when docui makes a document.
std::shared_ptr<docui::StyleSheetContainer> g_base_styles;

void load_font(const std::string& file, bool fallback) {
    const std::string path = get_asset_path(file).string();
    if (!docui::LoadFontFace(path, fallback, docui::kFontWeightAuto)) {
        std::printf("[WARN] Could not load the font %s\n", path.c_str());
        std::fflush(stdout);
    }
}

void load_fonts() {
    load_font(kEmojiFont, true);
    load_font(kCjkFont, true);
    load_font(kPromptFont, false);
    if (get_primary_font_file().empty()) {
        throw std::runtime_error("No primary font was registered with velkorui::register_primary_font");
    }
    load_font(get_primary_font_file(), false);
    for (const std::string& file : get_extra_font_files()) load_font(file, false);
}

/// Every document docui makes starts from its own rules, if any, followed by the base rules.
void on_document_created(docui::ElementDocument* document) {
    const std::shared_ptr<docui::StyleSheetContainer> base = g_base_styles;
    if (!base) return;
    if (const std::shared_ptr<docui::StyleSheetContainer> own = document->GetStyleSheetContainer()) {
        document->SetStyleSheetContainer(own->CombineStyleSheetContainer(*base));
    } else {
        document->SetStyleSheetContainer(base->CombineStyleSheetContainer(docui::StyleSheetContainer{}));
    }
}

[[noreturn]] void base_styles_unreadable(const fs::path& file) {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    // A build keeps the folder beside the program's own file: named when it is there.
    const fs::path beside = velkor::platform::executable_path().parent_path();
    const bool found_beside = !beside.empty() && fs::is_directory(beside / "assets", ec);
    // On lines of their own: the box does not wrap its text.
    const std::string text = "The interface cannot start: " + file.string() +
                             " could not be read.\nThe program looks for its \"assets\" folder in the folder it "
                             "was started from:\n" +
                             cwd.string() + "\nStart it from the folder that holds \"assets\"" +
                             (found_beside ? ":\n" + beside.string() + "\n" : std::string(" ")) + "or with scripts/run.";
    // The program ends after the box; a quit signal closes the box and ends it by that signal.
    message_box(text.c_str());
    velkor::platform::end_process_on_quit_signals();
    ostrakern::exit_with_status("lib/VelkorFrontend/velkorui/src/core/ui_runtime", __LINE__, "init_base_styles", 1);
}

/// Shuts docui down and forgets its context.
void shut_docui_down() {
    docui::Debugger::Shutdown();
    docui::Shutdown();
    set_ui_docui_context(nullptr);
}

/// The topmost shown context that captures the mouse, or kNoContext. Under the UI lock.
ContextId top_mouse_context(const UIState& state) {
    for (auto it = state.shown_contexts.rbegin(); it != state.shown_contexts.rend(); ++it) {
        if (it->id.captures_mouse()) return it->id;
    }
    return kNoContext;
}

bool on_stack(const UIState& state, ContextId id) {
    return std::any_of(state.shown_contexts.begin(), state.shown_contexts.end(),
                       [&](const UIState::ShownContext& entry) { return entry.id == id; });
}

/// Gives the focus back to a context that became the top one: its last focused element (as
/// read before the focus moved) when it can take focus, else its autofocus element. Under the
/// UI lock.
void restore_focus(ContextId id, Element* last) {
    std::unique_lock held = id.hold_lock();
    if (last != nullptr && last->get_nav_state() == 1) {
        last->focus();
    } else if (Element* autofocus = id.get_autofocus_element()) {
        autofocus->focus();
    }
}

} // namespace

UIState::UIState(SDL_Window* window, vlarn::RenderInterface* render_interface_, vlarn::RenderDevice* device) {
    system_interface = std::make_unique<docui::sdl::SystemInterfaceSDL>(window);
    render_interface.init(render_interface_, device);
    docui::SetSystemInterface(system_interface.get());
    docui::SetRenderInterface(render_interface.get_rml_interface());
    docui::Initialise();
    install_color_parser();
    register_color_element();
    int width = 0, height = 0;
    get_window_size(width, height);
    rml_context = docui::CreateContext("main", {width, height});
    set_ui_docui_context(rml_context);
    docui::Debugger::Initialise(rml_context);
    try {
        load_fonts();
    } catch (...) {
        shut_docui_down();
        docui::SetSystemInterface(nullptr);
        docui::SetRenderInterface(nullptr);
        throw;
    }
}

UIState::~UIState() = default;

namespace detail {
UIState* ui_state() { return g_ui_state; }
} // namespace detail

void init_hook(vlarn::RenderInterface* render_interface, vlarn::RenderDevice* device) {
    auto state = std::make_unique<UIState>(get_main_window(), render_interface, device);
    // The draw hook has not run yet, so no lock is needed.
    delete g_ui_state.exchange(state.release());
    init_base_styles(get_asset_path("velkor.rcss"));
    init_launcher_menu();
    init_prompt_context();
    init_assign_players_modal();
    config::init_modal();
}

void deinit_hook() {
    // Every way of quitting ends here: a file chooser still open goes with the program, and
    // the settings shown in the modals are saved, a mod's configuration before the settings
    // modal it returns to.
    QELD::fileDialogQuit();
    shut_mod_config_modal_down();
    config::shut_modal_down();
    detail::forget_prompt_context();
    destroy_all_contexts();
    std::lock_guard lock(get_ui_lock());
    // docui gives its textures back through the render interface as it shuts down.
    if (docui::IsInitialised()) shut_docui_down();
    docui::SetSystemInterface(nullptr);
    docui::SetRenderInterface(nullptr);
    if (UIState* state = g_ui_state) state->render_interface.reset();
    delete g_ui_state.exchange(nullptr);
}

void device_reset_hook(vlarn::RenderInterface* render_interface, vlarn::RenderDevice* device) {
    std::lock_guard lock(get_ui_lock());
    if (UIState* state = g_ui_state) state->render_interface.set_device(render_interface, device);
}

void register_render_hooks() {
    QELD::setRenderHooks(&init_hook, &draw_hook, &deinit_hook);
    QELD::setRenderHookDeviceReset(&device_reset_hook);
}

// Base styles.

std::string make_base_style_sheet(const TypographyPreset& typography, const std::string& font_family) {
    static const std::string fixed = R"(
*, *:before, *:after {
  box-sizing: border-box;
}

div, p, h1 { display: block; }

em { font-style: italic; }
strong { font-weight: bold; }
select { text-align: left; }

p { text-align: left; }

input.text,
input.password,
select,
textarea {
  height: auto;
}

input.radio {
  flex: 0;
  width: 0dp;
  nav-up: auto;
  nav-right: auto;
  nav-down: auto;
  nav-left: auto;
  tab-index: auto;
  focus: auto;
}

input.checkbox {
  width: 20dp;
  height: 20dp;
  nav-up: auto;
  nav-right: auto;
  nav-down: auto;
  nav-left: auto;
  tab-index: auto;
  focus: auto;
}

scrollbarvertical, scrollbarhorizontal {
  margin: 0;
  border: 0;
}
scrollbarvertical slidertrack, scrollbarhorizontal slidertrack {
  background: PrimaryL;
  opacity: 0.05;
}
scrollbarvertical sliderbar, scrollbarhorizontal sliderbar {
  border-radius: 5dp;
  background: PrimaryL;
  opacity: 0.1;
}
scrollbarvertical sliderbar:hover:not(:active), scrollbarhorizontal sliderbar:hover:not(:active) {
  opacity: 0.2;
}
scrollbarvertical sliderbar:active, scrollbarhorizontal sliderbar:active {
  opacity: 0.3;
}
scrollbarvertical sliderarrowdec, scrollbarvertical sliderarrowinc, scrollbarhorizontal sliderarrowdec, scrollbarhorizontal sliderarrowinc {
  width: 0;
  height: 0;
}

scrollbarvertical {
  width: 12dp;
}
scrollbarvertical slidertrack {
  width: 12dp;
}
scrollbarvertical sliderbar {
  width: 12dp;
}

scrollbarhorizontal {
  height: 12dp;
}
scrollbarhorizontal slidertrack {
  height: 12dp;
}
scrollbarhorizontal sliderbar {
  height: 12dp;
}
)";
    auto whole = [](float value) { return std::to_string(static_cast<long long>(value)); };
    const std::string body = "body {\n  width: 100%;\n  height: 100%;\n  color: Text;\n  font-size: " +
                             whole(typography.size) + "dp;\n  letter-spacing: " + whole(typography.letter_spacing) +
                             "dp;\n  line-height: " + whole(typography.line_height) +
                             "dp;\n  font-style: " + (typography.style != FontStyle::Normal ? "italic" : "normal") +
                             ";\n  font-weight: " + std::to_string(typography.weight) + ";\n  font-family: \"" +
                             font_family + "\";\n}\n";
    return body + "\n" + fixed;
}

const std::string& get_base_style_sheet() {
    static std::string sheet;
    if (sheet.empty()) sheet = make_base_style_sheet(get_typography(Typography::Body), get_primary_font_family());
    return sheet;
}

void init_base_styles(const fs::path& file) {
    docui::StreamMemory built_in(get_base_style_sheet());
    built_in.SetSourceURL("velkorui base styles");
    std::shared_ptr<docui::StyleSheetContainer> base = docui::Factory::InstanceStyleSheetStream(built_in);
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    if (!in || !fs::is_regular_file(file, ec)) base_styles_unreadable(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) base_styles_unreadable(file);
    docui::StreamMemory own(text);
    own.SetSourceURL(file.string());
    base->MergeStyleSheetContainer(*docui::Factory::InstanceStyleSheetStream(own));
    g_base_styles = std::move(base);
    docui::SetDocumentCreatedCallback(&on_document_created);
}

std::shared_ptr<const docui::StyleSheetContainer> get_base_style_container() { return g_base_styles; }

// Shown contexts.

namespace {

void show(ContextId id, bool focus_as_left) {
    const ContextId reopen = try_close_current_context();
    {
        std::lock_guard lock(get_ui_lock());
        if (UIState* state = g_ui_state) {
            if (on_stack(*state, id)) message_box("Attemped to show the same context twice");
            docui::ElementDocument* document = id.get_document();
            state->shown_contexts.push_back({id, document});
            // A game thread may be building this context: docui touches it under its lock. The
            // focus change reaches the other shown contexts, so all are held, in stack order.
            HeldLocks held;
            hold_shown_contexts(*state, held);
            document->PullToFront();
            document->Show(docui::FocusFlag::Auto);
            if (!state->mouse_mode) {
                if (focus_as_left) {
                    restore_focus(id, id.get_last_focused_element());
                } else if (Element* autofocus = id.get_autofocus_element()) {
                    autofocus->focus();
                }
            }
        }
    }
    if (reopen != kNoContext) reopen.open();
}

} // namespace

void show_context(ContextId id) { show(id, false); }

void detail::show_context_again(ContextId id) { show(id, true); }

void hide_context(ContextId id) {
    const ContextId reopen = try_close_current_context();
    {
        std::lock_guard lock(get_ui_lock());
        if (UIState* state = g_ui_state) {
            const ContextId top = top_mouse_context(*state);
            // The focus moves within the shown contexts: all are held, in stack order.
            HeldLocks held;
            hold_shown_contexts(*state, held);
            if (!on_stack(*state, id)) held.emplace_back(id, id.hold_lock());
            auto& stack = state->shown_contexts;
            const auto kept = std::remove_if(stack.begin(), stack.end(),
                                             [&](const UIState::ShownContext& entry) { return entry.id == id; });
            const bool found = kept != stack.end();
            stack.erase(kept, stack.end());
            if (!found) message_box("Attemped to hide a context that isn't shown");
            // The element to give the focus back to is read first: hiding the document moves
            // docui's focus into the documents still shown, which the context below records as
            // its own focus.
            const ContextId new_top = id == top ? top_mouse_context(*state) : kNoContext;
            Element* last = new_top != kNoContext ? new_top.get_last_focused_element() : nullptr;
            id.get_document()->Hide();
            // Done before the caller's context is reopened, so that the lock order holds.
            if (new_top != kNoContext) restore_focus(new_top, last);
        }
    }
    if (reopen != kNoContext) reopen.open();
}

void hide_all_contexts() {
    const ContextId reopen = try_close_current_context();
    {
        std::lock_guard lock(get_ui_lock());
        if (UIState* state = g_ui_state) {
            HeldLocks held;
            hold_shown_contexts(*state, held);
            for (const UIState::ShownContext& entry : state->shown_contexts) entry.document->Hide();
            state->shown_contexts.clear();
        }
    }
    if (reopen != kNoContext) reopen.open();
}

void return_focus_to(ContextId context, Element* element) {
    const ContextId reopen = try_close_current_context();
    {
        std::lock_guard lock(get_ui_lock());
        if (UIState* state = g_ui_state) {
            HeldLocks held;
            hold_shown_contexts(*state, held);
            if (!on_stack(*state, context)) held.emplace_back(context, context.hold_lock());
            if (top_mouse_context(*state) == context) {
                element->focus();
            } else if (auto* root = dynamic_cast<Document*>(context.get_root_element())) {
                root->set_last_focused_element(element);
            }
        }
    }
    if (reopen != kNoContext) reopen.open();
}

void hold_shown_contexts(const UIState& state, HeldLocks& held) {
    for (const UIState::ShownContext& entry : state.shown_contexts) {
        const bool already = std::any_of(held.begin(), held.end(), [&](const auto& h) { return h.first == entry.id; });
        if (!already) held.emplace_back(entry.id, entry.id.hold_lock());
    }
}

bool is_context_shown(ContextId id) {
    return with_ui_state(false, [&](const UIState& state) { return on_stack(state, id); });
}

bool is_context_capturing_input() {
    return with_ui_state(false, [](const UIState& state) {
        return std::any_of(state.shown_contexts.begin(), state.shown_contexts.end(),
                           [](const UIState::ShownContext& entry) { return entry.id.captures_input(); });
    });
}

bool is_context_capturing_mouse() {
    return with_ui_state(false, [](const UIState& state) { return top_mouse_context(state) != kNoContext; });
}

// Named images.

void queue_image_from_bytes(const std::string& name, std::vector<uint8_t>&& bytes) {
    if (UIState* state = g_ui_state) state->render_interface.queue_image_from_bytes(name, std::move(bytes));
}

void queue_image_from_rgba32(const std::string& name, std::vector<uint8_t>&& pixels, uint32_t width,
                             uint32_t height) {
    if (UIState* state = g_ui_state) {
        state->render_interface.queue_image_from_rgba32(name, std::move(pixels), width, height);
    }
}

void queue_forget_image(const std::string& name) {
    if (UIState* state = g_ui_state) state->render_interface.queue_forget_image(name);
}

bool release_image(const std::string& name) {
    const ContextId reopen = try_close_current_context();
    bool released = false;
    {
        // docui's texture table has no lock of its own.
        std::lock_guard lock(get_ui_lock());
        if (docui::IsInitialised()) released = docui::ReleaseTexture(name);
    }
    if (reopen != kNoContext) reopen.open();
    return released;
}

} // namespace velkorui
