// The UI's start-up, device reset and shutdown through the registered hooks on the recording
// backend, and the stack of shown contexts.
#include <gtest/gtest.h>

#include <docui/context.h>
#include <docui/core.h>
#include <docui/element_document.h>
#include <docui/factory.h>
#include <docui/font_engine.h>
#include <docui/property_registry.h>
#include <docui/style_sheet.h>

#include <unistd.h>

#include <csignal>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "own_process.h"
#include "ui_fixture.h"
#include "ui_render_fake.h"
#include "ui_start_fixture.h"
#include "core/ui_state.h"
#include "velkorui/base_styles.h"
#include "velkorui/config_tabs.h"
#include "velkorui/menus.h"
#include "velkor/platform/host.h"

namespace velkorui::test {
namespace {

// Gives each test a temporary working folder, a fake render interface and a recording device.
// SetUp prepares only the program name, fonts and message box hook; it does not start the UI, so a
// test can choose its assets and then call start() or run the init hook itself. The UI state
// belongs to the process, so TearDown shuts it down before the next test.
class UiStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        programconfig::set_program_name("Gorvanda: Velkored");
        register_program_fonts();
        // The recorded texts live in a static shared by all tests in the process, so leftovers
        // from an earlier test would otherwise be counted here.
        message_boxes().clear();
        set_message_box_hook(&record_message_box);
    }
    void TearDown() override {
        // A test that shut the UI down itself, or whose start threw, leaves a null state, and the
        // deinit hook is then not run from here.
        if (detail::ui_state() != nullptr) run_deinit_hook();
        set_message_box_hook(nullptr);
    }
    /// Starts the UI with every asset in place.
    void start() {
        folder_.add_assets(true);
        run_init_hook(&render_interface_, &device_);
        // A failed ASSERT in a helper leaves only the helper, so the calling test body still goes
        // on after start().
        ASSERT_NE(detail::ui_state(), nullptr);
    }
    /// The UI contexts of the docui context's documents.
    static std::vector<ContextId> contexts_of_documents() {
        std::vector<ContextId> ids;
        docui::Context* main = docui::GetContext("main");
        for (int i = 0; i < main->GetNumDocuments(); ++i) {
            // A document that belongs to no UI context yields kNoContext and is left out, so the
            // result can be shorter than the document count.
            const ContextId id = get_context_from_document(main->GetDocument(i));
            if (id != kNoContext) ids.push_back(id);
        }
        return ids;
    }

    // Members are destroyed in reverse order, so the folder goes last: the old working directory
    // comes back only after the device and the interface are gone. TearDown has already run by
    // then.
    WorkingFolder folder_;
    FakeInterface render_interface_;
    RecordingDevice device_;
};

