// Inline markup: elements with attributes, text and entities. Anything that does not form a
// complete, known tag is kept as text, so no input is lost or refused.
#include "parse_util.h"

#include <docui/element.h>
#include <docui/element_document.h>
#include <docui/factory.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docui {

namespace {
// Deeper nesting is kept as text: trees are walked recursively in places, and markup never needs it.
constexpr size_t kMaxDepth = 128;

bool IsKnownTag(const std::string& tag) {
    static constexpr std::array<std::string_view, 17> kTags = {
        "div", "p",   "span", "h1",  "button", "label",  "em",     "strong",  "b",
        "br",  "img", "svg",  "input", "select", "option", "textarea", "body"};
    // "body" is in the list so that it is refused at once, even when an instancer is registered
    // for it. Other names outside the list count as known only through a registered instancer.
    for (std::string_view known : kTags)
        if (tag == known) return tag != "body";
    return Factory::HasElementInstancer(tag);
}

// These elements take no content: TryTag does not leave them open, so what follows becomes their
// sibling.
bool IsVoidTag(const std::string& tag) { return tag == "br" || tag == "img" || tag == "input"; }

bool IsNameStart(char c) { return detail::IsAlpha(c); }
bool IsNameChar(char c) { return detail::IsAlpha(c) || detail::IsDigit(c) || c == '-' || c == '_'; }

// Splits the code into groups of six bits behind a lead byte that tells the length. U+00E9 gives
// 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29). The caller has already refused surrogates and codes
// above 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes the entity that starts at s[i] == '&'; length receives its size. Nothing for an
// unknown or malformed entity, whose '&' is then plain text.
std::optional<std::string> DecodeEntity(std::string_view s, size_t i, size_t& length) {
    const size_t end = s.find(';', i + 1);
    // A name has at most 11 characters, so an '&' in running text does not pair up with a ';' far
    // behind it.
    if (end == std::string_view::npos || end - i > 12) return std::nullopt;
    const std::string_view name = s.substr(i + 1, end - i - 1);
    // Set before the name is checked, so length means something only when a value is returned.
    length = end - i + 1;
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "amp") return "&";
    if (name == "quot") return "\"";
    if (name == "apos") return "'";
    if (name == "nbsp") return "\xC2\xA0";
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    uint32_t code = 0;
    for (char c : digits) {
        int digit;
        if (detail::IsDigit(c)) digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        // Checked after each digit, not at the end: code stays small enough that the next
        // multiplication by 16 cannot overflow, however many digits follow.
        if (code > 0x10FFFF) return std::nullopt;
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    std::string out;
    AppendUtf8(out, code);
    return out;
}

// Decodes attribute values. Decoded characters are not looked at again: "&amp;lt;" becomes "&lt;"
// and not "<".
std::string DecodeText(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        size_t length = 0;
        if (s[i] == '&')
            if (auto decoded = DecodeEntity(s, i, length)) {
                out += *decoded;
                i += length;
                continue;
            }
        out += s[i++];
    }
    return out;
}

class MarkupParser {
public:
    // The parser keeps a view, so the markup must outlive it, and root must not be null.
    MarkupParser(std::string_view markup, Element* root) : s_(markup), open_{root} {
        document_ = root->GetOwnerDocument();
    }

    void Run() {
        // Each turn either consumes an entity or tag as a whole or moves one character into text_,
        // so the loop ends on any input. A '<' that TryTag refuses is kept as text and parsing
        // goes on right behind it.
        while (i_ < s_.size()) {
            const char c = s_[i_];
            size_t length = 0;
            if (c == '&') {
                if (auto decoded = DecodeEntity(s_, i_, length)) {
                    text_ += *decoded;
                    i_ += length;
                    continue;
                }
            } else if (c == '<' && TryTag()) {
                continue;
            }
            text_ += c;
            ++i_;
        }
        // Elements still open here need no closing step: they were attached to the tree when their
        // start tag was read.
        FlushText();
    }

private:
    struct Attribute {
        std::string name;
        std::string value;
    };

    bool At(size_t j, char c) const { return j < s_.size() && s_[j] == c; }
    void SkipSpaces(size_t& j) const {
        while (j < s_.size() && detail::IsSpace(s_[j])) ++j;
    }

    // Adds the collected text to the innermost open element. It must run before open_ changes or
    // another child is appended, or the text would end up in the wrong place.
    void FlushText() {
        if (text_.empty()) return;
        ElementPtr node = document_ ? document_->CreateTextNode(std::move(text_)) : std::make_unique<ElementText>(text_);
        // After the move the string's content is unspecified; clearing it gives the next text an
        // empty start.
        text_.clear();
        open_.back()->AppendChild(std::move(node));
    }

