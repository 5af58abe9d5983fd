/*
 * Builds the menu once and refits it at each right click. BrowserShowContextMenu turns the request
 * into FSearchWord and FMenuPoint, sets captions and states from them, and pops the menu up; the
 * click handlers later read those two members, so they act on the most recent click. Entries carry
 * their book choice as a tag property, and the entries for Strong's Bibles are made anew when the
 * word is a Strong's number.
 */
#include "reading/Pages/PageContextMenus.h"

#include <QAction>
#include <QMenu>

#include <utility>

#include "engine/Library/LibraryManagers.h"
#include "engine/Search/QueryUtils.h"
#include "engine/Search/SearchRuns.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Text/LetterReplacement.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Pages/PageCopying.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

constexpr int32_t kStrongsBibleTag = qtStrongsBible;
constexpr const char* kTagProperty = "orintheTag";

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// An action without the property, such as a separator, reads as 0. That equals qtThisBook but not
// the -1 of the Strong's entries, so RemoveStrongsBibles passes over it.
int32_t TagOf(const QAction* action) {
    return action->property(kTagProperty).toInt();
}

// Trimmed of ASCII blanks and no-break spaces.
TPageText FromWord(const TPageWord& word) {
    // The word is plain text, while ContextSearchWord reads Html as markup, so a "<" in the word
    // has to be escaped to survive.
    return {word.Text, EscapeHTML(word.Text), word.ParentClass, word.ParentValue};
}

}  // namespace

TPageContextMenu::TPageContextMenu(TBookContentFrame& frame, TPageCopier& copier)
    : QObject(&frame), FFrame(frame), FCopier(copier) {
    FMenu = new QMenu(&frame);
    FSearchMenu = new QMenu(FMenu);
    FSearchMenu->menuAction()->setObjectName(QStringLiteral("SearchBrowserMenu"));
    FMenu->addMenu(FSearchMenu);
    // The caption stays empty here; it is the shown book's title, set when the menu opens.
    AddItem(FSearchMenu, "SearchThisBookMenu", {}, qtThisBook);
    AddItem(FSearchMenu, "SearchEntireCategoryMenu", tr("Entire Category"), qtCategory);
    AddItem(FSearchMenu, "SearchEntireLibraryMenu", tr("Entire Library"), qtLibrary);
    AddItem(FSearchMenu, "SearchOpenBooksMenu", tr("All Open Books"), qtOpenBooks);
    // Connects the four fixed entries present at this moment. Entries that AddStrongsBibles
    // inserts later also need a book ID and get their own connection there.
    for (QAction* a : FSearchMenu->actions())
        connect(a, &QAction::triggered, this, [this, a] { QuickSearchClick(TagOf(a)); });
    QAction* topical = AddItem(FMenu, "TopicalSearchItem", tr("Topical search"));
    topical->setStatusTip(tr("Search in topical books"));
    connect(topical, &QAction::triggered, this, [this] { TopicalSearchClick(); });
    FMenu->addSeparator()->setObjectName(QStringLiteral("N3"));
    // Without action; hidden whenever the menu opens.
    AddItem(FMenu, "ExtractItem", tr("Extract verses"));
    AddItem(FMenu, "AddVerseItem", tr("Add verse"));
    FMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
    AddItem(FMenu, "CopyVerseItem", tr("Copy item"));
    QAction* copy = AddItem(FMenu, "CopyItem", tr("Copy"));
    copy->setStatusTip(tr("Place a copy of the selected text onto the clipboard"));
    // FMenuPoint is read when the entry is chosen, not when it is connected, so the copy uses the
    // point of the click that opened the menu.
    connect(copy, &QAction::triggered, this, [this] { FCopier.CopySelection(FMenuPoint); });
    FMenu->addSeparator()->setObjectName(QStringLiteral("N2"));
    connect(AddItem(FMenu, "PrintItem", tr("&Print")), &QAction::triggered, this,
            [this] { RunGuarded("Print", [this] { FFrame.Print(false); }); });
    QAction* source = AddItem(FMenu, "ShowSourceItem", tr("Show Source"));
    source->setVisible(GetSwitchFlag("dev", false));
    connect(source, &QAction::triggered, this, [this] { FFrame.ShowSource(); });
    // With "-iemenu+", the engine's own menu answers Ctrl and the right click.
    FFrame.Browser()->SetNativeContextMenuWithCtrl(GetSwitchFlag("iemenu", false));
}

TPageContextMenu::~TPageContextMenu() = default;

QAction* TPageContextMenu::AddItem(QMenu* menu, const char* name, const QString& caption,
                                   int32_t tag) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty(kTagProperty, tag);
    return a;
}

QAction* TPageContextMenu::Item(const std::string& name) const {
    const QString wanted = Q(name);
    if (FSearchMenu->menuAction()->objectName() == wanted) return FSearchMenu->menuAction();
    // Both levels are searched, so names must be unique across them; the submenu's own action was
    // matched above.
    for (QMenu* menu : {FMenu, FSearchMenu})
        for (QAction* a : menu->actions())
            if (a->objectName() == wanted) return a;
    return nullptr;
}

// actions() returns a list by value, so removing entries inside the loop does not disturb it. The
// action leaves the menu at once but is deleted from the event loop, in case one of its signals is
// still being handled.
void TPageContextMenu::RemoveStrongsBibles() {
    for (QAction* a : FSearchMenu->actions())
        if (TagOf(a) == kStrongsBibleTag) {
            FSearchMenu->removeAction(a);
            a->deleteLater();
        }
}

