// Stand-ins for the layers above the shell, for tests that give a main window one of them: each
// does nothing and makes nothing, and a test overrides what it watches. TLayerViews makes the
// shell open its views through the given layers; TConnectedLayers also wires them into a window.
#pragma once

#include "shell/Content/ContentMakers.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/ShellLayers.h"

namespace orinthe::test {

class TNoReading : public IReadingForShell {
  public:
    void InitSmartLinks() override {}
    void InitStrongsMap() override {}
    void InitHighlighting() override {}
    TContentFrame* MakeBookView(const TLibraryBookPtr&, const TParamLines&) override {
        return nullptr;
    }
    TContentFrame* MakeFileView(const std::string&, const TParamLines&) override { return nullptr; }
    TContentFrame* MakeTSKView(const TParamLines&) override { return nullptr; }
    void PlayAudio(const TLibraryBookPtr&, const TParamLines&) override {}
    void Unlink(TContentFrame*) override {}
    void ClearCrossReferences(TContentFrame*) override {}
    void DesktopLoaded() override {}
    void LinkNewWindows(bool) override {}
    void ApplyDefaultBible(TBookID, bool) override {}
    void StoreSyncState(TDesktopOptions&) override {}
    void RestoreSyncState(const TDesktopOptions&) override {}
};

class TNoStudy : public IStudyForShell {
  public:
    void InitBookmarks() override {}
    void CreateNavigator() override {}
    TContentFrame* MakeTopicSearchView(const std::string&) override { return nullptr; }
    TContentFrame* MakeSearchResultsView() override { return nullptr; }
    void SaveNavigator(IPropertyCategory&) override {}
    void LoadNavigator(IPropertyCategory&) override {}
    void Search() override {}
    void ViewBookmarks() override {}
};

class TNoMaintenance : public IMaintenanceForShell {
  public:
    void InitFontManager() override {}
    void InitURLs() override {}
    IDownloadQueue* InitDownloadManager() override { return nullptr; }
    void RestoreData(const std::vector<std::string>&, TRestoreDone done) override { done(""); }
    void RecoverInstalls(std::function<void()> done) override { done(); }
    void AutoCheckForUpdates(bool, TUpdateCheckDone done) override { done(0, ""); }
    void ShowOffers(bool, bool, TOffersDone done) override { done(-1); }
    void RefreshFontStates() override {}
    bool RunActivity(const TActivityCommand&) override { return false; }
    void OfferMissingBooks(const TLibraryBookPtr&, const TLibraryBookList&) override {}
    void InstallFonts(const TLibraryBookPtr&) override {}
    void ShowBookProperties(const TLibraryBookPtr&) override {}
    TLibraryBookPtr ReadDownloadBook(const std::string&) override { return nullptr; }
    void CheckForUpdates(bool, TUpdateDone done) override { done(0); }
    bool BrandNewsChanged() override { return false; }
    std::string BrandNewsPage() override { return {}; }
    TCatalogVersions CatalogVersions() override { return {}; }
    void Backup() override {}
    void Restore() override {}
    void UnlockBooks() override {}
    void FillLibraryBuilderOptions(TLibraryBuilderOptions&) override {}
};

class TNoCommunity : public ICommunityForShell {
  public:
    void CreateCommunityPages() override {}
    bool RunActivity(const TActivityCommand&) override { return false; }
    TContentFrame* MakeDocumentView(const std::string&) override { return nullptr; }
    TContentFrame* MakeDiscussionGroupView(const std::string&) override { return nullptr; }
    TContentFrame* MakeSavedDiscussionGroupView(int32_t) override { return nullptr; }
    TContentFrame* MakeCommunityCategoryView(int32_t, int32_t, const std::string&) override {
        return nullptr;
    }
    void ReloadCommunityLibrary() override {}
    void OpenDocument(const std::string&) override {}
};

// The views the shell opens, made by the layers a test gives (null: left out), for the object's
// life; the views a layer before it made come back after it.
class TLayerViews {
  public:
    explicit TLayerViews(TMainForm& form, IReadingForShell* reading = nullptr,
                         IStudyForShell* study = nullptr,
                         IMaintenanceForShell* maintenance = nullptr,
                         ICommunityForShell* community = nullptr)
        : FOpener(form.Opener()), FBefore(FOpener.Makers()) {
        FOpener.SetMakers(TContentMakers(reading, study, maintenance, community));
    }
    ~TLayerViews() { FOpener.SetMakers(FBefore); }
    TLayerViews(const TLayerViews&) = delete;
    TLayerViews& operator=(const TLayerViews&) = delete;

  private:
    TContentOpener& FOpener;
    TContentMakers FBefore;
};

// The layers a test gives (null: left out), connected to the window for the fixture's life.
class TConnectedLayers {
  public:
    TConnectedLayers(TMainForm& form, IReadingForShell* reading = nullptr,
                     IStudyForShell* study = nullptr, IMaintenanceForShell* maintenance = nullptr,
                     ICommunityForShell* community = nullptr)
        : FViews(form, reading, study, maintenance, community) {
        ConnectLayers(form, reading, study, maintenance, community);
    }

  private:
    TLayerViews FViews;
};

}  // namespace orinthe::test
