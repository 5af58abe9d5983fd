/*
 * Shows an atlas book as a map movie in one browser view, with an info panel below holding the
 * selected city and a second view of links about it. OwnLoadBook reads the book's attributes,
 * registers the movie's bytes as a browser resource and loads a page that refers to it. Links from
 * the movie come back through MovieLink, which posts them on: commands go to RunMovieAddress and
 * end in ShowCity or FollowLink, other addresses go to AskToOpen. Questions are tied to the
 * current load through FMovieLoad, so a late answer cannot act on the next book.
 */
#include "reading/Atlases/AtlasContentFrames.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"
#include "reading/Audio/Core/AudioTypes.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "ui/BrowserSchemes.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

void AddScript(const char* name, const char* qrc) {
    QFile file(qrc);
    if (file.open(QIODevice::ReadOnly))
        TBrowserResources::Add(name, file.readAll(), "text/javascript");
}

// Failure is logged and gives an empty string, as does an empty file; OwnLoadBook then shows a
// message page, while ShowCity uses a built-in page.
std::string ReadTemplate(const std::string& name) {
    try {
        return platform::ReadWholeFile(GetDataFile(dfData, name));
    } catch (const std::exception& e) {
        AddAppLog(std::string("Atlas view: ") + e.what());
        return {};
    }
}

}  // namespace

TAtlasContentFrame::TAtlasContentFrame(QWidget* parent) : TContentFrame(parent) {
    setObjectName("AtlasContentFrame");
    QFont tahoma = font();
    tahoma.setFamilies({"Tahoma", "DejaVu Sans"});
    setFont(tahoma);
    AddScript("atlas/fetch.js", ":/orinthe/reading/Atlases/AtlasFetch.js");
    AddScript("atlas/movie.js", ":/orinthe/reading/Atlases/AtlasMovie.js");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    FBrowser->SetLinkSchemes({kAtlasScheme, "http", "https", "file", "mailto"});
    FBrowser->SetLinkHandler([this](const TLinkRequest& r) { return MovieLink(r); });
    // The movie is the book's content: what it asks for needs the user, but for a city.
    FBrowser->SetUnaskedLinks({std::string(kAtlasScheme) + "://city"});
    FBrowser->SetAskedSchemes({"http", "https", "file", "mailto"});
    layout->addWidget(FBrowser, 1);

    FInfoPanel = new QFrame(this);
    FInfoPanel->setObjectName("InfoPanel");
    FInfoPanel->setFrameShape(QFrame::Panel);
    FInfoPanel->setFrameShadow(QFrame::Sunken);
    FInfoPanel->setFixedHeight(81);
    auto* panel = new QHBoxLayout(FInfoPanel);
    panel->setContentsMargins(6, 4, 6, 4);
    auto* cityColumn = new QVBoxLayout();
    cityColumn->addWidget(new QLabel("Selected city:", FInfoPanel));
    FCityLabel = new QLabel(kNoCityCaption, FInfoPanel);
    FCityLabel->setObjectName("CityLabel");
    // The city's name comes from the movie; a QLabel would otherwise detect rich text by itself
    // and render markup in the name.
    FCityLabel->setTextFormat(Qt::PlainText);
    QFont bold = FCityLabel->font();
    bold.setBold(true);
    FCityLabel->setFont(bold);
    cityColumn->addWidget(FCityLabel);
    cityColumn->addStretch(1);
    panel->addLayout(cityColumn, 1);
    auto* seeAlsoColumn = new QVBoxLayout();
    seeAlsoColumn->addWidget(new QLabel("See also:", FInfoPanel));
    auto* seeAlsoPanel = new QFrame(FInfoPanel);
    seeAlsoPanel->setObjectName("SeeAlsoPanel");
    auto* seeAlsoLayout = new QVBoxLayout(seeAlsoPanel);
    seeAlsoLayout->setContentsMargins(0, 0, 0, 0);
    FSeeAlsoBrowser = new TBrowserView(seeAlsoPanel);
    FSeeAlsoBrowser->setObjectName("SeeAlsoBrowser");
    FSeeAlsoBrowser->SetLinkHandler([this](const TLinkRequest& r) { return SeeAlsoLink(r); });
    seeAlsoLayout->addWidget(FSeeAlsoBrowser);
    seeAlsoColumn->addWidget(seeAlsoPanel, 1);
    panel->addLayout(seeAlsoColumn, 3);
    layout->addWidget(FInfoPanel);
}

