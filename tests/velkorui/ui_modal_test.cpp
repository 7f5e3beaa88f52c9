// Modals and tabbed modals headless: the footer's prompts from the input layer's profiles, with
// the "latest input came from a controller" flag set by the tests.
#include "ui_fixture.h"

#include "velkorui/modal.h"

#include "velkorinput/players.h"
#include "velkorinput/profiles.h"

#include <docui/element_document.h>
#include <docui/input.h>

#include "temp_folder.h"

namespace velkorui::test {
namespace {

using velkorinput::GameInput;
using velkorinput::InputField;

// Reset by SetUp, so a test that leaves it true does not affect the next one.
bool g_controller = false;
// The input source is installed as a plain function pointer, which cannot carry captured state;
// that is why the flag it reads lives at namespace scope.
bool controller_flag() { return g_controller; }

// Values for the type member of InputField; the id beside them is read according to this type.
constexpr uint32_t kKeyboard = 1, kDigital = 3;

// Recurses depth first: a text node returns its own text, and any other node returns its
// children's texts joined in order with nothing between them. An element without children gives an
// empty string.
std::string node_text(const docui::Element* node) {
    if (const auto* text = dynamic_cast<const docui::ElementText*>(node)) return text->GetText();
    std::string out;
    for (int i = 0; i < node->GetNumChildren(); ++i) out += node_text(node->GetChild(i));
    return out;
}

class ModalTest : public UiFixture {
protected:
    // Order matters: the profile indices exist only after the reset, the switch to single player
    // and the load. Every binding of both profiles is then cleared, so a footer shows only the
    // glyphs whose keys the test itself binds.
    void SetUp() override {
        UiFixture::SetUp();
        velkorinput::reset_profiles_for_testing();
        velkorinput::reset_players_for_testing();
        velkorinput::set_single_player_mode(true);
        velkorinput::load_controls(folder_.path() / "controls.json");
        keyboard_ = velkorinput::get_sp_keyboard_profile_index();
        controller_ = velkorinput::get_sp_controller_profile_index();
        for (int profile : {keyboard_, controller_}) {
            for (size_t i = 0; i < velkorinput::num_game_inputs; ++i) {
                velkorinput::clear_input_bindings(profile, static_cast<GameInput>(i));
            }
        }
        g_controller = false;
        // Process-wide state, not part of the fixture, so TearDown has to put it back to null.
        detail::set_controller_input_source(&controller_flag);
    }
    void TearDown() override {
        detail::set_controller_input_source(nullptr);
        velkorinput::reset_profiles_for_testing();
        velkorinput::reset_players_for_testing();
        UiFixture::TearDown();
    }
    // Slots are independent: a test may fill slot 1 and leave slot 0 empty, or overwrite a slot it
    // bound earlier.
    void bind(int profile, GameInput input, size_t slot, uint32_t type, int32_t id) {
        velkorinput::set_input_binding(profile, input, slot, InputField{type, id});
    }
    /// One update pass of the modal's context.
    void update(Modal* modal) {
        modal->get_context().open();
        modal->get_context().process_updates();
        modal->get_context().close();
    }
    /// Each footer prompt as "label glyph glyph".
    std::vector<std::string> footer(Modal* modal) {
        // Reading the footer is itself an update pass, so prompts added or a device switched just
        // before the call are already reflected in the result.
        update(modal);
        std::vector<std::string> prompts;
        // A modal without a footer element and one whose footer has no prompts both come back as
        // an empty list.
        if (modal->get_footer() == nullptr) return prompts;
        for (Element* prompt : modal->get_footer()->get_children()) {
            std::string line;
            for (Element* label : prompt->get_children()) {
                // The separator is added only once the line has text, so there is no leading space
                // and an expected string reads "Close: " followed by the glyph.
                line += (line.empty() ? "" : " ") + node_text(label->get_rml_element());
            }
            prompts.push_back(line);
        }
        return prompts;
    }
    // Hands the action straight to the modal, past the bindings, so an action runs here even when
    // no key is bound to it.
    void menu_action(Modal* modal, MenuAction action) {
        modal->get_context().open();
        modal->dispatch_event({EventType::MenuAction, EventMenuAction{action}});
        modal->get_context().close();
    }

