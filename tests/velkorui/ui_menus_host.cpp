// ui_menus_host: the menus in a window on Vulkan, drawn by the UI's init, draw and deinit hooks on
// the present path, stepping through a fixed series of states for screenshots.
//
//   ui_menus_host --states settings|controls|mods --config DIR --go DIR [--packages DIR]
//
// Runs in a working folder whose "assets" hold the style sheet and fonts; settings are kept in
// the config DIR. After each state has been on screen for a few frames it prints
//   ui_menus_host: showing NAME on DISPLAY
// and keeps presenting until the file NAME appears in the go DIR. At the end it prints the
// number of validation messages. Exit status: 0 done, 2 usage, 3 no display, 4 no device,
// 5 a failed frame, 6 no go file within a minute.
//
// settings: "general" (the modal at General, a row's description shown), "graphics" (Graphics with one
// option staged, its description shown),
// "prompt" (the close icon pressed: the Apply/Discard prompt).
// controls: "single" (the single-player controls page), "cards" (multiplayer with a keyboard
// and a virtual controller player), "assign" (the assignment modal with both joined).
// mods: "empty" (the Mods tab of a game without mods), "three" (the packages of the --packages DIR
// installed and rescanned, "alpha" enabled), "modes" (Start Game on the launcher: the game-mode menu).
#include "qeld/application_window.h"
#include "qeld/platform.h"
#include "velkor/game.h"
#include "velkor/mods.h"
#include "velkor/runtime.h"
#include "velkorinput/events.h"
#include "velkorinput/host.h"
#include "velkorinput/players.h"
#include "velkorinput/profiles.h"
#include "velkorui/config_options_menu.h"
#include "velkorui/config_tabs.h"
#include "velkorui/controls_page.h"
#include "velkorui/launcher.h"
#include "velkorui/menus.h"
#include "velkorui/modal.h"
#include "velkorui/render_hooks.h"
#include "velkorui/theme.h"
#include "velkorui/ui.h"
#include "vlarn/render_interface.h"
#include "vlarn/vulkan_device.h"
#include "vlarn/vulkan_interface.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFramesPerState = 6;

std::atomic<int> g_validation_messages{0};
std::atomic<int64_t> g_frames{0};

/// The mods series' animation clock: three seconds a frame, so that animations end within a
/// frame and every 750 ms focus pulse is at the same phase in each screenshot.
int64_t frame_clock() { return g_frames.load() * 3'000'000'000; }

VKAPI_ATTR VkBool32 VKAPI_CALL on_validation(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT,
                                             const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    if (severity >= VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) {
        ++g_validation_messages;
        std::fprintf(stderr, "ui_menus_host: Vulkan validation message: %s\n", data->pMessage);
    }
    return VK_FALSE;
}

void click(velkorui::Element* element) {
    element->dispatch_event({velkorui::EventType::Click, velkorui::EventClick{0, 0}});
}

/// A virtual game controller, opened by the input layer as a user's pad would be.
struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    bool attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = 0x1234;
        desc.product_id = 0x0003;
        desc.name = "Test Pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return false;
        joystick = SDL_JoystickOpen(index);
        return joystick != nullptr;
    }
    void press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick, button, 1);
        SDL_JoystickUpdate();
        velkorinput::poll_events();
        SDL_JoystickSetVirtualButton(joystick, button, 0);
        SDL_JoystickUpdate();
        velkorinput::poll_events();
    }
};

void push_key(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
    velkorinput::poll_events();
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    velkorinput::poll_events();
}

/// An event after a commit lets the input layer close the assignment modal.
void pump_close() {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    velkorinput::poll_events();
}

/// Player 0 joins on the keyboard, player 1 on the pad.
bool join_two_players(VirtualPad& pad) {
    velkorinput::start_player_assignment();
    push_key(SDL_SCANCODE_RETURN);
    pad.press(SDL_CONTROLLER_BUTTON_A);
    return velkorinput::get_player_count(true) == 2;
}

/// The options page the modal shows.
velkorui::ConfigPageOptionsMenu* shown_page() {
    return dynamic_cast<velkorui::ConfigPageOptionsMenu*>(velkorui::config::get_modal()->get_body()->get_children()[0]);
}

