// The ini-file property streams. A TPropertyStream works on the shared in-memory document of its
// file (TIniDocument), so two streams on one file see each other's changes and neither
// overwrites the other. When a stream's last reference goes, the document is written back if it
// changed, or created (with its folders) if the file did not exist yet. A file that exists but
// could not be read is reported (once while its document lives), reads as empty and is never
// written.
//
// Thread-safety: GUI thread only, like the streams themselves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

class TPropertyStream : public IPropertyStream,
                        public std::enable_shared_from_this<TPropertyStream> {
  public:
    explicit TPropertyStream(const std::string& FileName);
    ~TPropertyStream() override;
    TPropertyStream(const TPropertyStream&) = delete;
    TPropertyStream& operator=(const TPropertyStream&) = delete;

    std::shared_ptr<IPropertyCategory> GetCategory(const std::string& Name) override;
    void GetValues(const std::string& Name, std::vector<std::string>& List) override;
    void GetSections(std::vector<std::string>& List) override;
    void Flush() override;
    std::string LoadError() override;

    const std::string& FileName() const { return FFileName; }
    TIniDocument& Document() { return *FDocument; }

  private:
    std::string FFileName;
    std::shared_ptr<TIniDocument> FDocument;
};

class TPropertyCategory : public IPropertyCategory {
  public:
    TPropertyCategory(std::shared_ptr<TPropertyStream> Stream, std::string Name);

    void WriteInteger(const std::string& Key, int32_t Value) override;
    void WriteBool(const std::string& Key, bool Value) override;
    void WriteString(const std::string& Key, const std::string& Value) override;
    void WriteDateTime(const std::string& Key,
                       std::chrono::system_clock::time_point Value) override;
    void WriteRect(const std::string& Key, const TRect& Rect) override;
    std::string ReadString(const std::string& Key, const std::string& Default) override;
    int32_t ReadInteger(const std::string& Key, int32_t Default) override;
    bool ReadBool(const std::string& Key, bool Default) override;
    TRect ReadRect(const std::string& Key) override;
    void EraseSection() override;
    void Clear() override;

  private:
    std::shared_ptr<TPropertyStream> FStream;
    std::string FName;
};

// Registers the ini-file factory. DonePropertyStreams is its counterpart at shutdown and has
// nothing to do: every stream writes itself back when released.
void InitPropertyStreams();
void DonePropertyStreams();

}  // namespace orinthe
