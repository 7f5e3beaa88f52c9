#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docui {

class Element;

/// A compiled complex selector: compound selectors joined by descendant or child combinators.
class Selector {
public:
    struct Attribute {
        std::string name;
        bool has_value = false;
        std::string value;
    };
    struct Compound {
        std::string tag; // empty: any element
        std::string id;
        std::vector<std::string> classes;
        std::vector<std::string> pseudo_classes;
        std::vector<Attribute> attributes;
        std::vector<Compound> negations; // :not(...)
        bool Matches(const Element& element) const;
    };
    enum class Combinator : uint8_t { Descendant, Child };

    /// Parses one complex selector; null with error set when it is not valid. A selector with
    /// a pseudo-element (:before, :after, ::x) parses but never matches (there are no
    /// pseudo-elements).
    static std::optional<Selector> Parse(std::string_view text, std::string& error);

    bool Matches(const Element& element) const;
    int GetSpecificity() const { return specificity_; }
    const std::string& GetText() const { return text_; }

private:
    struct Memo;
    bool MatchCompound(size_t index, const Element& element, Memo& memo) const;
    bool MatchAncestor(size_t index, const Element* from, Memo& memo) const;

    std::vector<Compound> compounds_;     // left to right
    std::vector<Combinator> combinators_; // combinators_[i] joins compounds_[i] and compounds_[i + 1]
    int specificity_ = 0;
    bool never_matches_ = false;
    bool has_child_combinator_ = false;
    std::string text_;
};

} // namespace docui
