// The community library's page of a category: the server's search page in a browser view with a
// status bar that shows the link under the mouse. Its "or3" links download a document into My
// Downloads: the name and a clash ("File already exists") are settled here, the transfer runs
// under "Downloading Document" on the frame's task runner, and once that dialog has closed the
// document gets the browsed set and category, joins the library and is indexed. The page is
// server content: http and https navigate, mailto goes to the desktop, anything else is refused.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "community/Library/Core/CLCategories.h"
#include "community/Library/Core/DocDownloaders.h"
#include "shell/Content/ContentFrames.h"
#include "ui/BrowserPageState.h"

class QStatusBar;

namespace orinthe {

class TBrowserView;
class TCommunityTaskRunner;
class TMainForm;

class TCLibContentFrame : public TContentFrame {
    Q_OBJECT
  public:
    // Goes to the category's search page (all categories below 0).
    TCLibContentFrame(int32_t setID, int32_t categoryID, const std::string& categoryName,
                      QWidget* parent = nullptr);
    ~TCLibContentFrame() override;

    std::string GetCaption() override;
    bool CanClose() override { return TContentFrame::CanClose(); }

    TBrowserView* Browser() const { return FBrowser; }
    QStatusBar* StatusBar() const { return FStatusBar; }
    const std::string& CaptionText() const { return FCaptionText; }
    int32_t SetID() const { return FSetID; }
    int32_t CategoryID() const { return FCategoryID; }

    // Where a download is filed (the program's META writer and library unless replaced), and
    // the sets of the closing message's category tree (the program's when none).
    void SetDownloadServices(std::shared_ptr<IDocumentInfoFiles> info,
                             std::shared_ptr<IDownloadLibrary> library,
                             std::shared_ptr<const TCommunityLibrarySources> sources = {});
    // A link of the page: what the browser does with it.
    TLinkAction PageLink(const TLinkRequest& request);
    // Downloads the link's document; one download at a time.
    void StartDownload(const TDocumentLink& link);

  private:
    void Transfer(const TDocDownloadPlan& plan);

    TBrowserView* FBrowser = nullptr;
    QStatusBar* FStatusBar = nullptr;
    std::string FCaptionText;
    int32_t FSetID = 0;
    int32_t FCategoryID = 0;
    std::unique_ptr<TCommunityTaskRunner> FRunner;
    std::shared_ptr<IDocumentInfoFiles> FInfo;
    std::shared_ptr<IDownloadLibrary> FLibrary;
    std::shared_ptr<const TCommunityLibrarySources> FSources;
    bool FAsking = false;
};

}  // namespace orinthe
