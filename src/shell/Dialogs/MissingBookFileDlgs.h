// "Error Opening Book File": shown when a book could not be opened in a window, with the book's
// name and the error, offering to refresh the library. "Refresh" (Enter) answers true, after
// which the caller posts the library rescan; "Close" (Escape) answers false. No window is opened
// for the book either way.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace orinthe {

class TLibraryBook;

inline constexpr const char* kMissingBookFileCaption = "Error Opening Book File";
inline constexpr const char* kNoErrorMessage = "(No error message was returned.)";

class TMissingBookFileDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TMissingBookFileDlg(QWidget* parent = nullptr);

    // The book's short name (its title when it has none) and the error; an empty message keeps
    // "(No error message was returned.)".
    void SetBook(const TLibraryBook& book, const std::string& message);

    QLabel* BookTitle() const { return FBookTitle; }
    QLabel* ErrorLabel() const { return FErrorLabel; }
    QPushButton* RefreshButton() const { return FRefresh; }
    QPushButton* CloseButton() const { return FClose; }

  private:
    static constexpr int kWidth = 297;
    // The box's fixed size: its width, and the height its wrapped texts take at that width.
    void FitHeight();

    QLabel* FBookTitle = nullptr;
    QLabel* FErrorLabel = nullptr;
    QPushButton* FRefresh = nullptr;
    QPushButton* FClose = nullptr;
};

// Shows the dialog modally over Parent; true when the user chose "Refresh".
bool ShowMissingBookFileDlg(QWidget* parent, const TLibraryBook& book, const std::string& message);

}  // namespace orinthe
