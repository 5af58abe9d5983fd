/*
 * Gives each call a THTTPDownload of its own; the ini version builds on the lines version, and
 * that on the stream version. The result is copied only after the transfer returns, so an
 * exception leaves the caller's result as it was.
 */
#include "maintenance/Downloads/Core/HTTPUtils.h"

namespace orinthe {

void HTTPGetStream(const std::string& url, IDownloadStream& stream, THTTPDownloadResult& result) {
    THTTPDownload download;
    download.Get(url, stream);
    result = download.Result();
}

void HTTPGetStrings(const std::string& url, std::vector<std::string>& lines,
                    THTTPDownloadResult& result) {
    TMemoryDownloadStream stream;
    HTTPGetStream(url, stream, result);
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
    // Splitting dropped the line ends, so each line gets one back.
    for (const auto& line : lines) text += line + "\r\n";
    iniFile = TIniFile(text);
}

}  // namespace orinthe
