#include "reading/ReadingLayers.h"

#include "engine/Readers/UnicodeCaches.h"
#include "reading/Atlases/AtlasContentFrames.h"
#include "reading/Exports/ExportContainers.h"
#include "reading/Files/FileContentFrames.h"
#include "reading/Frames/BookWindows.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "reading/Frames/DocContentFrames.h"
#include "reading/Frames/ScriptureContentFrames.h"
#include "reading/Frames/TopicContentFrames.h"
#include "reading/Highlighting/HighlightMenus.h"
#include "reading/Links/Core/StrongsMappings.h"
#include "reading/Links/SmartLinks.h"
#include "reading/XRefs/XRefContentFrames.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/MainWindow/MainForms.h"

namespace orinthe {

IStudyForReading* ConnectedStudy() {
    TStudyConnection* connection = TRegistered<TStudyConnection>::Current();
    return connection ? &connection->Study : nullptr;
}

TReadingLayer::TReadingLayer(TMainForm& form) : FForm(form) {
    FExports.Emplace(ExportContainerFactory());
    FPens.Emplace();
    // Linked windows follow each other once the event loop is idle again.
    if (!ContentSyncManager()) FContentSync.Emplace();
    BroadcastWhenIdle(*ContentSyncManager());
    InstallAtlasView(FOpener);
    InstallDocumentView(FOpener, form.Opener().Makers());
    InstallXRefViews(FOpener);
    InstallTopicFrame(FOpener);
}

TReadingLayer::~TReadingLayer() {
    FStudy.Reset();
    FAudio.Free();
    FSmartLinks.Reset();
    FStrongsMap.Reset();
    FreeTOCCache();
    FContentSync.Reset();
    FHighlights.reset();
    FPens.Reset();
}

void TReadingLayer::Connect(IStudyForReading& study) {
    FStudy.Emplace(study);
}

void TReadingLayer::InitSmartLinks() {
    FSmartLinks.Emplace();
}

void TReadingLayer::InitStrongsMap() {
    FStrongsMap.Adopt(ReadStrongsMap());
}

void TReadingLayer::InitHighlighting() {
    // The handler of the step before goes first: both have one name.
    FHighlights.reset();
    FHighlights = std::make_unique<TProgramHighlights>();
}

TContentFrame* TReadingLayer::MakeBookView(const TLibraryBookPtr& book,
                                           const TParamLines& params) {
    return FOpener.CreateFrame(book, params).release();
}

TContentFrame* TReadingLayer::MakeFileView(const std::string& fileName,
                                           const TParamLines& params) {
    return orinthe::MakeFileView(fileName, params);
}

TContentFrame* TReadingLayer::MakeTSKView(const TParamLines& params) {
    return orinthe::MakeTSKView(params);
}

void TReadingLayer::PlayAudio(const TLibraryBookPtr& book, const TParamLines& params) {
    FAudio.PlayLink(book, params);
}

void TReadingLayer::Unlink(TContentFrame* frame) {
    UnlinkFrame(frame);
}

void TReadingLayer::ClearCrossReferences(TContentFrame* frame) {
    orinthe::ClearCrossReferences(frame);
}

void TReadingLayer::DesktopLoaded() {
    OpenStartingBible(FForm);
}

void TReadingLayer::LinkNewWindows(bool linked) {
    if (ContentSyncManager()) ContentSyncManager()->SetLinkNewWindows(linked);
}

void TReadingLayer::ApplyDefaultBible(TBookID bible, bool paragraphMode) {
    ApplySmartLinkBible(bible, paragraphMode);
}

// The desktop's "AutoLink", "LastContext" and "LastStrongs" go with the window layout.
void TReadingLayer::StoreSyncState(TDesktopOptions& options) {
    if (ContentSyncManager()) orinthe::StoreSyncState(*ContentSyncManager(), options);
}

void TReadingLayer::RestoreSyncState(const TDesktopOptions& options) {
    if (ContentSyncManager()) orinthe::RestoreSyncState(*ContentSyncManager(), options);
}

}  // namespace orinthe
