// velkor_message_box TITLE TEXT [FONT...]: the error box of velkor::show_error_message_box,
// in a process of its own so that the program can end it. The box is drawn as the interface
// draws its prompts: the title and the text in the interface's fonts at its body size for the
// display's height, an OK button that has the focus. It takes the keyboard when it shows, so that
// Return, Enter, Space and Escape close it at once, as does a click on OK or closing the window.
// The fonts are the interface's, its primary face first; without any that loads, DejaVu Sans of
// the program's packages; without that either, SDL's own box is shown.
//
// The box and anything SDL starts for it go together: a quit signal, or the end of the program
// that started this one, ends the whole process group. Exits 0 once the box is answered, 2 for
// wrong arguments.
#include <docui/docui.h>
#include <docui/font_engine.h>

#include <SDL2/SDL.h>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

extern "C" void end_group(int) {
    struct sigaction fall {};
    fall.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &fall, nullptr);
    kill(0, SIGTERM);
}

// Where the fonts of the program's packages are when the program's own cannot be read (its
// assets are missing: one of the errors shown here).
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSystemBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The interface's prompt: its theme's colours (Background1, Text, TextDim, Border, BorderSoft,
// Primary and the focus colour Secondary), the header's 28 dp bold and the body's 20 dp.
constexpr const char* kSheet = R"(
body { display: block; background-color: #020712; color: #F2F2F2; font-size: 20dp; line-height: 26dp; }
div { display: block; }
#box { display: inline-block; min-width: 420dp; max-width: 700dp; border: 1.1dp; border-top-color: #FFFFFF33;
  border-right-color: #FFFFFF33; border-bottom-color: #FFFFFF33; border-left-color: #FFFFFF33; }
#title { font-size: 28dp; line-height: 34dp; font-weight: bold; margin: 24dp 24dp 12dp 24dp; }
#text { margin: 0 24dp 24dp 24dp; white-space: pre-line; color: #CCCCCC; }
#row { display: flex; flex-direction: row; justify-content: flex-end; padding: 20dp 24dp;
  border-top-width: 1.1dp; border-top-color: #FFFFFF1A; }
#ok { display: block; min-width: 120dp; padding: 12dp 24dp; text-align: center; font-weight: bold;
  border: 2dp; border-radius: 8dp; background-color: #1D5DE233; border-top-color: #F79E08;
  border-right-color: #F79E08; border-bottom-color: #F79E08; border-left-color: #F79E08; }
)";

/// docui's geometry through an SDL renderer: straight alpha, one texture per glyph page or image.
class RendererPaint : public docui::RenderInterface {
public:
    ~RendererPaint() override { docui::FontEngine::ReleaseTextures(); }
    void set_renderer(SDL_Renderer* renderer) { renderer_ = renderer; }

    void RenderGeometry(const docui::Vertex* vertices, int num_vertices, const uint32_t* indices, int num_indices,
                        docui::TextureHandle texture, docui::Vector2f translation) override {
        std::vector<SDL_Vertex> points(static_cast<size_t>(num_vertices));
        for (int i = 0; i < num_vertices; ++i) {
            const docui::Vertex& v = vertices[i];
            points[i] = {{v.position.x + translation.x, v.position.y + translation.y},
                         {v.colour.red, v.colour.green, v.colour.blue, v.colour.alpha},
                         {v.tex_coord.x, v.tex_coord.y}};
        }
        const std::vector<int> order(indices, indices + num_indices);
        SDL_RenderGeometry(renderer_, reinterpret_cast<SDL_Texture*>(texture), points.data(), num_vertices,
                           order.data(), num_indices);
    }
    void EnableScissorRegion(bool enable) override {
        SDL_RenderSetClipRect(renderer_, enable ? &scissor_ : nullptr);
    }
    void SetScissorRegion(int x, int y, int width, int height) override {
        scissor_ = {x, y, width, height};
        if (SDL_RenderIsClipEnabled(renderer_)) SDL_RenderSetClipRect(renderer_, &scissor_);
    }
    void SetTransform(const float*) override {} // the box has no transformed element
    bool LoadTexture(docui::TextureHandle&, docui::Vector2i&, const std::string&) override { return false; }
    bool GenerateTexture(docui::TextureHandle& handle, const uint8_t* rgba, docui::Vector2i size) override {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, size.x, size.y);
        if (texture == nullptr) return false;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(texture, nullptr, rgba, size.x * 4);
        handle = reinterpret_cast<docui::TextureHandle>(texture);
        return true;
    }
    void ReleaseTexture(docui::TextureHandle handle) override {
        SDL_DestroyTexture(reinterpret_cast<SDL_Texture*>(handle));
    }

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Rect scissor_{};
};

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

