/*
 * Shows one local file in a browser view. OpenFile chooses by the file's kind how to load it, and
 * an HTML file is indexed on the way. The browser reports back twice: PageReady sets FLoaded once
 * a real page has completed, and PageLink decides on each link, using FLoaded to refuse ordinary
 * links until then. FFileName and FCaption, set by OpenFile, later give the window caption and the
 * content link.
 */
#include "reading/Files/FileContentFrames.h"

#include <QFileInfo>

#include <algorithm>

#include "engine/Documents/DocIndexes.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"
#include "reading/Files/Core/FilePages.h"
#include "reading/Frames/BookContentFrames.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"
#include "ui/StatusBrowsers.h"

namespace orinthe {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The number of the library's document with this file, or 0.
int32_t LibraryDocumentNumber(const std::string& fileName) {
    TLibraryManager* library = LibraryManager();
    if (!library) return 0;
    const TLibraryBookPtr book = library->Books().FindByFileName(fileName);
    // The same -1 is passed to IndexIfNeeded beside this number, so a book found under the file's
    // name but with another PubNum counts as no document.
    return book && book->PubNum == -1 ? book->BookNum : 0;
}

}  // namespace

TFileContentFrame::TFileContentFrame(QWidget* parent) : TContentFrame(parent) {
    setObjectName("FileContentFrame");
    setProperty(kHelpContextProperty, kFileHelpContext);
    FBrowser = AddStatusBrowser(*this).Browser;
    FBrowser->SetLinkHandler([this](const TLinkRequest& r) { return PageLink(r); });
    connect(FBrowser, &TBrowserView::PageReady, this, [this](bool ok) {
        // A failed load or a blank page leaves the flag as it was; once set, it stays set.
        if (ok && FBrowser->url().toString().compare("about:blank", Qt::CaseInsensitive) != 0)
            FLoaded = true;
    });
}

bool TFileContentFrame::OpenFile(const std::string& fileName, const TParamLines& params) {
    FFileName = fileName;
    // With empty parameters the caption of an earlier call stays.
    if (!params.empty()) FCaption = GetParamValue(params, kCaptionParam);
    // The base address of the picture page: the page names the picture only by its encoded file
    // name, which resolves against this folder.
    const QUrl folder = QUrl::fromLocalFile(Q(platform::FolderOf(fileName)));
    switch (ClassifyFile(fileName)) {
        case TFileShow::fsPicture: {
            const std::string templateFile = GetDataFile(dfData, kImageTemplateFile);
            std::string templateText;
            try {
                templateText = platform::ReadWholeFile(templateFile);
            } catch (const std::exception&) {
                AddAppLog("Showing " + fileName + ": " + templateFile + " is missing");
                PostGuarded(this, "missing image template", [] {
                    UserPrompter().ShowMessage(TPromptKind::pkError, kMissingImageTemplateText);
                });
                return false;
            }
            // Stored back into the field, so that the default "Image" also enters the content
            // link, not just the window caption.
            FCaption = PictureCaption(FCaption);
            CaptionChanged();
            FBrowser->LoadHtml(MakePicturePage(templateText, fileName), folder,
                               TPageTrust::ptContent);
            return true;
        }
        case TFileShow::fsHtml:
            // Indexed before loading, so that the browser reads the file as the compiler leaves
            // it.
            IndexHtmlFile();
            CaptionChanged();
            FBrowser->LoadFile(fileName, TPageTrust::ptContent);
            return true;
        case TFileShow::fsPage:
            CaptionChanged();
            FBrowser->LoadUrl(QUrl::fromLocalFile(Q(fileName)), TPageTrust::ptContent);
            return true;
        case TFileShow::fsRefused:
            break;
    }
    AddAppLog("Not shown: " + fileName + " is not a page, a picture or a text file");
    return false;
}

void TFileContentFrame::IndexHtmlFile() {
    // The compiler rewrites the file and writes its index beside it: a file of a folder the user
    // cannot write is shown as it is.
    const QFileInfo info(Q(FFileName));
    if (!info.isFile() || !info.isWritable() || !QFileInfo(info.absolutePath()).isWritable()) {
        AddAppLog("Not indexed (read-only): " + FFileName);
        return;
    }
    IndexIfNeeded(FFileName, -1, LibraryDocumentNumber(FFileName));
}

// The order of the tests matters. Forms are refused and anchors followed whether or not a page has
// loaded, while the FLoaded test stands before the one for "about:blank", so a blank link too is
// refused until the first document has completed.
TLinkAction TFileContentFrame::PageLink(const TLinkRequest& request) {
    if (request.Kind == TLinkKind::lkForm) return TLinkAction::laRefuse;
    if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
    if (!FLoaded) return TLinkAction::laRefuse;
    if (QString::fromStdString(request.Url).compare("about:blank", Qt::CaseInsensitive) == 0)
        return TLinkAction::laFollow;
    // Opening a window may ask the user: not from inside the engine's callback.
    PostGuarded(this, "FollowLink", [this, url = request.Url] { FollowLink(url); });
    return TLinkAction::laHandled;
}

std::string TFileContentFrame::GetCaption() {
    return FileFrameCaption(FCaption, FFileName);
}

std::string TFileContentFrame::GetContentURL() {
    return GetFileContentURL(FFileName, FCaption);
}

// The level is the index of the browser's percentage in kZoomPercents; a percentage that is not in
// the table reports level 2.
int32_t TFileContentFrame::GetZoom() {
    const int32_t percent = FBrowser->ZoomPercent();
    const auto* it = std::find(std::begin(kZoomPercents), std::end(kZoomPercents), percent);
    return it == std::end(kZoomPercents) ? 2 : static_cast<int32_t>(it - std::begin(kZoomPercents));
}

void TFileContentFrame::SetZoom(int32_t level) {
    // Clamped to the valid indexes: level -1 acts as 0 and level 9 as 4.
    FBrowser->SetZoomPercent(kZoomPercents[std::clamp(level, 0, 4)]);
}

TContentFrame* MakeFileView(const std::string& fileName, const TParamLines& params) {
    // Held by the unique_ptr until the file is accepted, so a refusal deletes the frame. Once
    // released it has no parent, and the caller owns it.
    auto frame = std::make_unique<TFileContentFrame>();
    if (!frame->OpenFile(fileName, params)) return nullptr;
    return frame.release();
}

}  // namespace orinthe