velkorui::ConfigOptionElement* row_of(const std::string& option_id) {
    velkorui::ConfigPageOptionsMenu* page = shown_page();
    if (page == nullptr) return nullptr;
    for (velkorui::ConfigOptionElement* row : page->get_rows()) {
        if (row->option_id == option_id) return row;
    }
    return nullptr;
}

/// Shows the option's description in the panel, as hovering its row does, with the modal's
/// context open.
bool describe(const std::string& option_id) {
    const velkorui::ContextId modal = velkorui::config::get_modal_context_id();
    modal.open();
    const bool found = row_of(option_id) != nullptr;
    if (found) shown_page()->show_option_description(option_id);
    modal.close();
    return found;
}

struct State {
    std::string name;
    std::function<bool()> enter; // false: the state could not be reached
    std::function<bool()> laid_out = [] { return true; }; // then, with the layout on screen
};

std::vector<State> settings_states() {
    return {
        {"general",
         [] {
             velkorui::config::select_tab("general");
             velkorui::config::open_modal();
             return true;
         },
         [] { return describe("rumble_strength"); }},
        {"graphics",
         [] {
             velkorui::config::select_tab("graphics");
             return true;
         },
         [] {
             // The aspect ratio's other choice, as its row sets it when clicked.
             velkor::config::Config& graphics = velkorui::config::get_config("graphics");
             const uint32_t now = std::get<uint32_t>(graphics.get_option_value("ar_option"));
             const velkorui::ContextId modal = velkorui::config::get_modal_context_id();
             modal.open();
             velkorui::ConfigOptionElement* row = row_of("ar_option");
             if (row != nullptr) {
                 const auto& choices =
                     std::get<velkor::config::ConfigOptionEnumDetails>(graphics.get_option_by_index(row->option_index).details)
                         .options;
                 for (const auto& choice : choices) {
                     if (choice.value == now) continue;
                     shown_page()->set_option_from_row("ar_option", choice.value);
                     break;
                 }
                 row->update_value();
             }
             modal.close();
             return row != nullptr && graphics.has_unapplied_changes() && describe("ar_option");
         }},
        {"prompt",
         [] {
             // The header's icons: Quit, then close.
             click(velkorui::config::get_modal()->get_header()->right->get_children()[1]);
             return velkorui::config::get_modal()->is_modal_open();
         }},
    };
}

std::vector<State> controls_states(VirtualPad& pad) {
    return {
        {"single",
         [] {
             velkorinput::set_single_player_mode(true);
             velkorui::config::select_tab("controls");
             velkorui::config::open_modal();
             return true;
         }},
        {"cards",
         [&pad] {
             if (!pad.attach()) return false;
             velkorinput::poll_events();
             velkorinput::set_single_player_mode(false);
             if (!join_two_players(pad)) return false;
             velkorinput::commit_player_assignment();
             pump_close();
             velkorui::refresh_controls_page();
             return true;
         }},
        {"assign",
         [&pad] {
             if (!join_two_players(pad)) return false;
             velkorui::open_assign_players_modal();
             return true;
         }},
    };
}

/// The game the mods series lists mods of; its ROM counts as checked.
constexpr const char* kModGame = "testgame";

std::vector<State> mods_states(const fs::path& packages) {
    return {
        {"empty",
         [] {
             velkorui::config::select_tab("mods");
             velkorui::config::open_modal();
             return true;
         }},
        {"three",
         [packages] {
             std::error_code error;
             for (const fs::directory_entry& entry : fs::directory_iterator(packages, error)) {
                 fs::copy_file(entry.path(), velkor::mods::get_mods_directory() / entry.path().filename(), error);
                 if (error) return false;
             }
             velkor::mods::scan_mods();
             velkor::mods::enable_mod("alpha", true);
             velkorui::refresh_mod_menu(false);
             return velkor::mods::get_mod_details(kModGame).size() == 3;
         }},
        {"modes",
         [] {
             velkorui::config::get_modal()->close();
             const velkorui::ContextId launcher = velkorui::get_launcher_context_id();
             if (!velkorui::is_context_shown(launcher)) velkorui::show_context(launcher);
             launcher.open();
             click(velkorui::get_launcher_menu()->get_game_options_menu()->get_start_option());
             launcher.close();
             return velkorui::get_launcher_menu()->get_game_mode_menu() != nullptr && !velkor::is_game_started();
         }},
    };
}

