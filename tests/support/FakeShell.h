// A shell for tests of frames and services without a window: sent messages are recorded and
// answered from fields; posted ones wait in a manual queue until the test runs them (RunQueued).
// A handler per message may stand in for the window's reaction. Header-only, so only the tests
// that use it link the shell core.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/MainWindow/Core/ShellMessages.h"

namespace orinthe::test {

class TFakeShell : public IShell {
  public:
    TFakeShell() { SetShell(this); }
    ~TFakeShell() override {
        if (HasShell() && &Shell() == this) SetShell(nullptr);
    }
    TFakeShell(const TFakeShell&) = delete;
    TFakeShell& operator=(const TFakeShell&) = delete;

    // Every message in the order sent or posted.
    std::vector<TShellMessage> Messages;
    // The posted messages not yet run.
    std::deque<TShellMessage> Queue;
    // What runs when a posted message is taken from the queue, or a sent one arrives.
    std::map<TShellMessage, std::function<void()>> Handlers;

    // Answers of sent messages.
    bool MenuShortcutAnswer = false;
    bool BookShownAnswer = false;
    bool OtherTabAnswer = false;
    std::vector<TBookID> OpenBooks;
    // The books whose tabs were asked closed, in order.
    std::vector<TBookID> ClosedBooks;
    // The arguments last seen.
    int32_t ProgressSteps = -1;
    int32_t ProgressStep = -1;
    std::vector<std::string> ProgressTexts;
    bool CanGoBack = false;
    bool CanGoForward = false;
    std::vector<std::string> StatusTexts;

    // Runs the queued messages, those they post included, until the queue is empty; returns how
    // many ran.
    int RunQueued() {
        int count = 0;
        while (!Queue.empty()) {
            const TShellMessage message = Queue.front();
            Queue.pop_front();
            ++count;
            Handle(message);
        }
        return count;
    }
    bool Posted(TShellMessage message) const {
        for (auto m : Queue)
            if (m == message) return true;
        return false;
    }
    int CountOf(TShellMessage message) const {
        int n = 0;
        for (auto m : Messages) n += m == message;
        return n;
    }

    void PostStartupStage1() override { Post(TShellMessage::smStartupStage1); }
    void PostStartupStage2() override { Post(TShellMessage::smStartupStage2); }
    void PostStartupChecks() override { Post(TShellMessage::smStartupChecks); }
    void PostLoadDesktop() override { Post(TShellMessage::smLoadDesktop); }
    void SearchProgressStart(int32_t steps) override {
        ProgressSteps = steps;
        Send(TShellMessage::smSearchProgressStart);
    }
    void SearchProgressStep(int32_t step, const std::string& text) override {
        ProgressStep = step;
        ProgressTexts.push_back(text);
        Send(TShellMessage::smSearchProgressStep);
    }
    void SearchProgressEnd() override { Send(TShellMessage::smSearchProgressEnd); }
    void DesktopSettingsChanged() override { Send(TShellMessage::smDesktopSettingsChanged); }
    bool MenuShortcut(const TKeyShift&) override {
        Send(TShellMessage::smMenuShortcut);
        return MenuShortcutAnswer;
    }
    void ShowSearchResults() override { Send(TShellMessage::smShowSearchResults); }
    void PostSearch() override { Post(TShellMessage::smSearch); }
    void PostConnectionSettings() override { Post(TShellMessage::smConnectionSettings); }
    void SetBackForward(bool canGoBack, bool canGoForward) override {
        CanGoBack = canGoBack;
        CanGoForward = canGoForward;
        Send(TShellMessage::smBackForward);
    }
    void ShowStatusText(const std::string& text) override {
        StatusTexts.push_back(text);
        Send(TShellMessage::smStatusText);
    }
    void PostRestartForRestore() override { Post(TShellMessage::smRestartForRestore); }
    bool IsBookShown(TBookID) override {
        Send(TShellMessage::smIsBookShown);
        return BookShownAnswer;
    }
    void CloseBookTabs(TBookID id) override {
        ClosedBooks.push_back(id);
        Send(TShellMessage::smCloseBookTabs);
    }
    void PostOfferMissingBooks() override { Post(TShellMessage::smOfferMissingBooks); }
    void PostPromptDownloadedBooks() override { Post(TShellMessage::smPromptDownloadedBooks); }
    void RescanAndRefresh() override { Send(TShellMessage::smRescanLibrary); }
    void PostRescanAndRefresh() override { Post(TShellMessage::smRescanLibrary); }
    void PostReloadCommunityLibrary() override { Post(TShellMessage::smReloadCommunityLibrary); }
    void PostWindowOpened(TFrameWindow*) override { Post(TShellMessage::smWindowOpened); }
    void OpenTopicSearch(const std::string&) override { Send(TShellMessage::smOpenTopicSearch); }
    void CollectShownBooks(TLibraryBookList&) override { Send(TShellMessage::smCollectShownBooks); }
    std::vector<TBookID> CollectOpenBooks() override { return OpenBooks; }
    bool OtherTabShowsType(TContentFrame*) override {
        Send(TShellMessage::smOtherTabShowsType);
        return OtherTabAnswer;
    }
    void PostCheckForUpdates() override { Post(TShellMessage::smCheckForUpdates); }

  private:
    void Post(TShellMessage message) {
        Messages.push_back(message);
        Queue.push_back(message);
    }
    void Send(TShellMessage message) {
        Messages.push_back(message);
        Handle(message);
    }
    void Handle(TShellMessage message) {
        auto it = Handlers.find(message);
        if (it != Handlers.end() && it->second) it->second();
    }
};

}  // namespace orinthe::test
