/*
 * Splits ini text into blocks, each a section header with the lines below it, edits those lines in
 * place and joins them back into text. The first block has no header and holds whatever comes
 * before the first section. Lookups go through the parsed key of a line, while its text is kept
 * whole, so an edit replaces only the part after the "=". On top of this, Open hands out one
 * shared document per file, found through a locked table of weak pointers. Changes to a document
 * only mark it as modified, and Save then decides whether the file is written.
 */
#include "foundation/Settings/IniFiles.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include "foundation/GlobalUtils.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A settings file larger than this is not a settings file.
constexpr uintmax_t kMaxIniFileSize = 64u << 20;

// The name of a section header line "[name]", which a comment may follow; none for any other
// line.
std::optional<std::string_view> SectionHeaderName(std::string_view trimmed) {
    // "[Options] ; edited" has its first "]" at 8, so the name is the 7 characters from 1 and the
    // rest is a comment. With other text after the "]", the line stays an ordinary line of the
    // current block.
    if (trimmed.size() < 2 || trimmed.front() != '[') return std::nullopt;
    const size_t close = trimmed.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view rest = TrimSpacesAndTabs(trimmed.substr(close + 1));
    if (!rest.empty() && rest.front() != ';' && rest.front() != '#') return std::nullopt;
    return trimmed.substr(1, close - 1);
}

bool HoldsLineBreakOrNul(std::string_view s) {
    // The length 3 is given because the NUL in the literal would otherwise end the set after
    // "\r\n".
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

// ---- TIniFile ----

TIniFile::TIniFile(std::string_view text) {
    // substr cuts a short text to what is there, so an empty or one-byte text compares unequal
    // instead of raising.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        FByteOrderMark = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    bool firstLine = true;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without "\n" takes the rest of the text and ends the loop. Text that ends
        // with "\n" gives no extra empty line after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        bool crlf = !line.empty() && line.back() == '\r';
        if (crlf) line.remove_suffix(1);
        // Only a first line that really ends with "\n" decides the ending of added lines; a single
        // line without one leaves the default "\n".
        if (firstLine && end != std::string_view::npos) FCrLf = crlf;
        firstLine = false;

        std::string_view trimmed = TrimSpacesAndTabs(line);
        if (const std::optional<std::string_view> name = SectionHeaderName(trimmed)) {
            TBlock block;
            // The name is trimmed for comparing, so "[ Options ]" is found as "Options", while
            // Header keeps the line as it was written. A repeated section becomes a block of its
            // own.
            block.Name = std::string(TrimSpacesAndTabs(*name));
            block.HasHeader = true;
            block.Header = TLine{std::string(line), std::string(), 0, crlf};
            FBlocks.push_back(std::move(block));
            continue;
        }
        TLine entry{std::string(line), std::string(), 0, crlf};
        size_t eq = line.find('=');
        // Lines before the first header never become keys. Only ";" marks a comment line here, so
        // "#a=b" is read as the key "#a".
        if (FBlocks.back().HasHeader && !trimmed.empty() && trimmed.front() != ';' &&
            eq != std::string_view::npos) {
            // The key is cut from the untrimmed line so that ValueStart fits the stored Text. For
            // "  Size = 12" the "=" is at 7, the key is "Size", ValueStart is 8 and the raw value
            // is " 12".
            std::string_view key = TrimSpacesAndTabs(line.substr(0, eq));
            if (!key.empty()) {
                entry.Key = std::string(key);
                entry.ValueStart = eq + 1;
            }
        }
        FBlocks.back().Lines.push_back(std::move(entry));
    }
}

std::string TIniFile::Text() const {
    std::string out;
    if (FByteOrderMark) out += kByteOrderMark;
    auto add = [&out](const TLine& line) {
        out += line.Text;
        // Every line gets an ending, so a last line that was read without one gains it here, and a
        // section added later starts on its own line.
        out += line.CrLf ? "\r\n" : "\n";
    };
    for (const TBlock& block : FBlocks) {
        if (block.HasHeader) add(block.Header);
        for (const TLine& line : block.Lines) add(line);
    }
    return out;
}

std::vector<std::string> TIniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const TBlock& block : FBlocks) {
        if (!block.HasHeader) continue;
        bool known = false;
        // Names already collected are compared without case, so "[Options]" and a later
        // "[OPTIONS]" give the single name "Options".
        for (const std::string& name : names) known = known || SameTextNoCase(name, block.Name);
        if (!known) names.push_back(block.Name);
    }
    return names;
}

