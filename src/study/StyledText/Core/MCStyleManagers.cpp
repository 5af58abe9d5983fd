/*
 * Reads text styles from an ini file and applies them to a canvas, keeping the replaced canvas
 * states on a stack. PushStyle saves a state, and PopStyle or RestoreTo puts it back, so each push
 * must meet the canvas it is later undone on. The measured blank width is refreshed with every
 * change of style.
 */
#include "study/StyledText/Core/MCStyleManagers.h"

#include <utility>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"
#include "study/StyledText/Core/MCTextUtils.h"

namespace orinthe {

TMCStyleManager::TMCStyleManager(const std::string& FileName) {
    if (!platform::FileExists(FileName)) throw EInternalException(FileName + " does not exist.");
    LoadFromFile(FileName);
}

TMCStyleManager::TMCStyleManager(std::vector<TMCTextStyle> Styles) : FStyles(std::move(Styles)) {}

void TMCStyleManager::LoadFromFile(const std::string& FileName) {
    std::string text;
    try {
        text = LoadFileString(FileName);
    } catch (const std::exception& e) {
        throw EInternalException(FileName + " cannot be read: " + e.what());
    }
    const TIniFile ini(text);
    // The new list is built aside, so a throw while reading leaves the old styles and file name in
    // place.
    std::vector<TMCTextStyle> styles;
    for (const std::string& section : ini.SectionNames())
        styles.push_back(ReadTextStyle(section, ini));
    FStyles = std::move(styles);
    FFileName = FileName;
}

const TMCTextStyle* TMCStyleManager::FindStyle(std::string_view Name) const {
    for (const TMCTextStyle& style : FStyles)
        if (SameTextNoCase(style.Name, Name)) return &style;
    return nullptr;
}

std::vector<std::string> TMCStyleManager::MissingStyles(
    const std::vector<std::string>& Names) const {
    std::vector<std::string> missing;
    for (const std::string& name : Names)
        if (!FindStyle(name)) missing.push_back(name);
    return missing;
}

void TMCStyleManager::PushStyle(std::string_view Name, IMCCanvas& Canvas) {
    const TMCTextStyle* style = FindStyle(Name);
    // Nothing is pushed for an unknown name, so its closing tag finds another name on top and is
    // ignored, as long as the stack is not empty.
    if (!style) return;
    TMCTextStyle saved;
    // The state is kept under the name as the caller wrote it, which PopStyle compares without
    // regard to case.
    saved.Name = std::string(Name);
    saved.FontFace = Canvas.FontFace();
    saved.FontStyle = Canvas.FontStyle();
    saved.FontSize = Canvas.FontSize();
    saved.ForeColor = Canvas.FontColor();
    saved.BackColor = Canvas.BrushColor();
    FStack.push_back(std::move(saved));
    // Only attributes flagged in the style are set; the others carry on from the enclosing style.
    if (style->Flags & mcfFontFace) Canvas.SetFontFace(style->FontFace);
    if (style->Flags & mcfFontStyle) Canvas.SetFontStyle(style->FontStyle);
    if (style->Flags & mcfFontSize) Canvas.SetFontSize(style->FontSize);
    // "clNone" as a text colour keeps the colour in force; as a background it paints nothing.
    if ((style->Flags & mcfForeColor) && style->ForeColor.Set)
        Canvas.SetFontColor(style->ForeColor);
    if (style->Flags & mcfBackColor) Canvas.SetBrushColor(style->BackColor);
    FSpaceWidth = Canvas.TextWidth(" ");
}

bool TMCStyleManager::PopStyle(std::string_view Name, IMCCanvas& Canvas) {
    if (FStack.empty()) throw EInternalException("Unbalanced style stack: " + std::string(Name));
    // Crossed tags do not unwind: in "<a>x<b>y</a>z</b>" the "</a>" meets b on top and changes
    // nothing, "</b>" restores b's state, and a stays open until RestoreTo.
    if (!SameTextNoCase(FStack.back().Name, Name)) return false;
    Restore(FStack.back(), Canvas);
    FStack.pop_back();
    return true;
}

void TMCStyleManager::RestoreTo(std::size_t Depth, IMCCanvas& Canvas) {
    // States are undone innermost first, so the canvas ends as it was before the push at index
    // Depth.
    while (FStack.size() > Depth) {
        Restore(FStack.back(), Canvas);
        FStack.pop_back();
    }
}

void TMCStyleManager::Restore(const TMCTextStyle& Saved, IMCCanvas& Canvas) {
    Canvas.SetFontFace(Saved.FontFace);
    Canvas.SetFontStyle(Saved.FontStyle);
    Canvas.SetFontSize(Saved.FontSize);
    Canvas.SetFontColor(Saved.ForeColor);
    Canvas.SetBrushColor(Saved.BackColor);
    // Measured last, because the width depends on the font just restored.
    FSpaceWidth = Canvas.TextWidth(" ");
}

}  // namespace orinthe