/// Loads the fonts given, else the system's. The family the box is set in (the first face
/// loaded), or "" when none loads.
std::string load_fonts(const std::vector<std::string>& files) {
    bool any = false;
    for (const std::string& file : files) any |= access(file.c_str(), R_OK) == 0 && docui::LoadFontFace(file);
    if (!any) {
        for (const char* file : {kSystemFont, kSystemBoldFont}) {
            if (access(file, R_OK) == 0) docui::LoadFontFace(file);
        }
    }
    const docui::FontFaceHandle face = docui::FontEngine::GetFaceHandle("", docui::Style::FontStyle::Normal, 400, 20);
    return face != 0 ? docui::FontEngine::GetFamily(face) : std::string();
}

bool closes_the_box(const SDL_Event& event, const docui::Element* ok) {
    switch (event.type) {
    case SDL_QUIT: return true;
    case SDL_WINDOWEVENT: return event.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
    }
    case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        const docui::Vector2f at = ok->GetAbsoluteOffset(docui::BoxArea::Border);
        const docui::Vector2f size = ok->GetBox().GetSize(docui::BoxArea::Border);
        const float x = static_cast<float>(event.button.x), y = static_cast<float>(event.button.y);
        return x >= at.x && y >= at.y && x < at.x + size.x && y < at.y + size.y;
    }
    default: return false;
    }
}

/// The drawn box; false when it cannot be made (no font, no window), and SDL's box is shown.
bool show_drawn_box(const char* title, const char* text, const std::vector<std::string>& fonts) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    SDL_Rect display{0, 0, 1280, 720};
    SDL_GetDisplayBounds(0, &display);
    // Laid out first, so that the window is made at the box's size; textures are made only
    // when the box is drawn, once the renderer is there.
    RendererPaint paint;
    docui::SetRenderInterface(&paint);
    docui::Initialise();
    const std::string family = load_fonts(fonts);
    docui::Context* context = family.empty() ? nullptr : docui::CreateContext("box", {display.w, display.h});
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (context != nullptr) {
        // The interface's density ratio: its height over 1080.
        context->SetDensityIndependentPixelRatio(static_cast<float>(display.h) / 1080.0f);
        docui::ElementDocument* document = context->CreateDocument();
        document->SetStyleSheetContainer(docui::Factory::InstanceStyleSheetString(
            std::string(kSheet) + "body { font-family: \"" + family + "\"; }", "velkor_message_box"));
        document->SetInnerRML("<div id=\"box\"><div id=\"title\">" + escaped(title) + "</div><div id=\"text\">" +
                              escaped(text) + "</div><div id=\"row\"><div id=\"ok\">OK</div></div></div>");
        document->Show();
        context->Update();
        const docui::Element* box = document->GetElementById("box");
        const docui::Element* ok = document->GetElementById("ok");
        const int width = std::min(display.w, static_cast<int>(std::ceil(box->GetOffsetWidth())));
        const int height = std::min(display.h, static_cast<int>(std::ceil(box->GetOffsetHeight())));
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
        renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
        if (renderer != nullptr) {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            paint.set_renderer(renderer);
            context->SetDimensions({width, height});
            // The box is what the user answers now: it takes the keyboard from whatever had it.
            SDL_RaiseWindow(window);
            SDL_SetWindowInputFocus(window);
            bool done = false;
            while (!done) {
                SDL_Event event;
                while (!done && SDL_PollEvent(&event)) {
                    done = closes_the_box(event, ok);
                    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SHOWN) {
                        SDL_SetWindowInputFocus(window);
                    }
                }
                if (done) break;
                context->Update();
                SDL_SetRenderDrawColor(renderer, 0x02, 0x07, 0x12, 0xFF);
                SDL_RenderClear(renderer);
                context->Render();
                SDL_RenderPresent(renderer);
                SDL_WaitEventTimeout(nullptr, 100);
            }
        }
    }
    // The textures go before the renderer that made them.
    docui::Shutdown();
    docui::SetRenderInterface(nullptr);
    const bool shown = renderer != nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const pid_t parent = getppid();
    // A group of its own: the signal above reaches the box and nothing of the program's.
    setpgid(0, 0);
    struct sigaction action {};
    action.sa_handler = end_group;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return 1; // the program ended before this one could follow it
    const std::vector<std::string> fonts(argv + 3, argv + argc);
    if (!show_drawn_box(argv[1], argv[2], fonts)) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, argv[1], argv[2], nullptr);
    }
    SDL_Quit();
    return 0;
}
