// The options page of a configuration headless: its rows, the description panel, the Apply
// button and the queued option updates it polls.
#include "ui_fixture.h"

#include "velkorui/config_options_menu.h"

#include <docui/element.h>

namespace velkorui::test {
namespace {

// Collects the text below a node depth first and in document order. Tags leave no trace, so
// rendered markup like "a <b>b</b>" comes back as "a b", while escaped markup keeps its angle
// brackets. The node must not be null, because a failed cast falls through to the child loop.
std::string node_text(const docui::Element* node) {
    if (const auto* text = dynamic_cast<const docui::ElementText*>(node)) return text->GetText();
    std::string out;
    for (int i = 0; i < node->GetNumChildren(); ++i) out += node_text(node->GetChild(i));
    return out;
}

// Checks the node itself before its children and stops at the first match. It complements
// node_text, which cannot tell by itself whether a tag became an element.
bool has_tag(const docui::Element* node, const std::string& tag) {
    if (node->GetTagName() == tag) return true;
    for (int i = 0; i < node->GetNumChildren(); ++i) {
        if (has_tag(node->GetChild(i), tag)) return true;
    }
    return false;
}

// Builds three options whose order the row checks rely on. The flag decides whether a page on this
// config stages its changes behind Apply or applies them at once.
velkor::config::Config make_config(bool requires_confirmation) {
    velkor::config::Config config("Test", "test", requires_confirmation);
    config.add_bool_option("switch", "Switch", "Turns the <b>detail</b> on.", true);
    config.add_percent_number_option("detail", "Detail", "How much detail.", 50.0);
    // The listed values are those of "switch" that hide "detail". Since "switch" defaults to true,
    // "detail" is hidden until "switch" is set to false.
    config.add_option_hidden_dependency("detail", "switch", {true});
    config.add_string_option("label", "Label", "A name.", "x");
    config.update_dependents(0); // as loading does: "detail" starts hidden
    return config;
}

class OptionsPageTest : public OpenContextFixture {
protected:
    ConfigPageOptionsMenu* make_page(velkor::config::Config& config, bool rml = true) {
        return a_.create_element<ConfigPageOptionsMenu>(a_.get_root_element(), config, rml);
    }
    /// The UI's next update of the context.
    void update() { a_.process_updates(); }
    // Returns null for an id without a row. The callers dereference the result directly, so they
    // may pass only ids that make_config declares.
    static ConfigOptionElement* row(ConfigPageOptionsMenu* page, const std::string& id) {
        for (ConfigOptionElement* r : page->get_rows()) {
            if (r->option_id == id) return r;
        }
        return nullptr;
    }
    // Runs an update before reading, so the text reflects queued changes. As a side effect it also
    // consumes the option updates pending on the page's config.
    std::string panel(ConfigPageOptionsMenu* page) {
        update();
        return node_text(page->get_description_panel()->get_rml_element());
    }
};

TEST_F(OptionsPageTest, RowsFollowTheOptionKindsAndOnlyConfirmationGetsAFooter) {
    velkor::config::Config immediate = make_config(false);
    ConfigPageOptionsMenu* page = make_page(immediate);
    // The rows stand in the order in which the options were added, so the casts below can go by
    // index. The hidden "detail" has a row too.
    ASSERT_EQ(page->get_rows().size(), 3u);
    EXPECT_NE(dynamic_cast<ConfigOptionBool*>(page->get_rows()[0]), nullptr);
    EXPECT_NE(dynamic_cast<ConfigOptionNumber*>(page->get_rows()[1]), nullptr);
    EXPECT_NE(dynamic_cast<ConfigOptionString*>(page->get_rows()[2]), nullptr);
    EXPECT_EQ(page->get_apply_button(), nullptr);
    EXPECT_EQ(page->footer->get_display(), Display::None);
    page->set_option_from_row("label", std::string("y"));
    EXPECT_EQ(immediate.get_option_value("label"), velkor::config::ConfigValueVariant(std::string("y")))
        << "applied at once";

    velkor::config::Config staged = make_config(true);
    ConfigPageOptionsMenu* confirming = make_page(staged);
    ASSERT_NE(confirming->get_apply_button(), nullptr);
    EXPECT_NE(confirming->footer->get_display(), Display::None);
    EXPECT_FALSE(confirming->get_apply_button()->is_enabled());
}

TEST_F(OptionsPageTest, AChangeAndItsUndoLeaveApplyDisabledAndApplySaves) {
    velkor::config::Config config = make_config(true);
    ConfigPageOptionsMenu* page = make_page(config);
    page->set_option_from_row("label", std::string("y"));
    EXPECT_TRUE(page->get_apply_button()->is_enabled());
    // Going back to the saved "x" leaves nothing to apply, so the button depends on the difference
    // from the saved value and not on whether an edit took place.
    page->set_option_from_row("label", std::string("x"));
    EXPECT_FALSE(page->get_apply_button()->is_enabled());
    page->set_option_from_row("label", std::string("z"));
    // The event goes straight to the page. The config holds "z" as soon as the dispatch returns,
    // whereas the button follows only at the next update.
    page->dispatch_event({EventType::MenuAction, EventMenuAction{MenuAction::Apply}});
    EXPECT_EQ(config.get_option_value("label"), velkor::config::ConfigValueVariant(std::string("z")));
    update();
    EXPECT_FALSE(page->get_apply_button()->is_enabled()) << "the update turns Apply off after saving";
}

TEST_F(OptionsPageTest, AHiddenDependencyTurnedOffShowsItsRowAtTheNextUpdate) {
    velkor::config::Config config = make_config(false);
    ConfigPageOptionsMenu* page = make_page(config);
    update();
    EXPECT_EQ(row(page, "detail")->get_display(), Display::None);
    EXPECT_FALSE(row(page, "detail")->is_enabled());
    // False is not among the hiding values, so this reveals "detail" in the config. The row learns
    // of it through the queued update, which explains the two differing checks around update().
    page->set_option_from_row("switch", false);
    EXPECT_EQ(row(page, "detail")->get_display(), Display::None) << "not before the update";
    update();
    EXPECT_NE(row(page, "detail")->get_display(), Display::None);
    EXPECT_TRUE(config.get_pending_updates().empty());
}

TEST_F(OptionsPageTest, ADescriptionChangeShowsAtOnceOnlyForTheHoveredOption) {
    velkor::config::Config config = make_config(false);
    ConfigPageOptionsMenu* page = make_page(config);
    EXPECT_EQ(panel(page), "");
    page->show_option_description("label");
    EXPECT_EQ(panel(page), "A name.");
    // panel() updates before it reads, so the unchanged text shows that the change to "detail" was
    // processed and passed over, not merely still waiting.
    config.set_option_description("detail", "Other.");
    EXPECT_EQ(panel(page), "A name.");
    config.set_option_description("label", "A new name.");
    EXPECT_EQ(panel(page), "A new name.");
    // The pointer leaving the page empties the panel.
    page->dispatch_event({EventType::Hover, EventHover{false}});
    EXPECT_EQ(panel(page), "");
}

TEST_F(OptionsPageTest, MarkupIsRenderedForBuiltInConfigsAndShownLiterallyForMods) {
    velkor::config::Config config = make_config(false);
    ConfigPageOptionsMenu* builtin = make_page(config, true);
    // Both pages share one config and differ only in the markup flag, so any difference in their
    // panels comes from that flag.
    ConfigPageOptionsMenu* mod = make_page(config, false);
    builtin->show_option_description("switch");
    mod->show_option_description("switch");
    EXPECT_EQ(panel(builtin), "Turns the detail on.");
    EXPECT_TRUE(has_tag(builtin->get_description_panel()->get_rml_element(), "b"));
    EXPECT_EQ(panel(mod), "Turns the <b>detail</b> on.");
    EXPECT_FALSE(has_tag(mod->get_description_panel()->get_rml_element(), "b"));
}

TEST_F(OptionsPageTest, AnUpdateForAnOptionWithoutARowIsReportedAndTheQueueEmptied) {
    velkor::config::Config config = make_config(false);
    // Rows are built when the page is created, so the option "x" added further down has none.
    make_page(config);
    // Drains what is already queued, so that the captured update handles only the changes made
    // below.
    update();
    config.add_bool_option("x", "X", "", false);
    config.set_option_disabled("x", true);
    // Queued after the change to "x", which cannot be delivered. The empty queue at the end shows
    // that the failure does not hold up later entries, and the exact output shows that "label" is
    // not reported.
    config.set_option_disabled("label", true);
    ASSERT_FALSE(config.get_pending_updates().empty());
    testing::internal::CaptureStdout();
    update();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to update conf option: 'x'\n");
    EXPECT_TRUE(config.get_pending_updates().empty());
}

} // namespace
} // namespace velkorui::test
