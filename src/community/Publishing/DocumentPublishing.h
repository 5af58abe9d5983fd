// The "Publishing Wizard": the document's author and title to confirm, a category of the cached
// community library tree, a summary and keywords, then the publishing run with its status and
// progress. The run works on a worker (TPublishRun); the wizard stays live. Cancel during the run
// asks it to stop and leaves the wizard open on "Cancelled."; a second Cancel closes it. The
// close box and Escape act as Cancel; during the run they close the wizard once the run ended,
// and the wizard is never freed before the run's worker is done.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "community/Publishing/Core/PublishRuns.h"
#include "community/Publishing/Core/PublishWizardRules.h"
#include "reading/Pages/Core/MetaTags.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace orinthe {

class TCLTreeFrame;
class TCommunityLibraryTree;

inline constexpr const char* NoCategoriesForPublishing =
    "There were no Community Library categories found on your system. To fetch the categories, "
    "please visit the Community Library once before attempting to publish any documents.";

class TPublishDlg : public QDialog, public IPublishListener {
    Q_OBJECT
  public:
    // The tree has at least one set; the wizard owns it.
    TPublishDlg(std::string fileName, const TDocumentInfo& info,
                std::unique_ptr<TCommunityLibraryTree> tree, QWidget* parent = nullptr);
    ~TPublishDlg() override;

    // After a complete run, once the main window was told to reload the community library
    // (IShell::PostReloadCommunityLibrary).
    std::function<void()> OnPublished;
    // The publisher of the run's threads (MakePublisher when empty).
    TPublisherMaker MakePublisher;

    TPublishPage Page() const { return FPage; }
    QStackedWidget* Pages() const { return FPages; }
    QPushButton* BackButton() const { return FBack; }
    QPushButton* NextButton() const { return FNext; }
    QPushButton* CancelButton() const { return FCancel; }
    TCLTreeFrame* CategoryTree() const { return FTree; }
    QPlainTextEdit* Summary() const { return FSummary; }
    QLineEdit* Keywords() const { return FKeywords; }
    QLineEdit* StatusLine() const { return FStatus; }
    QProgressBar* ProgressBar() const { return FProgress; }
    QLabel* DoneLabel() const { return FDone; }
    int32_t Category() const { return FCategory; }
    // From the start of the run until its end reached the wizard.
    bool Running() const { return FRun && !FEnded; }

    void NextButtonClick();
    void BackButtonClick();
    void CancelButtonClick();
    void reject() override;

    void PublishStatus(const std::string& text) override;
    void PublishProgress(int32_t part, int32_t partCount) override;
    void PublishShortAccept() override;
    void PublishMessage(const std::string& text) override;
    void PublishError(const std::string& text) override;
    void PublishEnded(bool complete) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void SetPage(TPublishPage page);
    void UpdateButtons();
    void StartRun();

    std::string FFileName;
    TDocumentInfo FInfo;
    std::unique_ptr<TCommunityLibraryTree> FTreeData;
    int32_t FCategory = 0;
    int32_t FSet = 0;
    TPublishPage FPage = TPublishPage::ppIntro;
    std::unique_ptr<TPublishRun> FRun;
    bool FEnded = false;
    bool FCloseWhenEnded = false;
    QStackedWidget* FPages;
    QPushButton* FBack;
    QPushButton* FNext;
    QPushButton* FCancel;
    TCLTreeFrame* FTree;
    QPlainTextEdit* FSummary;
    QLineEdit* FKeywords;
    QLineEdit* FStatus;
    QProgressBar* FProgress;
    QLabel* FDone;
};

// Opens the wizard with open() for the document; null when the file is missing ("The file %s was
// not found.") or no category tree is cached (NoCategoriesForPublishing), both told to the user.
// The wizard frees itself when it closes.
TPublishDlg* PublishDocument(const std::string& fileName, const TDocumentInfo& info,
                             QWidget* parent, std::function<void()> onPublished);

}  // namespace orinthe
