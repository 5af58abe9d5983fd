// A note page for the note editor's tests: the editor-frame interface over a small model of a
// note file (notes by key, each with title, text and shading) that answers the note script's
// functions. Calls wait in a queue, as the page's do, until Flush runs them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "reading/BookReading/Core/NoteEditorIntf.h"

namespace orinthe::test {

class TFakeNotePage : public INoteEditorHost {
  public:
    struct TNote {
        std::string Title;
        std::string Text;
        bool Shaded = false;
    };

    void CallBridge(const std::string& function, const TBridgeArgs& args,
                    TBridgeCallback done) override;
    void SetAllowEditing(bool allow) override { AllowEditing = allow; }
    void NavigateTo(const std::string& fileName) override { Page = fileName; }
    void WhenReady(std::function<void(bool)> continuation) override;
    bool GetModified() const override { return Modified; }
    void SetModified(bool modified) override { Modified = modified; }
    // Asks the user prompter, answering once the queue runs.
    void Confirm(const std::string& question, std::function<void(bool yes)> answer) override;
    // As the editor frame hands a document over: the page function, the page's document, then
    // the save asking and telling through the user prompter.
    void TakeForSave(const std::string& fileName, const std::string& function,
                     const TBridgeArgs& args, TSaveTaken taken) override;
    void SetFileSaveHandler(std::function<void()> handler) override {
        SaveHandler = std::move(handler);
    }
    void SetLinkHandler(std::function<bool(const TNoteLinkRequest&)> handler) override {
        LinkHandler = std::move(handler);
    }

    // Runs the waiting calls, and those they cause, in order.
    void Flush();
    // The user types into a note.
    void Type(uint32_t key, const std::string& text);
    // The document as the model writes it: one line per note, "[shaded]" on a shaded one.
    std::string Html() const;

    std::map<uint32_t, TNote> Notes;
    std::vector<std::string> Calls;
    // The calls that reached the page, and the saves among them.
    int32_t PageCalls = 0;
    int32_t Saves = 0;
    std::string Page;
    bool AllowEditing = true;
    bool Modified = false;
    std::function<void()> SaveHandler;
    std::function<bool(const TNoteLinkRequest&)> LinkHandler;

  private:
    TBridgeValue Run(const std::string& function, const TBridgeArgs& args);
    std::deque<std::function<void()>> FQueue;
};

}  // namespace orinthe::test
