/*
 * Ties the toolbar's headword and group boxes, and the word shared between linked windows, to the
 * position of a word-indexed book. SetupView builds a list manager for each new reader; choices in
 * the boxes then go through Navigate to MoveToPosition, and UpdateNavigationButtons writes the
 * position back into the boxes. In a linked frame SectionChanged posts the current word and
 * WordReceived shows an incoming one, with the client suspended meanwhile. The toolbar may be
 * absent, and FListManager is empty until there is a reader, so the methods test for both.
 */
#include "reading/Frames/WordContentFrames.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "foundation/Containers/GlobalTypes.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "reading/Frames/Core/WordFrames.h"
#include "reading/Frames/Core/WordListManagers.h"
#include "reading/Frames/ScriptureContentFrames.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/Toolbars/UIToolbars.h"

namespace orinthe {

namespace {

constexpr const char* kNavigatorItem = "Navigator";
constexpr const char* kSubComboItem = "SubCombo";
constexpr const char* kSpacerItem = "PreComboSpacer";

}  // namespace

TWordContentFrame::TWordContentFrame(IBookFrameParts* parts, QWidget* parent)
    : TBookContentFrame(parts, parent) {
    FToolbar = MakeFrameToolbar(*this, "WordToolbar");
    if (!FToolbar) return;
    FToolbar->OnNavigate = [this](QWidget*) { RunGuarded("WordNavigate", [this] { Navigate(); }); };
    FNavigator = qobject_cast<TVirtualCombo*>(FToolbar->FindItem(kNavigatorItem));
    FSubCombo = qobject_cast<QComboBox*>(FToolbar->FindItem(kSubComboItem));
    if (!FNavigator || !FSubCombo)
        throw EInternalException(
            "The WordToolbar lacks its Navigator or SubCombo (WordContentFrames)");
    // Qt emits activated only for a choice by the user, so setting the index from code does not
    // start a navigation.
    connect(FSubCombo, &QComboBox::activated, this, [this](int index) {
        RunGuarded("WordGroup", [this, index] { ToolbarSubComboClick(index); });
    });
    FNavigator->setFixedHeight(FSubCombo->height());
    // Centres the box in the toolbar: heights of 40 and 24 give a top of 8. The group box then
    // takes the same top.
    FNavigator->move(FNavigator->x(), (FToolbar->height() - FNavigator->height()) / 2);
    FSubCombo->move(FSubCombo->x(), FNavigator->y());
}

TWordContentFrame::~TWordContentFrame() {
    // The client's callback captures this frame, so it must be withdrawn before the frame goes.
    if (FSyncClient && ContentSyncManager()) ContentSyncManager()->RemoveClient(FSyncClient);
    if (FToolbar) FToolbar->OnNavigate = nullptr;
}

bool TWordContentFrame::StrongsCompatible() {
    const TLibraryBookPtr& book = Core().Book();
    return book && book->SubType == TBookSubType::bstStrongsCompatible;
}

void TWordContentFrame::ShowSubCombo(bool show) {
    if (FToolbar) ShowToolbarItem(*FToolbar, kSubComboItem, kSpacerItem, show);
}

void TWordContentFrame::SetupView() {
    TBookContentFrame::SetupView();
    // A repeated call with the same reader changes nothing, which keeps the user's group and the
    // link state. FListReader is only compared by address here.
    if (!Core().HasReader() || FListReader == &Core().Reader()) return;
    FListReader = &Core().Reader();
    FListManager = std::make_shared<TWordListManager>(Core().ReaderPtr());
    IMainTopics& topics = FListManager->Topics();
    if (FToolbar) {
        FSubCombo->clear();
        FToolbar->SetListManager(FListManager);
        const int32_t groups = topics.GetGroupCount();
        ShowSubCombo(groups > 0);
        if (groups > 0) {
            QSignalBlocker block(FSubCombo);
            for (int32_t g = 0; g < groups; ++g)
                FSubCombo->addItem(QString::fromStdString(topics.GetGroupName(g)));
            FSubCombo->setCurrentIndex(0);
        }
    }
    // Also needed without a toolbar: the topics start in the first group, matching index 0 of the
    // box.
    if (topics.GetGroupCount() > 0) topics.SetGroup(0);
    // The default link state is applied once per frame, so a later book does not override the
    // user's choice. A link parameter that is present takes precedence and is handled in
    // ApplyParameters.
    if (!FLinkSetUp) {
        FLinkSetUp = true;
        if (FindParam(Params, kLinkedParam) < 0 && ContentSyncManager())
            SetLinked(ContentSyncManager()->LinkNewWindows());
    }
}

void TWordContentFrame::ApplyParameters() {
    TBookContentFrame::ApplyParameters();
    if (FindParam(Params, kLinkedParam) >= 0) SetLinked(GetParamValue(Params, kLinkedParam) == "1");
}

// Only gathers the candidates; WordStartPosition chooses among them. FirstItem keeps its default
// when there is no list manager yet.
int32_t TWordContentFrame::GetStartPosition() {
    TWordStartInput in;
    in.BasePosition = TBookContentFrame::GetStartPosition();
    in.Strongs = GetParamValue(Params, kStrongsParam);
    in.Key = GetParamValue(Params, kKeyParam);
    in.Prefix = GetParamValue(Params, kPrefixParam);
    in.StrongsCompatible = StrongsCompatible();
    in.Linked = FLinked;
    if (ContentSyncManager()) in.SyncWord = ContentSyncManager()->Word();
    if (FListManager) {
        // Resets the filter first, so that one left by an earlier lookup does not decide which
        // item is number 0.
        FListManager->SetFilter("*");
        in.FirstItem = FListManager->GetItem(0);
    }
    in.CurrentPosition = Core().Position;
    return WordStartPosition(Core().Reader(), in);
}

void TWordContentFrame::Navigate() {
    if (!FListManager || !FNavigator) return;
    FListManager->SetFilter("*");
    const int32_t position = FListManager->Topics().GetPosition(FNavigator->ChosenIndex());
    // A negative position leaves the page where it is.
    if (position >= 0) MoveToPosition(position, true);
}

void TWordContentFrame::ToolbarSubComboClick(int index) {
    if (!FListManager) return;
    // The group is set before the filter and the count, which must refer to the new group. An
    // empty group moves nothing; otherwise its first headword is selected and opened.
    FListManager->Topics().SetGroup(index);
    FListManager->SetFilter("*");
    if (FListManager->GetCount() == 0 || !FNavigator) return;
    FNavigator->SelectIndex(0);
    Navigate();
}

void TWordContentFrame::UpdateNavigationButtons(int32_t position) {
    TBookContentFrame::UpdateNavigationButtons(position);
    if (position == -1 || !FListManager || !FNavigator) return;
    const TWordCombos combos =
        WordCombosAt(Core().Reader(), position, FSubCombo ? FSubCombo->currentIndex() : -1);
    // Guards against a group the box does not hold: with 3 items, groups 0 to 2 are accepted and 3
    // is skipped.
    if (combos.Group >= 0 && FSubCombo && combos.Group < FSubCombo->count()) {
        QSignalBlocker block(FSubCombo);
        FSubCombo->setCurrentIndex(combos.Group);
        FListManager->Topics().SetGroup(combos.Group);
        FListManager->SetFilter("");
    }
    // A known topic is selected by its index, otherwise a supplied text is displayed; with
    // neither, the box keeps what it shows.
    if (combos.Topic >= 0)
        FNavigator->SelectIndex(combos.Topic);
    else if (combos.SetText)
        FNavigator->SetDisplayText(combos.Text);
}

std::string TWordContentFrame::CurrentWord() {
    if (!Core().HasReader()) return {};
    const std::string group =
        FSubCombo && FSubCombo->currentIndex() >= 0 ? FSubCombo->currentText().toStdString() : "";
    const std::string text = FNavigator ? FNavigator->text().toStdString() : "";
    // The namespace is spelled out because the member of the same name hides the free function.
    return orinthe::CurrentWord(Core().Reader(), StrongsCompatible(), group, text,
                                GetTopPosition());
}

void TWordContentFrame::SectionChanged() {
    TBookContentFrame::SectionChanged();
    TContentSyncManager* manager = ContentSyncManager();
    if (!FLinked || !FSyncClient || !manager) return;
    // A section change during WordReceived finds the client suspended and is not posted, so a
    // received word is not sent back to the other windows.
    if (manager->IsSuspended(FSyncClient)) {
        manager->Resume(FSyncClient);
        return;
    }
    const std::string word = CurrentWord();
    if (!word.empty()) manager->PostWord(FSyncClient, word);
}

void TWordContentFrame::SetLinked(bool value) {
    TContentSyncManager* manager = ContentSyncManager();
    FLinked = value;
    // Without a sync manager the frame still counts as linked but has no client, which is why
    // SectionChanged tests both.
    if (value && manager) {
        FSyncClient = manager->AddClient(
            this,
            [this](TClient*, const std::string& word) {
                RunGuarded("WordReceived", [this, word] { WordReceived(word); });
            },
            nullptr);
        // A newly linked frame catches up with the word that is already current, without waiting
        // for the next one.
        if (manager->Word().size() >= 2) ShowWord(manager->Word());
    } else if (!value) {
        if (FSyncClient && manager) manager->RemoveClient(FSyncClient);
        FSyncClient = nullptr;
    }
    // Keeps the state in the parameters, from which ApplyParameters can restore it.
    SetParam(kLinkedParam, value ? "1" : "0");
}

void TWordContentFrame::WordReceived(const std::string& word) {
    TContentSyncManager* manager = ContentSyncManager();
    if (!manager || !FSyncClient || manager->IsSuspended(FSyncClient)) return;
    manager->Suspend(FSyncClient);
    ShowWord(word);
    manager->Resume(FSyncClient);
}

// True means the lookup was made, not that the word was found: a result of 0 or less leaves the
// position alone. Words under two bytes, an unfinished document or a list made for another book
// give false.
bool TWordContentFrame::ShowWord(const std::string& word) {
    if (word.size() < 2 || !DocumentComplete() || !FListManager || !Core().HasReader())
        return false;
    if (FListManager->GetBookID() != Core().Reader().GetBookID()) return false;
    const int32_t p =
        FindStrongsPosition(Core().Reader(), StrongsCompatible(), word, Core().Position);
    if (p > 0) MoveToPosition(p, true);
    return true;
}

std::string TWordContentFrame::GetContentURL() {
    // Asking for the address changes Params: the key is gone afterwards, so GetStartPosition no
    // longer sees it.
    RemoveParam(Params, kKeyParam);
    return TBookContentFrame::GetContentURL();
}

QWidget* TWordContentFrame::NavigatorWidget() {
    return FNavigator;
}

void TWordContentFrame::FocusNavigator() {
    if (FNavigator) FNavigator->setFocus();
}

}  // namespace orinthe
