// The file view: a local file in a browser view, an HTML document as it is (indexed first, like
// the user's documents) and a picture inside the page made from "imgtemplate.html" (Core/
// FilePages.h). Pages show at content trust. Once the first document has loaded, every link of
// the page goes to the link dispatcher (FollowLink), so links in a shown file open in the usual
// reading windows and the frame keeps its file. A file the browser would only download is refused
// and logged; a missing picture template shows the error box from a posted call.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

#include "shell/Content/ContentFrames.h"
#include "ui/BrowserPageState.h"

namespace orinthe {

class TBrowserView;

inline constexpr int32_t kFileHelpContext = 1100;

class TFileContentFrame : public TContentFrame {
    Q_OBJECT
  public:
    explicit TFileContentFrame(QWidget* parent = nullptr);

    // Shows the file; the parameters' "caption" names the window. False when the file is not
    // shown (refused, or a picture without its template).
    bool OpenFile(const std::string& fileName, const TParamLines& params);

    std::string GetCaption() override;
    std::string GetContentURL() override;
    int32_t GetZoom() override;
    void SetZoom(int32_t level) override;

    const std::string& FileName() const { return FFileName; }
    // A document other than "about:blank" has completed.
    bool Loaded() const { return FLoaded; }
    TBrowserView* Browser() const { return FBrowser; }

  private:
    TLinkAction PageLink(const TLinkRequest& request);
    void IndexHtmlFile();

    TBrowserView* FBrowser = nullptr;
    std::string FFileName;
    std::string FCaption;
    bool FLoaded = false;
};

// The file view of a file, opened; null when it could not be opened (the user was told).
TContentFrame* MakeFileView(const std::string& fileName, const TParamLines& params);

}  // namespace orinthe
