#pragma once
#include <docui/property.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace docui {

class Element;
class Selector;

/// One complex selector of a rule with its declarations. A rule with a selector list becomes
/// one StyleRule per selector, sharing the declarations.
struct StyleRule {
    std::string selector; ///< normalised text, e.g. "scrollbarvertical sliderbar:hover:not(:active)"
    int specificity = 0;  ///< ids << 20 | (classes, attributes, pseudo-classes) << 10 | types
    std::shared_ptr<const PropertyDictionary> properties;
    std::shared_ptr<const Selector> compiled;

    bool Matches(const Element& element) const;
};

/// Ordered rules of one or more style sheets: later rules win over earlier ones of equal
/// specificity. Not synchronised: build a container before documents share it.
class StyleSheetContainer {
public:
    /// Parses style sheet text. Broken rules, unknown properties and bad values are skipped
    /// with one warning each, naming source_url and the line; never fails.
    static std::shared_ptr<StyleSheetContainer> Parse(std::string_view text, const std::string& source_url);

    /// Appends the rules of other after these.
    void MergeStyleSheetContainer(const StyleSheetContainer& other);
    /// A new container with these rules followed by those of other.
    std::shared_ptr<StyleSheetContainer> CombineStyleSheetContainer(const StyleSheetContainer& other) const;

    const std::vector<StyleRule>& GetRules() const { return rules_; }

    /// For each property id, the winning sheet property for element (null where no rule sets it).
    void MatchProperties(const Element& element, const Property* out[kNumPropertyIds]) const;

private:
    std::vector<StyleRule> rules_;
};

} // namespace docui
