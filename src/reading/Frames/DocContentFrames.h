// The content window of a downloaded HTML document (a library book of origin boDownload): the
// document read-only in a browser view at content trust, with the document's folder as the base
// of its links and pictures. The document reader marks the search hits of the "hl" parameter;
// "sec" and "idview" scroll an element to the middle of the view, and a name the page lacks
// waits for the next page that has it. Links go to the program's link handling ("#" links
// scroll in the page), scripture links show verse pop-ups, and the info button shows the book's
// properties. The rules are in reading/Frames/Core/DocFrames.h.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Library/LibraryBooks.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Frames/Core/DocFrames.h"
#include "shell/Content/ContentFrames.h"
#include "ui/BrowserPageState.h"

class QToolBar;
class QToolButton;

namespace orinthe {

class TBrowserView;
class TContentMakers;

inline constexpr const char* DocInfoHint = "Show the document info";

class TDocContentFrame : public TContentFrame, public IOwnBookLoad {
    Q_OBJECT

  public:
    // The info button asks makers (outliving the frame) for the book properties; without them
    // it does nothing.
    explicit TDocContentFrame(const TContentMakers* makers = nullptr, QWidget* parent = nullptr);
    ~TDocContentFrame() override;

    // Reads the document and applies the parameters. Raises what opening the file raises (a
    // missing file, no HTML document).
    void OwnLoadBook(const TLibraryBookPtr& book) override;
    void ParamsChanged() override;
    std::string GetCaption() override;

    const TLibraryBookPtr& Book() const { return FBook; }
    TBrowserView* Browser() const { return FBrowser; }
    QToolButton* InfoButton() const { return FInfoButton; }
    // The element waiting for a page that has it; empty when none.
    const std::string& PendingElement() const { return FPending; }
    // How many times the document was read.
    int32_t DocumentLoads() const { return FLoads; }

  private:
    void LoadDocument();
    void ApplyParams();
    void GoToElement(const std::string& name);
    void PageReady();
    TLinkAction PageLink(const TLinkRequest& request);
    void InfoBtnClick();

    const TContentMakers* FMakers;
    TLibraryBookPtr FBook;
    TDocHitState FHits;
    std::string FPending;
    int32_t FLoads = 0;
    QToolBar* FToolBar = nullptr;
    QToolButton* FInfoButton = nullptr;
    TBrowserView* FBrowser = nullptr;
};

// Makes the book opener show downloaded documents in a TDocContentFrame.
void InstallDocumentView(TBookOpener& opener, const TContentMakers& makers);

}  // namespace orinthe
