// The navigator: the main window's left strip, a page control whose first page is the library
// pane (later pages join it). Its tabs are a row of buttons that wraps onto more lines, so that
// every caption shows whole at any width the pane allows. CreateNavigator is the start-up's
// "CreateNavigator" step: the navigator goes into the main window's strip, its library
// pane gets the toolbar "StdLibraryToolbar" and the library under the desktop key "MainLibrary",
// and a click on a book opens it through the main window's opener. The pane's visibility
// ("ShowLibrary"), width ("LibraryWidth"), page ("LibraryTab") and tree state are kept with the
// desktop.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QTabWidget;
class QToolButton;

namespace orinthe {

class IPropertyCategory;
class ILibraryBookActions;
class TLibraryBook;
class TLibraryFrame;
class TLibraryManager;
class TMainForm;

inline constexpr const char* kLibraryPageCaption = "Library";

// Multi-line tabs: one checkable button per page, each as wide as its caption, wrapped onto as
// many rows as the width needs.
class TNavigatorTabRow : public QWidget {
    Q_OBJECT
  public:
    explicit TNavigatorTabRow(QWidget* parent = nullptr);

    void AddTab(const QString& caption);
    void SetCurrent(int index);
    int Count() const { return static_cast<int>(FTabs.size()); }
    QAbstractButton* Tab(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void TabClicked(int index);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Lays the buttons out for the width (only measuring unless apply); the height they take.
    int Place(int width, bool apply) const;

    std::vector<QToolButton*> FTabs;
    QButtonGroup* FGroup = nullptr;
};

class TNavigatorFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TNavigatorFrame(QWidget* parent = nullptr);

    TLibraryFrame* LibraryPane() const { return FLibraryPane; }
    QTabWidget* Pages() const { return FPages; }
    TNavigatorTabRow* Tabs() const { return FTabs; }
    // Appends a page (its index); with more than one page the tabs show.
    int32_t AddPage(QWidget* page, const QString& caption);
    // Brings the page to the front for the main window (PageShown); a click on a tab gives
    // PageChanged instead.
    void ShowPage(int32_t index);
    // The active page: 0 Library (others as they join).
    int32_t PageIndex() const;
    void SetPageIndex(int32_t index);

    // Binds the library pane under the desktop key "MainLibrary" of the current desktop.
    void BindLibrary(TLibraryManager* library);
    // "LibraryTab" and the library pane's tree state into the desktop (the pane writes its own
    // category).
    void SaveToDesktop(IPropertyCategory& reading);
    // "LibraryTab"; a desktop other than the one the pane was bound under binds it again, so
    // its view and tree state come from the new desktop.
    void LoadFromDesktop(IPropertyCategory& reading);

  signals:
    void PageChanged(int index);
    void PageShown(int index);

  private:
    QTabWidget* FPages = nullptr;
    TNavigatorTabRow* FTabs = nullptr;
    TLibraryFrame* FLibraryPane = nullptr;
    std::string FBoundDesktop;
    bool FShowing = false;
};

// The start-up's "CreateNavigator" step: the navigator in the main window's strip, which owns it;
// its library pane offers the book actions given (null: none) and marks the books that
// hasHighlights answers true for.
TNavigatorFrame* CreateNavigator(TMainForm& form, ILibraryBookActions* bookActions,
                                 std::function<bool(const TLibraryBook&)> hasHighlights);
// The navigator the main window shows; null before the step ran.
TNavigatorFrame* Navigator(TMainForm& form);

}  // namespace orinthe
