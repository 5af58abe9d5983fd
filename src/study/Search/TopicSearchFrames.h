// The "Topic Search" content window: an edit for the start of a topic, the scope of books to
// search, and one list of every headword of those books that begins with the text, searched as
// the user types (study/Search/Core/TopicSearchRules.h). Rows show the headword under "Title"
// and the book's short name under "Book"; a click opens the headword in its book. The main
// window opens it for the topic search command with the text to search for.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "shell/Content/ContentFrames.h"
#include "study/Search/Core/TopicSearchRules.h"

class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;

namespace orinthe {

class TVariableListBox;

class TTopicSearchFrame : public TContentFrame {
    Q_OBJECT

  public:
    // Over the program's library manager unless a library is given; the books of the first
    // scope are opened here.
    explicit TTopicSearchFrame(const TLibraryManager* library = nullptr,
                               QWidget* parent = nullptr);
    ~TTopicSearchFrame() override;

    // The text searched once the window shows.
    void SetInitialText(const std::string& text) { FInitialText = text; }

    std::string GetCaption() override { return kTopicSearchCaption; }
    void AfterShow() override;

    // The edit's text changed, the scope combo was chosen, a result was clicked.
    void SearchEditChange();
    void ScopeComboClick();
    void ResultListItemClick(int index);

    TTopicSearch& Search() { return FSearch; }
    QLineEdit* SearchEdit() const { return FSearchEdit; }
    QComboBox* ScopeCombo() const { return FScopeCombo; }
    QLabel* BookCountLabel() const { return FBookCountLabel; }
    QLabel* ResultCountLabel() const { return FResultCountLabel; }
    QHeaderView* Header() const { return FHeader; }
    TVariableListBox* ResultList() const { return FResultList; }

  private:
    void ShowResults();
    void DrawItem(QPainter& painter, int index, const QRect& cell, bool selected);

    TTopicSearch FSearch;
    std::string FInitialText;
    QLineEdit* FSearchEdit = nullptr;
    QComboBox* FScopeCombo = nullptr;
    QLabel* FBookCountLabel = nullptr;
    QLabel* FResultCountLabel = nullptr;
    QPushButton* FSelectBooksButton = nullptr;
    QHeaderView* FHeader = nullptr;
    TVariableListBox* FResultList = nullptr;
};

// The topic search view, searching the topic once it shows.
TContentFrame* MakeTopicSearchView(const std::string& topic);

}  // namespace orinthe