TAtlasContentFrame::~TAtlasContentFrame() {
    if (!FMovieResource.empty()) TBrowserResources::Remove(FMovieResource);
}

bool TAtlasContentFrame::HasMoviePlayer() {
    return TBrowserResources::Find("ruffle/ruffle.js").has_value();
}

// The panel is set up before the movie is checked, so it works after each early return below,
// where a message page takes the place of the map.
void TAtlasContentFrame::OwnLoadBook(const TLibraryBookPtr& book) {
    FBook = book;
    FTitle = book->Title;
    // A new load number makes AskToOpen drop the answer to a question opened before it; addresses
    // declined earlier may be asked about again.
    ++FMovieLoad;
    FDeclined.clear();
    BookID = book->GetBookID();
    CaptionChanged();
    FAttributes = ReadAtlasAttributes(*book);
    FInfoPanel->setVisible(FAttributes.InfoPanel);
    // An empty name clears the old see-also links but also empties the label, so the caption has
    // to be set afterwards.
    ShowCity({});
    FCityLabel->setText(kNoCityCaption);

    const std::string movie = ChangeExtension(book->FileName, ".swf");
    const QFileInfo info(Q(movie));
    if (!info.isFile()) {
        AddAppLog("Atlas " + FTitle + ": no movie " + movie);
        ShowMessagePage("The map of this atlas is missing: " + movie);
        return;
    }
    // The size is checked before readAll takes the whole file into memory. The limit is 64 *
    // 1048576 = 67108864 bytes, and a movie of exactly that size still passes.
    if (static_cast<std::size_t>(info.size()) > kMaxMovieSize) {
        AddAppLog("Atlas " + FTitle + ": the movie " + movie + " is too large to play");
        ShowMessagePage("The map of this atlas is too large to be shown.");
        return;
    }
    if (!HasMoviePlayer()) {
        AddAppLog("Atlas " + FTitle + ": the movie player is not installed");
        ShowMessagePage("The map cannot be shown: the movie player is not installed.");
        return;
    }
    const std::string pageTemplate = ReadTemplate(kMovieTemplateFile);
    if (pageTemplate.empty()) {
        ShowMessagePage(
            "The page template for showing atlas maps is missing from your Orinthe "
            "installation.");
        return;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessagePage("The map of this atlas cannot be read: " + movie);
        return;
    }
    // The name comes from the book's identifier: publisher 12, book 3 gives "atlas/12-3.swf".
    FMovieResource =
        "atlas/" + std::to_string(BookID.Pub) + "-" + std::to_string(BookID.Book) + ".swf";
    TBrowserResources::Add(FMovieResource, file.readAll(), "application/x-shockwave-flash");
    FBrowser->LoadHtml(
        MakeMoviePage(pageTemplate,
                      TBrowserResources::Url(FMovieResource).toString().toStdString()),
        QUrl::fromLocalFile(Q(GetDataFolder(dfData))), TPageTrust::ptMovie);
}

// The text is escaped because callers put file names in it: "A&B.swf" must not be read as markup.
void TAtlasContentFrame::ShowMessagePage(const std::string& text) {
    FBrowser->LoadHtml("<html><body style=\"font: 10pt sans-serif; color: #800000\"><p>" +
                           EscapeHTML(text) + "</p></body></html>",
                       QUrl("about:blank"), TPageTrust::ptContent);
}

std::string TAtlasContentFrame::GetContentURL() {
    if (!FBook) return {};
    return std::string(ContentPrefix(ckBook)) + CreateBookURL(BookID.Pub, BookID.Book);
}

// Only an anchor is left to the browser and a form is refused; everything else is reported as
// handled, so the page stays where it is while the program acts on the address later.
TLinkAction TAtlasContentFrame::MovieLink(const TLinkRequest& request) {
    if (request.Kind == TLinkKind::lkForm) return TLinkAction::laRefuse;
    if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
    const std::string url = request.Url.empty() ? request.Href : request.Url;
    if (ParseAtlasAddress(url)) {
        PostGuarded(this, "atlas command", [this, url] { RunMovieAddress(url); });
        return TLinkAction::laHandled;
    }
    // Not from inside the engine's callback.
    PostGuarded(this, "atlas address", [this, url] { AskToOpen(url); });
    return TLinkAction::laHandled;
}