TEST_F(UiStartTest, InitBuildsDocuiTheBaseStylesAndTheMenusInOrder) {
    start();
    docui::Context* main = docui::GetContext("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(get_ui_docui_context(), main);
    // The start has to make the theme's colour names known to docui's parser; style sheets can
    // then use them like built-in names.
    EXPECT_EQ(docui::StyleSheetSpecification::ParseColour("successa30"), get_theme_color(ThemeColor::SuccessA30));
    EXPECT_TRUE(docui::Factory::HasElementInstancer("velkor-color"));
    ASSERT_NE(get_base_style_container(), nullptr);
    EXPECT_EQ(get_base_style_container()->GetRules().front().selector, "body");

    // Launcher, prompt, player assignment and the configuration modal, each in its own context.
    // A fresh registry hands out slots in creation order.
    std::vector<ContextId> ids = contexts_of_documents();
    // Sorting by slot key makes the checks independent of the order in which docui lists its
    // documents. With four contexts, the launcher must hold the lowest key and the configuration
    // modal the highest, so creating the menus in another order or adding one fails here.
    std::sort(ids.begin(), ids.end(), [](ContextId a, ContextId b) { return a.slot_map_key < b.slot_map_key; });
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.front(), get_launcher_context_id());
    EXPECT_EQ(ids.back(), config::get_modal_context_id());
    // Starting only builds the menus; none of them is put on the stack of shown contexts.
    for (ContextId id : ids) EXPECT_FALSE(is_context_shown(id));
    const ContextId launcher = get_launcher_context_id();
    // Updates are processed between open and close, so the launcher's pending changes are applied
    // before its elements are inspected below.
    launcher.open();
    launcher.process_updates();
    launcher.close();
    ASSERT_NE(get_launcher_menu(), nullptr);
    EXPECT_EQ(get_launcher_menu()->get_rml_element()->GetParentNode(), launcher.get_document());
    docui::Element* label = get_launcher_menu()->get_title_label()->get_rml_element();
    // The title is held by a text node below the label element. The cast gives null if the first
    // child is any other kind of element.
    auto* text = dynamic_cast<docui::ElementText*>(label->GetChild(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Gorvanda: Velkored");

    // Shutting down inside the test lets the state afterwards be checked. The launcher id outlives
    // its context here, and asking whether it is shown must still answer false.
    run_deinit_hook();
    EXPECT_EQ(detail::ui_state(), nullptr);
    EXPECT_FALSE(docui::IsInitialised());
    EXPECT_EQ(get_ui_docui_context(), nullptr);
    EXPECT_FALSE(is_context_shown(launcher));
}

TEST_F(UiStartTest, FontsLoadInOrderAndAMissingOneIsOnlyReported) {
    folder_.add_assets(false);
    // Capturing has to begin before the init hook and end before the comparison, because the
    // warnings are written during the start.
    testing::internal::CaptureStdout();
    run_init_hook(&render_interface_, &device_);
    const std::string log = testing::internal::GetCapturedStdout();
    // The whole output is compared, so the order counts: the emoji, CJK and prompt fonts come
    // first, then the primary font, then the extra one. Any additional line on standard output
    // also fails the test.
    EXPECT_EQ(log,
              "[WARN] Could not load the font assets/NotoColorEmoji.ttf\n"
              "[WARN] Could not load the font assets/wqy-microhei.ttc\n"
              "[WARN] Could not load the font assets/promptfont/promptfont.ttf\n"
              "[WARN] Could not load the font assets/VelkorSans-Regular.ttf\n"
              "[WARN] Could not load the font assets/VelkorSans-Bold.ttf\n");
    EXPECT_NE(detail::ui_state(), nullptr);
}

// What the interface's text face lacks comes from the fallback faces: CJK letters from the CJK
// face, emoji from the emoji face; none of it is the missing-glyph box.
TEST_F(UiStartTest, LettersTheTextFaceLacksComeFromTheFallbackFaces) {
    start();
    // Looks up the face by family, style, weight 400 and size 20. A handle of zero means no such
    // face was loaded, and the lookups below would have nothing to start from.
    const docui::FontFaceHandle face =
        docui::FontEngine::GetFaceHandle("DejaVu Sans", docui::Style::FontStyle::Normal, 400, 20);
    ASSERT_NE(face, 0u);
    const struct {
        char32_t letter;
        const char* family;
    } cases[] = {
        {U'A', "DejaVu Sans"},         {U'\u0416', "DejaVu Sans"},         {U'\u65E5', "WenQuanYi Micro Hei"},
        {U'\u304B', "WenQuanYi Micro Hei"}, {U'\u30AB', "WenQuanYi Micro Hei"}, {U'\uD55C', "WenQuanYi Micro Hei"},
        {U'\u4E2D', "WenQuanYi Micro Hei"}, {U'\U0001F355', "Noto Color Emoji"},
    };
    // Both checks are needed: the family shows which face was chosen, and a nonzero glyph index
    // shows that this face really has the letter. For example, U+65E5 is asked of the DejaVu Sans
    // face but must resolve to WenQuanYi Micro Hei, while the letter A stays in DejaVu Sans.
    for (const auto& c : cases) {
        const docui::GlyphSource source = docui::FontEngine::GetGlyphSource(face, c.letter);
        EXPECT_EQ(docui::FontEngine::GetFamily(source.face), c.family) << "U+" << std::hex << uint32_t(c.letter);
        EXPECT_NE(source.glyph_index, 0u) << "U+" << std::hex << uint32_t(c.letter) << " is the missing-glyph box";
    }
}

TEST_F(UiStartTest, OnlyThePromptFontMissingGivesOneWarningAndTheUiStarts) {
    testing::internal::CaptureStdout();
    start();
    // add_assets(true) links four font files but no prompt font, so exactly one warning is left.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[WARN] Could not load the font assets/promptfont/promptfont.ttf\n");
    EXPECT_NE(get_launcher_context_id(), kNoContext);
}

TEST_F(UiStartTest, NoPrimaryFontThrowsAndDeinitLeavesNoDocuiContext) {
    folder_.add_assets(true);
    // The font files are in place, so the empty registration is the only reason for the start to
    // fail.
    register_primary_font("", "");
    try {
        run_init_hook(&render_interface_, &device_);
        // This records a failure without leaving the test, so the font registration is restored
        // below even when nothing was thrown.
        ADD_FAILURE() << "the init hook did not throw";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No primary font was registered with velkorui::register_primary_font");
    }
    // The registration is shared by the process and register_program_fonts() does its work only
    // once, so later tests would find no primary font without this line.
    register_primary_font("VelkorSans-Regular.ttf", "DejaVu Sans");
    EXPECT_EQ(detail::ui_state(), nullptr);
    // The state is null after the failed start, so TearDown would skip the hook. Running it here
    // checks that it also removes what a partly finished start left in docui.
    run_deinit_hook();
    EXPECT_EQ(docui::GetContext("main"), nullptr);
    EXPECT_FALSE(docui::IsInitialised());
}

TEST_F(UiStartTest, ADeviceResetKeepsShownContextsAndTheirElements) {
    start();
    const ContextId launcher = get_launcher_context_id();
    show_context(launcher);
    docui::Element* label = launcher.get_document()->GetChild(0);
    ASSERT_NE(label, nullptr);
    // Counts the device calls whose name begins with "destroy"; rfind with position 0 matches only
    // at the start of the string. Comparing the counts before and after isolates what the reset
    // released.
    auto destroyed = [&] {
        const std::vector<std::string> calls = device_.log.calls();
        return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("destroy", 0) == 0; });
    };
    const auto destroyed_before = destroyed();
    // A reset takes two calls: null pointers release the GPU objects, then the real interface and
    // device bring the UI back. The count is checked between them.
    QELD::getRenderHookDeviceReset()(nullptr, nullptr);
    EXPECT_GT(destroyed(), destroyed_before) << "the GPU objects were not released";
    QELD::getRenderHookDeviceReset()(&render_interface_, &device_);
    EXPECT_TRUE(is_context_shown(launcher));
    EXPECT_TRUE(launcher.get_document()->IsShown());
    // The same pointer as before shows that the element tree was kept and not built again.
    EXPECT_EQ(launcher.get_document()->GetChild(0), label);
    EXPECT_EQ(docui::GetContext("main"), get_ui_docui_context());
}

