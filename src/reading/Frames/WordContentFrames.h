// The frame of word books (dictionaries, lexicons, Strong's dictionaries): a book frame with a
// headword box that narrows the headword list as the user types, and a group box for books whose
// headwords fall into groups. It opens at a Strong's number ("strongs"), a headword ("key", with
// "prefix" naming its group), the word of the linked windows, or the first headword; linked, it
// follows the word the linked windows share. The list logic is Qt-free
// (reading/Frames/Core/WordListManagers.h, reading/Frames/Core/WordFrames.h).
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "reading/Frames/BookContentFrames.h"

class QComboBox;

namespace orinthe {

class TClient;
class TUIToolbar;
class TVirtualCombo;
class TWordListManager;

class TWordContentFrame : public TBookContentFrame {
    Q_OBJECT

  public:
    explicit TWordContentFrame(IBookFrameParts* parts = nullptr, QWidget* parent = nullptr);
    ~TWordContentFrame() override;

    // The headword box was confirmed: to the headword it chose.
    void Navigate();
    // A group was chosen: to its first headword.
    void ToolbarSubComboClick(int index);
    void SetLinked(bool value);
    bool Linked() const { return FLinked; }
    // The frame's registration with the linked windows, null while not linked.
    TClient* SyncClient() const { return FSyncClient; }
    // The word announced to linked windows ("H430"), empty when none.
    std::string CurrentWord();
    // Moves to the word's entry; false when the word is too short, no page is shown yet or the
    // list is not this book's.
    bool ShowWord(const std::string& word);

    TUIToolbar* Toolbar() const { return FToolbar; }
    TVirtualCombo* Navigator() const { return FNavigator; }
    QComboBox* SubCombo() const { return FSubCombo; }
    TWordListManager* ListManager() const { return FListManager.get(); }

    // TBookContentFrame
    void SetupView() override;
    void ApplyParameters() override;
    int32_t GetStartPosition() override;
    using TBookContentFrame::UpdateNavigationButtons;
    void UpdateNavigationButtons(int32_t position) override;
    void SectionChanged() override;
    std::string GetContentURL() override;
    void FocusNavigator() override;

  protected:
    QWidget* NavigatorWidget() override;

  private:
    void WordReceived(const std::string& word);
    void ShowSubCombo(bool show);
    bool StrongsCompatible();

    TUIToolbar* FToolbar = nullptr;
    TVirtualCombo* FNavigator = nullptr;
    QComboBox* FSubCombo = nullptr;
    std::shared_ptr<TWordListManager> FListManager;
    const IBookReader* FListReader = nullptr;
    bool FLinkSetUp = false;
    bool FLinked = false;
    TClient* FSyncClient = nullptr;
};

}  // namespace orinthe