/// A game whose mods the Mods tab lists, with the mod system pointed at the config folder.
void register_mod_game() {
    velkor::GameEntry entry;
    entry.internal_name = "HOSTGAME";
    entry.display_name = "Host Game";
    entry.game_id = kModGame;
    entry.mod_game_id = kModGame;
    velkor::register_game(entry);
    velkor::mark_rom_valid(kModGame);
    velkor::mods::init_mod_paths();
    velkor::mods::scan_mods();
}

struct Presenter {
    vlarn::RenderDevice* device;
    vlarn::RenderCommandQueue* queue;
    vlarn::RenderCommandList* list;
    vlarn::RenderCommandFence* fence;
    vlarn::RenderCommandSemaphore* acquired;
    std::vector<std::unique_ptr<vlarn::RenderCommandSemaphore>>& drawn;
    vlarn::RenderSwapChain* swap_chain;

    /// Input, then the UI's draw hook into the next swap-chain image, presented.
    bool frame() {
        ++g_frames;
        velkorinput::poll_events();
        uint32_t index = 0;
        if (!swap_chain->acquireTexture(acquired, &index)) return false;
        while (drawn.size() <= index) drawn.push_back(device->createCommandSemaphore());
        vlarn::RenderTexture* texture = swap_chain->getTexture(index);
        const vlarn::RenderTexture* attachments[] = {texture};
        vlarn::RenderFramebufferDescription description;
        description.colorAttachments = attachments;
        description.colorAttachmentsCount = 1;
        const std::unique_ptr<vlarn::RenderFramebuffer> framebuffer = device->createFramebuffer(description);
        list->begin();
        vlarn::RenderTextureBarrier to_colour = {texture, vlarn::RenderTextureLayout::COLOR_WRITE};
        list->barriers(vlarn::RenderBarrierStage::GRAPHICS, nullptr, 0, &to_colour, 1);
        list->setFramebuffer(framebuffer.get());
        const float clear[4] = {0.02f, 0.02f, 0.03f, 1.0f};
        list->clearColor(0, clear, nullptr, 0);
        QELD::getRenderHookDraw()(list, framebuffer.get());
        vlarn::RenderTextureBarrier to_present = {texture, vlarn::RenderTextureLayout::PRESENT};
        list->barriers(vlarn::RenderBarrierStage::NONE, nullptr, 0, &to_present, 1);
        list->end();
        const vlarn::RenderCommandList* lists[] = {list};
        vlarn::RenderCommandSemaphore* waits[] = {acquired};
        vlarn::RenderCommandSemaphore* signals[] = {drawn[index].get()};
        queue->executeCommandLists(lists, 1, waits, 1, signals, 1, fence);
        queue->waitForCommandFence(fence);
        vlarn::RenderCommandSemaphore* present_waits[] = {drawn[index].get()};
        return swap_chain->present(index, present_waits, 1);
    }
};

