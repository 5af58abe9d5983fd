// The modal "Search" dialog. The user types a query (words, phrases, AND, OR, NEAR) or picks a
// Strong's number, ticks the books to search in an embedded library pane, limits Bible searches
// to a range (typed, or a named range from "BibleRanges.xml"), and chooses text and headings,
// books and notes. Execute files the search in the list of saved searches and returns it; the
// "Search..." command (SearchCommands.h) then runs it.
//
// The rules (enablement, key filters, operators, filling and loading a definition) live in
// study/Search/Core/SearchDialogRules.h; this widget only shows them. Width, height and page are
// kept in the current desktop's category "SearchDialog".
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Search/QueryDefinitions.h"
#include "engine/Search/QueryTypes.h"
#include "foundation/Books/MorvaTypes.h"
#include "study/ReadingPlanner/Core/BibleRangeManagers.h"
#include "study/Search/Core/SearchDialogRules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace orinthe {

class TLibraryFrame;
class TLibraryManager;

inline constexpr const char* kSearchDialogCategory = "SearchDialog";
inline constexpr int32_t kSearchDialogMinWidth = 530;
inline constexpr int32_t kSearchDialogMinHeight = 400;

class TSearchDlg : public QDialog {
    Q_OBJECT
  public:
    // Reads the named ranges (presetsFile; empty: "BibleRanges.xml" of the Data folder) and the
    // desktop's size and page.
    explicit TSearchDlg(QWidget* parent = nullptr, const std::string& presetsFile = {});
    // Writes the size and page to the desktop.
    ~TSearchDlg() override;

    // Fills the query field with the saved searches and shows the dialog modally. On Search,
    // files the search in the list (QueryList(), or a list of the dialog's own when there is
    // none) and returns it; null on Cancel. When filing fails the error passes on.
    TQueryDefinitionPtr Execute();
    // The steps of Execute before and after the modal run, for tests that drive the dialog.
    void Prepare();
    TQueryDefinitionPtr Finish();

    // The dialog's values as they stand.
    TSearchDialogValues Values() const;
    // The index in the list of the saved search the dialog started from; -1 for a new one.
    int32_t SelectedQuery() const { return FSelectedQuery; }
    // Loads the saved search at that index of the query field's list.
    void LoadQuery(int32_t index);
    // The operator buttons: the operator's word at the kept insertion point.
    void InsertOperatorText(TQueryOperatorKind op);
    // The check before the dialog closes with Search: true when the search text parses;
    // otherwise the offending part is selected and the parser's message shown.
    bool TrySearch();
    // Enables Search by the values and the checked books.
    void RefreshSearchButton();

    TLibraryFrame* LibraryFrame() const { return FLibraryFrame; }
    QTabWidget* PageControl() const { return FPages; }
    QComboBox* QueryEdit() const { return FQueryEdit; }
    QLineEdit* StrongsEdit() const { return FStrongsEdit; }
    QRadioButton* GreekRadio() const { return FGreekRadio; }
    QRadioButton* HebrewRadio() const { return FHebrewRadio; }
    QLineEdit* RangeEdit() const { return FRangeEdit; }
    QComboBox* PresetList() const { return FPresetList; }
    QSpinBox* NearVerses() const { return FNearVerses; }
    QCheckBox* SearchInText() const { return FSearchInText; }
    QCheckBox* SearchInHeadings() const { return FSearchInHeadings; }
    QCheckBox* SearchInBooks() const { return FSearchInBooks; }
    QCheckBox* SearchInNotes() const { return FSearchInNotes; }
    QPushButton* SearchButton() const { return FSearchButton; }
    QPushButton* AndButton() const { return FAndButton; }
    int32_t InsertionPoint() const { return FInsertionPoint; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* BuildBooksPage();
    QWidget* BuildStrongsPage();
    QGroupBox* BuildOptions();
    void ReadPresets(const std::string& presetsFile);
    void RestoreSettings();
    void SaveSettings();
    void PresetListClick(int index);
    void QueryFieldChange();
    void PairClicked(QCheckBox* box, QCheckBox* partner);
    TQueryList& Queries();

    QTabWidget* FPages = nullptr;
    QComboBox* FQueryEdit = nullptr;
    QPushButton* FAndButton = nullptr;
    QPushButton* FOrButton = nullptr;
    QPushButton* FNearButton = nullptr;
    QSpinBox* FNearVerses = nullptr;
    QLineEdit* FStrongsEdit = nullptr;
    QRadioButton* FHebrewRadio = nullptr;
    QRadioButton* FGreekRadio = nullptr;
    TLibraryFrame* FLibraryFrame = nullptr;
    QLineEdit* FRangeEdit = nullptr;
    QComboBox* FPresetList = nullptr;
    QCheckBox* FSearchInText = nullptr;
    QCheckBox* FSearchInHeadings = nullptr;
    QCheckBox* FSearchInBooks = nullptr;
    QCheckBox* FSearchInNotes = nullptr;
    QPushButton* FSearchButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QPushButton* FHelpButton = nullptr;

    // Parallel to the preset list; entry 0 is "Custom range".
    std::vector<TBibleRange> FPresets;
    int32_t FSelectedQuery = -1;
    // The position after the selection plus 1; 0 while the user has not typed.
    int32_t FInsertionPoint = 0;
    // Loading a saved search sets fields whose change handlers must not run meanwhile.
    bool FLoading = false;
    // Used when the program has no list of saved searches.
    TQueryList FOwnQueries;
};

// Sets up the dialog's library pane as the "Search..." command does: check boxes, every book
// type but cross-reference collections, the books of the library, downloads and the user's
// documents, the open books for "select active", bound to the library without a desktop key.
void SetupSearchLibraryPane(TLibraryFrame& pane, TLibraryManager* library,
                            std::function<std::vector<TBookID>()> activeBooks);

}  // namespace orinthe
