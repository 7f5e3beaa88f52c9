// docui demo: an SDL window with buttons, text inputs, a select and a long list, painted by
// the software render interface and blitted through SDL. Input can come from a script:
//   move X Y | down [BUTTON] | up [BUTTON] | click X Y | wheel DELTA | key NAME [shift|ctrl]
//   text STRING | frames N | screenshot FILE | quit
//   expect ID class NAME | expect ID open | expect ID value TEXT | expect-pixel X Y RRGGBB
// (BUTTON: 0 left, 1 right, 2 middle; NAME: return tab escape backspace delete left right up
// down home end, or a letter). Lines starting with '#' are comments.
#include <docui/controls.h>
#include <docui/debugger.h>
#include <docui/docui.h>
#include <docui/element_image.h>
#include <docui/font_engine.h>
#include <docui_sdl/sdl_backend.h>

#include <png_image.h>
#include <software_render_interface.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Some values here tie in with code further down. The selectbox sits at top 32px, the height of
// select, so the open list hangs directly below it. The button.pressed rule matches the class that
// Counter sets on a click. The fixed 200px height and overflow-y: auto of #list make its 60 rows
// of 24px (1440px in all) scroll.
constexpr char kSheet[] = R"(
body { display: block; width: 100%; height: 100%; background-color: #20242c; color: #f2f2f2;
       font-family: "DejaVu Sans"; font-size: 18px; box-sizing: border-box; padding: 16px; }
div, p, h1, option, selectbox { display: block; }
h1 { font-size: 26px; margin-bottom: 12px; }
#row { display: flex; flex-direction: row; column-gap: 12px; margin-bottom: 14px; }
button { display: block; padding: 8px 16px; background-color: #1d5de2; border-radius: 6px;
         cursor: pointer; focus: auto; tab-index: auto; }