void TAtlasContentFrame::AskToOpen(const std::string& link) {
    // A request that comes while a question is open is dropped, not queued. Declined addresses are
    // matched as whole strings, so one differing by a single character is asked about anew.
    if (FAsking || FDeclined.count(link)) return;
    FAsking = true;
    std::string text = kMovieAddressQuestion;
    text.replace(text.find("%s"), 2, link);
    // The frame may be gone when the answer comes, hence the QPointer. FAsking is cleared before
    // the loads are compared, or a stale answer would block later questions: asked in load 3 and
    // answered in load 4, a Yes opens nothing and a No is not recorded.
    UserPrompter().OpenQuestion(
        TPromptKind::pkConfirmation, text, TPromptButtons::pbYesNo, TPromptAnswer::paNo,
        [self = QPointer<TAtlasContentFrame>(this), link, load = FMovieLoad](TPromptAnswer a) {
            if (!self) return;
            self->FAsking = false;
            if (load != self->FMovieLoad) return;
            if (a == TPromptAnswer::paYes)
                self->FollowLater(link);
            else
                self->FDeclined.insert(link);
        });
}

TLinkAction TAtlasContentFrame::SeeAlsoLink(const TLinkRequest& request) {
    if (request.Kind == TLinkKind::lkForm) return TLinkAction::laRefuse;
    if (request.Kind == TLinkKind::lkAnchor) return TLinkAction::laFollow;
    // ShowCity loads the see-also page under about:blank, so that address is the view's own and is
    // let through.
    if (QString::fromStdString(request.Url).compare("about:blank", Qt::CaseInsensitive) == 0)
        return TLinkAction::laFollow;
    FollowLater(request.Url);
    return TLinkAction::laHandled;
}

void TAtlasContentFrame::FollowLater(const std::string& link) {
    // Opening a window may ask the user: not from inside the engine's callback.
    PostGuarded(this, "FollowLink", [this, link] { FollowLink(link); });
}

// True means the address was an atlas command address, even when its command is unknown and only
// gets logged.
bool TAtlasContentFrame::RunMovieAddress(const std::string& url) {
    const std::optional<TAtlasCommand> command = ParseAtlasAddress(url);
    if (!command) return false;
    switch (command->Kind) {
        case TAtlasCommandKind::acCity:
            ShowCity(command->Argument);
            break;
        case TAtlasCommandKind::acKey:
            LookupWord(command->Argument);
            break;
        case TAtlasCommandKind::acRef:
            OpenReference(command->Argument);
            break;
        case TAtlasCommandKind::acNone:
            AddAppLog("Atlas " + FTitle + ": unknown movie command " + url);
            break;
    }
    return true;
}

void TAtlasContentFrame::ShowCity(const std::string& name) {
    FCityLabel->setText(Q(name));
    std::vector<std::string> lines;
    // Without a name or a library manager the list stays empty, but the page is still loaded,
    // which removes the links of the previous city.
    if (!name.empty())
        if (TLibraryManager* library = LibraryManager())
            lines = SeeAlsoLines(FAttributes.LookupBooks, name, library->Books(), FindCityEntry);
    std::string page = ReadTemplate(kSeeAlsoTemplateFile);
    if (page.empty()) page = "<html><body>%s</body></html>";
    FSeeAlsoBrowser->LoadHtml(MakeSeeAlsoPage(page, lines), QUrl("about:blank"),
                              TPageTrust::ptContent);
}

// Does nothing unless the atlas names a dictionary that the library holds. The order of the tests
// matters: Dictionary is dereferenced only after it is known to be set.
void TAtlasContentFrame::LookupWord(const std::string& word) {
    TLibraryManager* library = LibraryManager();
    if (!FAttributes.Dictionary || !library || !library->Books().FindByID(*FAttributes.Dictionary))
        return;
    FollowLink(CreateExtendedBookURL(FAttributes.Dictionary->Pub, FAttributes.Dictionary->Book,
                                     {{"key", word}}));
}

void TAtlasContentFrame::OpenReference(const std::string& reference) {
    FollowLink(CreateVerseURL({{"ref", reference}}));
}

void InstallAtlasView(TBookOpener& opener) {
    opener.SetFactory(TFrameKind::fkAtlas, [] { return std::make_unique<TAtlasContentFrame>(); });
}

}  // namespace orinthe
