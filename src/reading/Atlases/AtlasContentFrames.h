// The atlas view: an atlas book's map movie (the book's file with ".swf") playing in the movie
// player of the resource folder (Ruffle) on a program page made from "swftemplate.html", and
// below it the info panel: the selected city and, in a second browser view, where the lookup
// books describe it (Core/Atlases.h). The movie talks to the program through addresses of the
// scheme "or3", which the view refuses as loads and runs as commands; addresses of other schemes
// go to the program's link handling, so the movie page never navigates away. The movie is the
// book's content (a movie page, BrowserPolicies.h): a city it selects by itself, anything else
// only after its user's click or key; a web, mail or file address asks the user first (one
// question at a time, kept unasked after a No until the movie loads again), without using up the
// input for the movie's own commands. The movie is served
// by "orres:" (at most kMaxMovieSize bytes). Without the player, or without the movie, the page
// says so and the panel still works.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "reading/Atlases/Core/Atlases.h"
#include "reading/Frames/BookOpeners.h"
#include "shell/Content/ContentFrames.h"
#include "ui/BrowserPageState.h"

class QLabel;
class QFrame;

namespace orinthe {

class TBrowserView;

class TAtlasContentFrame : public TContentFrame, public IOwnBookLoad {
    Q_OBJECT
  public:
    explicit TAtlasContentFrame(QWidget* parent = nullptr);
    ~TAtlasContentFrame() override;

    void OwnLoadBook(const TLibraryBookPtr& book) override;
    std::string GetCaption() override { return FTitle; }
    std::string GetShortCaption() override { return FTitle; }
    std::string GetContentURL() override;

    // Runs a movie address as the movie's command; false when it is not an "or3" address.
    bool RunMovieAddress(const std::string& url);
    void ShowCity(const std::string& name);

    TBrowserView* Browser() const { return FBrowser; }
    TBrowserView* SeeAlsoBrowser() const { return FSeeAlsoBrowser; }
    QLabel* CityLabel() const { return FCityLabel; }
    QFrame* InfoPanel() const { return FInfoPanel; }
    const TAtlasAttributes& Attributes() const { return FAttributes; }
    // The player's files are in the resource folder.
    static bool HasMoviePlayer();

  private:
    TLinkAction MovieLink(const TLinkRequest& request);
    TLinkAction SeeAlsoLink(const TLinkRequest& request);
    void FollowLater(const std::string& link);
    void AskToOpen(const std::string& link);
    void LookupWord(const std::string& word);
    void OpenReference(const std::string& reference);
    void ShowMessagePage(const std::string& text);

    TBrowserView* FBrowser = nullptr;
    TBrowserView* FSeeAlsoBrowser = nullptr;
    QFrame* FInfoPanel = nullptr;
    QLabel* FCityLabel = nullptr;
    TLibraryBookPtr FBook;
    std::string FTitle;
    std::string FMovieResource;
    TAtlasAttributes FAttributes;
    // A question about a movie's address is open; addresses the user declined on this movie.
    bool FAsking = false;
    uint64_t FMovieLoad = 0;
    std::set<std::string> FDeclined;
};

// The question before a movie's web, mail or file address is opened.
inline constexpr const char* kMovieAddressQuestion = "This map wants to open %s. Open it?";

// Gives the book opener its atlas frames.
void InstallAtlasView(TBookOpener& opener);

}  // namespace orinthe
