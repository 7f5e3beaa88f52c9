/*
 * Checks the option store in memory: how values are set, staged, applied and reverted, which
 * callbacks fire, and which refreshes are queued for the interface. Most tests start from
 * make_config, which builds the same four options and can record each change of "detail" in a
 * vector owned by the test. The others build a small Config of their own, where option indices
 * follow the order of the add calls. Setting a value may call the callback, re-evaluate dependent
 * options and add to the pending updates, so several tests empty the recorded list or the queue
 * before the step they measure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "velkor/config.h"

using namespace velkor::config;

namespace {

// One callback call as it arrived; the position in the vector gives the order of the calls.
struct Change {
    ConfigValueVariant new_value;
    ConfigValueVariant old_value;
    OptionChangeContext context;
};

const std::vector<ConfigOptionEnumOption> k_choices = {{0, "Original", "Original"}, {1, "High", "High"},
                                                       {2, "Highest", "Highest"}};

// The indices are detail 0, volume 1, flag 2 and text 3, and tests rely on them. With confirm set,
// new values are staged until they are applied. The callback keeps the raw pointer, so the vector
// must outlive the returned Config; null registers no callback.
Config make_config(bool confirm, std::vector<Change>* changes) {
    Config c("Graphics", "graphics", confirm);
    c.add_enum_option("detail", "Detail", "", k_choices, 1);
    c.add_number_option("volume", "Volume", "", 0, 100, 1, 0, true, 50);
    c.add_bool_option("flag", "Flag", "", false);
    c.add_string_option("text", "Text", "", "abc");
    if (changes != nullptr) {
        c.set_option_change_callback("detail", [changes](ConfigValueVariant n, ConfigValueVariant o,
                                                         OptionChangeContext ctx) {
            changes->push_back({n, o, ctx});
        });
    }
    return c;
}

} // namespace

TEST(ConfigStore, EqualValueWithoutConfirmationFiresNothing) {
    std::vector<Change> changes;
    Config c = make_config(false, &changes);
    // 1 is the default that make_config gave, so nothing changes and no callback is due.
    c.set_option_value("detail", uint32_t(1));
    EXPECT_TRUE(changes.empty());
    c.set_option_value("detail", uint32_t(2));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(std::get<uint32_t>(changes[0].new_value), 2u);
    EXPECT_EQ(std::get<uint32_t>(changes[0].old_value), 1u);
    EXPECT_EQ(changes[0].context, OptionChangeContext::Permanent);
    EXPECT_EQ(std::get<uint32_t>(c.get_option_value("detail")), 2u);
}

TEST(ConfigStore, StagedValuesUntilApplySaveOrRevert) {
    std::vector<Change> changes;
    Config c = make_config(true, &changes);
    c.set_option_value("detail", uint32_t(2));
    // The staged 2 shows only through the temporary getter; the ordinary one keeps returning 1
    // until the option is applied.
    EXPECT_EQ(std::get<uint32_t>(c.get_option_value("detail")), 1u);
    EXPECT_EQ(std::get<uint32_t>(c.get_temp_option_value("detail")), 2u);
    EXPECT_TRUE(c.has_unapplied_changes());
    ASSERT_EQ(changes.size(), 1u);
    // Staging already calls the callback, marked Temporary so that a listener can tell a preview
    // from a final value.
    EXPECT_EQ(changes[0].context, OptionChangeContext::Temporary);

    // Setting back the current value clears the unapplied mark.
    c.set_option_value("detail", uint32_t(1));
    EXPECT_FALSE(c.has_unapplied_changes());

    c.set_option_value("detail", uint32_t(0));
    c.apply_option("detail");
    EXPECT_FALSE(c.has_unapplied_changes());
    EXPECT_EQ(std::get<uint32_t>(c.get_option_value("detail")), 0u);
    // Looks at the last entry only, because the earlier staging calls are still in the vector.
    EXPECT_EQ(changes.back().context, OptionChangeContext::Permanent);

    // From here the applied value is 0. Staging 2 records 0 to 2 as the first change, and the
    // revert records 2 to 0 as the second.
    changes.clear();
    c.set_option_value("detail", uint32_t(2));
    c.revert_temp_values();
    EXPECT_FALSE(c.has_unapplied_changes());
    EXPECT_EQ(std::get<uint32_t>(c.get_temp_option_value("detail")), 0u);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(std::get<uint32_t>(changes[1].new_value), 0u);
    EXPECT_EQ(std::get<uint32_t>(changes[1].old_value), 2u);
    EXPECT_EQ(changes[1].context, OptionChangeContext::Temporary);
    // Revert queues a value refresh for every option.
    EXPECT_EQ(c.get_pending_updates().size(), 4u);
}

TEST(ConfigStore, RevertWithoutConfirmationDoesNothing) {
    Config c = make_config(false, nullptr);
    c.revert_temp_values();
    EXPECT_TRUE(c.get_pending_updates().empty());
}

TEST(ConfigStore, LookupsAndErrors) {
    Config c = make_config(false, nullptr);
    // A value lookup with an unknown id answers with an empty variant, whereas fetching the option
    // itself throws.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(c.get_option_value("missing")));
    EXPECT_FALSE(c.has_option("missing"));
    try {
        c.get_option_by_id("missing");
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Option ID not found: missing");
    }
    try {
        // Four options have indices 0 to 3, so 4 is the first one out of range.
        c.get_option_by_index(4);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Option index out of range: 4");
    }
    c.set_option_value("missing", uint32_t(3));  // ignored
    c.apply_option("missing");
}

TEST(ConfigStore, ValueOfAnotherTypeIsRefused) {
    std::vector<Change> changes;
    Config c = make_config(false, &changes);
    testing::internal::CaptureStderr();
    // 2 is a valid choice, but as a double it has the wrong type and is not converted. The key
    // "High" is refused in the same way: an enum takes only uint32_t.
    c.set_option_value("detail", 2.0);
    c.set_option_value("detail", std::string("High"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[ERROR]"), std::string::npos);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(std::get<uint32_t>(c.get_option_value("detail")), 1u);
}

// The type says Bool while the details are those of a number. The mismatch has to surface in
// add_option, not later when the value is first read.
TEST(ConfigStore, MismatchedDetailsFailAtRegistration) {
    Config c("x", "x", false);
    ConfigOption bad{"id", "n", "", false, ConfigOptionType::Bool, ConfigOptionNumberDetails{}};
    EXPECT_THROW(c.add_option(bad), std::bad_variant_access);
}

// The list keeps both options and only the id lookup moves to the later one, so the size is 2
// while the name and the default come from "A2".
TEST(ConfigStore, DuplicateIdRepointsToTheNewOption) {
    Config c("x", "x", false);
    c.add_bool_option("a", "A", "", false);
    c.add_bool_option("a", "A2", "", true);
    EXPECT_EQ(c.get_config_schema().options.size(), 2u);
    EXPECT_EQ(c.get_option_by_id("a").name, "A2");
    EXPECT_TRUE(std::get<bool>(c.get_option_value("a")));
}

struct EqualityCase {
    const char* name;
    ConfigValueVariant a;
    ConfigValueVariant b;
    bool equal;
};

// Lets the test framework print a case by its name.
std::ostream& operator<<(std::ostream& os, const EqualityCase& c) { return os << c.name; }

class ValueEquality : public testing::TestWithParam<EqualityCase> {};

TEST_P(ValueEquality, ComparesAsTheStoreDoes) {
    EXPECT_EQ(values_equal(GetParam().a, GetParam().b), GetParam().equal);
}

// Values of different variant types are never equal, even 1 and 1.0. NaN differs from itself, and
// the string "a" with a trailing zero byte has length 2, so it differs from plain "a". The names
// become part of the test names and so have to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueEquality,
    testing::Values(EqualityCase{"empty", std::monostate{}, std::monostate{}, true},
                    EqualityCase{"enum_vs_number", uint32_t(1), 1.0, false},
                    EqualityCase{"nan", std::nan(""), std::nan(""), false},
                    EqualityCase{"numbers", 2.5, 2.5, true},
                    EqualityCase{"strings", std::string("a"), std::string("a"), true},
                    EqualityCase{"string_length", std::string("a"), std::string("a\0", 2), false},
                    EqualityCase{"bools", true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The indices are source 0, dependent 1 and self_hidden 2. A dependency holds while the source
// equals one of the listed values, and it is evaluated again when the source is set.
TEST(ConfigStore, DependenciesDisableAndHide) {
    Config c("x", "x", false);
    c.add_number_option("source", "S", "", 0, 10, 1, 1, false, 0);
    c.add_bool_option("dependent", "D", "", false);
    c.add_bool_option("self_hidden", "H", "", false, true);
    c.add_option_disable_dependency("dependent", "source", {1.0});
    c.add_option_hidden_dependency("dependent", "source", {2.0});
    c.add_option_hidden_dependency("self_hidden", "source", {2.0});
    EXPECT_FALSE(c.is_option_disabled(1));  // no evaluation on registration

    c.set_option_value("source", 1.0);
    EXPECT_TRUE(c.is_option_disabled(1));
    c.set_option_value("source", std::nan(""));
    EXPECT_FALSE(c.is_option_disabled(1)) << "NaN never matches 1.0";
    c.set_option_value("source", 2.0);
    EXPECT_TRUE(c.is_option_hidden(1));
    EXPECT_TRUE(c.is_option_hidden(2));  // by its own flag
    // Drops the updates of the earlier steps, so that the count below covers the last change
    // alone.
    c.get_pending_updates().clear();
    c.set_option_value("source", 0.0);
    EXPECT_FALSE(c.is_option_hidden(1));
    EXPECT_TRUE(c.is_option_hidden(2));
    // Only "dependent" becomes visible again. "self_hidden" stays hidden by its own flag, so its
    // state does not change and it queues nothing.
    ASSERT_EQ(c.get_pending_updates().size(), 1u);
    EXPECT_EQ(c.get_pending_updates()[0].option_index, 1u);
    EXPECT_EQ(c.get_pending_updates()[0].updates, std::vector<int32_t>{UpdateHidden});
}

// The source holds uint32_t 1 and the dependency lists the double 1.0; as in the equality cases,
// the types differ and nothing matches.
TEST(ConfigStore, EnumDependencyDoesNotMatchANumber) {
    Config c("x", "x", false);
    c.add_enum_option("source", "S", "", k_choices, 0);
    c.add_bool_option("dependent", "D", "", false);
    c.add_option_disable_dependency("dependent", "source", {1.0});
    c.set_option_value("source", uint32_t(1));
    EXPECT_FALSE(c.is_option_disabled(1));
}

TEST(ConfigStore, PresentationSettersQueueUpdates) {
    Config c = make_config(false, nullptr);
    c.set_option_disabled("flag", false);  // unchanged: nothing queued
    EXPECT_TRUE(c.get_pending_updates().empty());
    c.set_option_note("detail", "note");
    c.set_enum_option_value_disabled("detail", 2, true);
    c.set_enum_option_value_disabled("detail", 2, true);  // queued also when nothing changed
    c.set_option_description("detail", "new");
    // Updates are grouped into one entry per option and appended in call order, with repeats kept.
    ASSERT_EQ(c.get_pending_updates().size(), 1u);
    EXPECT_EQ(c.get_pending_updates()[0].updates,
              (std::vector<int32_t>{UpdateNote, UpdateEnumDetails, UpdateEnumDetails, UpdateDescription}));
    EXPECT_EQ(c.get_option_note(0), "note");
    EXPECT_EQ(c.get_option_note(1), "");
    EXPECT_TRUE(c.is_enum_option_value_disabled(0, 2));
    EXPECT_EQ(c.get_option_by_id("detail").description, "new");
}

TEST(ConfigStore, EnumChoiceLookup) {
    ConfigOptionEnumDetails details{k_choices, 0};
    // Keys match without regard to case but only as a whole; a miss such as "origina" gives the
    // end iterator, which must not be dereferenced.
    EXPECT_EQ(details.find_by_key("ORIGINAL")->value, 0u);
    EXPECT_EQ(details.find_by_key("origina"), details.options.end());
    EXPECT_EQ(details.find_by_value(2)->key, "Highest");
    // A new choice needs both a free key and a free value: "high" collides with "High" although 7
    // is free, and "new" fails because 2 is taken.
    EXPECT_FALSE(details.can_add("high", 7));
    EXPECT_FALSE(details.can_add("new", 2));
    EXPECT_TRUE(details.can_add("new", 7));
    EXPECT_TRUE(ConfigOptionEnumDetails{}.can_add("", 0));
}
