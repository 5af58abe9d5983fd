// The texts of the message editor: the write template ("msgwritetemplate.html", one "%s" where
// the body goes), the reply subject, the quotation of the text selected in a message, and the
// wrapping of its lines.
//
// The quotation is plain text made safe twice: it is escaped before its breaks become "<br />"
// (so "<b>" in the selection stays "<b>"), and each wrapped line is escaped again as it goes into
// the page (so a text that shows "<img onerror=...>" never becomes markup in the post).
//
// Thread-safety: any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

inline constexpr const char* MsgWriteTemplateFileName = "msgwritetemplate.html";
inline constexpr int QuoteWidth = 75;

// The whole template of the Data folder; raises EFileError when it is missing.
std::string ReadMessageTemplate();
// The template's first "%s" replaced by the body as it stands (nothing else of the template is
// read as a format).
std::string FillMessageTemplate(std::string_view templateText, std::string_view body);
std::string EmptyMessage(std::string_view templateText);
// Each CR or LF, with a following other-or-same one, as one "<br />".
std::string TextToBreaks(std::string_view text);
// The lines of the text, at most width - 1 characters each, broken before a blank or "-"; a word
// longer than that is cut. Every character but the blanks at the starts of lines ends in a line.
std::vector<std::string> WrapText(std::string_view text, int width);
// The body of a reply quoting the text: "<p>", each line " > line<br>", "</p>".
std::string QuoteBody(std::string_view quote);
std::string QuoteMessage(std::string_view templateText, std::string_view quote);
// "Re: " before the subject unless it starts with it (any letter case).
std::string ReplySubject(std::string_view subject);
std::string DoubleApostrophes(std::string_view text);

}  // namespace orinthe
