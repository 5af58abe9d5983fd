// The "Special Offers" dialog: the offers page in a browser view with "No Thanks" and "Remind Me
// in 7 Days" ("Close" alone with showAll). A "show://N" link chooses product N and closes the
// dialog; http and https navigate, mailto goes to the desktop, anything else is refused. Escape
// and the close box count as "Remind Me in 7 Days". The dialog owns its showing and records the
// answer when it closes, then hands the chosen product on.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>

#include "maintenance/Shop/Core/SpecialOffers.h"

class QPushButton;

namespace orinthe {

class TBrowserView;
class TMainForm;

inline constexpr const char* SpecialOffersCaption = "Special Offers";
inline constexpr const char* OffersNoThanksText = "No Thanks";
inline constexpr const char* OffersLaterText = "Remind Me in 7 Days";
inline constexpr const char* OffersCloseText = "Close";

// The answer of a showing: -1 nothing to show, else the chosen product number or 0.
using TOffersDone = std::function<void(int32_t product)>;

class TSpecialOffersDlg : public QDialog {
    Q_OBJECT
  public:
    // Done is called once, when the dialog has closed and the answer is recorded.
    TSpecialOffersDlg(std::unique_ptr<TOfferShowing> showing, const std::string& pageHtml,
                      TOffersDone done, QWidget* parent = nullptr);
    ~TSpecialOffersDlg() override;

    QPushButton* NoThanksButton() const { return FNoThanks; }
    QPushButton* LaterButton() const { return FLater; }
    TBrowserView* Browser() const { return FBrowser; }
    int32_t ChosenProduct() const { return FChosen; }
    // What a link of the page does (the browser's link handler).
    void FollowLink(const TOfferLink& link);

  private:
    void Finished(int code);

    std::unique_ptr<TOfferShowing> FShowing;
    TOffersDone FDone;
    TBrowserView* FBrowser = nullptr;
    QPushButton* FNoThanks = nullptr;
    QPushButton* FLater = nullptr;
    int32_t FChosen = 0;
    TOfferDialogResult FResult = TOfferDialogResult::odrCancel;
};

// Opens the offers dialog (with open()) over the chosen offers; done gets the answer. Without a
// catalogue, the automatic call answers -1; with ask, the user is asked to fetch it, which runs
// on a worker before the offers follow. A missing page template tells the user and counts as
// Escape.
void ShowSpecialOffersDialog(QWidget* parent, bool ask, bool showAll, TOffersDone done);

}  // namespace orinthe
