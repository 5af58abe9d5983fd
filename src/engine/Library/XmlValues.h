// Reading simple values out of the library's XML files (".mbp", "booklist.xml"). Pure functions.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace orinthe::xmlvalues {

inline std::string_view TrimXmlSpace(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

inline std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// A decimal integer with optional blanks around it and an optional "+".
inline bool ParseInt32(std::string_view text, int32_t& value) {
    text = TrimXmlSpace(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Encoding names (lower case) whose files are read as Windows-1252.
inline bool IsEightBitEncoding(const std::string& name) {
    return name == "windows-1252" || name == "cp1252" || name == "x-cp1252" ||
           name == "iso-8859-1" || name == "iso8859-1" || name == "latin1" ||
           name == "iso-latin-1" || name == "us-ascii" || name == "ascii";
}

// Byte-order marks of UTF-16 and UTF-32, and "<" as a UTF-16 unit without one.
inline bool HasWideForm(std::string_view b) {
    if (b.size() >= 2 && ((b[0] == '\xFF' && b[1] == '\xFE') || (b[0] == '\xFE' && b[1] == '\xFF')))
        return true;
    if (b.size() >= 2 && ((b[0] == '<' && b[1] == '\0') || (b[0] == '\0' && b[1] == '<')))
        return true;
    return b.size() >= 4 && b[0] == '\0' && b[1] == '\0' && b[2] == '\xFE' && b[3] == '\xFF';
}

}  // namespace orinthe::xmlvalues