    // Consumes a whole tag or comment at s_[i_] == '<'; false (nothing consumed) when there is none.
    bool TryTag() {
        if (s_.substr(i_, 4) == "<!--") {
            const size_t end = s_.find("-->", i_ + 4);
            // A comment without an end is not skipped, so the rest of the markup is not swallowed.
            // A skipped comment does not flush, so the text on both sides joins into one node.
            if (end == std::string_view::npos) return false;
            i_ = end + 3;
            return true;
        }
        size_t j = i_ + 1;
        const bool closing = At(j, '/');
        if (closing) ++j;
        if (j >= s_.size() || !IsNameStart(s_[j])) return false;
        const size_t name_start = j;
        while (j < s_.size() && IsNameChar(s_[j])) ++j;
        const std::string tag = detail::ToLowerAscii(s_.substr(name_start, j - name_start));

        if (closing) {
            SkipSpaces(j);
            if (!At(j, '>')) return false;
            // Looks from the innermost open element outwards and closes all down to the match.
            // With root, div and b open, "</div>" stops at match 2 and leaves root alone, closing
            // b as well. Index 0, the root, cannot be closed.
            size_t match = open_.size();
            while (match > 1 && open_[match - 1]->GetTagName() != tag) --match;
            if (match <= 1) return false; // no element of that tag is open
            FlushText();
            open_.resize(match - 1);
            i_ = j + 1;
            return true;
        }

        // The name must end at a space, '>' or '/'; "<b:x>" is therefore text and not a b element.
        if (j < s_.size() && !detail::IsSpace(s_[j]) && s_[j] != '>' && s_[j] != '/') return false;
        std::vector<Attribute> attributes;
        bool self_closing = false;
        while (true) {
            SkipSpaces(j);
            if (j >= s_.size()) return false;
            if (s_[j] == '>') {
                ++j;
                break;
            }
            if (s_[j] == '/') {
                if (At(j + 1, '>')) {
                    self_closing = true;
                    j += 2;
                    break;
                }
                // A '/' that is not followed by '>' is skipped like a space.
                ++j;
                continue;
            }
            const size_t attribute_start = j;
            while (j < s_.size() && !detail::IsSpace(s_[j]) && s_[j] != '=' && s_[j] != '>' && s_[j] != '/' &&
                   s_[j] != '<' && s_[j] != '"' && s_[j] != '\'')
                ++j;
            // Nothing was read, as with a stray quote or '='. Giving up here also keeps the loop
            // from standing still.
            if (j == attribute_start) return false;
            Attribute attribute{std::string(s_.substr(attribute_start, j - attribute_start)), {}};
            // Looks ahead with k, so that an attribute without '=' leaves j right behind its name
            // and gets an empty value.
            size_t k = j;
            SkipSpaces(k);
            if (At(k, '=')) {
                ++k;
                SkipSpaces(k);
                if (k >= s_.size()) return false;
                if (s_[k] == '"' || s_[k] == '\'') {
                    const size_t end = s_.find(s_[k], k + 1);
                    if (end == std::string_view::npos) return false;
                    attribute.value = DecodeText(s_.substr(k + 1, end - k - 1));
                    j = end + 1;
                } else {
                    // A bare value ends at a space, '<' or '>', so in "<p id=a/>" the value is
                    // "a/" and the tag is not self-closing.
                    const size_t value_start = k;
                    while (k < s_.size() && !detail::IsSpace(s_[k]) && s_[k] != '>' && s_[k] != '<') ++k;
                    if (k == value_start) return false;
                    attribute.value = DecodeText(s_.substr(value_start, k - value_start));
                    j = k;
                }
            }
            attributes.push_back(std::move(attribute));
        }
        // Tested before anything is changed, so a refused tag leaves the tree as it was. open_
        // also counts the root, hence 128 elements can be open below it.
        if (!IsKnownTag(tag) || open_.size() > kMaxDepth) return false;

        FlushText();
        ElementPtr element = document_ ? document_->CreateElement(tag) : Factory::InstanceElement(tag);
        for (auto& attribute : attributes) element->SetAttribute(attribute.name, std::move(attribute.value));
        // The pointer is borrowed, as the tree owns the element. If nothing was appended the
        // element is not opened, and its content goes to the current parent.
        Element* appended = open_.back()->AppendChild(std::move(element));
        if (appended && !self_closing && !IsVoidTag(tag)) open_.push_back(appended);
        i_ = j;
        return true;
    }

    std::string_view s_;
    size_t i_ = 0;
    std::vector<Element*> open_; // open_[0] is the element whose content is parsed
    ElementDocument* document_ = nullptr;
    std::string text_;
};
} // namespace

void Element::SetInnerRML(std::string_view rml) {
    // Goes from the last child to the first, so a removal does not shift the indices still to
    // come. The markup is read after this, so rml must not point into text owned by the old
    // children.
    for (int i = GetNumChildren(false) - 1; i >= 0; --i) RemoveChild(GetChild(i));
    MarkupParser(rml, this).Run();
}

} // namespace docui
