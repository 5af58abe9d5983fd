/*
 * Wraps THTTPDownload in one-call helpers that fetch a URL into a stream, a list of lines, a file
 * or an ini object. The outcome comes back in the result argument. The text helpers build on each
 * other: HTTPGetIniFile uses HTTPGetStrings, which uses HTTPGetStream and TextToLines.
 */
#include "maintenance/Downloads/HTTPUtils.h"

namespace orinthe {

void HTTPGetStream(const std::string& url, IDownloadStream& stream, THTTPDownloadResult& result) {
    THTTPDownload download;
    download.Get(url, stream);
    result = download.Result();
}

// Splits at CR, LF or CR LF and stops at the first NUL. "a\r\nb\n\nc\n" gives "a", "b", "" and
// "c": blank lines are kept, but a final line break adds none.
std::vector<std::string> TextToLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

void HTTPGetStrings(const std::string& url, std::vector<std::string>& lines,
                    THTTPDownloadResult& result) {
    TMemoryDownloadStream stream;
    HTTPGetStream(url, stream, result);
    // An unsuccessful download empties lines, so partial text is not passed on.
    lines = result.Success ? TextToLines(stream.Data()) : std::vector<std::string>();
}

void HTTPGetFile(const std::string& url, const std::string& fileName, THTTPDownloadResult& result) {
    THTTPDownload download;
    download.GetToFile(url, fileName);
    result = download.Result();
}

void HTTPGetIniFile(const std::string& url, TIniFile& iniFile, THTTPDownloadResult& result) {
    std::vector<std::string> lines;
    HTTPGetStrings(url, lines, result);
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    iniFile = TIniFile(text);
}

}  // namespace orinthe
