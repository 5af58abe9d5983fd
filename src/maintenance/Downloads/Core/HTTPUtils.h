// One-call GETs for the program's server queries: into a stream, into lines of text, into a file
// and into an in-memory ini file. Each runs a THTTPDownload of its own and copies its result to
// the caller; none raises for an HTTP status, so every caller tests Result.Success. Transport
// failures raise as THTTPDownload raises. GETs into memory refuse a body above the transport's
// MemoryBodyLimit setting with a clear error.
//
// Thread-safety: blocking calls for a worker thread; any number may run at once on different
// threads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/GlobalUtils.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"

namespace orinthe {

void HTTPGetStream(const std::string& url, IDownloadStream& stream, THTTPDownloadResult& result);
// The reply's text up to its first zero byte, split at CR, LF or CR LF, replaces Lines; any
// answer but success leaves Lines empty.
void HTTPGetStrings(const std::string& url, std::vector<std::string>& lines,
                    THTTPDownloadResult& result);
// The body replaces FileName after success; otherwise FileName stays as it was.
void HTTPGetFile(const std::string& url, const std::string& fileName, THTTPDownloadResult& result);
// The reply's lines replace the whole content of the ini file (an empty file after a failure).
void HTTPGetIniFile(const std::string& url, TIniFile& iniFile, THTTPDownloadResult& result);

}  // namespace orinthe
