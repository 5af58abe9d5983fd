// The question the restore asks before an older backup copy replaces a newer file of the user:
// "The existing copy of <file> is newer than the copy from the restore data. ..." with Yes, No,
// Cancel, Yes to All and No to All.
//
// Thread-safety: called on the thread that runs the restore; the shell's box marshals.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orinthe {

// The answers of Ask.
inline constexpr uint8_t oaNone = 0;
inline constexpr uint8_t oaReplace = 1;
inline constexpr uint8_t oaReplaceAll = 2;
inline constexpr uint8_t oaKeep = 3;
inline constexpr uint8_t oaKeepAll = 4;
inline constexpr uint8_t oaCancel = 5;

inline constexpr const char* kNewerFileText =
    "The existing copy of %s is newer than the copy from the restore data.\r\n\nWould you like "
    "to replace your newer file with the older file?";

class IOverwritePrompter {
  public:
    virtual ~IOverwritePrompter() = default;
    // One of the answers above for the file (its full name).
    virtual uint8_t Ask(const std::string& fileName) = 0;
};

// The five-button box: shows the text and answers 1 to 5 (Yes, Yes to All, No, No to All,
// Cancel).
using TOverwriteBox = std::function<uint8_t(const std::string& text)>;

class TOverwritePrompter : public IOverwritePrompter {
  public:
    explicit TOverwritePrompter(TOverwriteBox box) : FBox(std::move(box)) {}
    // The text that names the file in the question: the file's name.
    virtual std::string FileCaption(const std::string& fileName);
    // The question's text for the file.
    std::string QuestionText(const std::string& fileName);
    uint8_t Ask(const std::string& fileName) override;

  private:
    TOverwriteBox FBox;
};

}  // namespace orinthe