/// Each state shown for a few frames, announced, and held until its go file appears.
int run_states(Presenter& presenter, const std::vector<State>& states, const fs::path& go) {
    const char* display = std::getenv("DISPLAY");
    for (const State& state : states) {
        if (!state.enter()) {
            std::fprintf(stderr, "ui_menus_host: state %s could not be reached\n", state.name.c_str());
            return 5;
        }
        for (int i = 0; i < kFramesPerState; ++i) {
            if (i == kFramesPerState / 2 && !state.laid_out()) {
                std::fprintf(stderr, "ui_menus_host: state %s could not be completed\n", state.name.c_str());
                return 5;
            }
            if (!presenter.frame()) return 5;
        }
        std::printf("ui_menus_host: showing %s on %s\n", state.name.c_str(), display != nullptr ? display : "");
        std::fflush(stdout);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!fs::exists(go / state.name)) {
            if (std::chrono::steady_clock::now() > deadline) return 6;
            if (!presenter.frame()) return 5;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string which;
    fs::path config, go, packages;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string argument = argv[i];
        if (argument == "--states") which = argv[i + 1];
        else if (argument == "--config") config = argv[i + 1];
        else if (argument == "--go") go = argv[i + 1];
        else if (argument == "--packages") packages = argv[i + 1];
    }
    if ((which != "settings" && which != "controls" && which != "mods") || config.empty() || go.empty() ||
        (which == "mods" && packages.empty())) {
        std::fprintf(stderr, "usage: ui_menus_host --states settings|controls|mods --config DIR --go DIR "
                             "[--packages DIR]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "ui_menus_host: no display (%s)\n", SDL_GetError());
        return 3;
    }
    velkorui::programconfig::set_program_name("Gorvanda: Velkored");
    velkorui::register_primary_font("VelkorSans-Regular.ttf", "DejaVu Sans");
    velkorui::register_extra_font("VelkorSans-Bold.ttf");
    velkor::set_config_path(config);
    velkorui::config::create_general_tab({true, true, true}, "General");
    velkorui::config::create_controls_tab("Controls");
    velkorui::config::create_graphics_tab("Graphics");
    velkorui::config::create_sound_tab("Sound");
    if (which == "mods") {
        velkorui::detail::set_ui_clock(&frame_clock);
        register_mod_game();
        velkorui::config::create_mods_tab("Mods");
    }
    velkorinput::HostHooks hooks;
    hooks.close_assign_players_modal = &velkorui::close_assign_players_modal;
    hooks.refresh_controls_page = &velkorui::refresh_controls_page;
    velkorinput::set_host_hooks(hooks);

    int status = 0;
    {
        QELD::ApplicationWindow window;
        if (!window.setup("Gorvanda: Velkored - menus", nullptr)) return 3;
        SDL_SetWindowSize(window.sdlWindow(), kWidth, kHeight);
        SDL_SetWindowPosition(window.sdlWindow(), 0, 0);
        const vlarn::RenderWindow render_window = window.renderWindow();
        if (render_window.system == vlarn::RenderWindowSystem::UNKNOWN) return 3;
        vlarn::VulkanInterfaceOptions options;
        options.validation = true;
        options.debugCallback = &on_validation;
        std::unique_ptr<vlarn::RenderInterface> interface = vlarn::CreateVulkanInterface(options);
        if (interface == nullptr) return 4;
        std::unique_ptr<vlarn::RenderDevice> device = interface->createDevice("");
        if (device == nullptr) return 4;
        std::unique_ptr<vlarn::RenderCommandQueue> queue = device->createCommandQueue(vlarn::RenderCommandListType::DIRECT);
        std::unique_ptr<vlarn::RenderCommandList> list = queue->createCommandList();
        std::unique_ptr<vlarn::RenderCommandFence> fence = device->createCommandFence();
        std::unique_ptr<vlarn::RenderCommandSemaphore> acquired = device->createCommandSemaphore();
        std::vector<std::unique_ptr<vlarn::RenderCommandSemaphore>> drawn;
        vlarn::RenderSwapChainDescription description;
        description.window = render_window;
        description.format = vlarn::RenderFormat::B8G8R8A8_UNORM;
        description.textureCount = 3;
        std::unique_ptr<vlarn::RenderSwapChain> swap_chain = queue->createSwapChain(description);
        if (swap_chain == nullptr || !swap_chain->resize()) return 4;
        {
            // The start-up's order: the configurations and controls loaded, then the UI's hooks.
            velkorui::config::finalize();
            velkorui::register_render_hooks();
            QELD::getRenderHookInit()(interface.get(), device.get());
            Presenter presenter{device.get(), queue.get(), list.get(), fence.get(), acquired.get(), drawn,
                                swap_chain.get()};
            VirtualPad pad;
            const std::vector<State> states = which == "settings" ? settings_states()
                                              : which == "controls" ? controls_states(pad)
                                                                    : mods_states(packages);
            status = run_states(presenter, states, go);
            if (status == 5) std::fprintf(stderr, "ui_menus_host: a frame could not be drawn\n");
            QELD::getRenderHookDeinit()();
            if (pad.joystick != nullptr) SDL_JoystickClose(pad.joystick);
        }
        // Presentation may still wait on the drawn semaphores.
        auto* vulkan_device = static_cast<vlarn::VulkanDevice*>(device.get());
        vulkan_device->fn.vkDeviceWaitIdle(vulkan_device->vk);
        swap_chain.reset();
        drawn.clear();
    }
    velkorinput::set_host_hooks({});
    SDL_Quit();
    std::printf("ui_menus_host: %d validation messages\n", g_validation_messages.load());
    return status;
}
