/*
 * Turns an update description into the list of files to download. ReadDescription checks the XML
 * and yields entries, and ProcessUpdateInfo compares each with the installed file and collects the
 * lines of those that are needed. The list is written in one go at the end, in the line format
 * that ParseRequiredFiles reads back. Any exception on the way is logged, removes the list and
 * becomes the return value true.
 */
#include "maintenance/Updates/Core/UpdateComponents.h"

#include <pugixml.hpp>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "maintenance/Updates/Core/UpdateDownloaders.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "platform/Digests.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// The digest is later compared as plain text, so just one spelling is accepted: 32 characters with
// lower-case letters.
bool IsDigest(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Eighteen digits always fit into int64_t, whose largest value has nineteen. Empty text, signs and
// blanks are refused.
bool IsNumber(const char* text) {
    if (!*text || std::strlen(text) > 18) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

std::vector<TRequiredFile> ReadDescription(const std::string& updateXml) {
    pugi::xml_document document;
    const auto parsed = document.load_file(updateXml.c_str());
    if (!parsed) throw std::runtime_error(std::string("the description cannot be read: ") +
                                          parsed.description());
    const auto root = document.child("update");
    if (!root) throw std::runtime_error("the description has no <update> element");
    std::vector<TRequiredFile> files;
    for (const auto& node : root.children("file")) {
        const std::string kind = node.attribute("kind").as_string();
        const std::string path = node.attribute("path").as_string();
        const char* size = node.attribute("size").as_string();
        const std::string md5 = node.attribute("md5").as_string();
        // One damaged entry rejects the whole description, so that no partial list is made from
        // it.
        if ((kind != "0" && kind != "1" && kind != "2") || !IsSafeRelativePath(path) ||
            !IsNumber(size) || !IsDigest(md5))
            throw std::runtime_error("damaged file entry in the description: " + path);
        // Going through the list parser gives the path the same form it will have when the list is
        // read back. A path holding "|" makes five fields instead of four, the parser drops the
        // line, and at(0) throws.
        TRequiredFile file = ParseRequiredFiles(kind + "|" + path + "|" + size + "|" + md5).at(0);
        files.push_back(file);
    }
    return files;
}

}  // namespace

bool ProcessUpdateInfo(const std::string& updateXml, const std::string& programFolder,
                       const std::string& libraryFolder, const std::string& sharedFolder,
                       const std::string& requiredFiles, bool force, bool libraryReadOnly) {
    try {
        WriteUpdrellLog("Processing " + updateXml);
        // Indexed by Kind, so the order must stay program, library, shared; ReadDescription lets
        // only 0, 1 and 2 through.
        const std::string folders[] = {programFolder, libraryFolder, sharedFolder};
        std::string list;
        for (const auto& file : ReadDescription(updateXml)) {
            if (file.Kind == 1 && libraryReadOnly) {
                WriteUpdrellLog("Skipped (library read only): " + file.Path);
                continue;
            }
            if (folders[file.Kind].empty()) {
                WriteUpdrellLog("Skipped (no " + RequiredFileKindName(file.Kind) +
                                " folder): " + file.Path);
                continue;
            }
            const std::string target = folders[file.Kind] + file.Path;
            bool needed = force || !platform::FileExists(target);
            // The digest means reading the whole file, so it is computed only when the file exists
            // and Force has not settled the matter.
            if (!needed) needed = platform::FileMD5Hex(target) != file.MD5;
            if (!needed) continue;
            WriteUpdrellLog("Required: " + RequiredFileKindName(file.Kind) + " " + file.Path);
            list += RequiredFileLine(file) + "\n";
        }
        if (list.empty()) {
            // A list from an earlier run must go, or DownloadRequiredFiles would fetch its files
            // again.
            platform::RemoveFile(requiredFiles);
            WriteUpdrellLog("No files are required.");
        } else {
            platform::WriteFileAtomic(requiredFiles, list);
        }
        return false;
    } catch (const std::exception& e) {
        WriteUpdrellLog(std::string("Error: ") + e.what());
        platform::RemoveFile(requiredFiles);
        return true;
    }
}

}  // namespace orinthe