TEST(UiStartDeathTest, AnUnreadableStyleSheetEndsTheProgramWithStatusOne) {
    for (const bool as_folder : {false, true}) {
        WorkingFolder folder;
        // The first round has no assets folder at all. The second puts a directory where the style
        // sheet belongs, so the path exists but cannot be read as a file; both must end with the
        // same message.
        if (as_folder) fs::create_directories(folder.path() / "assets" / "velkor.rcss");
        // Where the program looked, and what to do.
        const std::string expected =
            literal("[ERROR] The interface cannot start: assets/velkor.rcss could not be read.\nThe program looks for "
                    "its \"assets\" folder in the folder it was started from:\n" +
                    folder.path().string() + "\nStart it from the folder that holds \"assets\"") +
            ".*" + literal("or with scripts/run.");
        // The statement runs in a child process, and only its standard error is matched against
        // the pattern. Redirecting standard output there lets the message be found whichever
        // stream it is written to.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                programconfig::set_program_name("Gorvanda: Velkored");
                register_program_fonts();
                FakeInterface render_interface;
                RecordingDevice device;
                run_init_hook(&render_interface, &device);
            },
            testing::ExitedWithCode(1), expected);
    }
}

TEST(UiStartDeathTest, AQuitSignalWhileTheStartUpErrorIsShownEndsTheProgram) {
    WorkingFolder folder;
    // The signal is raised inside the message box hook, before the error path can finish.
    // Expecting death by SIGTERM, not exit status 1, shows that the signal ended the program. The
    // handlers and the hook are set only in the child process.
    EXPECT_EXIT(
        {
            velkor::platform::install_quit_signal_handlers();
            // The user answers the box with SIGTERM while it is up.
            set_message_box_hook([](const char*) { raise(SIGTERM); });
            programconfig::set_program_name("Gorvanda: Velkored");
            register_program_fonts();
            FakeInterface render_interface;
            RecordingDevice device;
            run_init_hook(&render_interface, &device);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// Showing and hiding.

class ShownContextsTest : public UiStartTest {
protected:
    // The base SetUp must come first, because start() relies on the registered fonts. Both
    // contexts are built but not shown, so each test begins with nothing shown.
    void SetUp() override {
        UiStartTest::SetUp();
        start();
        a_ = make_context(a1_, a2_);
        b_ = make_context(b1_, b2_);
    }
    /// A context whose root holds two focusable elements.
    static ContextId make_context(Element*& first, Element*& second) {
        // Elements are created while the context is open, and it is closed again before returning,
        // so the caller is left with no open context. The height gives each element an area that
        // the mouse can hit.
        const ContextId id = create_context();
        id.open();
        for (Element** e : {&first, &second}) {
            *e = id.create_element<Element>(id.get_root_element(), event_mask(EventType::Focus), "div");
            (*e)->enable_focus();
            (*e)->set_height(10);
        }
        id.close();
        return id;
    }
    // Reads docui's own focus in the one context that all documents share, which is separate from
    // the last focused element that each UI context records.
    static docui::Element* focused() { return get_ui_docui_context()->GetFocusElement(); }
    /// Focuses e in its context and lets the root record it.
    static void focus_and_record(ContextId id, Element* e) {
        id.open();
        ASSERT_TRUE(e->focus());
        // Focusing alone changes docui's state; the context's record follows when its updates are
        // processed. Tests that read the record or expect focus to be restored from it depend on
        // this step.
        id.process_updates();
        id.close();
    }

    ContextId a_ = kNoContext, b_ = kNoContext;
    Element *a1_ = nullptr, *a2_ = nullptr, *b1_ = nullptr, *b2_ = nullptr;
};

TEST_F(ShownContextsTest, HidingTheTopContextGivesTheFocusBackBelow) {
    // A recorded focus wins over the autofocus element, which is only the fallback. With
    // focused_before and autofocus both true, a2 is expected; with only autofocus, a1.
    const struct {
        bool focused_before; // a2 had the focus in A before B was shown
        bool autofocus;      // a1 is A's autofocus element
        int expected;        // 1: a1, 2: a2
    } cases[] = {{true, false, 2}, {true, true, 2}, {false, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "focused before " << c.focused_before << ", autofocus " << c.autofocus);
        Element *a1, *a2;
        const ContextId a = make_context(a1, a2);
        if (c.autofocus) a.set_autofocus_element(a1);
        detail::ui_state()->mouse_mode = true; // no autofocus on show
        show_context(a);
        // Switched back before B is shown and hidden, so that giving the focus back is tested
        // outside mouse mode.
        detail::ui_state()->mouse_mode = false;
        if (c.focused_before) focus_and_record(a, a2);
        show_context(b_);
        focus_and_record(b_, b1_);
        hide_context(b_);
        EXPECT_EQ(focused(), (c.expected == 1 ? a1 : a2)->get_rml_element());
        // A is hidden so that the next round starts with nothing shown; b_ is used again in every
        // round and must not be shown twice.
        hide_context(a);
    }
    EXPECT_TRUE(message_boxes().empty());
}

TEST_F(ShownContextsTest, ADestroyedLastFocusedElementFallsBackToTheAutofocusElement) {
    a_.set_autofocus_element(a1_);
    show_context(a_);
    focus_and_record(a_, a2_);
    EXPECT_EQ(a_.get_last_focused_element(), a2_);
    a_.open();
    a_.destroy_element(a2_);
    a_.close();
    // The record must be cleared with the element, otherwise it would point to a destroyed one
    // when B is hidden below.
    EXPECT_EQ(a_.get_last_focused_element(), nullptr);
    show_context(b_);
    hide_context(b_);
    EXPECT_EQ(focused(), a1_->get_rml_element());
}

TEST_F(ShownContextsTest, MouseModeShowsWithoutAutofocus) {
    // Mouse mode first: docui's automatic focus would otherwise give back what was focused.
    for (const bool mouse_mode : {true, false}) {
        detail::ui_state()->mouse_mode = mouse_mode;
        b_.set_autofocus_element(b2_);
        show_context(b_);
        // Compares two truth values: in mouse mode b2 must not have the focus, and outside it b2
        // must have it.
        EXPECT_EQ(focused() == b2_->get_rml_element(), !mouse_mode) << "mouse mode " << mouse_mode;
        hide_context(b_);
    }
}

TEST_F(ShownContextsTest, ShowingWithoutAutofocusFocusesWhatTheDocumentLastFocused) {
    // No autofocus element is set on B, so the focus on the second show can come only from what
    // was focused in the document before.
    show_context(b_);
    focus_and_record(b_, b2_);
    hide_context(b_);
    EXPECT_NE(focused(), b2_->get_rml_element());
    show_context(b_);
    EXPECT_EQ(focused(), b2_->get_rml_element());
}

TEST_F(ShownContextsTest, AThreadKeepsItsOpenContextAcrossShowAndHide) {
    // The open context is checked after each call, because showing or hiding B must leave A as
    // this thread's current context.
    std::thread game([&] {
        a_.open();
        show_context(b_);
        EXPECT_EQ(get_current_context(), a_);
        hide_context(b_);
        EXPECT_EQ(get_current_context(), a_);
        a_.close();
    });
    // Joining first means the thread has finished with the shown contexts before they are read
    // here.
    game.join();
    EXPECT_FALSE(is_context_shown(b_));
}

TEST_F(ShownContextsTest, ShowingTwiceIsReportedAndOneHideRemovesBoth) {
    show_context(a_);
    show_context(b_);
    show_context(b_);
    EXPECT_EQ(message_boxes(), std::vector<std::string>{"Attemped to show the same context twice"});
    EXPECT_TRUE(is_context_shown(b_));
    hide_context(b_);
    EXPECT_FALSE(is_context_shown(b_));
    EXPECT_TRUE(is_context_shown(a_));
    EXPECT_FALSE(b_.get_document()->IsShown());
    // Still one message: the single hide removed both entries without reporting anything itself.
    EXPECT_EQ(message_boxes().size(), 1u);
}

TEST_F(ShownContextsTest, HidingAContextThatIsNotShownIsReportedAndHidesItsDocument) {
    // Shown directly through docui, so the UI's stack of shown contexts does not know about it.
    // Hiding must report that and still hide the document.
    b_.get_document()->Show(docui::FocusFlag::None);
    hide_context(b_);
    EXPECT_EQ(message_boxes(), std::vector<std::string>{"Attemped to hide a context that isn't shown"});
    EXPECT_FALSE(b_.get_document()->IsShown());
}

TEST_F(ShownContextsTest, CapturingFollowsTheShownContexts) {
    EXPECT_FALSE(is_context_capturing_input());
    EXPECT_FALSE(is_context_capturing_mouse());
    // A shown context does not capture by itself; its two flags decide. B keeps its defaults,
    // which capture both, and one such context among those shown is enough.
    a_.set_captures_input(false);
    a_.set_captures_mouse(false);
    show_context(a_);
    EXPECT_FALSE(is_context_capturing_input());
    EXPECT_FALSE(is_context_capturing_mouse());
    show_context(b_);
    EXPECT_TRUE(is_context_capturing_input());
    EXPECT_TRUE(is_context_capturing_mouse());
    hide_all_contexts();
    EXPECT_FALSE(is_context_shown(a_));
    EXPECT_FALSE(is_context_capturing_input());
    EXPECT_FALSE(a_.get_document()->IsShown());
}

TEST_F(ShownContextsTest, HidingADocumentDropsItsHover) {
    show_context(a_);
    get_ui_docui_context()->SetDimensions({100, 100});
    // The update lays out the document at the new size; the mouse move needs that layout to find
    // an element. The point 5, 5 falls inside a1, the first element, which is 10 high.
    get_ui_docui_context()->Update();
    get_ui_docui_context()->ProcessMouseMove(5, 5);
    ASSERT_TRUE(a1_->is_pseudo_class_set("hover"));
    hide_context(a_);
    EXPECT_FALSE(a1_->is_pseudo_class_set("hover"));
    // Both sides must let go: the element's hover class and docui's pointer to the hovered
    // element.
    EXPECT_EQ(get_ui_docui_context()->GetHoverElement(), nullptr);
}

// Base styles.

const TypographyPreset kBody = get_typography(Typography::Body);

TEST(BaseStyleSheet, MatchesTheGoldenTextForTheTheme) {
    // Opened in binary mode, so the comparison is byte for byte, line endings included.
    std::ifstream golden(VELKORUI_GOLDEN_DIR "/base_style_sheet.rcss", std::ios::binary);
    ASSERT_TRUE(golden);
    const std::string expected{std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()};
    EXPECT_EQ(make_base_style_sheet(kBody, ""), expected);
}

TEST(BaseStyleSheet, BodyRuleTruncatesTheTypographyAndQuotesTheFamily) {
    const struct {
        float letter_spacing;
        float size;
        FontStyle style;
        const char* family;
        const char* expected;
    } cases[] = {
        {0.9f, 20.0f, FontStyle::Normal, "", "font-size: 20dp;\n  letter-spacing: 0dp;"},
        {20.5f, 20.9f, FontStyle::Normal, "", "font-size: 20dp;\n  letter-spacing: 20dp;"},
        {-1.5f, 20.0f, FontStyle::Normal, "", "letter-spacing: -1dp;"},
        {0.0f, 20.0f, FontStyle::Italic, "", "font-style: italic;"},
        {0.0f, 20.0f, FontStyle::Normal, "DejaVu Sans", "font-family: \"DejaVu Sans\";\n}\n\n\n*, *:before"},
    };
    // Fractions are cut toward zero, not rounded: 0.9 gives 0dp, 20.9 gives 20dp, and -1.5 gives
    // -1dp where rounding down would give -2dp. The last case also fixes the text that follows the
    // body rule.
    for (const auto& c : cases) {
        TypographyPreset t = kBody;
        t.letter_spacing = c.letter_spacing;
        t.size = c.size;
        t.style = c.style;
        const std::string sheet = make_base_style_sheet(t, c.family);
        EXPECT_EQ(sheet.rfind("body {\n", 0), 0u);
        EXPECT_NE(sheet.find(c.expected), std::string::npos) << c.expected << "\n---\n" << sheet.substr(0, 240);
    }
}

TEST(BaseStyleSheet, IsMadeOnceFromTheRegisteredFamily) {
    // The sheet is made once per process.
    VELKOR_TEST_IN_OWN_PROCESS();
    // The family must be registered before the first call to get_base_style_sheet(), which fixes
    // the text for the rest of the process.
    register_primary_font("VelkorSans-Regular.ttf", "DejaVu Sans");
    const std::string& sheet = get_base_style_sheet();
    EXPECT_EQ(sheet, make_base_style_sheet(kBody, "DejaVu Sans"));
    register_primary_font("Other.ttf", "Other");
    // A later registration changes neither the address nor the text, so references to the sheet
    // stay usable.
    EXPECT_EQ(&get_base_style_sheet(), &sheet);
    EXPECT_EQ(get_base_style_sheet(), make_base_style_sheet(kBody, "DejaVu Sans"));
}

/// Makes documents that come with a sheet of their own.
class SheetedDocumentInstancer : public docui::ElementInstancer {
public:
    docui::ElementPtr InstanceElement(const std::string& tag) override {
        auto document = std::make_unique<docui::ElementDocument>(tag);
        // The p rule is there to clash with the base sheet and the em rule to survive it; the test
        // below relies on both.
        document->SetStyleSheetContainer(
            docui::StyleSheetContainer::Parse("em { color: #ff0000; }\np { text-align: right; }", "own"));
        return document;
    }
};

using BaseStylesTest = UiFixture;

TEST_F(BaseStylesTest, EveryDocumentGetsTheBaseRulesAfterItsOwn) {
    WorkingFolder folder;
    // init_base_styles() is given a path relative to the working folder, so the style sheet must
    // be there first. Fonts are not needed.
    folder.add_assets(false);
    init_base_styles("assets/velkor.rcss");
    const auto& base = get_base_style_container()->GetRules();
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.back().selector, ".scroll-vertical") << "the file's rules follow the built-in ones";

    SheetedDocumentInstancer instancer;
    docui::Factory::RegisterElementInstancer("sheeted", &instancer);
    docui::ElementDocument* own = docui_context_->CreateDocument("sheeted");
    docui::ElementDocument* plain = docui_context_->CreateDocument("body");
    // The factory was given the address of a local object, so the entry is set to null once both
    // documents exist and before that object goes away.
    docui::Factory::RegisterElementInstancer("sheeted", nullptr);

    const auto& own_rules = own->GetStyleSheetContainer()->GetRules();
    // Own rules come first, then the base rules: two plus the base count. With equal selectors the
    // later rule wins, so the base sheet has the last word.
    ASSERT_EQ(own_rules.size(), base.size() + 2);
    EXPECT_EQ(own_rules[0].selector, "em");
    EXPECT_EQ(own_rules[1].selector, "p");
    EXPECT_EQ(own_rules.back().selector, base.back().selector);
    EXPECT_EQ(plain->GetStyleSheetContainer()->GetRules().size(), base.size());
    EXPECT_NE(plain->GetStyleSheetContainer(), get_base_style_container()) << "a private copy";

    for (docui::ElementDocument* document : {own, plain}) {
        document->SetInnerRML("<p>x</p><b>y</b><em>z</em>");
        document->Show(docui::FocusFlag::None);
        document->UpdateLayout();
        EXPECT_EQ(document->GetChild(0)->GetComputedValues().text_align, docui::Style::TextAlign::Left)
            << "the base rule comes later";
        EXPECT_EQ(document->GetChild(1)->GetComputedValues().font_weight, 700);
    }
    // The document's own em colour still applies, because adding the base rules extends its sheet
    // and does not replace it.
    EXPECT_EQ(own->GetChild(2)->GetComputedValues().color, (docui::Colourb{255, 0, 0, 255}));
}

} // namespace
} // namespace velkorui::test
