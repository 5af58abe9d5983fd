// The book properties window: one page about a library book (BookInfos.h) in a browser view,
// shown as content (no scripts, no bridge for the page). The page's "lb:" links move between a
// set's list and its volumes inside the window; every other link and navigation is refused.
// A Close button (Esc) and a size grip below.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <string>

class QPushButton;
class QSizeGrip;

namespace orinthe {

class TBrowserView;
class TLibraryBook;
class TLibraryManager;

inline constexpr const char* kBookInfoCaption = "Properties";

class TBookInfoDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TBookInfoDlg(const TLibraryManager& library, QWidget* parent = nullptr);

    // Makes the book's page and shows it; raises EBookInfoError, the window unchanged.
    void ShowInfo(const TLibraryBook& book);
    // Shows a finished page.
    void ShowPage(const std::string& html);
    // Follows a page link: the next page, or nothing; an error is shown and the page stays.
    void FollowLink(const std::string& url);

    TBrowserView* Browser() const { return FBrowser; }
    QPushButton* CloseButton() const { return FClose; }
    QSizeGrip* Grip() const { return FGrip; }

  private:
    const TLibraryManager& FLibrary;
    TBrowserView* FBrowser = nullptr;
    QPushButton* FClose = nullptr;
    QSizeGrip* FGrip = nullptr;
};

// Runs the window modally for the book; raises EBookInfoError before it opens when the first
// page cannot be made. The answer is always false.
bool ShowBookProperties(const TLibraryBook& book, const TLibraryManager& library,
                        QWidget* parent = nullptr);

}  // namespace orinthe
