// The base of every content window: one tab of a frame window. The window manager, the frame
// window, the tab container and the main window talk to a frame only through this class: its
// link parameters, its history list, the back/forward state it reports to the shell, and the
// virtual operations a frame overrides (each with the default the rest of the shell relies on).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Links/JumpManagers.h"
#include "foundation/Books/MorvaTypes.h"

class QKeyEvent;
class QWebEngineView;

namespace orinthe {

class IContentService;
class THistoryList;

// Capability flag: the frame prints.
inline constexpr uint32_t kCapabilityPrint = 2;
// The close code of the search results.
inline constexpr int32_t kSearchResultsCloseCode = 100;

class TContentFrame : public QWidget {
    Q_OBJECT

  public:
    using TLinkHandler = std::function<void(TContentFrame* sender, const std::string& link)>;
    using TFrameHandler = std::function<void(TContentFrame* sender)>;
    using TStartDrag = std::function<void(TContentFrame* sender)>;

    explicit TContentFrame(QWidget* parent = nullptr);
    ~TContentFrame() override;

    TLinkHandler OnFollowLink;
    TFrameHandler OnCaptionChange;
    TParamLines Params;
    TBookID BookID;
    std::string TempFolder;
    int32_t CloseCode = 0;
    QWebEngineView* ScratchBrowser = nullptr;

    bool Active() const { return FActive; }
    void FollowLink(const std::string& link);
    void CaptionChanged();
    void AssignParams(const TParamLines* list);
    void ApplyLinkParams(const TParamLines& list);
    void SetParam(const std::string& name, const std::string& value);
    void SetActive(bool value);
    void AddToHistory(TBookID bookID, int32_t section);
    void UpdateNavigationButtons();
    void StepHistory(bool forward);
    THistoryList* History() const;

    virtual void ParamsChanged() {}
    virtual void ActiveChanged();
    virtual void GoToLocation(TBookID /*bookID*/, int32_t /*section*/) {}
    virtual void SectionChanged() {}
    virtual int32_t GetZoom() { return 0; }
    virtual void SetZoom(int32_t /*level*/) {}
    virtual std::string GetShortCaption() { return GetCaption(); }
    virtual std::string GetCaption() { return {}; }
    virtual void Closing() {}
    virtual void FrameShown() {}
    virtual void CloseNotify(int32_t /*code*/) {}
    virtual bool CanClose() { return true; }
    // Writes the frame's notes now, holding the program's quit until they are written (the
    // search over notes waits for that); nothing else about the frame changes.
    virtual void SaveNotes() {}
    virtual void CloseDropDowns() {}
    virtual void SaveState() {}
    virtual uint8_t GetServiceKinds() { return 0; }
    virtual IContentService* GetService(uint8_t /*kind*/) { return nullptr; }
    virtual std::string GetContentURL() { return {}; }
    virtual void GoBack() { StepHistory(false); }
    virtual void GoForward() { StepHistory(true); }
    virtual void Print(bool /*preview*/) {}
    // To the focused widget: a page view's own action, else the widget's copy or paste slot.
    virtual void Copy();
    virtual void Paste();
    virtual bool HandleChildKey(QKeyEvent* /*event*/) { return false; }
    virtual uint32_t GetCapabilities() { return 0; }
    virtual void FocusNavigator() {}
    // The panes F6 steps through inside the frame, in order: its navigator, then its page (and,
    // in frames that have them, the contents and notes panes); the hidden ones are passed over.
    // By default the navigator (when there is one) and the frame's first shown view that takes
    // Tab (its tree or list), else the frame itself.
    virtual std::vector<QWidget*> KeyPanes();
    // Gives the keys to one of its KeyPanes in its own way; false leaves it to the shell.
    virtual bool FocusKeyPane(QWidget* /*pane*/) { return false; }
    virtual void AfterShow() {}
    virtual void DesktopSettingsChanged() {}
    virtual void AppDeactivated() {}
    // A frame installs StartDrag on its drag source (only frames with a content link have one).
    virtual void SetDragHandlers(const TStartDrag& /*startDrag*/) {}

  protected:
    // The navigator box of KeyPanes: by default the frame's first shown navigator edit; null
    // when it has none.
    virtual QWidget* NavigatorWidget();
    // Makes a toolbar's grab handle (null or another widget: nothing) start this frame's drag.
    void ConnectGrabHandle(QWidget* handle, const TStartDrag& startDrag);

  private:
    void EditCommand(bool copy);
    bool FActive = false;
};

}  // namespace orinthe