    velkor::test::TempFolder folder_{"velkorui_modal"};
    // Profile indices, -1 until SetUp has looked them up.
    int keyboard_ = -1, controller_ = -1;
};

/// "Ａ" + n: the glyph of keyboard scancode 4 + n.
std::string key_glyph(int n) { return InputField{kKeyboard, 4 + n}.to_string(); }

// The prompts are added in scrambled order on purpose. The expected labels run P1, P3, Close, P5,
// P6, P2, so position follows a fixed display order, not the order of adding and not the numeric
// value of the action: Apply is 2 yet comes last. Close appears although the test never adds it.
TEST_F(ModalTest, FooterFollowsTheActionOrderAndDropsMenuOnlyKeys) {
    bind(keyboard_, GameInput::ACCEPT_MENU, 0, kKeyboard, 4);
    bind(keyboard_, GameInput::ACCEPT_MENU, 1, kKeyboard, 5);
    // Key 106 is one of the menu-only keys: Back is expected to show just its second binding, key
    // 6, which is key_glyph(2).
    bind(keyboard_, GameInput::BACK_MENU, 0, kKeyboard, 106);
    bind(keyboard_, GameInput::BACK_MENU, 1, kKeyboard, 6);
    // Slot 0 stays empty here, and the expected prompt has one glyph with no gap for the missing
    // one.
    bind(keyboard_, GameInput::TOGGLE_MENU, 1, kKeyboard, 7);
    bind(keyboard_, GameInput::TAB_LEFT_MENU, 0, kKeyboard, 8);
    bind(keyboard_, GameInput::TAB_RIGHT_MENU, 0, kKeyboard, 9);
    bind(keyboard_, GameInput::APPLY_MENU, 0, kKeyboard, 10);
    Modal* modal = Modal::create(ModalType::Default);
    modal->get_context().open();
    for (MenuAction action : {MenuAction::Apply, MenuAction::TabRight, MenuAction::Back, MenuAction::TabLeft,
                              MenuAction::Accept}) {
        modal->add_footer_prompt(action, [] {}, "P" + std::to_string(static_cast<int>(action)));
    }
    modal->get_context().close();
    EXPECT_EQ(footer(modal),
              (std::vector<std::string>{"P1: " + key_glyph(0) + " " + key_glyph(1), "P3: " + key_glyph(2),
                                        "Close: " + key_glyph(3), "P5: " + key_glyph(4), "P6: " + key_glyph(5),
                                        "P2: " + key_glyph(6)}));

    // Only menu-only keys: the prompt is left out.
    bind(keyboard_, GameInput::APPLY_MENU, 0, kKeyboard, 107);
    // Both Apply slots now hold menu-only keys, the first having replaced key 10, so no glyph is
    // left and the whole prompt goes, taking the count from six to five.
    bind(keyboard_, GameInput::APPLY_MENU, 1, kKeyboard, 108);
    modal->get_context().open();
    // Adding a prompt for an action that already has one replaces it: "Shut" takes the place of
    // "Close" at index 2 instead of becoming a sixth entry.
    modal->add_footer_prompt(MenuAction::Toggle, [] {}, "Shut");
    modal->get_context().close();
    const std::vector<std::string> shown = footer(modal);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[2], "Shut: " + key_glyph(3));
    EXPECT_EQ(shown[4], "P6: " + key_glyph(5));
}

// At every shape of the window, from narrow to wider than the modal can grow, the first footer
// prompt starts where the modal's box does.
TEST_F(ModalTest, TheFooterLinesUpWithTheModalsLeftEdgeAtEveryWindowSize) {
    bind(keyboard_, GameInput::TOGGLE_MENU, 0, kKeyboard, 41);
    Modal* modal = Modal::create(ModalType::Default);
    modal->open();
    // Also builds the prompt that is fetched by at(0) below; the assertion stops the test before
    // that access if the footer is empty.
    ASSERT_EQ(footer(modal).size(), 1u);
    modal->get_context().get_document()->Show(docui::FocusFlag::None);
    const docui::Element* panel = modal->get_modal_element()->get_rml_element();
    const docui::Element* close = modal->get_footer()->get_children().at(0)->get_rml_element();
    for (docui::Vector2i size : {docui::Vector2i{800, 600}, {1400, 450}, {1600, 1200}, {2560, 1440}, {3840, 600}}) {
        docui_context_->SetDimensions(size);
        // Scale follows height alone, so the width in dp varies widely: 800x600 has a ratio of
        // 0.556 and is 1440 dp wide, while 3840x600 has the same ratio and is 6912 dp wide.
        docui_context_->SetDensityIndependentPixelRatio(static_cast<float>(size.y) / 1080.0f);
        // Layout has to be redone for the new size and ratio before the offsets below are read.
        docui_context_->Update();
        const float left = panel->GetAbsoluteOffset(docui::BoxArea::Border).x;
        const float width = panel->GetBox().GetSize(docui::BoxArea::Border).x;
        EXPECT_NEAR(left + width / 2, size.x / 2.0f, 0.5f) << size.x << "x" << size.y << ": the modal is centred";
        // Both offsets are in pixels, and half a pixel of slack allows for rounding in layout.
        EXPECT_NEAR(close->GetAbsoluteOffset(docui::BoxArea::Border).x, left, 0.5f) << size.x << "x" << size.y;
    }
}

// Over a page the modal's panel hides what lies behind it; its backdrop keeps the theme's tint.
TEST_F(ModalTest, ThePageBehindShowsThroughTheBackdropButNotThroughThePanel) {
    // The page: white all over.
    const ContextId page = make_shown_context();
    page.open();
    Element* white = page.create_element<Element>(page.get_root_element(), 0u, std::string("div"));
    white->set_position(Position::Absolute);
    // Absolute with a zero inset on all sides stretches the element over the whole page.
    white->set_inset(0, Unit::Px);
    white->set_background_color(ThemeColor::White);
    page.close();
    Modal* modal = Modal::create(ModalType::Default);
    modal->open();
    docui::ElementDocument* document = modal->get_context().get_document();
    document->Show(docui::FocusFlag::None);
    // The page document was shown first; the modal has to be in front of it for the pixels to show
    // how the two blend.
    document->PullToFront();
    update(modal);
    // Starts from opaque black, so a bright backdrop pixel can come only from the white page.
    render_.Clear({0, 0, 0, 255});
    draw();
    // The backdrop (the modal's 64 dp of padding) and the panel's middle.
    const docui::Colourb backdrop = render_.GetPixel(5, 300), panel = render_.GetPixel(400, 300);
    const Color& panel_colour = get_theme_color(ThemeColor::ModalOverlay);
    // An exact match is the point: a translucent panel would let the white page lighten the
    // colour. The theme colour's own alpha is left out of the comparison.
    EXPECT_EQ(panel, (docui::Colourb{panel_colour.red, panel_colour.green, panel_colour.blue, 255}))
        << int(panel.red) << " " << int(panel.green) << " " << int(panel.blue);
    // The two bounds work together: above 200 means the white page comes through, and below 255
    // means it was darkened on the way.
    EXPECT_GT(backdrop.red, 200) << "the page shows around the modal";
    EXPECT_LT(backdrop.red, 255) << "tinted by the backdrop";
}

// Only Close is counted in the footer: Accept has a key but an empty label, and Apply has a label
// but no key. Neither condition stops dispatch, so Accept's callback still runs, exactly once.
TEST_F(ModalTest, EmptyLabelIsNotShownButItsActionRuns) {
    bind(keyboard_, GameInput::ACCEPT_MENU, 0, kKeyboard, 4);
    bind(keyboard_, GameInput::TOGGLE_MENU, 0, kKeyboard, 41);
    Modal* modal = Modal::create(ModalType::Default);
    int accepted = 0, closed = 0;
    modal->get_context().open();
    modal->add_footer_prompt(MenuAction::Accept, [&] { ++accepted; }, "");
    // An empty callback: dispatching Apply further down must skip it, not call it.
    modal->add_footer_prompt(MenuAction::Apply, {}, "Apply");
    modal->set_on_close([&] { ++closed; });
    modal->get_context().close();
    EXPECT_EQ(footer(modal).size(), 1u);
    menu_action(modal, MenuAction::Accept);
    menu_action(modal, MenuAction::Apply);
    // No prompt was registered for this action on a plain modal, so it has to pass without effect.
    menu_action(modal, MenuAction::TabLeft);
    EXPECT_EQ(accepted, 1);
    modal->open();
    EXPECT_TRUE(modal->is_modal_open());
    // Toggle closes the modal without any callback from the test, and the close handler runs once.
    menu_action(modal, MenuAction::Toggle);
    EXPECT_FALSE(modal->is_modal_open());
    EXPECT_EQ(closed, 1);
}

TEST_F(ModalTest, SwitchingTheInputDeviceRebuildsTheFooterAtTheNextUpdate) {
    bind(keyboard_, GameInput::TOGGLE_MENU, 0, kKeyboard, 41);
    bind(controller_, GameInput::TOGGLE_MENU, 0, kDigital, 6);
    Modal* modal = Modal::create(ModalType::Default);
    const std::string escape = InputField{kKeyboard, 41}.to_string();
    const std::string start = InputField{kDigital, 6}.to_string();
    // The footer is built even though the modal has not been opened yet, with the keyboard as the
    // device.
    EXPECT_EQ(footer(modal), (std::vector<std::string>{"Close: " + escape}));
    modal->open();
    g_controller = true;
    EXPECT_EQ(footer(modal), (std::vector<std::string>{"Close: " + start}));
    EXPECT_EQ(modal->get_footer_device(), (PromptDevice{0, controller_}));
    g_controller = false;
    // The flag is back to keyboard by now, but the device is not followed while the modal is
    // closed, so the next pass still shows the controller glyph.
    modal->close();
    EXPECT_EQ(footer(modal), (std::vector<std::string>{"Close: " + start})) << "a closed modal keeps its footer";
}

// SetUp cleared the players and none is given a device here, so the profile resolves to -1. The
// keyboard binding exists but belongs to no player, and the footer stays empty.
TEST_F(ModalTest, MultiplayerWithoutADeviceForPlayerOneLeavesTheFooterEmpty) {
    bind(keyboard_, GameInput::TOGGLE_MENU, 0, kKeyboard, 41);
    velkorinput::set_single_player_mode(false);
    Modal* modal = Modal::create(ModalType::Default);
    modal->open();
    EXPECT_TRUE(footer(modal).empty());
    EXPECT_EQ(modal->get_footer_device(), (PromptDevice{2, -1}));
}

TEST_F(ModalTest, ProfileThatWasNeverMadeShowsNoGlyphs) {
    // Undoes the profiles SetUp prepared, so the modal looks up bindings in a profile that does
    // not exist; the built-in Close prompt gets no glyph and is dropped.
    velkorinput::reset_profiles_for_testing();
    Modal* modal = Modal::create(ModalType::Default);
    EXPECT_TRUE(footer(modal).empty());
}

// Tabbed modal.

class TabbedModalTest : public ModalTest {
protected:
    // Builds tabs T0, T1 and so on with ids id0, id1 and so on. All tabs record into the same
    // vectors, so asked_ and told_ give the reason and order of calls but not which tab was
    // called. The callbacks capture the fixture by pointer and the name by copy, since the loop
    // variable is gone when they run.
    TabbedModal* make_modal(int tabs) {
        TabbedModal* modal = TabbedModal::create(ModalType::Default);
        modal->get_context().open();
        for (int i = 0; i < tabs; ++i) {
            const std::string name = "T" + std::to_string(i);
            modal->add_tab(
                name, "id" + std::to_string(i),
                [this, name](ContextId context, Element* body) {
                    built_.push_back(name);
                    context.create_element<Label>(body, name, LabelStyle::Normal);
                },
                [this](TabCloseContext why) {
                    // Recorded before answering, so refused requests are listed too.
                    asked_.push_back(why);
                    return allow_;
                },
                [this](TabCloseContext why) { told_.push_back(why); });
        }
        modal->get_context().close();
        return modal;
    }
    // Names of the tabs whose body was built, one entry per build, so a repeated build shows up as
    // a duplicate.
    std::vector<std::string> built_;
    // asked_ holds requests for permission to leave, told_ the notices that a tab is being left.
    std::vector<TabCloseContext> asked_, told_;
    // The answer every tab gives when asked; setting it to false makes all of them refuse.
    bool allow_ = true;
};

TEST_F(TabbedModalTest, BodyIsBuiltAtTheUpdateAfterASelection) {
    TabbedModal* modal = make_modal(3);
    modal->set_selected_tab(1);
    EXPECT_TRUE(built_.empty());
    update(modal);
    EXPECT_EQ(built_, (std::vector<std::string>{"T1"}));
    EXPECT_EQ(modal->get_body()->get_children().size(), 1u);
    modal->set_selected_tab_by_id("id2");
    // An unknown id leaves the selection at id2, as the build of T2 confirms.
    modal->set_selected_tab_by_id("nothing");
    update(modal);
    // A second pass with nothing newly selected must not build the body again.
    update(modal);
    EXPECT_EQ(built_, (std::vector<std::string>{"T1", "T2"}));
    EXPECT_EQ(modal->get_body()->get_children().size(), 1u) << "the previous tab's contents are gone";
    // Two selections give one notice: the first had no earlier tab to leave.
    EXPECT_EQ(told_, (std::vector<TabCloseContext>{TabCloseContext::TabSwitch}));
}

TEST_F(TabbedModalTest, RefusingTabKeepsTheModalOpenAndTheTab) {
    TabbedModal* modal = make_modal(2);
    int closed = 0;
    modal->set_on_close([&] { ++closed; });
    modal->open();
    EXPECT_EQ(asked_, (std::vector<TabCloseContext>{})) << "no tab was selected before the first switch";
    modal->set_selected_tab(0);
    update(modal);
    allow_ = false;
    // The request goes through the selected tab, which refuses, so the modal stays open and the
    // close handler is not run.
    menu_action(modal, MenuAction::Toggle);
    EXPECT_TRUE(modal->is_modal_open());
    EXPECT_EQ(closed, 0);
    menu_action(modal, MenuAction::TabRight);
    // Both the tab strip and the modal must still be at 0; a refusal that reverted only one of
    // them would leave the highlighted tab and the body out of step.
    EXPECT_EQ(modal->get_tab_set()->get_selected_tab(), 0);
    EXPECT_EQ(modal->get_selected_tab(), 0);
    EXPECT_EQ(asked_, (std::vector<TabCloseContext>{TabCloseContext::ModalClose, TabCloseContext::TabSwitch}));
    allow_ = true;
    EXPECT_TRUE(modal->close());
    EXPECT_EQ(told_.back(), TabCloseContext::ModalClose);
    EXPECT_EQ(closed, 1);
}

// Opening an already open modal selects its tab again. No update follows the second open, so
// built_ holds the first build alone.
TEST_F(TabbedModalTest, OpeningTellsTheSelectedTabOfASwitch) {
    TabbedModal* modal = make_modal(2);
    modal->open();
    update(modal);
    modal->open();
    EXPECT_EQ(told_, (std::vector<TabCloseContext>{TabCloseContext::TabSwitch}));
    EXPECT_EQ(built_, (std::vector<std::string>{"T0"}));
}

TEST_F(TabbedModalTest, NextTabWithEveryTabDisabledEndsAtNone) {
    TabbedModal* modal = make_modal(3);
    modal->open();
    modal->get_context().open();
    // Disabling the selected tab moves the selection on; once the last one is disabled nothing is
    // left to select and the index becomes -1.
    for (const char* id : {"id0", "id1", "id2"}) modal->set_tab_enabled(id, false);
    modal->get_context().close();
    EXPECT_EQ(modal->get_tab_set()->get_selected_tab(), -1);
    // With no enabled tab to find, the search in either direction has to end and leave -1 instead
    // of circling forever.
    menu_action(modal, MenuAction::TabRight);
    menu_action(modal, MenuAction::TabLeft);
    EXPECT_EQ(modal->get_tab_set()->get_selected_tab(), -1);
    update(modal);
    EXPECT_TRUE(modal->get_body()->get_children().empty());
}

TEST_F(TabbedModalTest, TabWithoutCallbacksIsShownAndLeftWithoutThem) {
    TabbedModal* modal = make_modal(1);
    modal->get_context().open();
    // Added after T0, so its index is 1, the value get_displayed_tab() is checked against.
    modal->add_tab("Empty", "empty", {}, {}, {});
    modal->get_context().close();
    modal->set_selected_tab_by_id("empty");
    update(modal);
    EXPECT_EQ(modal->get_displayed_tab(), 1);
    EXPECT_TRUE(modal->get_body()->get_children().empty());
    // Leaving a tab that has no callback to ask counts as permission. T0 is only selected here;
    // its body is built by the update after close(), so a closed modal still processes a pending
    // tab.
    modal->set_selected_tab(0);
    EXPECT_TRUE(modal->close());
    update(modal);
    EXPECT_EQ(built_, (std::vector<std::string>{"T0"}));
}

// The test adds no prompts of its own: all four come with the tabbed modal and appear once their
// actions have keys.
TEST_F(TabbedModalTest, FooterShowsBackCloseAndTheTabPrompts) {
    bind(keyboard_, GameInput::BACK_MENU, 0, kKeyboard, 4);
    bind(keyboard_, GameInput::TOGGLE_MENU, 0, kKeyboard, 5);
    bind(keyboard_, GameInput::TAB_LEFT_MENU, 0, kKeyboard, 6);
    bind(keyboard_, GameInput::TAB_RIGHT_MENU, 0, kKeyboard, 7);
    TabbedModal* modal = make_modal(1);
    EXPECT_EQ(footer(modal), (std::vector<std::string>{"Back: " + key_glyph(0), "Close: " + key_glyph(1),
                                                       "Previous Tab: " + key_glyph(2),
                                                       "Next Tab: " + key_glyph(3)}));
}

TEST_F(TabbedModalTest, EscapeKeyReachesTheCloseOfTheTabbedModal) {
    TabbedModal* modal = make_modal(2);
    modal->get_context().get_document()->Show(docui::FocusFlag::None);
    modal->open();
    // Refusal makes the result visible: the modal stays open, while the recorded ModalClose proves
    // that the close was attempted.
    allow_ = false;
    draw();
    modal->get_context().open();
    // Key events go to the focused element, so focus is put on a tab inside the modal first. No
    // binding is set for Toggle, so Escape has to arrive through the document's own key handling.
    ASSERT_TRUE(modal->get_tab_set()->get_tabs()[1]->focus());
    modal->get_context().close();
    docui_context_->ProcessKeyDown(docui::Key::Escape);
    EXPECT_TRUE(modal->is_modal_open());
    EXPECT_EQ(asked_.back(), TabCloseContext::ModalClose);
}

} // namespace
} // namespace velkorui::test
