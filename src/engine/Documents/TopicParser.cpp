#include "engine/Documents/TopicParser.h"

#include <string>

#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

struct TTag {
    std::string_view Name;
    bool HasAttribute = false;
    std::string FirstValue;  // the value of the first name=value attribute
};

// The tag's name and its first attribute value. A value in double or single quotes is taken
// without them; an unquoted one runs to the next blank.
TTag ReadTag(std::string_view tagText) {
    TTag tag;
    tagText = TrimBlankChars(tagText);
    size_t i = 0;
    while (i < tagText.size() && !IsBlankChar(tagText[i])) ++i;
    tag.Name = tagText.substr(0, i);
    while (i < tagText.size()) {
        while (i < tagText.size() && IsBlankChar(tagText[i])) ++i;
        while (i < tagText.size() && !IsBlankChar(tagText[i]) && tagText[i] != '=') ++i;
        while (i < tagText.size() && IsBlankChar(tagText[i])) ++i;
        if (i >= tagText.size() || tagText[i] != '=') continue;  // an attribute without value
        ++i;
        while (i < tagText.size() && IsBlankChar(tagText[i])) ++i;
        size_t start = i;
        if (i < tagText.size() && (tagText[i] == '"' || tagText[i] == '\'')) {
            char quote = tagText[i];
            size_t end = tagText.find(quote, i + 1);
            if (end == std::string_view::npos) end = tagText.size();
            tag.FirstValue = std::string(tagText.substr(start + 1, end - start - 1));
        } else {
            while (i < tagText.size() && !IsBlankChar(tagText[i])) ++i;
            tag.FirstValue = std::string(tagText.substr(start, i - start));
        }
        tag.HasAttribute = true;
        break;
    }
    return tag;
}

class TOutlineParser {
  public:
    explicit TOutlineParser(TTopicNode& root) : FCurrent(&root), FLast(&root) {}

    void Parse(std::string_view text, bool inItem) {
        size_t pos = 0;
        while (true) {
            size_t open = text.find('<', pos);
            if (open == std::string_view::npos) return;
            size_t close = text.find('>', open);
            if (close == std::string_view::npos) return;
            TTag tag = ReadTag(text.substr(open + 1, close - open - 1));
            size_t tagEnd = close + 1;

            if (SameTextNoCase(tag.Name, "ul")) {
                FCurrent = FLast;
                pos = tagEnd;
            } else if (SameTextNoCase(tag.Name, "/ul")) {
                if (FCurrent->Parent()) FCurrent = FCurrent->Parent();
                if (FLast->Parent()) FLast = FLast->Parent();
                pos = tagEnd;
            } else if (SameTextNoCase(tag.Name, "li")) {
                size_t itemEnd = FindNoCase(text, "</li", tagEnd);
                if (itemEnd == std::string_view::npos) return;
                std::string_view inner = text.substr(tagEnd, itemEnd - tagEnd);
                // A list that opens inside the item holds its children; the text before it is
                // the item's caption.
                const size_t nested = FindNoCase(inner, "<ul", 0);
                if (nested != std::string_view::npos)
                    inner = TrimBlankChars(inner.substr(0, nested));
                if (inner.find('<') != std::string_view::npos) {
                    Parse(inner, true);
                } else {
                    FLast = FCurrent->AddChild();
                    FLast->Caption = std::string(inner);
                }
                if (nested != std::string_view::npos) {
                    pos = tagEnd + nested;
                    continue;
                }
                size_t closingEnd = text.find('>', itemEnd);
                pos = closingEnd == std::string_view::npos ? text.size() : closingEnd + 1;
            } else if (SameTextNoCase(tag.Name, "a") && inItem) {
                Anchor(text.substr(pos), tag, tagEnd - pos);
                return;  // the rest of the item is not read
            } else if (SameTextNoCase(tag.Name, "head")) {
                size_t headEnd = FindNoCase(text, "</head>", tagEnd);
                if (headEnd == std::string_view::npos) return;
                pos = headEnd + 7;
            } else {
                pos = tagEnd;
            }
        }
    }

  private:
    // Rest: the item text from the end of what was read before the anchor; AnchorEnd: where the
    // anchor's opening tag ends in it.
    void Anchor(std::string_view rest, const TTag& tag, size_t anchorEnd) {
        TTopicNode* node = FCurrent->AddChild();
        FLast = node;
        if (tag.HasAttribute) node->Target = tag.FirstValue;
        if (rest.find("><") != std::string_view::npos) {
            // An anchor around a picture: the caption follows the anchor.
            size_t end = FindNoCase(rest, "</a>", 0);
            if (end != std::string_view::npos) node->Caption = std::string(rest.substr(end + 4));
            return;
        }
        if (tag.HasAttribute) node->Link = tag.FirstValue;
        size_t end = FindNoCase(rest, "</a>", anchorEnd);
        node->Caption = std::string(rest.substr(
            anchorEnd, end == std::string_view::npos ? std::string_view::npos : end - anchorEnd));
        if (rest.starts_with("See")) node->Caption = "See " + node->Caption;
    }

    TTopicNode* FCurrent;
    TTopicNode* FLast;
};

}  // namespace

void ParseTopicOutline(std::string_view text, TTopicNode& root) {
    root.Caption = "ROOT";
    TOutlineParser(root).Parse(text, false);
}

}  // namespace orinthe
