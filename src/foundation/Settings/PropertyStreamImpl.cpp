/*
 * Keeps typed settings as text in the in-memory document of an ini file. A category turns a value
 * into a string and writes it under its section name through the stream it holds; reads go the
 * other way and fall back to the caller's default. Categories share ownership of the stream, so
 * its destructor, which saves the document, waits for the last of them. InitPropertyStreams has to
 * run before streams can be made through the registered factory.
 */
#include "foundation/Settings/PropertyStreamImpl.h"

#include "foundation/GlobalUtils.h"
#include "platform/DosDateTimes.h"

namespace orinthe {

// ---- TPropertyStream ----

TPropertyStream::TPropertyStream(const std::string& FileName)
    : FFileName(FileName), FDocument(TIniDocument::Open(FileName)) {
    if (FDocument->TakeLoadErrorReport())
        ReportPropertyStreamError(
            FFileName, "An error occurred trying to create a property stream named " + FFileName +
                           ". The error was: " + FDocument->Error() + ".\n\n" +
                           kUnreadableSettingsAdvice);
}

TPropertyStream::~TPropertyStream() {
    // An exception leaving a destructor ends the program, so a failed save goes to the error
    // handler instead. Callers who must know about a failed write call Flush first.
    try {
        FDocument->Save(true);
    } catch (const std::exception& e) {
        ReportPropertyStreamError(FFileName, e.what());
    }
}

std::shared_ptr<IPropertyCategory> TPropertyStream::GetCategory(const std::string& Name) {
    // shared_from_this needs a stream already owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    return std::make_shared<TPropertyCategory>(shared_from_this(), Name);
}

void TPropertyStream::GetValues(const std::string& Name, std::vector<std::string>& List) {
    List.clear();
    for (auto& [key, value] : FDocument->Content().SectionValues(Name))
        List.push_back(key + "=" + value);
}

void TPropertyStream::GetSections(std::vector<std::string>& List) {
    List = FDocument->Content().SectionNames();
}

void TPropertyStream::Flush() {
    FDocument->Save(false);
}

std::string TPropertyStream::LoadError() {
    return FDocument->Error();
}

// ---- TPropertyCategory ----

TPropertyCategory::TPropertyCategory(std::shared_ptr<TPropertyStream> Stream, std::string Name)
    : FStream(std::move(Stream)), FName(std::move(Name)) {}

void TPropertyCategory::WriteInteger(const std::string& Key, int32_t Value) {
    FStream->Document().WriteValue(FName, Key, std::to_string(Value));
}

void TPropertyCategory::WriteBool(const std::string& Key, bool Value) {
    FStream->Document().WriteValue(FName, Key, Value ? "1" : "0");
}

void TPropertyCategory::WriteString(const std::string& Key, const std::string& Value) {
    FStream->Document().WriteValue(FName, Key, Value);
}

void TPropertyCategory::WriteDateTime(const std::string& Key,
                                      std::chrono::system_clock::time_point Value) {
    WriteInteger(Key, platform::DateTimeToDosDateTime(Value));
}

void TPropertyCategory::WriteRect(const std::string& Key, const TRect& Rect) {
    WriteInteger(Key + ".Left", Rect.Left);
    WriteInteger(Key + ".Top", Rect.Top);
    WriteInteger(Key + ".Right", Rect.Right);
    WriteInteger(Key + ".Bottom", Rect.Bottom);
}

std::string TPropertyCategory::ReadString(const std::string& Key, const std::string& Default) {
    std::optional<std::string> value = FStream->Document().ReadValue(FName, Key);
    // An empty stored value counts as missing, so "" written with WriteString reads back as
    // Default.
    return value && !value->empty() ? *value : Default;
}

int32_t TPropertyCategory::ReadInteger(const std::string& Key, int32_t Default) {
    // Default serves twice: as text when nothing is stored, and again when the stored text does
    // not parse. With Default 7, a missing key and the text "abc" both give 7.
    return ParseDecimalInteger(ReadString(Key, std::to_string(Default))).value_or(Default);
}

bool TPropertyCategory::ReadBool(const std::string& Key, bool Default) {
    // Stored text other than "1", such as "true", reads as false even when Default is true.
    return ReadString(Key, Default ? "1" : "0") == "1";
}

TRect TPropertyCategory::ReadRect(const std::string& Key) {
    return TRect{ReadInteger(Key + ".Left", 0), ReadInteger(Key + ".Top", 0),
                 ReadInteger(Key + ".Right", 0), ReadInteger(Key + ".Bottom", 0)};
}

void TPropertyCategory::EraseSection() {
    FStream->Document().EraseSection(FName);
}

void TPropertyCategory::Clear() {
    FStream->Document().ClearSection(FName);
}

// ---- the factory ----

void InitPropertyStreams() {
    SetPropertyStreamFactory([](const std::string& FileName) -> std::shared_ptr<IPropertyStream> {
        return std::make_shared<TPropertyStream>(FileName);
    });
}

void DonePropertyStreams() {}

}  // namespace orinthe
