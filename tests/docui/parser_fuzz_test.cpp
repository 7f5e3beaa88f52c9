// The fuzz targets run over mutated seeds with a fixed random seed: a bounded, repeatable
// sweep in every build. The libFuzzer builds of the same targets run for longer (fuzz/).
#include "base_sheet.h"
#include "fuzz/parser_fuzz_targets.h"

#include <docui/docui.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace docui {
namespace {

// Applies one to eight random edits to a copy of the seed and returns it. The position may equal
// the length, so an insertion can also append. Every random draw comes from the caller's
// generator, which is what makes a run repeatable. The token list must not be empty, because its
// size is used as a divisor.
std::string Mutate(std::string s, std::mt19937& rng, const std::vector<std::string>& tokens) {
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits; ++i) {
        const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 5) {
        case 0: s.insert(at, tokens[rng() % tokens.size()]); break;
        case 1:
            // The erased length may run past the end, since std::string::erase stops there by
            // itself.
            if (at < s.size()) s.erase(at, 1 + rng() % 16);
            break;
        case 2:
            // Writes any byte value, so the input need not stay valid text.
            if (at < s.size()) s[at] = static_cast<char>(rng() % 256);
            break;
        // Cuts the tail off, which leaves constructs unclosed; position 0 empties the string.
        case 3: s = s.substr(0, at); break;
        default:
            // Copies up to 32 bytes of the string to another place in it. An empty string is
            // skipped, as its size would be a zero divisor.
            if (!s.empty()) s.insert(at, s.substr(rng() % s.size(), 1 + rng() % 32));
            break;
        }
    }
    return s;
}

// Feeds the seeds unchanged first, then the mutated inputs. Each mutation starts from an original
// seed, so edits don't pile up from run to run.
void Sweep(void (*target)(const uint8_t*, size_t), const std::vector<std::string>& seeds,
           const std::vector<std::string>& tokens, int runs) {
    std::mt19937 rng(20261231);
    for (const std::string& seed : seeds) target(reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    for (int i = 0; i < runs; ++i) {
        const std::string input = Mutate(seeds[rng() % seeds.size()], rng, tokens);
        target(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

TEST(ParserFuzz, StyleSheetSurvivesMutatedSheets) {
    const std::vector<std::string> seeds = {test::kBaseSheet,
                                            "div > p.x:not(:hover) [mouse-active] #window { flex: 1 0 50%; "
                                            "transform: translate2d(0, -50%) rotate2d(180deg); }",
                                            "@media x { a { b: c } } } { /* x */ \"q\" 'r'"};
    // The NUL token is built by count, because the literal "\0" would convert to an empty string.
    const std::vector<std::string> tokens = {"{", "}", ";", ":", "/*", "*/", "\"", "'", "(", ")", ",", "@x",
                                             ":not(", "::", "#", ".", "[", "]", "=", ">", "rgba(", "#1234",
                                             "1e38dp", "-", "%", "\n", std::string(1, '\0')};
    // The context may not exist before a target has run, so a missing one counts as zero layouts.
    const uint64_t layouts = GetContext("fuzz") ? GetContext("fuzz")->GetLayoutCount() : 0;
    Sweep(fuzz::StyleSheet, seeds, tokens, 4000);
    // The targets lay their documents out too.
    EXPECT_GT(GetContext("fuzz")->GetLayoutCount(), layouts + 1000);
}

TEST(ParserFuzz, InnerMarkupSurvivesMutatedMarkup) {
    const std::vector<std::string> seeds = {
        "Sets the output resolution. <velkor-color primary>Original</velkor-color> matches 240p.<br /><b>x</b>",
        "a&lt;b &amp; x<br/><div id=\"t\" class='c' hidden>&#x41;&#66;&nbsp;</div><!-- c -->",
        "<select><option value=1>one</option></select><img src=\"?/mod_api/17\"><input type=password>"};
    const std::vector<std::string> tokens = {"<", ">", "</", "/>", "&", ";", "&#", "&#x", "\"", "'", "=",
                                             "<b>", "</b>", "<span>", "<br/>", "<!--", "-->", "<velkor-color ",
                                             "&amp;", std::string(1, '\0'), "\xC3"};
    // Both tests read the same context, so the count taken here keeps the other test's layouts out
    // of this check.
    const uint64_t layouts = GetContext("fuzz") ? GetContext("fuzz")->GetLayoutCount() : 0;
    Sweep(fuzz::InnerMarkup, seeds, tokens, 4000);
    EXPECT_GT(GetContext("fuzz")->GetLayoutCount(), layouts + 1000);
}

} // namespace
} // namespace docui