bool TIniFile::SectionExists(std::string_view section) const {
    for (const TBlock& block : FBlocks)
        if (block.HasHeader && SameTextNoCase(block.Name, section)) return true;
    return false;
}

const TIniFile::TLine* TIniFile::FindLine(std::string_view section, std::string_view key) const {
    // Comments and blank lines carry an empty Key, so an empty key would match the first of them.
    if (key.empty()) return nullptr;
    // The search goes on through repeated blocks of the section, so a key missing from the first
    // one is still found in a later one. The returned pointer holds only until lines or blocks are
    // added or removed.
    for (const TBlock& block : FBlocks) {
        if (!block.HasHeader || !SameTextNoCase(block.Name, section)) continue;
        for (const TLine& line : block.Lines)
            if (SameTextNoCase(line.Key, key)) return &line;
    }
    return nullptr;
}

TIniFile::TLine* TIniFile::FindLine(std::string_view section, std::string_view key) {
    // as_const selects the const overload; without it this function would call itself without end.
    // Casting the const away is valid because this object is not const here.
    return const_cast<TLine*>(std::as_const(*this).FindLine(section, key));
}

TIniFile::TBlock* TIniFile::FirstBlock(std::string_view section) {
    for (TBlock& block : FBlocks)
        if (block.HasHeader && SameTextNoCase(block.Name, section)) return &block;
    return nullptr;
}

std::optional<std::string> TIniFile::ReadValue(std::string_view section,
                                               std::string_view key) const {
    const TLine* line = FindLine(section, key);
    if (!line) return std::nullopt;
    // A line that FindLine returns has a key, so ValueStart is at most the length of Text. For
    // "Size=" both are 5 and the value is empty.
    return DecodeValue(std::string_view(line->Text).substr(line->ValueStart));
}

std::vector<std::pair<std::string, std::string>> TIniFile::SectionValues(
    std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    for (const TBlock& block : FBlocks) {
        if (!block.HasHeader || !SameTextNoCase(block.Name, section)) continue;
        for (const TLine& line : block.Lines)
            if (!line.Key.empty())
                values.emplace_back(
                    line.Key, DecodeValue(std::string_view(line.Text).substr(line.ValueStart)));
    }
    return values;
}

bool TIniFile::WriteValue(std::string_view section, std::string_view key, std::string_view value) {
    // Both names are checked before anything is touched, so a refused name leaves the file as it
    // was.
    if (!IsValidSectionName(section))
        throw EIniFileError(Quoted(section) + " cannot be stored as a section name of an ini file");
    if (!IsValidKey(key))
        throw EIniFileError(Quoted(key) + " cannot be stored as a key of an ini file");
    std::string stored = EncodeValue(value);
    if (TLine* line = FindLine(section, key)) {
        // The raw text is compared, not the decoded value. Writing "12" over "Size = 12" meets "
        // 12", so the line becomes "Size =12" and counts as changed.
        if (std::string_view(line->Text).substr(line->ValueStart) == stored) return false;
        line->Text = line->Text.substr(0, line->ValueStart) + stored;
        return true;
    }
    TBlock* block = FirstBlock(section);
    if (!block) {
        // A blank line between sections, as the file's writer has always done.
        TBlock& last = FBlocks.back();
        // A file with no lines and no header gets no leading blank line, and a block that already
        // ends with a blank line gets no second one.
        if (!last.Lines.empty() ? !TrimSpacesAndTabs(last.Lines.back().Text).empty()
                                : last.HasHeader)
            last.Lines.push_back(TLine{std::string(), std::string(), 0, FCrLf});
        TBlock added;
        added.Name = std::string(section);
        added.HasHeader = true;
        added.Header = TLine{"[" + added.Name + "]", std::string(), 0, FCrLf};
        FBlocks.push_back(std::move(added));
        // push_back may move the blocks in memory, so the pointer is taken after it and the
        // reference last is not used again.
        block = &FBlocks.back();
    }
    // After the last line that is not blank, so the blank line before the next section stays.
    size_t at = block->Lines.size();
    while (at > 0 && TrimSpacesAndTabs(block->Lines[at - 1].Text).empty()) --at;
    // ValueStart is the key length plus one for the "=": "Size=12" gives 5, the same as parsing
    // the line would.
    block->Lines.insert(
        block->Lines.begin() + static_cast<std::ptrdiff_t>(at),
        TLine{std::string(key) + "=" + stored, std::string(key), key.size() + 1, FCrLf});
    return true;
}

