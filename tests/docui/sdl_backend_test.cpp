/*
 * Checks the SDL layer from two sides: the mapping of SDL keycodes to the library's key values,
 * and the path of SDL events through sdl::InputEventHandler into a context and on to an element's
 * listener. The key test pins some values as plain numbers and asks of a wider list that the
 * values be distinct and fit a byte. The event test depends on its order, since each event builds
 * on the hover, press or focus state left by the one before.
 */
#include "layout_support.h"

#include <docui_sdl/sdl_backend.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace docui {
namespace {

TEST(SdlKeyTableTest, FixedValuesAndDistinctBytes) {
    const std::pair<SDL_Keycode, int> fixed[] = {
        {SDLK_RETURN, 72}, {SDLK_f, 17},    {SDLK_ESCAPE, 81}, {SDLK_LEFT, 90},  {SDLK_UP, 91},
        {SDLK_RIGHT, 92},  {SDLK_DOWN, 93}, {SDLK_F15, 121},   {SDLK_F16, 122},  {SDLK_F17, 123},
        {SDLK_F18, 124},   {SDLK_F19, 125}, {SDLK_F20, 126},   {SDLK_F21, 127},  {SDLK_F22, 128},
        {SDLK_F23, 129},   {SDLK_F24, 130},
    };
    // Compared as integers, so renumbering the key enum fails here even when each keycode still
    // maps to the right name.
    for (auto [keycode, expected] : fixed)
        EXPECT_EQ(static_cast<int>(sdl::ConvertKey(keycode)), expected) << SDL_GetKeyName(keycode);

    // Every other key the program may see gets a value of its own.
    std::vector<SDL_Keycode> keys = {SDLK_SPACE,    SDLK_BACKSPACE,   SDLK_TAB,       SDLK_DELETE,     SDLK_HOME,
                                     SDLK_END,      SDLK_PAGEUP,      SDLK_PAGEDOWN,  SDLK_INSERT,     SDLK_KP_ENTER,
                                     SDLK_LSHIFT,   SDLK_RSHIFT,      SDLK_LCTRL,     SDLK_RCTRL,      SDLK_LALT,
                                     SDLK_RALT,     SDLK_LGUI,        SDLK_RGUI,      SDLK_COMMA,      SDLK_PERIOD,
                                     SDLK_MINUS,    SDLK_EQUALS,      SDLK_SLASH,     SDLK_BACKSLASH,  SDLK_SEMICOLON,
                                     SDLK_QUOTE,    SDLK_BACKQUOTE,   SDLK_LEFTBRACKET, SDLK_RIGHTBRACKET,
                                     SDLK_CAPSLOCK, SDLK_PRINTSCREEN, SDLK_PAUSE,     SDLK_KP_PLUS,    SDLK_KP_MINUS,
                                     SDLK_KP_MULTIPLY, SDLK_KP_DIVIDE, SDLK_KP_PERIOD, SDLK_KP_0};
    for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k) keys.push_back(k);
    for (SDL_Keycode k = SDLK_0; k <= SDLK_9; ++k) keys.push_back(k);
    // SDL numbers the keypad digits 1 to 9 and then 0, so a loop starting at SDLK_KP_0 would not
    // run at all. That is why 0 stands in the list above.
    for (SDL_Keycode k = SDLK_KP_1; k <= SDLK_KP_9; ++k) keys.push_back(k);
    // F12 and F13 are not neighbours in SDL's numbering, so one loop from F1 to F24 would pass
    // through unrelated keys.
    for (SDL_Keycode k = SDLK_F1; k <= SDLK_F12; ++k) keys.push_back(k);
    for (SDL_Keycode k = SDLK_F13; k <= SDLK_F24; ++k) keys.push_back(k);
    for (auto [keycode, value] : fixed) keys.push_back(keycode);
    std::map<int, SDL_Keycode> seen;
    for (SDL_Keycode keycode : keys) {
        const int value = static_cast<int>(sdl::ConvertKey(keycode));
        EXPECT_GT(value, 0) << SDL_GetKeyName(keycode);
        EXPECT_LT(value, 256);
        // emplace keeps an existing entry and returns it. A repeated keycode passes, such as
        // SDLK_f, which comes from both the letter loop and the fixed table; two different
        // keycodes with one value fail.
        auto [it, fresh] = seen.emplace(value, keycode);
        EXPECT_TRUE(fresh || it->second == keycode)
            << SDL_GetKeyName(keycode) << " and " << SDL_GetKeyName(it->second) << " share " << value;
    }
    EXPECT_EQ(sdl::ConvertKey(SDLK_F8), Key::F8);
    EXPECT_EQ(sdl::ConvertKey(SDLK_AUDIOPLAY), Key::Unknown);
}

TEST(SdlBackendTest, EventsReachTheContext) {
    test::LayoutDocument doc({200, 100});
    Element* button = doc.Div(doc.document, "width: 50px; height: 50px; tab-index: auto");
    std::vector<std::string> seen;
    class Recorder : public EventListener {
    public:
        explicit Recorder(std::vector<std::string>& seen) : seen_(seen) {}
        void ProcessEvent(Event& e) override {
            // The defaults show up when an event lacks the parameter: a click reads "click:-1:0",
            // a shifted key "keydown:12:1".
            seen_.push_back(e.GetType() + ":" + std::to_string(e.GetParameter<int>("key_identifier", -1)) + ":" +
                            std::to_string(e.GetParameter<int>("shift_key", 0)));
        }

    private:
        std::vector<std::string>& seen_;
    } recorder(seen);
    for (const char* type : {"click", "keydown", "textinput"}) button->AddEventListener(type, &recorder);
    doc.Update();

    SDL_Event e{};
    // Motion comes first so that the context knows what is under the pointer before the press.
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10, e.motion.y = 10;
    sdl::InputEventHandler(doc.context, nullptr, e);
    // SDL_Event is a union, so motion data left in place would be read as button fields.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT, e.button.x = 10, e.button.y = 10;
    EXPECT_FALSE(sdl::InputEventHandler(doc.context, nullptr, e)); // over an element
    // Button and position carry over from the press, so the release lands on the same spot and
    // completes the click.
    e.type = SDL_MOUSEBUTTONUP;
    sdl::InputEventHandler(doc.context, nullptr, e);
    EXPECT_EQ(doc.context->GetFocusElement(), button);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_a;
    e.key.keysym.mod = KMOD_LSHIFT;
    sdl::InputEventHandler(doc.context, nullptr, e);
    e = {};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, "A", sizeof(e.text.text));
    sdl::InputEventHandler(doc.context, nullptr, e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    sdl::InputEventHandler(doc.context, nullptr, e);
    EXPECT_EQ(doc.context->GetHoverElement(), nullptr);
    // The exact list also rules out duplicates and a changed order. 12 is the value of SDLK_a,
    // five below the 17 fixed for SDLK_f.
    EXPECT_EQ(seen, (std::vector<std::string>{"click:-1:0", "keydown:12:1", "textinput:-1:0"}));
}

} // namespace
} // namespace docui
