/*
 * Turns a link address into the verses and page of a pop-up, and works out when and where it
 * opens. GetVerseHTML comes first: it parses the address into FRange and FReferenceText, opens the
 * default Bible and reads the verses. PopupPage and StylePart then build on the range, heading,
 * title and reader it left behind; after DropReader the page has no styles of the Bible. The
 * reader stays open between links and is replaced when DefaultBible names another book.
 */
#include "reading/Links/Core/SmartLinkCore.h"

#include <algorithm>

#include "engine/Links/JumpManagers.h"
#include "engine/Readers/BookReadingUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

constexpr int32_t kPsalms = 19;
constexpr int32_t kPopupGap = 5;
// 360 + 5 = 365: the space wanted right of the link, and how far left of it the pop-up starts
// otherwise.
constexpr int32_t kPopupFlip = kVersePopupWidth + kPopupGap;

// Every piece of text from an opening up to and including the closing that follows it, in order,
// the opening found without regard to case.
void AppendPieces(std::string_view text, std::string_view open, std::string_view close,
                  std::string& out) {
    size_t from = 0;
    for (size_t start = FindNoCase(text, open); start != std::string_view::npos;
         start = FindNoCase(text, open, from)) {
        const size_t end = FindNoCase(text, close, start + open.size());
        // An opening without a closing ends the search; the pieces already found stay in the
        // output.
        if (end == std::string_view::npos) return;
        from = end + close.size();
        out.append(text.substr(start, from - start));
    }
}

TVerseRef WithVerse(TVerseRef ref, int32_t verse) {
    // The clamp holds sums in range: verse 250 plus a span of 9 gives 255, not 259.
    return MakeVerseRef(VerseRefBook(ref), VerseRefChapter(ref), std::clamp(verse, 0, 255));
}

// The stop lies in a later chapter or a later book than the start.
bool StopsLater(const TVerseRange& range) {
    if (range.Stop == 0) return false;
    const int32_t startBook = VerseRefBook(range.Start), stopBook = VerseRefBook(range.Stop);
    return stopBook > startBook ||
           (stopBook == startBook && VerseRefChapter(range.Stop) > VerseRefChapter(range.Start));
}

// A stop beyond its chapter's last verse ends at that verse, so the reader finds it.
TVerseRange WithinChapter(TVerseRange range) {
    const int32_t book = VerseRefBook(range.Stop), chapter = VerseRefChapter(range.Stop);
    // A stop with no such book or chapter is returned unchanged, so VerseCount is asked only about
    // chapters within the book's count.
    if (book < 1 || book > 84 || chapter < 1 || chapter > ChapterCount(book)) return range;
    const int32_t last = VerseCount(book, chapter);
    // In a chapter of 6 verses a stop at verse 9 becomes verse 6.
    if (last > 0 && VerseRefVerse(range.Stop) > last) range.Stop = WithVerse(range.Stop, last);
    return range;
}

}  // namespace

std::string VersePopupAddress(std::string_view href, std::string_view name, std::string_view text) {
    std::string address = LowerCaseAsciiText(href);
    // The href is already in lower case, so "Ref=" is found too. An address built from the text
    // keeps the text's case.
    if (address.find("ref=") == std::string::npos && name.empty())
        address = GetLinkServerURL() + "/verse.asp?Ref=" + URLEncode(text);
    return address;
}

std::string VerseNotFoundMessage(std::string_view bibleName) {
    // The title is escaped because it goes into markup. The picture's name must be the one
    // RegisterSelectBiblePicture adds.
    return "<div style=\"font-family:tahoma;font-size:8pt;\"><font color=\"red\">Sorry, this "
           "scripture could not be found in your default Bible translation (" +
           EscapeHTML(bibleName) +
           ").</font><hr noshade size=\"1\">This can occur when trying to view an Old Testament "
           "verse when you own only the New Testament portion of a Bible.<br><br><table "
           "border=\"0\"><tr><td valign=\"top\"><img src=\"orres:" +
           std::string(kSelectBiblePicture) +
           "\" align=\"top\"></td><td valign=\"top\" style=\"font-size:8pt\">Use this button on "
           "the main toolbar to select your default Bible translation.</td></tr></table></div>";
}

