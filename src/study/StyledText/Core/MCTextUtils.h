// Reading text styles from "mcstyles.ini": one section per style, keys "fontface", "fontstyle"
// ("[fsBold,fsItalic]"), "fontsize", "forecolor" and "backcolor", each optional. Colours are read
// as the VCL reads them: a colour name ("clRed", "clWindowText"; system colours by their usual
// light-theme values), "$" and hexadecimal digits in the VCL's 0x00BBGGRR order, or a decimal
// number in the same order.
//
// The two HTML text helpers of the export writers (StripHTMLTags, FilterHTMLText) live with the
// writers (reading/Exports/Core/ExportsImpl.h) and are reached through this header.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

#include "foundation/Settings/IniFiles.h"
#include "reading/Exports/Core/ExportsImpl.h"
#include "study/StyledText/Core/MCTextTypes.h"

namespace orinthe {

// The style of one section. Raises EInternalException naming the style for a colour that is
// not one.
TMCTextStyle ReadTextStyle(const std::string& Section, const TIniFile& IniFile);
// The font styles of a set text ("[fsBold,fsItalic]", "[]"); Valid false (and the empty set)
// for anything else.
TMCFontStyles ParseFontStyleSet(std::string_view Text, bool& Valid);
// A colour text as the VCL reads it; false when it is none.
bool StringToMCColor(std::string_view Text, TMCColor& Color);

}  // namespace orinthe
