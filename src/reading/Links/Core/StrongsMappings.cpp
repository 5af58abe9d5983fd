/*
 * Parses the lines of a map file into book pairs and a default book. ReadStrongsMap finds the
 * file, checks its size and hands the text to TStrongsMap::Load with a lookup in the library; Load
 * splits each line and leaves the identifiers to ParseMapBookID.
 */
#include "reading/Links/Core/StrongsMappings.h"

#include <charconv>
#include <filesystem>

#include "engine/Library/LibraryManagers.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

constexpr const char* kMapFileName = "strongs.map";
// Far beyond any real map; a bigger file is not read.
constexpr size_t kMaxMapSize = 1 << 20;

std::optional<int32_t> ParseNumber(std::string_view text) {
    text = TrimXmlSpace(text);
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The number must fill the whole text: "12a", an empty part and a value too big for 32 bits
    // are all refused.
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<TBookID> ParseMapBookID(std::string_view text) {
    const auto split = text.find_first_of("-:", text.find_first_not_of(" \t"));
    // A separator in first place is refused, so "-7-12" is not split into an empty part and a
    // rest.
    if (split == std::string_view::npos || split == 0) return std::nullopt;
    const auto pub = ParseNumber(text.substr(0, split));
    const auto book = ParseNumber(text.substr(split + 1));
    if (!pub || !book) return std::nullopt;
    return TBookID{*pub, *book};
}

void TStrongsMap::Load(std::string_view text, const TInLibrary& InLibrary) {
    int32_t number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = TrimXmlSpace(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before any line is skipped, so the logged number matches the line in the file.
        ++number;
        if (line.empty() || line.front() == ';') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view left = TrimXmlSpace(line.substr(0, equals));
        const auto right = ParseMapBookID(line.substr(equals + 1));
        const bool isDefault = left == "*";
        // "*" gets an empty identifier as a filler so that it passes the check below; it is never
        // stored or looked up.
        const auto from = isDefault ? std::optional<TBookID>(TBookID{}) : ParseMapBookID(left);
        if (!from || !right) {
            AddAppLog(std::string(kMapFileName) + " line " + std::to_string(number) +
                      " names no book and is skipped");
            continue;
        }
        // Books the library lacks are skipped without a log line, unlike malformed identifiers.
        if (!InLibrary(*right) || (!isDefault && !InLibrary(*from))) continue;
        if (isDefault)
            FDefault = *right;
        else
            FPairs.emplace_back(*from, *right);
    }
}

std::unique_ptr<TStrongsMap> ReadStrongsMap() {
    auto map = std::make_unique<TStrongsMap>();
    const std::string path = GetDataFile(dfData, kMapFileName);
    try {
        if (platform::FileExists(path)) {
            std::error_code error;
            // When the size cannot be read, file_size returns the largest value and sets error, so
            // the second test keeps that from passing for a big file.
            if (std::filesystem::file_size(path, error) > kMaxMapSize && !error)
                throw std::runtime_error(path + " is too big to be a Strong's map");
            const TLibraryManager* library = LibraryManager();
            map->Load(platform::ReadWholeFile(path), [library](const TBookID& id) {
                // Without a library no book is accepted, and the map comes out empty.
                return library && library->Books().FindByID(id) != nullptr;
            });
        }
    } catch (const std::exception& e) {
        AddAppLog(std::string("The Strong's map was not read: ") + e.what());
        // A fresh map discards lines stored before the failure.
        map = std::make_unique<TStrongsMap>();
    }
    return map;
}

}  // namespace orinthe