TRect PlaceVersePopup(const TRect& link, const TRect& workArea, int32_t height) {
    TRect r;
    // With the work area ending at 1920, a link ending at 1500 gives 1865, which fits, so the
    // pop-up starts at 1505. One spanning 1550 to 1600 gives 1965, so it starts at 1185 and ends
    // at 1545.
    r.Left =
        link.Right + kPopupFlip < workArea.Right ? link.Right + kPopupGap : link.Left - kPopupFlip;
    r.Left = std::max(r.Left, workArea.Left);
    // With the height held to this, the last fallback below still starts at least 2 pixels under
    // the work area's top.
    const int32_t room = workArea.Bottom - workArea.Top - 2;
    if (height > room) {
        height = room;
        r.Top = workArea.Top;
    } else if (link.Bottom + 1 + height <= workArea.Bottom) {
        r.Top = link.Bottom + 1;
    } else if (link.Top - 1 - height >= workArea.Top) {
        // A link from 880 to 900 and a height of 200 in an area ending at 1040: 1101 is too low,
        // so the top is 679.
        r.Top = link.Top - 1 - height;
    } else {
        // No room on either side: the whole pop-up stays on the screen.
        r.Top = workArea.Bottom - height;
    }
    r.Right = r.Left + kVersePopupWidth;
    r.Bottom = r.Top + height;
    return r;
}

bool THoverWatch::Tick(TPoint mouse) {
    // Armed at (10,10), a tick at (12,10) only stores the new position; the next tick at (12,10)
    // fires. Disarming first keeps later ticks from firing until Arm is called again.
    if (FArmed && mouse == FMouse) {
        FArmed = false;
        return true;
    }
    FMouse = mouse;
    return false;
}

TSmartLinkCore::~TSmartLinkCore() {
    DropReader();
}

void TSmartLinkCore::ParseVerseLink(const std::string& address) {
    // Cleared first, so an address that is no verse link does not keep the range and heading of
    // the link before.
    FRange = TVerseRange{};
    FReferenceText.clear();
    if (IsBookLink(address)) {
        TParamLines params;
        ParseLinkParams(CrackLinkURL(address).ExtraInfo, params);
        FReferenceText = GetParamValue(params, kRefParam);
    }
    if (FReferenceText.empty()) return;
    FindRefRange(FReferenceText, 0, true, FRange);
    if (VerseRefBook(FRange.Start) != 0 && VerseRefChapter(FRange.Start) != 0) {
        // The heading is written from the parsed range, before GetVerseHTML shortens it, so it
        // names the whole reference. Text without a book and chapter stays as it was in the link.
        FReferenceText = RangeToText(FRange, 0, false);
        // "Psalms 23:1" heads as "Psalm 23:1".
        if (VerseRefBook(FRange.Start) == kPsalms && FReferenceText.size() > 5)
            FReferenceText.erase(5, 1);
    }
}

std::string TSmartLinkCore::GetVerseHTML(const std::string& address) {
    ParseVerseLink(address);
    if (VerseRefBook(FRange.Start) == 0 || VerseRefChapter(FRange.Start) == 0)
        return kNoScriptureLink;
    if (VerseRefVerse(FRange.Start) == 0) {
        // Verse 0 stands for the whole chapter. The stop is rebuilt from the new start as verse 9,
        // replacing any stop given, so the test below finds nothing to cut and no footer is added.
        FRange.Start = WithVerse(FRange.Start, 1);
        FRange.Stop = WithVerse(FRange.Start, kPopupVerseSpan);
    }
    // A range into a later chapter or book is cut like a long one, inside its start's chapter.
    const bool cut = FRange.Stop != 0 &&
                     (StopsLater(FRange) ||
                      (VerseRefBook(FRange.Stop) == VerseRefBook(FRange.Start) &&
                       VerseRefVerse(FRange.Stop) - VerseRefVerse(FRange.Start) > kPopupVerseSpan));
    // Verses 3-20 span 17, so they become 3-12, ten verses. The new stop may pass the chapter's
    // end; WithinChapter corrects that in the copy given to the reader.
    if (cut) FRange.Stop = WithVerse(FRange.Start, VerseRefVerse(FRange.Start) + kPopupVerseSpan);

    // The Bible is opened only once the address has proved to name a chapter, so other links cost
    // no file access here.
    if (!UseDefaultBible()) return kNoScriptureLink;
    IScriptureReader* verses = FReader->Feature<IScriptureReader>();
    std::string result = verses ? verses->GetRangeText(WithinChapter(FRange)) : std::string();
    if (result.empty()) return VerseNotFoundMessage(FBibleName);
    // Converted before the footer is added; the not-found message has returned by now and skips
    // the conversion.
    if (!FReader->IsUTF8()) result = Windows1252ToUtf8(result);
    if (cut) result += kPopupCutFooter;
    return result;
}

