#include "selector.h"

#include "parse_util.h"

#include <docui/element.h>
#include <docui/style_sheet.h>

#include <algorithm>
#include <map>

namespace docui {

namespace {
constexpr size_t kMaxCompounds = 32;

bool IsIdentStart(char c) { return detail::IsAlpha(c) || c == '_' || c == '-' || static_cast<unsigned char>(c) >= 0x80; }
bool IsIdentChar(char c) { return IsIdentStart(c) || detail::IsDigit(c); }

class SelectorParser {
public:
    explicit SelectorParser(std::string_view text) : s_(text) {}

    std::string_view s_;
    size_t i_ = 0;
    std::string error;
    bool pseudo_element = false;
    int ids = 0, classes = 0, types = 0;

    bool AtEnd() const { return i_ >= s_.size(); }
    char Peek() const { return AtEnd() ? '\0' : s_[i_]; }

    std::string ReadIdent() {
        const size_t start = i_;
        if (AtEnd() || !IsIdentStart(s_[i_])) return {};
        while (!AtEnd() && IsIdentChar(s_[i_])) ++i_;
        return std::string(s_.substr(start, i_ - start));
    }

    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // Parses a compound selector; stop is the character that may end it (besides space/'>').
    bool ParseCompound(Selector::Compound& out, bool inside_not) {
        bool any = false;
        if (Peek() == '*') {
            ++i_;
            any = true;
        } else if (IsIdentStart(Peek())) {
            out.tag = detail::ToLowerAscii(ReadIdent());
            ++types;
            any = true;
        }
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '.') {
                ++i_;
                std::string name = ReadIdent();
                if (name.empty()) return Fail("expected a class name after '.'");
                out.classes.push_back(std::move(name));
                ++classes;
            } else if (c == '#') {
                ++i_;
                std::string name = ReadIdent();
                if (name.empty()) return Fail("expected an id after '#'");
                if (!out.id.empty() && out.id != name) out.negations.push_back({}); // two ids: never matches
                out.id = std::move(name);
                ++ids;
            } else if (c == '[') {
                ++i_;
                Selector::Attribute attribute;
                attribute.name = ReadIdent();
                if (attribute.name.empty()) return Fail("expected an attribute name after '['");
                if (Peek() == '=') {
                    ++i_;
                    attribute.has_value = true;
                    const char quote = Peek();
                    if (quote == '"' || quote == '\'') {
                        const size_t end = s_.find(quote, i_ + 1);
                        if (end == std::string_view::npos) return Fail("unterminated attribute value");
                        attribute.value = std::string(s_.substr(i_ + 1, end - i_ - 1));
                        i_ = end + 1;
                    } else {
                        attribute.value = ReadIdent();
                        if (attribute.value.empty()) return Fail("expected an attribute value after '='");
                    }
                }
                if (Peek() != ']') return Fail("expected ']'");
                ++i_;
                out.attributes.push_back(std::move(attribute));
                ++classes;
            } else if (c == ':') {
                ++i_;
                if (Peek() == ':') {
                    ++i_;
                    if (ReadIdent().empty()) return Fail("expected a pseudo-element name");
                    pseudo_element = true;
                    continue;
                }
                std::string name = detail::ToLowerAscii(ReadIdent());
                if (name.empty()) return Fail("expected a pseudo-class name after ':'");
                if (name == "before" || name == "after") {
                    pseudo_element = true;
                } else if (name == "not") {
                    if (inside_not) return Fail(":not() cannot be nested");
                    if (Peek() != '(') return Fail("expected '(' after :not");
                    ++i_;
                    while (detail::IsSpace(Peek())) ++i_;
                    Selector::Compound negated;
                    if (!ParseCompound(negated, true)) return false;
                    while (detail::IsSpace(Peek())) ++i_;
                    if (Peek() != ')') return Fail("expected ')' to close :not(");
                    ++i_;
                    out.negations.push_back(std::move(negated));
                } else {
                    if (Peek() == '(') return Fail("unsupported pseudo-class :" + name + "()");
                    out.pseudo_classes.push_back(std::move(name));
                    ++classes;
                }
            } else {
                break;
            }
            any = true;
        }
        if (!any) return Fail(AtEnd() ? "expected a selector" : "unexpected '" + std::string(1, Peek()) + "'");
        return true;
    }
};
} // namespace

namespace {
// An input's type ("text" when it has none) also counts as a class, so that input.password
// selects password inputs.
bool HasClass(const Element& element, const std::string& name) {
    if (element.IsClassSet(name)) return true;
    if (element.GetTagName() != "input") return false;
    const Variant* type = element.GetAttribute("type");
    return (type ? type->Get<std::string>() : std::string("text")) == name;
}
} // namespace

