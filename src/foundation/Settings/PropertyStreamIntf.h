// Property streams: the one way every part of the program keeps its settings. A property stream
// is a named settings file; a property category is one section of it with typed reads and
// writes. Streams are made by the factory the program registers at start-up (the ini-file
// streams of PropertyStreamImpl); a stream is written back when its last reference goes.
//
// Stored forms: integers in decimal, Booleans "1"/"0", date-times as DOS file date-times in
// decimal (read back with ReadInteger and DosDateTimeToDateTime), rectangles as the four keys
// Key.Left, Key.Top, Key.Right, Key.Bottom.
//
// Thread-safety: streams and categories are used from the GUI thread; the factory and the
// error handler are set once at start-up.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orinthe {

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// One section of a property stream. Holds its stream, so the stream lives while any of its
// categories does.
class IPropertyCategory {
  public:
    virtual ~IPropertyCategory() = default;
    virtual void WriteInteger(const std::string& Key, int32_t Value) = 0;
    virtual void WriteBool(const std::string& Key, bool Value) = 0;
    virtual void WriteString(const std::string& Key, const std::string& Value) = 0;
    virtual void WriteDateTime(const std::string& Key,
                               std::chrono::system_clock::time_point Value) = 0;
    virtual void WriteRect(const std::string& Key, const TRect& Rect) = 0;
    // The stored value; Default when the key is missing or its value is empty.
    virtual std::string ReadString(const std::string& Key, const std::string& Default) = 0;
    // Default unless the stored text is a decimal integer.
    virtual int32_t ReadInteger(const std::string& Key, int32_t Default) = 0;
    // True exactly when the stored text (or Default, when nothing is stored) is "1".
    virtual bool ReadBool(const std::string& Key, bool Default) = 0;
    // Each of the four keys defaults to 0.
    virtual TRect ReadRect(const std::string& Key) = 0;
    // Removes the section with all its keys.
    virtual void EraseSection() = 0;
    // Removes every key of the section.
    virtual void Clear() = 0;
};

class IPropertyStream {
  public:
    virtual ~IPropertyStream() = default;
    // A new category object for the section (which need not exist).
    virtual std::shared_ptr<IPropertyCategory> GetCategory(const std::string& Name) = 0;
    // Replaces List with the section's lines, key "=" value, in file order.
    virtual void GetValues(const std::string& Name, std::vector<std::string>& List) = 0;
    // Replaces List with the names of the sections, in file order.
    virtual void GetSections(std::vector<std::string>& List) = 0;
    // Writes the stream now when it has changes, so a caller can see a failure (release only
    // reports it). Raises EIniFileError.
    virtual void Flush() = 0;
    // Why the stream's file could not be read, or empty. Such a stream reads as empty and is
    // never written back.
    virtual std::string LoadError() = 0;
};

using TPropertyStreamFactory =
    std::function<std::shared_ptr<IPropertyStream>(const std::string& FileName)>;

// Opens a stream through the registered factory; raises EInternalException "Assertion failure"
// when none is registered.
std::shared_ptr<IPropertyStream> CreatePropertyStream(const std::string& FileName);
// Registers the factory (the last registration wins; an empty one unregisters).
void SetPropertyStreamFactory(TPropertyStreamFactory Factory);

// Where streams report what they cannot raise: a file that could not be read when a stream was
// created, a write that failed when the last reference went; StreamName is the stream's file
// name. The shell shows these to the user; until a handler is set they go to stderr.
using TPropertyStreamErrorHandler =
    std::function<void(const std::string& StreamName, const std::string& Message)>;
void SetPropertyStreamErrorHandler(TPropertyStreamErrorHandler Handler);
void ReportPropertyStreamError(const std::string& StreamName, const std::string& Message);

// The program's own ini file: the program file's name with ".ini", in the user folder (the
// program folder holds only what ships).
std::string ProgramSettingsFileName();
std::shared_ptr<IPropertyStream> OpenProgramSettings();

}  // namespace orinthe