// Unlike WriteValue, this goes through every block and every repeat of the key; otherwise a later
// duplicate would become the value that is read.
bool TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    bool removed = false;
    for (TBlock& block : FBlocks) {
        if (!block.HasHeader || !SameTextNoCase(block.Name, section)) continue;
        std::erase_if(block.Lines, [&](const TLine& line) {
            // Without the test for an empty Key, deleting an empty key would take out the comments
            // and blank lines.
            bool match = !line.Key.empty() && SameTextNoCase(line.Key, key);
            removed = removed || match;
            return match;
        });
    }
    return removed;
}

bool TIniFile::EraseSection(std::string_view section) {
    size_t before = FBlocks.size();
    // The block without a header never matches, even for an empty name, so FBlocks keeps at least
    // one block, which WriteValue relies on when it calls back().
    std::erase_if(FBlocks, [&](const TBlock& block) {
        return block.HasHeader && SameTextNoCase(block.Name, section);
    });
    return FBlocks.size() != before;
}

bool TIniFile::ClearSection(std::string_view section) {
    bool removed = false;
    for (TBlock& block : FBlocks) {
        if (!block.HasHeader || !SameTextNoCase(block.Name, section)) continue;
        // Only key lines go; comments, blank lines and lines that were not understood stay below
        // the header.
        std::erase_if(block.Lines, [&](const TLine& line) {
            removed = removed || !line.Key.empty();
            return !line.Key.empty();
        });
    }
    return removed;
}

bool TIniFile::IsValidKey(std::string_view key) {
    // Each test guards the way back through the parser: a "=" would end the key early, outer
    // blanks would be trimmed off, a leading ";" would make the line a comment, and a leading "["
    // could make it a header.
    return !key.empty() && !HoldsLineBreakOrNul(key) && key.find('=') == std::string_view::npos &&
           TrimSpacesAndTabs(key).size() == key.size() && key.front() != '[' && key.front() != ';';
}

bool TIniFile::IsValidSectionName(std::string_view section) {
    return !section.empty() && !HoldsLineBreakOrNul(section) &&
           TrimSpacesAndTabs(section).size() == section.size();
}