button:hover { background-color: #3a74ee; }
button:active { background-color: #0f3a94; }
button.pressed { background-color: #e2881d; }
label { display: block; margin-top: 6px; }
input { display: block; width: 320px; height: 30px; padding: 4px 8px; box-sizing: border-box;
        background-color: #0c0f14; border-radius: 4px; border: 1px; border-left-color: #5a6270; border-right-color: #5a6270; border-top-color: #5a6270; border-bottom-color: #5a6270;
        focus: auto; tab-index: auto; }
input:focus { border-left-color: #a7bff1; border-right-color: #a7bff1; border-top-color: #a7bff1; border-bottom-color: #a7bff1; }
select { display: block; position: relative; width: 320px; height: 32px; margin-top: 10px; padding: 4px 8px;
         box-sizing: border-box; background-color: #2f3642; border-radius: 4px; cursor: pointer;
         focus: auto; tab-index: auto; }
selectvalue { display: inline-block; }
selectvalue:checked { color: #a7bff1; }
selectbox { top: 32px; left: 0; width: 320px; background-color: #3b4453; border: 1px; border-left-color: #a7bff1; border-right-color: #a7bff1; border-top-color: #a7bff1; border-bottom-color: #a7bff1; }
option { padding: 4px 8px; }
option:hover { background-color: #1d5de2; }
option:checked { color: #ffd27a; }
#list { width: 420px; height: 200px; margin-top: 14px; overflow-y: auto; background-color: #181b21; }
#list div { height: 24px; padding-left: 8px; }
scrollbarvertical { width: 12px; }
scrollbarvertical slidertrack { width: 12px; background-color: #2a2f38; }
scrollbarvertical sliderbar { width: 12px; background-color: #5a6270; border-radius: 5px; }
scrollbarvertical sliderbar:active { background-color: #a7bff1; }
sliderarrowdec, sliderarrowinc { width: 0; height: 0; }
)";

// One instance listens on all three demo buttons and tells them apart by the event's current
// element. Its effects are visible to a script: after a click on One, "expect One class pressed"
// holds and the button reads "One pressed 1".
class Counter : public docui::EventListener {
public:
    void ProcessEvent(docui::Event& event) override {
        // The current element is the one the listener is attached to, so the count goes to the
        // button even if the click hit something inside it.
        docui::Element* button = event.GetCurrentElement();
        if (!button) return;
        ++clicks_[button];
        // The class is never taken off again, so it records that the button was clicked at least
        // once, not that it is held down.
        button->SetClass("pressed", true);
        button->SetInnerRML(button->GetId() + " pressed " + std::to_string(clicks_[button]));
    }

private:
    // Keyed by element address; operator[] starts a button's count at 0 on its first click.
    std::map<docui::Element*, int> clicks_;
};

// Names are matched exactly and in lower case. A single letter is an offset from SDLK_a: "c" gives
// SDLK_a + 2, which is SDLK_c. Digits, capitals and an empty name give SDLK_UNKNOWN, which makes
// RunLine reject the line.
SDL_Keycode KeyByName(const std::string& name) {
    static const std::map<std::string, SDL_Keycode> keys = {
        {"return", SDLK_RETURN}, {"tab", SDLK_TAB},       {"escape", SDLK_ESCAPE}, {"backspace", SDLK_BACKSPACE},
        {"delete", SDLK_DELETE}, {"left", SDLK_LEFT},     {"right", SDLK_RIGHT},   {"up", SDLK_UP},
        {"down", SDLK_DOWN},     {"home", SDLK_HOME},     {"end", SDLK_END},       {"f8", SDLK_F8}};
    if (auto it = keys.find(name); it != keys.end()) return it->second;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return SDLK_a + (name[0] - 'a');
    return SDLK_UNKNOWN;
}

// What the script runner and the frame loop share. The pointers are plain and the struct frees
// nothing: main destroys the SDL objects, and surface points to a local of main, so no frame may
// run after that block ends.
struct App {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    docui::testing::SoftwareRenderInterface* surface = nullptr;
    docui::Context* context = nullptr;
    docui::ElementDocument* document = nullptr;

    // One full cycle: drain the queue, update, paint into memory, copy to the window. Both the
    // interactive loop and the script go through here, so scripted input takes the same path as
    // real input.
    void Frame() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Only marks the wish to stop. The frame is still finished, and the loops in main and
            // the "frames" command test the flag afterwards.
            if (event.type == SDL_QUIT) quit = true;
            else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F8)
                docui::Debugger::SetVisible(!docui::Debugger::IsVisible());
            else docui::sdl::InputEventHandler(context, window, event);
        }
        // Update comes after the events and before Render, so the picture shows what this frame's
        // input changed.
        context->Update();
        // The surface keeps its pixels between frames, so it is reset to opaque black before
        // painting.
        surface->Clear({0, 0, 0, 255});
        context->Render();
        // The pitch is four bytes per pixel with no padding between rows. The texture was created
        // with the same width and height as the surface, so the whole image is replaced.
        SDL_UpdateTexture(texture, nullptr, surface->GetPixels().data(), surface->GetWidth() * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    bool quit = false;
};

// SDL_PushEvent takes a non-const pointer and copies the event into its queue, so a local copy is
// enough and may die on return.
void Push(const SDL_Event& event) {
    SDL_Event copy = event;
    SDL_PushEvent(&copy);
}

// Runs one script line; false for a line it cannot read.
bool RunLine(App& app, const std::string& line, int& mouse_x, int& mouse_y) {
    // Commands fall into two groups. Input commands push SDL events and drop out of the chain to
    // the Frame call at the end; the others return from their own branch. Any false result stops
    // the script and gives the program exit status 1.
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command.empty() || command[0] == '#') return true;
    // Zeroed so that fields a command leaves alone have defined values, such as the wheel
    // direction, where 0 means not flipped.
    SDL_Event e{};
    if (command == "move" || command == "click") {
        // The position is written to the caller's variables, so it outlives this line and a later
        // "down" or "up" uses it. Before the first move it is 0,0.
        if (!(in >> mouse_x >> mouse_y)) return false;
        e.type = SDL_MOUSEMOTION;
        e.motion.x = mouse_x, e.motion.y = mouse_y;
        Push(e);
        if (command == "click") {
            // SDL_Event is a union, so the motion data must be wiped before the same storage is
            // filled as a button event.
            e = {};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT, e.button.x = mouse_x, e.button.y = mouse_y;
            Push(e);
            // Button and position are kept from the press; only the type changes. Motion, press
            // and release are all queued before the one Frame below handles them.
            e.type = SDL_MOUSEBUTTONUP;
            Push(e);
        }
    } else if (command == "down" || command == "up") {
        // Stays 0, the left button, when the line names none.
        int button = 0;
        in >> button;
        // Maps the script's numbering to SDL's: 1 is right and 2 is middle here, while SDL counts
        // middle before right. The range check below must come before the array is indexed.
        static const Uint8 buttons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
        if (button < 0 || button > 2) return false;
        e.type = command == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = buttons[button], e.button.x = mouse_x, e.button.y = mouse_y;
        Push(e);
    } else if (command == "wheel") {
        float delta = 0;
        if (!(in >> delta)) return false;
        e.type = SDL_MOUSEWHEEL;
        // The sign is turned here and again in InputEventHandler, so the context receives the
        // script's own value. With "wheel 1.5", y becomes -1 and preciseY -1.5, and the handler
        // passes on 1.5. The integer field drops the fraction, which preciseY keeps.
        e.wheel.y = static_cast<Sint32>(-delta), e.wheel.preciseY = -delta;
        Push(e);
    } else if (command == "key") {
        std::string name, modifier;
        in >> name >> modifier;
        const SDL_Keycode key = KeyByName(name);
        if (key == SDLK_UNKNOWN) return false;
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        // A missing or unrecognised modifier counts as none. The modifier travels inside the event
        // because pushed events do not change SDL's own keyboard state; InputEventHandler reads it
        // from there for keys.
        e.key.keysym.mod = modifier == "shift" ? KMOD_LSHIFT : modifier == "ctrl" ? KMOD_LCTRL : KMOD_NONE;
        Push(e);
        e.type = SDL_KEYUP;
        Push(e);
    } else if (command == "text") {
        std::string text;
        // std::ws skips the blanks after the command, and getline keeps the spaces within the
        // text: "text two words" enters "two words".
        std::getline(in >> std::ws, text);
        e.type = SDL_TEXTINPUT;
        // The event holds a fixed-size array, so longer text is cut to fit, with room kept for the
        // terminating zero.
        SDL_strlcpy(e.text.text, text.c_str(), sizeof(e.text.text));
        Push(e);
    } else if (command == "frames") {
        int n = 0;
        if (!(in >> n)) return false;
        // A count of zero or less runs nothing and still succeeds. Closing the window ends the
        // wait early.
        for (int i = 0; i < n && !app.quit; ++i) app.Frame();
        return true;
    } else if (command == "screenshot") {
        std::string path;
        if (!(in >> path)) return false;
        // Draws a fresh frame first, so the file shows the current state of the document.
        app.Frame();
        if (!docui::testing::WritePng(path, app.surface->GetWidth(), app.surface->GetHeight(), app.surface->GetPixels())) {
            std::fprintf(stderr, "docui_demo: cannot write %s\n", path.c_str());
            return false;
        }
        std::printf("docui_demo: screenshot %s\n", path.c_str());
        return true;
    } else if (command == "expect") {
        // Checks the state of an element of the document; a failed check fails the run.
        std::string id, what, argument;
        in >> id >> what;
        std::getline(in >> std::ws, argument);
        // No frame is run for a check; it sees the document as the earlier commands left it. This
        // e is an element pointer and hides the SDL event of the same name.
        docui::Element* e = app.document->GetElementById(id);
        bool ok = e != nullptr;
        // The chain starts from whether the element exists, so a missing id skips every test and
        // is reported as a failed expectation. An unknown kind of check returns false without that
        // message.
        if (ok && what == "class") ok = e->IsClassSet(argument);
        else if (ok && what == "open") ok = dynamic_cast<docui::ElementFormControlSelect*>(e) &&
                                           static_cast<docui::ElementFormControlSelect*>(e)->IsOpen();
        else if (ok && what == "value") ok = e->GetAttribute<std::string>("value", "") == argument;
        else if (ok) return false;
        if (!ok) std::fprintf(stderr, "docui_demo: expected %s %s %s\n", id.c_str(), what.c_str(), argument.c_str());
        return ok;
    } else if (command == "expect-pixel") {
        int x = 0, y = 0;
        std::string hex;
        // The bounds are tested before GetPixel is reached, and exactly six characters are
        // required, so a leading # is rejected.
        if (!(in >> x >> y >> hex) || hex.size() != 6 || x < 0 || y < 0 || x >= app.surface->GetWidth() ||
            y >= app.surface->GetHeight())
            return false;
        // Red is the top byte: "ff8000" is split into 255, 128 and 0. Alpha is not compared, and
        // the match must be exact.
        const unsigned long rgb = std::strtoul(hex.c_str(), nullptr, 16);
        const docui::Colourb c = app.surface->GetPixel(x, y);
        const bool ok = c.red == ((rgb >> 16) & 0xFF) && c.green == ((rgb >> 8) & 0xFF) && c.blue == (rgb & 0xFF);
        if (!ok)
            std::fprintf(stderr, "docui_demo: pixel %d,%d is %02x%02x%02x, not %s\n", x, y, c.red, c.green, c.blue,
                         hex.c_str());
        return ok;
    } else if (command == "quit") {
        app.quit = true;
        return true;
    } else {
        return false;
    }
    // Reached only by the commands that queued input.
    app.Frame(); // each input is handled in a frame of its own
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string script_path, font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    int width = 800, height = 600;
    // Each option takes its values only if enough arguments follow; otherwise it ends in the usage
    // message. Exit status 2 means a bad command line, 1 a failure while starting or running.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--script" && i + 1 < argc) script_path = argv[++i];
        else if (arg == "--font" && i + 1 < argc) font_path = argv[++i];
        else if (arg == "--size" && i + 2 < argc) width = std::atoi(argv[++i]), height = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: docui_demo [--script FILE] [--font FILE.ttf] [--size W H]\n");
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, so "--size big 600" is caught here too.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "docui_demo: bad size\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "docui_demo: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    App app;
    app.window = SDL_CreateWindow("docui demo", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    // Each object is created only if the one before it exists, so testing the texture alone covers
    // all three steps.
    app.renderer = app.window ? SDL_CreateRenderer(app.window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    // On a little-endian machine ABGR8888 lies in memory as the bytes red, green, blue, alpha.
    app.texture = app.renderer ? SDL_CreateTexture(app.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                                   width, height)
                               : nullptr;
    if (!app.texture) {
        std::fprintf(stderr, "docui_demo: window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    int status = 0;
    {
        // The enclosing block ends the life of the system interface, surface and listener before
        // SDL_Quit, because the system interface's destructor still frees SDL cursors.
        docui::sdl::SystemInterfaceSDL system(app.window);
        docui::testing::SoftwareRenderInterface surface(width, height);
        app.surface = &surface;
        // Both interfaces are set before Initialise, and the context is created only after it.
        docui::SetSystemInterface(&system);
        docui::SetRenderInterface(&surface);
        docui::Initialise();
        // A missing font is reported but does not stop the demo.
        if (!docui::LoadFontFace(font_path)) std::fprintf(stderr, "docui_demo: no font %s\n", font_path.c_str());
        app.context = docui::CreateContext("main", {width, height});
        docui::Debugger::Initialise(app.context);
        docui::ElementDocument* document = app.context->CreateDocument();
        app.document = document;
        document->SetStyleSheetContainer(docui::Factory::InstanceStyleSheetString(kSheet, "demo"));
        document->SetInnerRML(
            "<h1>docui demo</h1>"
            "<div id=\"row\"><button id=\"One\">One</button><button id=\"Two\">Two</button>"
            "<button id=\"Three\">Three</button></div>"
            "<label>Name</label><input id=\"name\" type=\"text\"/>"
            "<label>Password</label><input id=\"password\" type=\"password\"/>"
            "<select id=\"choice\"><option value=\"a\">First choice</option><option value=\"b\">Second choice</option>"
            "<option value=\"c\">Third choice</option><option value=\"d\">Fourth choice</option></select>"
            "<div id=\"list\"></div>");
        // Handed to the buttons by address, so it has to stay alive until docui has shut down; it
        // is declared in this block for that reason.
        Counter counter;
        for (const char* id : {"One", "Two", "Three"}) document->GetElementById(id)->AddEventListener("click", &counter);
        docui::Element* list = document->GetElementById("list");
        std::string items;
        // Built as one string so the list's content is set once instead of sixty times.
        for (int i = 1; i <= 60; ++i) items += "<div>List item " + std::to_string(i) + "</div>";
        list->SetInnerRML(items);
        document->Show();

        if (!script_path.empty()) {
            std::ifstream script(script_path);
            if (!script) {
                std::fprintf(stderr, "docui_demo: cannot read %s\n", script_path.c_str());
                status = 1;
            }
            std::string line;
            int number = 0, mouse_x = 0, mouse_y = 0;
            // Stops at the first failing line, at quit or at the end of the file. A finished
            // script ends the program; it does not go on to the interactive loop.
            while (status == 0 && !app.quit && std::getline(script, line)) {
                ++number;
                if (!RunLine(app, line, mouse_x, mouse_y)) {
                    std::fprintf(stderr, "docui_demo: %s:%d: cannot run \"%s\"\n", script_path.c_str(), number,
                                 line.c_str());
                    status = 1;
                }
            }
        } else {
            while (!app.quit) {
                app.Frame();
                // Caps the loop at roughly 60 frames a second and keeps it from spinning.
                SDL_Delay(16);
            }
        }
        docui::Debugger::Shutdown();
        docui::Shutdown();
        // The interfaces are locals that die at the closing brace, so docui's pointers to them are
        // cleared, but only after Shutdown has finished with them.
        docui::SetRenderInterface(nullptr);
        docui::SetSystemInterface(nullptr);
    }
    SDL_DestroyTexture(app.texture);
    SDL_DestroyRenderer(app.renderer);
    SDL_DestroyWindow(app.window);
    SDL_Quit();
    return status;
}
