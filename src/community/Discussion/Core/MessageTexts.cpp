/*
 * Prepares the texts of the message editor and of a post. A quotation passes through PlainBreaks,
 * WrapText and EscapeHTML inside QuoteBody, and QuoteMessage then puts it into the template. The
 * functions keep no state; apart from ReadMessageTemplate, which loads a file, they work on their
 * arguments alone.
 */
#include "community/Discussion/Core/MessageTexts.h"

#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// The breaks of the text, each pair as one, as "\n": what the HTML of TextToBreaks reads back as.
std::string PlainBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsBreak(text[i])) {
            // Any two adjacent break characters count as one break, so "\n\n" gives a single "\n"
            // and "\r\n\r\n" gives two.
            if (i + 1 < text.size() && IsBreak(text[i + 1])) ++i;
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string ReadMessageTemplate() {
    return platform::ReadWholeFile(GetDataFile(dfData, MsgWriteTemplateFileName));
}

std::string FillMessageTemplate(std::string_view templateText, std::string_view body) {
    return FormatText(templateText, body);
}

std::string EmptyMessage(std::string_view templateText) {
    return FillMessageTemplate(templateText, "");
}

std::string TextToBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsBreak(text[i])) {
            // Pairs are joined by the same rule as in PlainBreaks; a change here has to be made
            // there too.
            if (i + 1 < text.size() && IsBreak(text[i + 1])) ++i;
            out += "<br />";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Cuts the text into lines from left to right. With width 6, "one two-six" gives "one", "two" and
// "-six": the blank at a break is skipped, while the "-" opens the next line.
std::vector<std::string> WrapText(std::string_view text, int width) {
    std::vector<std::string> lines;
    // With width 1 the limit would equal start, and each character would be stepped over without
    // reaching a line.
    if (width < 2) width = 2;
    const size_t length = text.size();
    size_t start = 0;
    const auto skipBlanks = [&] {
        while (start < length && text[start] == ' ') ++start;
    };
    skipBlanks();
    while (start < length) {
        size_t p = start;
        const size_t limit = start + static_cast<size_t>(width) - 1;
        while (p < length && p < limit && !IsBreak(text[p])) ++p;
        if (p == limit) {
            // The search starts at the first character that no longer fits, so a word ending
            // exactly at the limit stays whole. At the end of the text it stops at once and the
            // rest is taken as it is.
            size_t back = p;
            while (back > start && back < length && text[back] != '\t' && !IsBreak(text[back]) &&
                   text[back] != ' ' && text[back] != '-')
                --back;
            // A word longer than the width is cut at the width.
            if (back > start) p = back;
        }
        lines.emplace_back(text.substr(start, p - start));
        if (p < length && IsBreak(text[p])) {
            const char first = text[p++];
            // Only two different break characters are one break here; "\n\n" gives an empty line
            // between its neighbours.
            if (p < length && IsBreak(text[p]) && text[p] != first) ++p;
        }
        if (p == start) ++p;  // never stands still
        start = p;
        skipBlanks();
    }
    return lines;
}

std::string QuoteBody(std::string_view quote) {
    // Escaped first, so that reading the breaks' HTML back as text gives the selection itself.
    const std::string text = PlainBreaks(quote);
    std::string body;
    // Wrapped before escaping, so the width counts the characters of the text and no escaped
    // character is split between two lines.
    const std::vector<std::string> lines = WrapText(text, QuoteWidth);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) body += "\r\n";
        if (i == 0) body += "<p>";
        body += "&nbsp;&gt;&nbsp;" + EscapeHTML(lines[i]) + "<br>";
    }
    // An empty quotation has no lines and gives an empty body, without a paragraph.
    if (!lines.empty()) body += "</p>";
    return body;
}

std::string QuoteMessage(std::string_view templateText, std::string_view quote) {
    return FillMessageTemplate(templateText, QuoteBody(quote));
}

std::string ReplySubject(std::string_view subject) {
    // The blank belongs to the prefix: "RE: x" stays as it is, but "Re:x" becomes "Re: Re:x".
    if (subject.size() >= 4 && SameTextNoCase(subject.substr(0, 4), "Re: ")) return std::string(subject);
    return "Re: " + std::string(subject);
}

// Turns "it's" into "it''s". A second pass would double them again, so it is applied once, in
// PostFields.
std::string DoubleApostrophes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

}  // namespace orinthe
