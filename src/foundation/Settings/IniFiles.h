// Ini files: our own reader and writer of the text form "[section]" / "key=value".
//
// TIniFile is the text of one file in memory. It keeps every line it read (comments, blank
// lines, repeated keys, repeated sections, lines it does not understand) and writes them back as
// they were, so a rewrite changes only what was set. Section and key names compare without
// regard to ASCII case and keep the spelling they were first written with. A read finds the
// first key of that name; a write changes that key, or adds the key at the end of the first
// block of the section. Lines are read with "\n" or "\r\n" endings and written back with the
// ending each had; added lines take the ending of the file's first line. A UTF-8 byte-order mark
// is kept.
//
// Values are stored byte for byte, except a value holding a line break or a NUL, beginning or
// ending with a blank or tab, or beginning with kEscapedValuePrefix: that one is stored as the
// prefix followed by the value with "\", CR, LF, NUL, blank and tab written as "\\", "\r",
// "\n", "\0", "\s" and "\t", and reads back as it was written. No value can add a key or a
// section. As ini readers do, keys and values are read with surrounding blanks trimmed (the
// value is what follows the first "="), and a section header may be followed by a comment
// ("[Options] ; edited").
//
// TIniDocument is the TIniFile of one file on disk, shared: while a document is alive, every
// Open of the same file returns it, so two users of one file never overwrite each other's
// changes. A file that exists but cannot be read (no permission, binary data, far too large)
// leaves the document failed: it reads as empty, keeps what is written to it in memory only, and
// is never written back, so the file on disk stays as it was.
//
// Thread-safety: a TIniFile or TIniDocument is used by one thread at a time; Open itself may be
// called from any thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

// What the user can do about a settings file that could not be read, told with its name.
inline constexpr const char* kUnreadableSettingsAdvice =
    "Orinthe goes on without the settings of this file and leaves the file as it is. Delete the "
    "file to start again from the default settings, or restore it from a backup of your data "
    "(Options | Restore...).";

// Marks a stored value that was escaped because it holds a line break, a NUL or blanks at an end.
inline constexpr std::string_view kEscapedValuePrefix = "@Escaped:";

// An ini file that could not be written, or a name that an ini file cannot hold.
class EIniFileError : public EInternalException {
  public:
    explicit EIniFileError(const std::string& message) : EInternalException(message) {}
};

class TIniFile {
  public:
    TIniFile() = default;
    // Reads the text; any text gives a file (lines that are no section or key are kept as they
    // are).
    explicit TIniFile(std::string_view text);

    // The whole file as it is written to disk.
    std::string Text() const;

    // The section names in file order, each once, spelled as first written.
    std::vector<std::string> SectionNames() const;
    bool SectionExists(std::string_view section) const;
    // The value of the first key of that name in the section; nullopt when there is none.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    // Every key of the section with its value, in file order, repeated keys included.
    std::vector<std::pair<std::string, std::string>> SectionValues(std::string_view section) const;

    // Sets the value of the first key of that name, or adds the key (and the section). False
    // when the value was already stored. Raises EIniFileError for a name the file cannot hold.
    bool WriteValue(std::string_view section, std::string_view key, std::string_view value);
    // Removes every key of that name from the section; false when there was none.
    bool DeleteKey(std::string_view section, std::string_view key);
    // Removes the section with its header and everything in it; false when there was none.
    bool EraseSection(std::string_view section);
    // Removes the keys of the section and keeps its header; false when there were none.
    bool ClearSection(std::string_view section);

    // A key must be non-empty, hold no line break, NUL or "=", have no blanks at either end and
    // not begin with "[" or ";". A section name must be non-empty, hold no line break or NUL and
    // have no blanks at either end.
    static bool IsValidKey(std::string_view key);
    static bool IsValidSectionName(std::string_view section);

    // The stored form of a value, and the value of a stored form.
    static std::string EncodeValue(std::string_view value);
    static std::string DecodeValue(std::string_view stored);

  private:
    struct TLine {
        std::string Text;   // the line as written, without its ending
        std::string Key;    // empty when the line is no key line
        size_t ValueStart;  // where the stored value begins in Text
        bool CrLf;          // ends with "\r\n" rather than "\n"
    };
    struct TBlock {
        std::string Name;  // empty for the lines before the first section
        bool HasHeader = false;
        TLine Header{};
        std::vector<TLine> Lines;
    };

    TLine* FindLine(std::string_view section, std::string_view key);
    const TLine* FindLine(std::string_view section, std::string_view key) const;
    TBlock* FirstBlock(std::string_view section);

    std::vector<TBlock> FBlocks{TBlock{}};
    bool FCrLf = false;
    bool FByteOrderMark = false;
};

enum class TIniFileState {
    Loaded,   // read from disk, or written since
    Missing,  // no file yet; a save creates it
    Failed,   // the file exists but could not be read; it is never written
};

class TIniDocument {
  public:
    // The shared document of the file, read from disk when no document of it is alive. Never
    // raises for a file that cannot be read: the document is failed instead.
    static std::shared_ptr<TIniDocument> Open(const std::string& fileName);

    const std::string& FileName() const { return FFileName; }
    TIniFileState State() const { return FState; }
    bool Failed() const { return FState == TIniFileState::Failed; }
    // Why the file could not be read (empty unless failed).
    const std::string& Error() const { return FError; }
    const TIniFile& Content() const { return FContent; }
    // True when something was changed since the last read or save.
    bool Modified() const { return FModified; }
    // True the first time it is asked of a failed document, so that its error is reported once
    // for each time the file is read.
    bool TakeLoadErrorReport() {
        bool first = Failed() && !FErrorReported;
        FErrorReported = FErrorReported || first;
        return first;
    }

    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const {
        return FContent.ReadValue(section, key);
    }
    void WriteValue(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    void EraseSection(std::string_view section);
    void ClearSection(std::string_view section);

    // Writes the file (through a temporary file and a rename, creating its folders) when it was
    // changed, or when it is missing and createMissing is set. A failed document is never
    // written: with changes that is an error. Raises EIniFileError.
    void Save(bool createMissing = false);

    // Use Open.
    TIniDocument(std::string fileName, TIniFileState state, std::string error, TIniFile content);

  private:
    std::string FFileName;
    TIniFileState FState;
    std::string FError;
    TIniFile FContent;
    bool FModified = false;
    bool FErrorReported = false;
};

}  // namespace orinthe
