// The flat picture button of toolbars: a picture (or a caption), a highlight under the mouse, a
// pressed look, an optional two-state mode and an optional drop-down arrow part at its right
// end with a click of its own. The button decides its clicks itself: a press on a part and a
// release on the same part click it; a release elsewhere does nothing. Tab reaches it (a click
// leaves the keys where they were): Space or Enter clicks it, Alt+Down or F4 clicks the arrow part
// of a menu button.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QKeyEvent;

#include "shell/Toolbars/Core/ToolbarColours.h"

namespace orinthe {

enum TButtonState { bsUp, bsDown };

// Width of the arrow part of a menu button with a picture.
inline constexpr int kArrowPartWidth = 11;

class TImageButton : public QWidget {
    Q_OBJECT
  public:
    explicit TImageButton(QWidget* parent = nullptr);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    const QPixmap& Picture() const { return FPicture; }
    bool HasPicture() const { return !FPicture.isNull(); }
    void SetPicture(const QPixmap& picture);
    // Shown while disabled instead of the greyed picture.
    const QPixmap& DisabledPicture() const { return FDisabledPicture; }
    void SetDisabledPicture(const QPixmap& picture);
    bool TwoState() const { return FTwoState; }
    void SetTwoState(bool value) { FTwoState = value; }
    TButtonState State() const { return FState; }
    void SetState(TButtonState state);
    bool MenuButton() const { return FMenuButton; }
    void SetMenuButton(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // The background colour; the parent's until one is set.
    QColor Color() const;
    void SetColor(const QColor& colour);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    const std::string& Hint() const { return FHint; }
    // The hint is also the button's accessible name (the caption while it has none).
    void SetHint(const std::string& hint);
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t tag) { FTag = tag; }
    // A mark for owners; the button never reads it.
    bool Mark() const { return FMark; }
    void SetMark(bool mark) { FMark = mark; }
    std::string Name() const { return objectName().toStdString(); }

    std::function<void(TImageButton* sender)> OnClick;
    std::function<void(TImageButton* sender)> OnMenuClick;
    // May change the tooltip text just before it shows.
    std::function<void(TImageButton* sender, std::string& hint)> OnGetHintText;

    // Flips State of a two-state button, then runs OnClick.
    void Click();
    // The size of an auto-sized button from its picture; nothing while AutoSize is off.
    void AdjustSize();
    // The width a captioned button needs in its font; the current width without caption.
    int CaptionWidth() const;

    bool HasArrowPart() const { return FMenuButton && HasPicture(); }
    // The main part is the whole button, or all of it left of the arrow part.
    QRect MainPart() const;
    QRect ArrowPart() const;
    bool Hover() const { return FHover; }
    bool PressedMain() const { return FPressedMain; }
    bool PressedArrow() const { return FPressedArrow; }
    TButtonColours Colours() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void UpdateAccessibleName();
    enum class TPart { None, Main, Arrow };
    TPart PartAt(const QPoint& point) const;
    // Alt+Down or F4 on a menu button with a drop-down.
    bool IsArrowKey(const QKeyEvent& event) const;
    void DrawArrow(QPainter& painter, int left, int top) const;

    QPixmap FPicture;
    QPixmap FDisabledPicture;
    QColor FColor;
    std::string FCaption;
    std::string FHint;
    TButtonState FState = bsUp;
    int32_t FTag = 0;
    bool FAutoSize = true;
    bool FTwoState = false;
    bool FMenuButton = false;
    bool FTransparent = false;
    bool FMark = false;
    bool FTrackingMain = false;
    bool FTrackingArrow = false;
    bool FPressedMain = false;
    bool FPressedArrow = false;
    bool FHover = false;
};

// Conversions between the colour maths and Qt.
TRgb ToRgb(const QColor& colour);
QColor ToQColor(TRgb colour);
// The toolbar tint of the workspace colour (the palette's Dark role).
QColor WorkspaceTintColor(int32_t luminance);
// Shows a tooltip for up to 30 seconds, wrapped at 280 pixels.
void ShowToolbarHint(QWidget* widget, const QPoint& globalPos, const std::string& text);

}  // namespace orinthe