std::string TIniFile::EncodeValue(std::string_view value) {
    // Blanks around a plain value are trimmed on reading, so a value with them is escaped.
    const bool padded =
        !value.empty() && (IsSpaceOrTab(value.front()) || IsSpaceOrTab(value.back()));
    // A backslash alone needs no escaping, since it has a meaning only after the prefix: "C:\new"
    // is stored as it is. A value that itself begins with the prefix gets a second one, so that
    // decoding removes just the added one.
    if (!HoldsLineBreakOrNul(value) && !padded &&
        value.substr(0, kEscapedValuePrefix.size()) != kEscapedValuePrefix)
        return std::string(value);
    std::string out(kEscapedValuePrefix);
    for (char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\0':
                out += "\\0";
                break;
            // Blanks inside the value are escaped too, which leaves none at the ends for the
            // trimming in DecodeValue: " a b" is stored as "@Escaped:\sa\sb".
            case ' ':
                out += "\\s";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string TIniFile::DecodeValue(std::string_view stored) {
    // As ini readers do: "Key = value " reads "value".
    stored = TrimSpacesAndTabs(stored);
    if (stored.substr(0, kEscapedValuePrefix.size()) != kEscapedValuePrefix)
        return std::string(stored);
    stored.remove_prefix(kEscapedValuePrefix.size());
    std::string out;
    for (size_t i = 0; i < stored.size(); ++i) {
        char c = stored[i];
        // A backslash that is the last character has no partner and is kept as it is.
        if (c == '\\' && i + 1 < stored.size()) {
            switch (stored[i + 1]) {
                case '\\':
                    c = '\\';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case '0':
                    c = '\0';
                    break;
                case 's':
                    c = ' ';
                    break;
                case 't':
                    c = '\t';
                    break;
                default:
                    out += c;
                    continue;  // not ours: kept as written
            }
            // Skips the second character of the pair, so a stored "\\n" gives a backslash and the
            // letter n, not a line break.
            ++i;
        }
        out += c;
    }
    return out;
}

// ---- TIniDocument ----

namespace {

// Guards the table below, not the contents of the documents. The table holds weak pointers, so a
// document ends with its last user and the next Open reads the disk again.
std::mutex gDocumentsLock;
std::map<std::string, std::weak_ptr<TIniDocument>> gDocuments;

std::string DocumentKey(const std::string& fileName) {
    std::error_code ec;
    // Resolves links and relative parts as far as the path exists, so different spellings of one
    // file share a key, even before the file is created. If that fails, the absolute path serves,
    // and last the name as given.
    std::filesystem::path p = std::filesystem::weakly_canonical(fileName, ec);
    if (ec) p = std::filesystem::absolute(fileName, ec).lexically_normal();
    return ec ? fileName : p.string();
}

std::string SystemErrorText(int code) {
    return std::generic_category().message(code);
}

std::shared_ptr<TIniDocument> LoadDocument(const std::string& fileName) {
    auto make = [&](TIniFileState state, std::string error, TIniFile content) {
        return std::make_shared<TIniDocument>(fileName, state, std::move(error),
                                              std::move(content));
    };
    std::error_code ec;
    auto status = std::filesystem::status(fileName, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return make(TIniFileState::Missing, {}, TIniFile());
    if (status.type() == std::filesystem::file_type::directory)
        return make(TIniFileState::Failed, "it is a folder", TIniFile());
    // When the size cannot be told, the read below is still tried and reports its own error.
    uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (!ec && size > kMaxIniFileSize)
        return make(TIniFileState::Failed, "the file is too large for a settings file", TIniFile());
    std::string text;
    try {
        text = platform::ReadWholeFile(fileName);
    } catch (const platform::EFileError& e) {
        // The file can vanish between the status check and the read; that counts as missing, not
        // as failed.
        if (e.Code() == ENOENT) return make(TIniFileState::Missing, {}, TIniFile());
        return make(TIniFileState::Failed, SystemErrorText(e.Code()), TIniFile());
    }
    // Stored values never bring in a raw NUL, because EncodeValue writes it as "\0".
    if (text.find('\0') != std::string::npos)
        return make(TIniFileState::Failed, "the file holds binary data, not settings text",
                    TIniFile());
    return make(TIniFileState::Loaded, {}, TIniFile(text));
}

}  // namespace

TIniDocument::TIniDocument(std::string fileName, TIniFileState state, std::string error,
                           TIniFile content)
    : FFileName(std::move(fileName)),
      FState(state),
      FError(std::move(error)),
      FContent(std::move(content)) {}

std::shared_ptr<TIniDocument> TIniDocument::Open(const std::string& fileName) {
    std::string key = DocumentKey(fileName);
    // The lock is held while the file is loaded, so two threads opening the same file cannot each
    // create a document.
    std::lock_guard<std::mutex> lock(gDocumentsLock);
    std::erase_if(gDocuments, [](const auto& entry) { return entry.second.expired(); });
    if (auto it = gDocuments.find(key); it != gDocuments.end())
        if (auto alive = it->second.lock()) return alive;
    auto document = LoadDocument(fileName);
    gDocuments[key] = document;
    return document;
}

void TIniDocument::WriteValue(std::string_view section, std::string_view key,
                              std::string_view value) {
    // A failed document also takes the change and is marked as modified, which is what makes its
    // Save raise.
    if (FContent.WriteValue(section, key, value)) FModified = true;
}

void TIniDocument::DeleteKey(std::string_view section, std::string_view key) {
    if (FContent.DeleteKey(section, key)) FModified = true;
}

void TIniDocument::EraseSection(std::string_view section) {
    if (FContent.EraseSection(section)) FModified = true;
}

void TIniDocument::ClearSection(std::string_view section) {
    if (FContent.ClearSection(section)) FModified = true;
}

void TIniDocument::Save(bool createMissing) {
    if (Failed()) {
        if (!FModified) return;
        throw EIniFileError("The settings file \"" + FFileName +
                            "\" was not saved, because it could not be read when it was opened (" +
                            FError + "). " + kUnreadableSettingsAdvice);
    }
    // An unchanged document is written only when the file is missing and the caller wants it
    // created.
    if (!FModified && !(createMissing && FState == TIniFileState::Missing)) return;
    std::filesystem::path folder = std::filesystem::path(FFileName).parent_path();
    std::error_code ec;
    // A bare file name has no parent folder, and create_directories reports an error for an empty
    // path.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec)
        throw EIniFileError("The folder \"" + folder.string() + "\" could not be created (" +
                            ec.message() + "), so \"" + FFileName + "\" was not saved.");
    try {
        platform::WriteFileAtomic(FFileName, FContent.Text());
    } catch (const platform::EFileError& e) {
        throw EIniFileError("The settings file \"" + FFileName + "\" could not be written (" +
                            SystemErrorText(e.Code()) + ").");
    }
    // Reached only after a successful write. When the write raises, the document stays modified
    // and a later Save tries again.
    FModified = false;
    FState = TIniFileState::Loaded;
}

}  // namespace orinthe
