/*
 * Shows start pages in a modal dialog and returns the command the user chose. ShowStartupScreen
 * hands the page files to TStartupScreen, whose stepper decides which page is loaded and which
 * arrows show. A page link that carries a command and the update link both store it and accept the
 * dialog; Escape rejects it. The two page finders supply entries for the list, each with its
 * file's date.
 */
#include "shell/Startup/StartupScreens.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "foundation/Program/BrandTypes.h"
#include "foundation/Program/Brands.h"
#include "foundation/Program/Versioning.h"
#include "foundation/Settings/CommandLines.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"
#include "ui/BrowserView.h"

namespace orinthe {

// FStepper takes its count from FPages, not from the parameter, which has been moved from by then.
// This relies on FPages being declared before FStepper.
TStartupScreen::TStartupScreen(std::vector<std::string> pages, int32_t index, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog),
      FPages(std::move(pages)),
      FStepper(static_cast<int32_t>(FPages.size()), index) {
    setObjectName("StartupScreen");
    setFixedSize(750, 573);
    setStyleSheet("QDialog#StartupScreen { background: black; } QLabel { color: white; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    // Of the window's 573 pixels this leaves 23 for the row with the version, the update link and
    // the arrows.
    FBrowser->setFixedHeight(550);
    FBrowser->SetLinkSchemes({"http", "https", "file", "javascript"});
    FBrowser->SetLinkHandler([this](const TLinkRequest& r) {
        return LinkClicked(r.Href) ? TLinkAction::laHandled : TLinkAction::laFollow;
    });
    // The page holds the focus, so the dialog never sees its keys.
    FBrowser->SetKeyHandler([this](const QKeyEvent& key) {
        // Only Escape without modifiers closes the screen here; false reports any other key as not
        // handled.
        if (key.key() != Qt::Key_Escape || key.modifiers() != Qt::NoModifier) return false;
        reject();
        return true;
    });
    layout->addWidget(FBrowser);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 0, 6, 0);
    auto* version = new QLabel(QString::fromStdString(ProgramVersionText()), this);
    version->setObjectName("VersionLabel");
    auto* updates = new QLabel(
        "<a href=\"update\" style=\"color: white\">Click here to check for program updates</a>",
        this);
    updates->setObjectName("UpdatesLabel");
    connect(updates, &QLabel::linkActivated, this, [this] {
        FCommand = kStartScreenUpdateCommand;
        accept();
    });
    FPrev = new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft), "", this);
    FPrev->setToolTip("Show previous Dawnpage screen");
    FPrev->setFlat(true);
    FNext = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), "", this);
    FNext->setToolTip("Show next Dawnpage screen");
    FNext->setFlat(true);
    row->addWidget(version);
    row->addStretch();
    row->addWidget(updates);
    row->addStretch();
    row->addWidget(FPrev);
    row->addWidget(FNext);
    layout->addLayout(row);
    connect(FPrev, &QPushButton::clicked, this, [this] { Step(false); });
    connect(FNext, &QPushButton::clicked, this, [this] { Step(true); });
    // Comes last because ShowPage uses the browser and both arrow buttons.
    ShowPage();
}

// The command is stored before accept, since ShowStartupScreen reads it once exec returns. Without
// a command nothing changes and the browser follows the link.
bool TStartupScreen::LinkClicked(const std::string& href) {
    const std::optional<std::string> command = StartScreenLinkCommand(href);
    if (!command) return false;
    FCommand = *command;
    accept();
    return true;
}

void TStartupScreen::Step(bool forward) {
    // The page is loaded again only when the stepper really moved, so a step beyond either end
    // leaves it alone.
    if (forward ? FStepper.Next() : FStepper.Previous()) ShowPage();
}

void TStartupScreen::ShowPage() {
    FPrev->setVisible(FStepper.PreviousVisible());
    FNext->setVisible(FStepper.NextVisible());
    // The arrows are set before this check, so they are right for an empty list too; indexing
    // FPages would then be out of range.
    if (FPages.empty()) return;
    FBrowser->LoadUrl(QUrl::fromLocalFile(QString::fromStdString(FPages[FStepper.Index()])),
                      TPageTrust::ptContent);
}

void TStartupScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

std::optional<TStartPage> PageIfPresent(const std::string& file, int32_t brandIndex) {
    // The date also serves as the test for existence: without one there is no page.
    const auto date = platform::FileDate(file);
    if (!date) return std::nullopt;
    return TStartPage{brandIndex, platform::DateTimeToDosDateTime(*date), file};
}

}  // namespace

std::optional<TStartPage> GetStartupPage(const TBrand& brand, int32_t brandIndex) {
    // The name is appended as it stands, so the folder must already end with a slash.
    return PageIfPresent(BrandFolder(&brand) + "startup/startup.html", brandIndex);
}

std::optional<TStartPage> ShippedStartupPage(const std::string& resourceFolder,
                                             int32_t brandIndex) {
    return PageIfPresent(resourceFolder + kShippedStartPageFile, brandIndex);
}

// Three outcomes: skipped gives Chosen with the default command and PageIndex -1; dismissed leaves
// Chosen false, though Command still holds the default; accepted gives the screen's command and
// the stepper's index.
TStartScreenResult ShowStartupScreen(const std::vector<TStartPage>& pages, int32_t startIndex,
                                     QWidget* parent) {
    TStartScreenResult result;
    result.Command = kStartScreenDefaultCommand;
    if (HasSwitch("ns") || pages.empty()) {
        result.Chosen = true;
        return result;
    }
    std::vector<std::string> files;
    // Keeps the order of the pages, so startIndex means the same entry in both lists.
    for (const TStartPage& p : pages) files.push_back(p.FileName);
    TStartupScreen screen(std::move(files), startIndex, parent);
    if (screen.exec() != QDialog::Accepted) return result;
    result.Chosen = true;
    result.Command = screen.Command();
    result.PageIndex = screen.Stepper().ResultIndex();
    return result;
}

}  // namespace orinthe
