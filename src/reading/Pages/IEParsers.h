// An HTML document kept off the screen: the text of HTML (worked out without a browser), and a
// hidden content view that loads an HTML string for printing. The export writers print through
// it; the discussion views load messages for printing and take the text of message HTML.
//
// Loading is asynchronous: LoadHTML calls back once the page is complete.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QPrinter;

namespace orinthe {

class TBrowserView;

class TIEParser {
  public:
    TIEParser();
    ~TIEParser();
    TIEParser(const TIEParser&) = delete;
    TIEParser& operator=(const TIEParser&) = delete;

    // The body's text as a browser shows it, without trailing line breaks and blanks.
    std::string HTMLToText(const std::string& Html) const;
    // Loads the HTML (scripts off, as a book page); Done tells whether it loaded.
    void LoadHTML(const std::string& Html, std::function<void(bool ok)> Done);
    // Prints what LoadHTML loaded; Done tells whether it worked.
    void Print(QPrinter* Printer, std::function<void(bool ok)> Done);
    TBrowserView& View() const { return *FView; }

  private:
    std::unique_ptr<TBrowserView> FView;
};

}  // namespace orinthe
