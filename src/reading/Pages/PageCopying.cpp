/*
 * Copies a selection, a picture or a link to a contents entry from the page to the clipboard. The
 * page's script works out what lies at the selection or point and answers asynchronously; Copied
 * then sorts the answer into a refusal, a picture, a fragment or nothing. A fragment gets its
 * source added before it reaches the clipboard. PointPosition, which maps a page point to a
 * set-wide position, serves both the source line and the contents link. Outcomes are reported
 * through Done.
 */
#include "reading/Pages/PageCopying.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

#include "engine/Readers/ReaderIntf.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Pages/Core/DOMUtils.h"
#include "ui/BrowserSchemes.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

std::string S(const QJsonValue& v) {
    return v.toString().toStdString();
}

std::string TrimEnd(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                             text.back() == '\t'))
        text.pop_back();
    return text;
}

}  // namespace

// Answers with an empty string for whatever it refuses: an address that is not a local file, an
// empty folder, or a file outside the folder.
std::string PictureFileInFolder(const std::string& url, const std::string& folder) {
    const QUrl address(QString::fromStdString(url));
    if (!address.isLocalFile() || folder.empty()) return {};
    const std::filesystem::path base(folder);
    const std::filesystem::path file =
        std::filesystem::path(address.toLocalFile().toStdString()).lexically_normal();
    const std::filesystem::path relative = file.lexically_relative(base.lexically_normal());
    // A file outside the folder gives a relative path that begins with "..": /books/a/x.png seen
    // from /books/b is ../a/x.png. It is empty when no relative path exists, as between two
    // drives.
    if (relative.empty() || *relative.begin() == "..") return {};
    // The one check of the page schemes, which also refuses a symbolic link that leads out.
    const auto inside = ResolveInside(base, relative.generic_string());
    return inside ? inside->string() : std::string();
}

