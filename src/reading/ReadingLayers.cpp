/*
 * Builds the reading side of the program and passes the shell's requests on to the objects and
 * free functions that carry them out. The constructor installs the frame kinds in the opener,
 * which gets the layer itself as its source of frame parts. Connect and the Init steps supply the
 * rest later, so the accessors for highlights, bookmarks and the bookmark dialog answer null until
 * then.
 */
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
#include "reading/Highlighting/Core/Highlighting.h"
#include "reading/Highlighting/HighlightMenus.h"
#include "reading/Links/Core/StrongsMappings.h"
#include "reading/Links/SmartLinks.h"
#include "reading/XRefs/XRefContentFrames.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/MainWindow/MainForms.h"

namespace orinthe {

// FOpener is handed this while FPens and FContentSync, declared after it, are not constructed yet,
// so its constructor must not ask the layer for parts. The Install calls stand in the body because
// by then every member exists.
TReadingLayer::TReadingLayer(TMainForm& form)
    : FForm(form),
      FExports(ExportContainerFactory()),
      FOpener(this),
      FPens(std::make_unique<THighlightPens>()),
      FContentSync(std::make_unique<TContentSyncManager>()) {
    // Linked windows follow each other once the event loop is idle again.
    BroadcastWhenIdle(*FContentSync);
    InstallAtlasView(FOpener);
    InstallDocumentView(FOpener, form.Opener().Makers());
    InstallXRefViews(FOpener, *FContentSync);
    InstallTopicFrame(FOpener, FExports);
}

TReadingLayer::~TReadingLayer() {
    // Cleared first, so that a frame part asked for during the teardown finds no study tools
    // instead of calling into them. The explicit resets fix the order of the rest; FOpener and
    // FExports go after this body.
    FStudy = nullptr;
    FAudio.Free();
    FSmartLinks.Reset();
    FStrongsMap.reset();
    FreeTOCCache();
    FContentSync.reset();
    FHighlights.reset();
    FPens.reset();
}

void TReadingLayer::Connect(IStudyForReading& study) {
    FStudy = &study;
}

// Looked up afresh on each call, since InitHighlighting replaces the object behind it; a pointer
// kept across that step may dangle.
THighlightManager* TReadingLayer::HighlightManager() {
    return FHighlights ? &FHighlights->Manager() : nullptr;
}

bool TReadingLayer::HasHighlights(TBookID book) {
    const THighlightManager* manager = HighlightManager();
    return manager && manager->HasHighlights(book);
}

IHighlightSource* TReadingLayer::Highlights() {
    return HighlightManager();
}

THighlightPens* TReadingLayer::Pens() {
    return FPens.get();
}

TBookmarkManager* TReadingLayer::Bookmarks() {
    return FStudy ? FStudy->Bookmarks() : nullptr;
}

TContentSyncManager* TReadingLayer::ContentSync() {
    return FContentSync.get();
}

IAddBookmarkDialog* TReadingLayer::AddBookmarkDialog() {
    return FStudy ? &FStudy->AddBookmarkDialog() : nullptr;
}

IStudyForReading* TReadingLayer::Study() {
    return FStudy;
}

void TReadingLayer::InitSmartLinks() {
    FSmartLinks.Emplace();
}

void TReadingLayer::InitStrongsMap() {
    FStrongsMap = ReadStrongsMap();
}

void TReadingLayer::InitHighlighting() {
    // The handler of the step before goes first: both have one name.
    FHighlights.reset();
    FHighlights = std::make_unique<TProgramHighlights>();
}

TContentFrame* TReadingLayer::MakeBookView(const TLibraryBookPtr& book,
                                           const TParamLines& params) {
    // The opener's owning pointer is given up here, so the caller receives a raw frame that
    // nothing in this layer will delete.
    return FOpener.CreateFrame(book, params).release();
}

TContentFrame* TReadingLayer::MakeFileView(const std::string& fileName,
                                           const TParamLines& params) {
    // The qualification is needed: inside the class the plain name finds this method, which would
    // call itself. The same holds for the other calls written with the namespace.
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
    OpenStartingBible(FForm, *FContentSync);
}

void TReadingLayer::LinkNewWindows(bool linked) {
    FContentSync->SetLinkNewWindows(linked);
}

void TReadingLayer::ApplyDefaultBible(TBookID bible, bool paragraphMode) {
    ApplySmartLinkBible(bible, paragraphMode);
}

// The desktop's "AutoLink", "LastContext" and "LastStrongs" go with the window layout.
void TReadingLayer::StoreSyncState(TDesktopOptions& options) {
    if (FContentSync) orinthe::StoreSyncState(*FContentSync, options);
}

void TReadingLayer::RestoreSyncState(const TDesktopOptions& options) {
    if (FContentSync) orinthe::RestoreSyncState(*FContentSync, options);
}

}  // namespace orinthe
