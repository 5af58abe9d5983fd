// HTML files without a browser: a document as its bytes and their tokens, loaded from and saved
// to files (through a temporary file and a rename), the repair of files whose byte-order mark
// contradicts their declared charset, forcing the UTF-8 charset, and the text of HTML.
//
// Thread-safety: a document is a plain value; the functions touch only the files they are given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reading/Pages/Core/HTMLTokenizers.h"

namespace orinthe {

class THTMLDocument {
  public:
    THTMLDocument() = default;
    explicit THTMLDocument(std::string Bytes);
    // Raises EFileError (or the platform's error) when the file cannot be read.
    static THTMLDocument LoadFromFile(const std::string& FileName);
    // Written through a temporary file and a rename: a failed save leaves the old file.
    void SaveToFile(const std::string& FileName) const;

    const std::string& Bytes() const { return FBytes; }
    const std::vector<THTMLToken>& Tokens() const { return FTokens; }
    std::string_view TokenText(const THTMLToken& Token) const;
    // Replaces a stretch of bytes and tokenizes again; every other byte stays.
    void Replace(std::size_t Start, std::size_t Length, std::string_view Text);
    // Index of the first start (or end) tag of that lower-case name; -1 when none.
    int32_t FindTag(std::string_view Name, bool EndTag = false) const;

    // The declared charset in lower case (a META charset or a content type's "charset="); empty
    // when none is declared.
    std::string Charset() const;

  private:
    std::string FBytes;
    std::vector<THTMLToken> FTokens;
};

// When the file starts with EF BB BF and declares the charset windows-1252, it is written back
// without those three bytes and the answer is true; otherwise the file is untouched.
bool StripBOMFromWindows1252File(const std::string& FileName);
// When the declared charset is not UTF-8, the declaration says UTF-8 and the text of an 8-bit
// document is converted from Windows-1252; true when the document changed.
bool ForceUTF8Charset(THTMLDocument& Document);
// The text of the HTML as a browser shows it: blanks collapsed, paragraphs and blocks on lines
// of their own, scripts and styles left out, no trailing line breaks or blanks.
std::string HTMLToText(std::string_view Html);

}  // namespace orinthe