TPageCopier::TPageCopier(TBookContentFrame& frame) : QObject(&frame), FFrame(frame) {
    // A static, so the script is read from the resources once and shared by later copiers; if it
    // cannot be opened, the module is an empty string.
    static const QString module = [] {
        QFile file(QStringLiteral(":/orinthe/reading/Pages/PageCopying.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    FFrame.Browser()->AddBridgeModule("pageCopying", module);
}

void TPageCopier::Done(bool copied) {
    if (OnCopied) OnCopied(copied);
}

void TPageCopier::CopySelection(std::optional<QPoint> point) {
    TBookFrameCore& core = FFrame.Core();
    // Without a point, -1 for both coordinates goes to the script, which lies outside the page.
    const QPoint at = point.value_or(QPoint(-1, -1));
    const QJsonObject options{
        {"bible", core.HasReader() && core.IsBible()},
        {"showStrongs", core.HasReader() && core.Reader().State().GetShowStrongs()},
        {"x", at.x()},
        {"y", at.y()}};
    // The answer arrives later, when the frame and with it this copier may be gone; the guarded
    // pointer is then null and the answer is dropped.
    QPointer<TPageCopier> self(this);
    FFrame.Browser()->CallBridge(QStringLiteral("copyFragment"), QJsonArray{options},
                                 [self](const QJsonValue& answer) {
                                     if (self) self->Copied(answer.toObject());
                                 });
}

void TPageCopier::Copied(const QJsonObject& answer) {
    // The order decides: a refusal wins over any content in the answer, and a picture over HTML.
    if (answer.value("refused").toBool()) {
        UserPrompter().ShowMessage(TPromptKind::pkWarning, kNoCopyMessage);
        Done(false);
        return;
    }
    if (answer.contains("picture")) {
        Done(CopyPicture(S(answer.value("picture"))));
        return;
    }
    if (!answer.contains("html")) {
        Done(false);
        return;
    }
    TCopiedFragment fragment{S(answer.value("html")), TrimEnd(S(answer.value("text")))};
    // Must come before the clipboard call, which takes both forms of the fragment as they are
    // then.
    AddSource(fragment, answer);
    TBrowserView::CopyHtmlToClipboard(fragment.Html, fragment.Text);
    Done(true);
}

// Matches the anchor and the HTML after it against the page's HTML, then converts the book
// position to a set-wide one. Gives -1 when the point cannot be matched. The core must have a
// reader, so callers check that first.
int32_t TPageCopier::PointPosition(const QJsonObject& point) {
    TBookFrameCore& core = FFrame.Core();
    const std::string anchor = S(point.value("anchor"));
    const std::string html = S(point.value("html"));
    const bool strongs = core.Book() && core.Book()->HasStrongs;
    const auto options = static_cast<TWordScanOptions>(core.Reader().GetScanOptions(strongs));
    const auto bookPoint = PagePointToBookPoint({anchor, html}, FFrame.PageHtml(), options);
    return bookPoint ? core.ToSetWide(bookPoint->Position) : -1;
}

void TPageCopier::AddSource(TCopiedFragment& fragment, const QJsonObject& answer) {
    TBookFrameCore& core = FFrame.Core();
    // Only a Bible has verses to name; other content gets a dash and the caption, escaped in the
    // HTML form.
    if (!core.HasReader() || !core.IsBible()) {
        const std::string caption = FFrame.GetCaption();
        fragment.Html += "&mdash;" + EscapeHTML(caption);
        fragment.Text += "\xE2\x80\x94" + caption;
        return;
    }
    // The verse of each end: the verse (or range) that holds the anchor before it.
    auto verseAt = [&](const char* end) -> TVerseRef {
        int32_t position = PointPosition(answer.value(end).toObject());
        IScriptureReader* verses = core.Reader().Feature<IScriptureReader>();
        // The verse is 0 when the point has no position or the reader has no scripture feature.
        return position >= 0 && verses ? verses->PositionToLocation(position, false).Start : 0;
    };
    const TVerseRef start = verseAt("first");
    const TVerseRef stop = verseAt("last");
    std::string source = " (" + FFrame.GetShortCaption() + ")";
    // With both ends at John 3:16 and a short caption "ABC", the source is the text of that range
    // followed by " (ABC)". If the end is unknown, the start stands for both; if the start is
    // unknown, only the bracketed caption remains.
    if (start != 0) source = RangeToText({start, stop != 0 ? stop : start}, 1, false) + source;
    fragment.Html += "<p>" + EscapeHTML(source);
    // Without a verse the source begins with the blank before the bracket, which would indent the
    // new line of the plain text, so it is skipped.
    fragment.Text += "\n" + source.substr(source.front() == ' ' ? 1 : 0);
}

bool TPageCopier::CopyPicture(const std::string& url) {
    QImage image;
    const QUrl address(QString::fromStdString(url));
    // Built-in pictures come from memory by their path. Other addresses are tried as files, and
    // only within the reader's base folder.
    if (address.scheme() == QLatin1String(kResourceScheme)) {
        if (const auto resource = TBrowserResources::Find(address.path().toStdString()))
            image.loadFromData(resource->Data);
    } else if (FFrame.Core().HasReader()) {
        const std::string file = PictureFileInFolder(url, FFrame.Core().Reader().GetBaseFolder());
        if (!file.empty()) image.load(QString::fromStdString(file));
    }
    // One test for all failures: an unknown resource, a refused file, no reader or data that is no
    // image. The clipboard then keeps its content.
    if (image.isNull()) return false;
    QApplication::clipboard()->setImage(image);
    return true;
}

void TPageCopier::CopyTOCLinkAtPoint(const QPoint& clientPos) {
    QPointer<TPageCopier> self(this);
    FFrame.Browser()->CallBridge(
        QStringLiteral("pointHtml"),
        QJsonArray{QStringLiteral("point"), clientPos.x(), clientPos.y()},
        [self](const QJsonValue& answer) {
            if (!self) return;
            TBookContentFrame& frame = self->FFrame;
            // Asked when the answer comes, not at the call, because the reader may have been
            // closed in between.
            if (!frame.Core().HasReader()) return self->Done(false);
            const int32_t position = self->PointPosition(answer.toObject());
            auto toc = frame.Core().Reader().GetTOCReader();
            // Entry 0 is valid, so -1 stands for no contents, no position or no match.
            const int32_t entry = toc && position >= 0 ? toc->FindByPosition(position, true) : -1;
            if (entry < 0) return self->Done(false);
            const std::string path = toc->GetPath(entry, "\\");
            const std::string caption = frame.GetShortCaption() + ": " + path;
            QApplication::beep();
            QApplication::clipboard()->setText(
                QString::fromStdString(BuildTOCAnchor(frame.BookID, path, caption)));
            self->Done(true);
        });
}

}  // namespace orinthe