TVerseHTMLSource TSmartLinkCore::VerseHTMLSource() {
    // The source holds a plain pointer to this object, so it must not be called after the core is
    // gone.
    return [this](const std::string& link) { return GetVerseHTML(link); };
}

std::string TSmartLinkCore::StylePart() {
    if (!FReader) return {};
    IScriptureReader* verses = FReader->Feature<IScriptureReader>();
    int32_t position = 0;
    if (!verses || !verses->LocationToPosition(FRange.Start, position)) return {};
    const int32_t head = FReader->GetHeadSection(FReader->SectionFromPosition(position));
    // The reader's own layout is borrowed for one call and put back on both paths, so a failed
    // write does not leave it changed.
    const bool layout = FReader->State().GetParagraphLayout();
    FReader->State().SetParagraphLayout(ParagraphLayout);
    std::string block;
    try {
        FReader->WriteHeadBlock(head, block);
    } catch (...) {
        FReader->State().SetParagraphLayout(layout);
        throw;
    }
    FReader->State().SetParagraphLayout(layout);
    if (!FReader->IsUTF8()) block = Windows1252ToUtf8(block);
    std::string styles;
    // Two passes put linked sheets ahead of style blocks even where the head mixes them, and in
    // CSS the later of two equal rules wins.
    AppendPieces(block, "<link", ">", styles);
    AppendPieces(block, "<style", "</style>", styles);
    return styles;
}

std::string TSmartLinkCore::PopupPage(const std::string& html, const std::string& infoBackground,
                                      const std::string& buttonFace) {
    std::string page = "<html><head></head><body style=\"margin:0\">";
    page += StylePart();
    page += "<div id=\"" + std::string(kVersePopupElement) +
            "\" style=\"background-color:" + infoBackground +
            ";position:absolute; top:0; left:0;width:100%;height:100%\">";
    page += "<div style=\"background-color:" + buttonFace +
            ";padding:4px;border-bottom: 1px solid black;color:blue;font-weight:bold;"
            "font-family:Verdana;font-size:10pt\">" +
            EscapeHTML(FReferenceText) + " <font color=black>(" + EscapeHTML(FBibleName) +
            ")</font></div>";
    page += "<div style=\"padding:5px\"><p class=\"normal\">" + html + "</div></div></body></html>";
    return page;
}

bool TSmartLinkCore::UseDefaultBible() {
    // DefaultBible is a plain field, so a change to it is noticed here, at the next use.
    if (FReader && FReaderBook == DefaultBible) return true;
    return EnsureReader(DefaultBible);
}

bool TSmartLinkCore::EnsureReader(TBookID bookID) {
    TLibraryManager* library = LibraryManager();
    const TLibraryBookPtr book =
        library ? library->Books().FindBook(bookID.Pub, bookID.Book) : nullptr;
    // Leaves before anything is dropped: a book that cannot be opened does not close the reader of
    // another one.
    if (!book || book->FileName.empty()) return false;
    if (FReader && FReaderBook != bookID) DropReader();
    if (!FReader) {
        // The reader is kept in a local until the title is known, so a throw on the way leaves
        // FReader null instead of half prepared.
        std::shared_ptr<IBookReader> reader = OpenBookReader(book);
        reader->SetAbsoluteStylesheets(true);
        FBibleName = library->GetBookTitle(*book, true);
        FReader = std::move(reader);
        FReaderBook = bookID;
    }
    return true;
}

std::string TSmartLinkCore::BaseFolder() {
    if (!FReader) return {};
    // Without the final slash, relative addresses in the page would resolve against the parent
    // folder.
    return platform::WithTrailingSlash(FReader->GetBaseFolder());
}

void TSmartLinkCore::DropReader() {
    if (!FReader) return;
    // The members are cleared before Close, so the core already counts as having no reader if
    // Close throws.
    std::shared_ptr<IBookReader> reader = std::move(FReader);
    FReader.reset();
    FReaderBook = TBookID{};
    reader->Close();
}

}  // namespace orinthe