bool Selector::Compound::Matches(const Element& element) const {
    if (!tag.empty() && element.GetTagName() != tag) return false;
    if (!id.empty() && element.GetId() != id) return false;
    for (const auto& c : classes)
        if (!HasClass(element, c)) return false;
    for (const auto& p : pseudo_classes)
        if (!element.IsPseudoClassSet(p)) return false;
    for (const auto& a : attributes) {
        const Variant* value = element.GetAttribute(a.name);
        if (!value) return false;
        if (a.has_value && value->Get<std::string>() != a.value) return false;
    }
    for (const auto& n : negations)
        if (n.Matches(element)) return false;
    return true;
}

std::optional<Selector> Selector::Parse(std::string_view text, std::string& error) {
    text = detail::Trim(text);
    SelectorParser parser(text);
    Selector selector;
    while (true) {
        Compound compound;
        if (!parser.ParseCompound(compound, false)) {
            error = parser.error;
            return std::nullopt;
        }
        selector.compounds_.push_back(std::move(compound));
        if (selector.compounds_.size() > kMaxCompounds) {
            error = "selector has too many parts";
            return std::nullopt;
        }
        bool space = false;
        while (detail::IsSpace(parser.Peek())) {
            ++parser.i_;
            space = true;
        }
        if (parser.AtEnd()) break;
        if (parser.pseudo_element) {
            error = "a pseudo-element must end the selector";
            return std::nullopt;
        }
        Combinator combinator = Combinator::Descendant;
        if (parser.Peek() == '>') {
            ++parser.i_;
            combinator = Combinator::Child;
            while (detail::IsSpace(parser.Peek())) ++parser.i_;
        } else if (!space) {
            error = "unexpected '" + std::string(1, parser.Peek()) + "'";
            return std::nullopt;
        }
        selector.combinators_.push_back(combinator);
    }
    const auto clamp = [](int v) { return std::min(v, 1023); };
    selector.specificity_ = clamp(parser.ids) << 20 | clamp(parser.classes) << 10 | clamp(parser.types);
    selector.never_matches_ = parser.pseudo_element;
    selector.has_child_combinator_ = std::find(selector.combinators_.begin(), selector.combinators_.end(),
                                               Combinator::Child) != selector.combinators_.end();
    // Normalised text: runs of whitespace collapsed to one space.
    for (size_t i = 0; i < text.size(); ++i) {
        if (detail::IsSpace(text[i])) {
            while (i + 1 < text.size() && detail::IsSpace(text[i + 1])) ++i;
            selector.text_ += ' ';
        } else {
            selector.text_ += text[i];
        }
    }
    return selector;
}

// Results per (compound index, element) of one match, so that a selector with child combinators
// costs time linear in the depth of the tree instead of trying every way to place its parts.
struct Selector::Memo {
    std::map<std::pair<size_t, const Element*>, bool> compound; // compound i matches here, with the parts left of it
    std::map<std::pair<size_t, const Element*>, bool> ancestor; // ... here or at an ancestor
};

bool Selector::MatchCompound(size_t index, const Element& element, Memo& memo) const {
    const auto key = std::make_pair(index, &element);
    if (auto it = memo.compound.find(key); it != memo.compound.end()) return it->second;
    bool result = compounds_[index].Matches(element);
    if (result && index > 0) {
        const Element* parent = element.GetParentNode();
        result = combinators_[index - 1] == Combinator::Child ? parent && MatchCompound(index - 1, *parent, memo)
                                                              : MatchAncestor(index - 1, parent, memo);
    }
    memo.compound[key] = result;
    return result;
}

bool Selector::MatchAncestor(size_t index, const Element* from, Memo& memo) const {
    std::vector<const Element*> visited;
    bool result = false;
    for (const Element* e = from; e; e = e->GetParentNode()) {
        if (auto it = memo.ancestor.find({index, e}); it != memo.ancestor.end()) {
            result = it->second;
            break;
        }
        visited.push_back(e);
        if (MatchCompound(index, *e, memo)) {
            result = true;
            break;
        }
    }
    // Every element on the way up shares the answer.
    for (const Element* e : visited) memo.ancestor[{index, e}] = result;
    return result;
}

bool Selector::Matches(const Element& element) const {
    if (never_matches_ || compounds_.empty() || element.IsTextNode()) return false;
    size_t index = compounds_.size() - 1;
    if (!compounds_[index].Matches(element)) return false;
    if (!has_child_combinator_) {
        // Descendant combinators only: the nearest ancestor that matches each part is always
        // a safe choice, so one walk up the tree decides.
        const Element* e = element.GetParentNode();
        while (index > 0) {
            while (e && !compounds_[index - 1].Matches(*e)) e = e->GetParentNode();
            if (!e) return false;
            --index;
            e = e->GetParentNode();
        }
        return true;
    }
    Memo memo;
    return MatchCompound(index, element, memo);
}

bool StyleRule::Matches(const Element& element) const { return compiled && compiled->Matches(element); }

} // namespace docui
