// The table-of-contents pane of a book window: a tool strip (expand all, collapse all, and one
// two-state button per tour with the all-entries button before them) over a caption tree that
// reads the book's contents lazily, a folder's children in one pass. A click on an entry's
// caption is reported through OnSelectEntry; the frame reports its position back through
// SelectPosition, and the pane selects the entry holding it. Tour pictures are read from the
// book's own folder only; one that is missing, unreadable or outside it gets a stand-in and a
// log line.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QStyle>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "engine/Readers/ReaderIntf.h"
#include "reading/Frames/Core/TOCPanes.h"

namespace orinthe {

class TCaptionTreeView;
class TImageButton;
class TTOCTreeNodes;

// A picture of the resource folder, or the style's when the folder has none (an older folder).
QPixmap TreePicture(const char* name, QStyle::StandardPixmap fallback);

// A tour's picture, read from inside the book's folder only, the colour of its top-left pixel
// transparent. A picture that is missing, unreadable or outside the folder gives a stand-in and
// a log line.
QPixmap LoadTourPicture(const std::string& baseFolder, const std::string& file);

class TTOCManager : public QWidget {
  public:
    explicit TTOCManager(QWidget* parent = nullptr);
    ~TTOCManager() override;

    // A new book: a new tree and new tour buttons.
    void SetReader(std::shared_ptr<IBookReader> reader);
    // Forgets the shown position and selected entry; builds the tour buttons again.
    void Reset();
    void SelectPosition(int32_t position);
    void SelectEntry(int32_t entry);
    // Presses the tour's button (from 0) unless it is down already.
    void SelectTour(int32_t index);
    void ExpandFirstRoot();
    void ExpandAll();
    void CollapseAll();

    // A click on an entry, folders included.
    std::function<void(int32_t entry)> OnSelectEntry;

    TCaptionTreeView* Tree() const { return FTree; }
    QWidget* ToolPanel() const { return FToolPanel; }
    const TTOCPaneState& State() const { return FState; }
    // The tour buttons, the all-entries button first; empty for a book without tours.
    const std::vector<TImageButton*>& TourButtons() const { return FTourButtons; }
    // The entry of the selected node, -1 when none.
    int32_t CurrentEntry() const;

  private:
    void BuildTourButtons();
    void TourButtonClick(TImageButton* button);
    void Rebuild();

    std::shared_ptr<IBookReader> FReader;
    std::shared_ptr<ITOCReader> FTOC;
    std::shared_ptr<IToursReader> FTours;
    TTOCPaneState FState;
    QWidget* FToolPanel = nullptr;
    TImageButton* FExpandBtn = nullptr;
    TImageButton* FCollapseBtn = nullptr;
    std::vector<TImageButton*> FTourButtons;
    TCaptionTreeView* FTree = nullptr;
    std::unique_ptr<TTOCTreeNodes> FNodes;
};

}  // namespace orinthe
