// The mod details panel filled from mod details made here.
#include "ui_fixture.h"

#include "velkorui/mod_details_panel.h"

#include "element_probe.h"

namespace velkorui::test {
namespace {

// Gives each test a fresh panel in the open context a_ and a complete set of details, which a test
// may alter before passing them on.
class ModDetailsPanelTest : public OpenContextFixture {
protected:
    void SetUp() override {
        // The base has to run first, because the panel is created in the context it prepares.
        OpenContextFixture::SetUp();
        panel_ = a_.create_element<ModDetailsPanel>(a_.get_root_element());
        details_.mod_id = "test_mod";
        details_.display_name = "Test Mod";
        // The markup characters are deliberate: unescaped, <things> would be parsed as a tag and
        // drop out of the text that is read back.
        details_.description = "Does <things> & more";
        details_.version = velkor::Version{1, 2, 3, ""};
        details_.authors = {"A", "B"};
    }
    ModDetailsPanel* panel_ = nullptr;
    velkor::mods::ModDetails details_;
};

TEST_F(ModDetailsPanelTest, ShowsNameVersionAuthorsAndEscapedDescription) {
    panel_->set_mod_details(details_, "mod_thumb/test_mod", true, true, false, true, 0);
    EXPECT_EQ(shown_text(a_, panel_->name_label), "Test Mod");
    EXPECT_EQ(shown_text(a_, panel_->version_label), "1.2.3");
    EXPECT_EQ(shown_text(a_, panel_->authors_label), "Authors: A, B");
    EXPECT_EQ(shown_text(a_, panel_->description_label), "Does <things> & more");
    EXPECT_EQ(panel_->thumbnail->get_rml_element()->GetAttribute<std::string>("src", ""), "mod_thumb/test_mod");
    EXPECT_EQ(panel_->details.mod_id, "test_mod");
    // The separator goes only between names, and an empty list also loses the space after the
    // colon.
    const struct {
        std::vector<std::string> authors;
        const char* line;
    } cases[] = {{{}, "Authors:"}, {{"Ann"}, "Authors: Ann"}, {{"Ann", "Bo", "Cy"}, "Authors: Ann, Bo, Cy"}};
    for (const auto& c : cases) {
        details_.authors = c.authors;
        panel_->set_mod_details(details_, "", true, true, false, true, 0);
        EXPECT_EQ(shown_text(a_, panel_->authors_label), c.line);
    }
}

TEST_F(ModDetailsPanelTest, NoteShowsTheKnownIssueOrTheRequiredByText) {
    // The rows depend on their order. The second leaves the known-issue text in the label, and the
    // third hides the note with issue 0 and still finds that text, where a refreshed label would
    // carry the required-by one.
    const struct {
        bool show_note;
        uint32_t known_issue;
        Display display;
        const char* text;
    } cases[] = {{true, 0, Display::Block, "A currently enabled mod requires this mod"},
                 {true, 3, Display::Block, "This mod is known to cause issues. Please uninstall it"},
                 {false, 0, Display::None, "This mod is known to cause issues. Please uninstall it"}};
    for (const auto& c : cases) {
        panel_->set_mod_details(details_, "", true, false, c.show_note, true, c.known_issue);
        EXPECT_EQ(display(panel_->note_label), c.display) << c.known_issue;
        EXPECT_EQ(shown_text(a_, panel_->note_label), c.text) << "without the note the text is kept";
    }
}

TEST_F(ModDetailsPanelTest, ToggleAndConfigureReachTheirCallbacksOnlyForTheUser) {
    std::vector<bool> enables;
    int configures = 0;
    // The first flag is the toggle's state, so it starts checked and the click below turns it off.
    panel_->set_mod_details(details_, "", true, true, false, true, 0);
    panel_->enable_toggle->dispatch_event({EventType::Click, EventClick{0, 0}});
    EXPECT_FALSE(panel_->enable_toggle->is_checked()) << "without on_enable the toggle still flips";
    panel_->set_on_enable([&](bool enabled) { enables.push_back(enabled); });
    panel_->set_on_configure([&] { ++configures; });
    // Sets the toggle to off by code while on_enable is already installed, so a callback fired
    // from here would add an entry to enables.
    panel_->set_mod_details(details_, "", false, true, false, true, 0);
    panel_->enable_toggle->dispatch_event({EventType::Click, EventClick{0, 0}});
    panel_->configure_button->dispatch_event({EventType::Click, EventClick{0, 0}});
    // Exactly one entry, true, from the click that turned the toggle on; the change made by
    // set_mod_details was not reported.
    EXPECT_EQ(enables, (std::vector<bool>{true}));
    EXPECT_EQ(configures, 1);

    panel_->disable_toggle();
    panel_->enable_toggle->dispatch_event({EventType::Click, EventClick{0, 0}});
    EXPECT_EQ(enables, (std::vector<bool>{true})) << "a disabled toggle cannot be flipped";
    panel_->set_mod_details(details_, "", true, false, false, false, 0);
    EXPECT_FALSE(panel_->enable_toggle->is_enabled());
    EXPECT_FALSE(panel_->configure_button->is_enabled());
    // The click is dispatched directly to the disabled button, and the count stays at 1, so the
    // button itself ignores it.
    panel_->configure_button->dispatch_event({EventType::Click, EventClick{0, 0}});
    EXPECT_EQ(configures, 1);
}

} // namespace
} // namespace velkorui::test