void TPageContextMenu::AddStrongsBibles() {
    TLibraryManager* library = LibraryManager();
    if (!library) return;
    // Taken once, before the loop: with each Bible inserted before this same action, two entries A
    // and B end up as A, B, then the former first entry, which keeps the library's order.
    QAction* top = FSearchMenu->actions().value(0);
    for (const TStrongsBibleEntry& entry : StrongsBibleEntries(*library)) {
        auto* a = new QAction(tr("%1 Bible").arg(Q(ReplaceUnsupportedLetters(entry.ShortName))),
                              FSearchMenu);
        a->setObjectName(Q(entry.Name));
        a->setProperty(kTagProperty, kStrongsBibleTag);
        // A copy for the lambda, because the entries' vector is gone once the loop ends.
        const TBookID id = entry.ID;
        connect(a, &QAction::triggered, this,
                [this, id] { QuickSearchClick(kStrongsBibleTag, id); });
        FSearchMenu->insertAction(top, a);
    }
}

void TPageContextMenu::BrowserShowContextMenu(const TContextMenuRequest& request) {
    // Ctrl: the engine's own menu (with "iemenu", the page never asks) or none.
    if (request.Modifiers & Qt::ControlModifier) return;
    // Runs on each opening, even for a plain word, or the Bibles of an earlier Strong's number
    // would remain in the menu and pile up.
    RemoveStrongsBibles();
    FMenuPoint = request.ClientPos;
    // An image can be copied without a selection; otherwise there must be selected HTML.
    Item("CopyItem")->setEnabled(!request.SelectionHtml.empty() || request.Target.Tag == "IMG");

    TContextText context;
    // A selection of nothing but blanks counts as none, and the word at the point is used instead.
    if (!TrimBlanksAndNoBreakSpaces(request.SelectionText).empty())
        context.Range = {request.SelectionText, request.SelectionHtml, request.SelectionParentClass,
                         request.SelectionParentValue};
    else
        context.Range = FromWord({request.Word, request.WordParentClass, request.WordParentValue});
    context.Before = FromWord(request.WordBefore);
    context.After = FromWord(request.WordAfter);
    FSearchWord = ContextSearchWord(context);

    const bool enabled = FSearchWord.Enabled;
    // A word that cannot be searched, being empty or too long, is left out of the captions.
    const QString shown = enabled ? Q(ReplaceUnsupportedLetters(FSearchWord.Word)) : QString();
    QAction* search = Item("SearchBrowserMenu");
    search->setEnabled(enabled);
    search->setText(tr("Search for \"%1\" in...").arg(shown));
    if (enabled) {
        const TLibraryBookPtr& book = FFrame.Core().Book();
        TLibraryManager* library = LibraryManager();
        if (book) {
            Item("SearchThisBookMenu")
                ->setText(Q(library ? library->GetBookTitle(*book, true) : book->Title));
            Item("SearchEntireCategoryMenu")
                ->setText(tr("Entire %1 Category").arg(Q(book->Category)));
        }
        // Comes after RemoveStrongsBibles, so that the list holds one set of entries.
        if (FSearchWord.Strongs) AddStrongsBibles();
    }
    QAction* topical = Item("TopicalSearchItem");
    topical->setEnabled(enabled);
    topical->setText(tr("Topical search for \"%1\"").arg(shown));
    for (const char* hidden : {"ExtractItem", "AddVerseItem", "CopyVerseItem"})
        Item(hidden)->setVisible(false);
    // The frame gets the menu after its entries are set up, so that what it changes is not
    // overwritten above.
    FFrame.PrepareContextMenu(*FMenu);
    FMenu->popup(request.ScreenPos);
}

void TPageContextMenu::QuickSearchClick(int32_t tag, TBookID named) {
    RunGuarded("Quick search", [&] {
        TLibraryManager* library = LibraryManager();
        // Checked again because this method is public and can be called without the menu, when the
        // word may be unset.
        if (!library || !FSearchWord.Enabled) return;
        TLibraryBookList open;
        // Gathered for this tag alone; for the others, and without a shell, the list stays empty.
        if (tag == qtOpenBooks && HasShell()) Shell().CollectShownBooks(open);
        const TQueryDefinitionPtr definition = MakeQuickSearch(
            FSearchWord, QuickSearchBooks(*library, FFrame.Core().Book(), tag, named, open));
        // The definition goes into the query list before the search starts, and both hold the same
        // object.
        if (TQueryList* queries = QueryList()) queries->Insert(definition);
        TSearchRunOptions options;
        // Without a current desktop the options keep their defaults.
        if (CurrentDesktop()) options.Desktop = &CurrentDesktopSettings();
        // The results window shows with the first rows and fills as the search runs.
        TSearchStartOptions start;
        start.OnShow = [] {
            if (HasShell()) Shell().ShowSearchResults();
        };
        StartQueryDefinition(*definition, options, std::move(start));
    });
}

void TPageContextMenu::TopicalSearchClick() {
    if (!FSearchWord.Enabled || !HasShell()) return;
    // A copy of its own, since the next right click rewrites FSearchWord.
    const std::string topic = FSearchWord.Word;
    RunGuarded("Topical search", [&] { Shell().OpenTopicSearch(topic); });
}

}  // namespace orinthe
