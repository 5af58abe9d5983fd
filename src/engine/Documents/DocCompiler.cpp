#include "engine/Documents/DocCompiler.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Books/FileTypes.h"
#include "engine/Documents/CompilerClasses.h"
#include "engine/Documents/DocReaders.h"
#include "engine/Documents/NoteFiles.h"
#include "engine/Documents/XRefTypes.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Readers/ReaderIntf.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Scripture/StrongsTypes.h"
#include "foundation/Text/ParseUtils.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// Reference options of the compiler's scanner: decimals are no references, and a book name
// standing alone may begin with a lower-case letter.
constexpr TRefParseOptions kCompilerRefOptions = rpoSkipDecimals | rpoLowerCaseBook;

std::atomic<bool> CompileRunning{false};

[[noreturn]] void CompilerAssert(const std::string& message) {
    throw EInternalException(message + " (DocCompiler)");
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
    return FindNoCase(text, word, 0) != std::string_view::npos;
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// One compile of one text: the state machine over the body, the rewritten text, the word index
// and the cross-reference collection.
class TCompiler {
  public:
    TCompiler(std::string_view text, int32_t publisher, int32_t book, IBookReader* reader,
              TWordScanOptions options, std::span<const uint8_t> header)
        : FText(text),
          FDocument(publisher == kDocumentPublisher),
          FBibleNotes(publisher == 0 && book == 0),
          FReader(reader),
          FIndex(header),
          FTOC(header),
          FScanner(options) {
        FScanner.RefOptions = kCompilerRefOptions;
        FScanner.OnWord = [this](const std::string& word, int32_t number) {
            if (FDocument && number >= kDocumentPositionWords) {
                // A text position holds no more words: the rest goes on in the next one, as
                // the document reader counts them.
                FIndex.SetPosition(FIndex.Position() + 1);
                FScanner.WordIndex = 0;
                number = 0;
            }
            FIndex.AddWord(word, number);
        };
        // The notes are those the one reader of the layout finds: where each anchor starts.
        if (!FDocument) {
            TNoteFileParts parts;
            SplitNoteFile(FText, parts);
            for (const TNoteChunk& note : parts.Notes)
                FNoteAnchors.emplace_back(note.AnchorStart, note.Key);
        }
        if (FReader != nullptr) {
            FTOCReader = FReader->GetTOCReader();
            if (FReader->IsUTF8()) FTOC.SetTextEncoding(kXRefEncodingUTF8);
        }
    }

    // Scans from the body on; Out() then holds the text up to Copied().
    void Run(size_t bodyStart) {
        FOut.reserve(FText.size() + FText.size() / 8 + 64);
        FCur = bodyStart;
        while (FCur < FText.size()) {
            if (FText[FCur] == '<')
                DoTag();
            else
                DoText();
        }
    }

    std::string& Out() { return FOut; }
    size_t Copied() const { return FCopied; }
    int32_t Links() const { return FLinks; }
    const TTextIndexCollection& Index() const { return FIndex; }
    const TTOCCollection& TOC() const { return FTOC; }

  private:
    void Write(size_t from, size_t to) {
        if (to > from) FOut.append(FText.substr(from, to - from));
    }

    void Attach() {
        FScanner.BibleRef = &FRef;
        FScanner.StrongsRef = &FStrongs;
    }
    void Detach() {
        FScanner.BibleRef = nullptr;
        FScanner.StrongsRef = nullptr;
    }

    // Indexes the words of [from, to) without looking for references or tags in them.
    void IndexSpan(size_t from, size_t to) {
        Detach();
        size_t p = from;
        while (p < to) {
            if (FText[p] == '<') {
                const size_t close = FindTagEnd(FText, p);
                p = close == kNoPos ? to : close + 1;
                continue;
            }
            const size_t before = p;
            FScanner.ScanWords(FText, p, -1, to);
            if (p == before) ++p;
        }
    }

    bool CanReplaceAnchor() const {
        return FInAnchor && FAnchorReplaceable && FAnchorStart >= FCopied;
    }
    // Inside an anchor the compiler may not replace, nothing is linked.
    bool InForeignAnchor() const { return FInAnchor && !CanReplaceAnchor(); }

    // A link may span inline tags such as bold or italic, never an anchor, a table cell or a
    // tag that opens or closes a block.
    bool LinkableSpan(size_t from, size_t to) const {
        for (size_t p = FText.find('<', from); p < to; p = FText.find('<', p + 1)) {
            const size_t close = FindTagEnd(FText, p);
            if (close == kNoPos || close >= to) return false;
            size_t n = p + 1;
            if (n < FText.size() && FText[n] == '/') ++n;
            const bool anchor = n < FText.size() && (FText[n] == 'a' || FText[n] == 'A') &&
                                !(n + 1 < FText.size() && IsNameChar(FText[n + 1]));
            const bool cell =
                StartsNoCase(FText, n, "td") && !(n + 2 < FText.size() && IsNameChar(FText[n + 2]));
            // A closing tag is read as if its "/" were the "<".
            const bool block = IsDocumentUnitTag(FText, n - 1);
            if (anchor || cell || block) return false;
        }
        return true;
    }

    // Writes the text before the match, the link in place of the match, and indexes the words
    // of the match from indexFrom on.
    void ReplaceWithLink(size_t start, size_t length, size_t indexFrom, const std::string& link) {
        if (FInAnchor) {
            // The match lies in a link of ours: the new link replaces it.
            Write(FCopied, FAnchorStart);
            const size_t close = FindTagEnd(FText, FAnchorStart);
            FCopied = close == kNoPos || close >= start ? start : close + 1;
            FDropNextAnchorEnd = true;
            FInAnchor = false;
        }
        Write(FCopied, start);
        IndexSpan(indexFrom, start + length);
        FCopied = start + length;
        FCur = std::max(FCur, FCopied);
        FOut += link;
    }

    void DoText() {
        const size_t before = FCur;
        Attach();
        FScanner.ScanWords(FText, FCur, -1);
        if (FScanner.RefFound) {
            DoReference();
        } else if (FScanner.StrongsFound) {
            DoStrongsTag();
        } else if (FScanner.MarkedRefFound) {
            // A "__...__" marked reference is only text here; its words count as the readers
            // count them.
            if (FRef.HasMatchIn(FText)) IndexSpan(std::max(before, FRef.MatchStart), FCur);
        } else if (FCur == before) {
            ++FCur;  // the "@@" and "~~" where a marker scan stops
        }
    }

    void DoReference() {
        if (!FRef.HasMatchIn(FText) || FRef.MatchLength <= 0) return;
        const size_t start = FRef.MatchStart;
        const auto length = static_cast<size_t>(FRef.MatchLength);
        if (start + length > FText.size()) return;
        if (FNoLinkAnchor || FInNoteTitle || InForeignAnchor()) return;
        // A match reaching back into text already written ("Jn 3:I j 6" read again with its
        // context) stays text: a user's document always compiles.
        if (start < FCopied) return;
        const int32_t refBook = VerseRefBook(FRef.Start);
        if (refBook < 1 || refBook > kBibleBookCount)
            CompilerAssert("Bad bible book number in a scripture reference");
        if (!LinkableSpan(start, start + length)) return;

        const TVerseRange range{FRef.Start, FRef.Stop};
        const std::string id = kScriptureLinkIDPrefix + std::to_string(FLinks);
        ReplaceWithLink(start, length, FCur,
                        BuildScriptureAnchor(FText.substr(start, length), range, id));
        if (VerseRefBook(FRef.SavedContext) == 0) FRef.SavedContext = FRef.Start;

        if (FBibleNotes) {
            FTOC.AddReference(range, static_cast<uint32_t>(FTOC.CurrentPosition()));
        } else {
            if (FDocument) FTOC.SetCurrentPosition(FLinks);
            FTOC.AddReference(range, static_cast<uint32_t>(FLinks));
        }
        ++FLinks;
    }

    void DoStrongsTag() {
        const size_t start = FStrongs.Start;
        const size_t length = FStrongs.Length;
        if (start + length > FText.size() || length == 0) return;
        if (InForeignAnchor()) {
            // The scanner passed over the tag; its number is a word for the readers.
            IndexSpan(start, start + length);
            return;
        }
        if (start < FCopied) CompilerAssert("A Strong's tag lies before the written text");
        ReplaceWithLink(start, length, start,
                        BuildStrongsAnchor(FText.substr(start, length), FStrongs.TagText));
    }

    // A search-hit anchor left in a saved page, in the form the program writes it: an opening
    // tag "<a id=fs1..." or "<a name="fssm"..." whose ">" is directly followed by "</a>". The
    // position after that "</a>", or kNoPos when the tag at pos is no such anchor.
    size_t HitAnchorEnd(size_t pos) const {
        bool hit = StartsNoCase(FText, pos, "<a name=\"fssm\"");
        if (!hit && StartsNoCase(FText, pos, "<a id=fs")) {
            const size_t d = pos + 8;
            hit = d < FText.size() && FText[d] >= '1' && FText[d] <= '9';
        }
        if (!hit) return kNoPos;
        const size_t close = FindTagEnd(FText, pos);
        if (close == kNoPos || !StartsNoCase(FText, close + 1, "</a>")) return kNoPos;
        return close + 5;
    }

    void DoTag() {
        const size_t tagStart = FCur;
        if (FDocument) {
            const size_t end = HitAnchorEnd(tagStart);
            if (end != kNoPos) {
                Write(FCopied, tagStart);
                FCopied = FCur = end;
                return;
            }
        }
        // Scripts, style sheets and text areas are passed over whole: no words, no links.
        const size_t rawEnd = RawTextElementEnd(FText, tagStart);
        if (rawEnd != kNoPos) {
            FCur = rawEnd;
            return;
        }
        const size_t tagEnd = FindTagEnd(FText, tagStart);
        if (tagEnd == kNoPos) {
            FCur = FText.size();  // a tag that never ends takes the rest of the text
            return;
        }
        size_t n = tagStart + 1;
        const bool closing = FText[n] == '/';
        if (closing) ++n;
        size_t nameEnd = n;
        while (nameEnd < tagEnd && IsNameChar(FText[nameEnd])) ++nameEnd;
        const std::string_view name = FText.substr(n, nameEnd - n);
        const std::string_view attrs = FText.substr(nameEnd, tagEnd - nameEnd);
        const bool nameEndsClean = nameEnd == tagEnd || IsXmlSpace(FText[nameEnd]);

        if (name.size() == 1 && LowerCaseAscii(name[0]) == 'a' && nameEndsClean) {
            DoAnchorTag(tagStart, tagEnd, closing, attrs);
        }
        if (FDocument && !closing && IsDocumentUnitTag(FText, tagStart)) {
            FIndex.SetPosition(FIndex.Position() + 1);
            FScanner.WordIndex = 0;
            FScanner.PrevWordStart = kNoPos;
        }
        std::optional<uint32_t> noteKey;
        while (!closing && FNextNoteAnchor < FNoteAnchors.size() &&
               FNoteAnchors[FNextNoteAnchor].first <= tagStart) {
            if (FNoteAnchors[FNextNoteAnchor].first == tagStart)
                noteKey = FNoteAnchors[FNextNoteAnchor].second;
            ++FNextNoteAnchor;
        }
        if (noteKey && NoteAnchorAscends(FLastNoteKey, *noteKey)) {
            DoNoteAnchor(*noteKey);
        } else if (name.size() == 2 && LowerCaseAscii(name[0]) == 't' &&
                   LowerCaseAscii(name[1]) == 'd' && nameEndsClean) {
            if (closing) {
                FInNoteTitle = false;
            } else {
                const std::vector<TTagAttribute> attributes = ReadTagAttributes(attrs);
                const TTagAttribute* cls = FindTagAttribute(attributes, "class");
                if (cls != nullptr && HasClass(cls->Value, kNoteTitleClass)) FInNoteTitle = true;
            }
        }
        FCur = tagEnd + 1;
    }

    void DoAnchorTag(size_t tagStart, size_t tagEnd, bool closing, std::string_view attrs) {
        FScanner.PrevWordStart = kNoPos;
        FInAnchor = !closing;
        if (closing) {
            FNoLinkAnchor = false;
            if (FDropNextAnchorEnd) {
                Write(FCopied, tagStart);
                FCopied = tagEnd + 1;
                FDropNextAnchorEnd = false;
            }
            return;
        }
        FAnchorStart = tagStart;
        FDropNextAnchorEnd = false;
        const std::vector<TTagAttribute> attributes = ReadTagAttributes(attrs);
        const TTagAttribute* href = FindTagAttribute(attributes, "href");
        const TTagAttribute* id = FindTagAttribute(attributes, "id");
        const TTagAttribute* cls = FindTagAttribute(attributes, "class");
        if (FindTagAttribute(attributes, "name") != nullptr && href == nullptr) FInAnchor = false;
        if (href != nullptr && ContainsNoCase(href->Value, "/book.asp?")) FNoLinkAnchor = true;
        FAnchorReplaceable =
            (id != nullptr && StartsNoCase(id->Value, 0, kScriptureLinkIDPrefix)) ||
            (cls != nullptr && HasClass(cls->Value, "fsstrongs")) ||
            (href != nullptr && (ContainsNoCase(href->Value, "/verse.asp?") ||
                                 ContainsNoCase(href->Value, "/book.asp?strongs=")));
    }

    // A note anchor: the notes that follow belong to text position Key.
    void DoNoteAnchor(uint32_t key) {
        if (key > INT32_MAX) return;
        const auto position = static_cast<int32_t>(key);
        FIndex.SetPosition(position);
        FScanner.WordIndex = 0;
        FTOC.SetCurrentPosition(position);
        if (FReader != nullptr) {
            if (!FTOCReader) return;
            const int32_t entry = FTOCReader->FindByPosition(position, true);
            if (entry < 0 || entry >= FTOCReader->GetCount() || entry == FLastTOCEntry) return;
            FLastTOCEntry = entry;
            const TTOCItem item = FTOCReader->GetItem(entry);
            FTOC.AddTOCEntry(-position, item.Level, 0, {}, "NOTES: " + item.Name);
            return;
        }
        if (!FBibleNotes) CompilerAssert("Notes of a book need the book's reader");
        const auto ref = static_cast<TVerseRef>(position);
        // A note kept under no verse still gets a place name.
        const std::string name =
            IsInvalidVerseRef(ref) ? std::to_string(position) : VerseRefToText(ref, 2, false);
        FTOC.AddTOCEntry(-position, 1, 0, {}, name);
    }

    std::string_view FText;
    bool FDocument;
    bool FBibleNotes;
    IBookReader* FReader;
    std::shared_ptr<ITOCReader> FTOCReader;
    TTextIndexCollection FIndex;
    TTOCCollection FTOC;
    TWordScanner FScanner;
    TBibleRef FRef;
    TStrongsRef FStrongs;
    std::string FOut;

    size_t FCopied = 0;
    size_t FCur = 0;
    bool FInAnchor = false;
    bool FAnchorReplaceable = false;
    size_t FAnchorStart = 0;
    bool FDropNextAnchorEnd = false;
    bool FNoLinkAnchor = false;
    bool FInNoteTitle = false;
    // The notes' anchors (where each starts, its key) in file order, and the next to come.
    std::vector<std::pair<size_t, uint32_t>> FNoteAnchors;
    size_t FNextNoteAnchor = 0;
    // The greatest note key read so far (-1 before the first note).
    int64_t FLastNoteKey = -1;
    int32_t FLastTOCEntry = -1;
    int32_t FLinks = 0;
};

TCompileResult StatusResult(TCompileStatus status, int32_t links = 0) {
    TCompileResult result;
    result.Status = status;
    result.Links = links;
    return result;
}

}  // namespace

TCompiledText CompileText(std::string_view data, int32_t publisher, int32_t book,
                          IBookReader* reader) {
    TCompiledText result;
    // A zero byte ends the text; what follows it is kept as it is.
    const std::string_view text = data.substr(0, data.find('\0'));
    const size_t body = FindNoCase(text, "<body", 0);
    if (body == std::string_view::npos) return result;

    const TWordScanOptions options =
        DocumentScanOptions(ScanDocumentHead(text), publisher != kDocumentPublisher);
    const auto header = MakeBookFileHeader(
        {publisher, book}, publisher == kDocumentPublisher ? kDocumentIndexKind : kNotesIndexKind);

    TCompiler compiler(text, publisher, book, reader, options, header);
    compiler.Run(body);
    result.Text = std::move(compiler.Out());
    result.Text.append(data.substr(compiler.Copied()));
    result.Links = compiler.Links();
    result.Index = BuildIndexFile(compiler.Index(), header);
    result.XRef = BuildXRefFile(compiler.TOC());
    result.Status = TCompileStatus::csCompiled;
    return result;
}

int32_t TCompileResult::Code() const {
    switch (Status) {
        case TCompileStatus::csCompiled:
            return Links;
        case TCompileStatus::csFailed:
            return -1;
        default:
            return 0;
    }
}

TCompilePlan::TCompilePlan(std::string fileName, int32_t publisher, int32_t book,
                           IBookReader* reader)
    : FFileName(std::move(fileName)), FPublisher(publisher), FBook(book), FReader(reader) {
    FOwnsFlag = !CompileRunning.exchange(true);
    if (!FOwnsFlag) {
        FResult = StatusResult(TCompileStatus::csBusy);
        return;
    }
    try {
        const std::optional<platform::TFileTime> fileDate = platform::FileDate(FFileName);
        const std::optional<platform::TFileTime> indexDate =
            platform::FileDate(IndexFileNameFor(FFileName, FPublisher));
        if (fileDate && indexDate && *indexDate >= *fileDate)
            Finish(StatusResult(TCompileStatus::csCurrent));
        else
            FStep = platform::IsReadOnly(FFileName) ? TCompileStep::stAsk : TCompileStep::stRun;
    } catch (const std::exception& e) {
        Fail(e);
    }
}

TCompilePlan::~TCompilePlan() {
    if (FOwnsFlag) CompileRunning = false;
}

std::string TCompilePlan::Question() const {
    return FFileName +
           " is a read-only file, and this operation requires write access. Press OK to mark "
           "the file as writable.";
}

void TCompilePlan::Finish(TCompileResult result) {
    FResult = std::move(result);
    FStep = TCompileStep::stDone;
    if (FOwnsFlag) CompileRunning = false;
    FOwnsFlag = false;
}

void TCompilePlan::Fail(const std::exception& e) {
    AddAppLog("Indexing " + FFileName + " failed: " + e.what());
    TCompileResult result = StatusResult(TCompileStatus::csFailed);
    result.Error = e.what();
    Finish(std::move(result));
}

void TCompilePlan::Answer(TPromptAnswer answer) {
    if (FStep != TCompileStep::stAsk) return;
    if (answer != TPromptAnswer::paOK) {
        Finish(StatusResult(TCompileStatus::csDeclined));
        return;
    }
    try {
        if (!platform::SetReadOnlyFlag(FFileName, false))
            throw platform::EFileError("Cannot make " + FFileName + " writable", FFileName, EPERM);
        FStep = TCompileStep::stRun;
    } catch (const std::exception& e) {
        Fail(e);
    }
}

void TCompilePlan::Run() {
    if (FStep != TCompileStep::stRun) return;
    try {
        const std::optional<platform::TFileTime> readDate = platform::FileDate(FFileName);
        const std::string data = platform::ReadWholeFile(FFileName);
        // Everything that can fail is done before the document is touched.
        const TCompiledText compiled = CompileText(data, FPublisher, FBook, FReader);
        if (compiled.Status != TCompileStatus::csCompiled) {
            Finish(StatusResult(compiled.Status));
            return;
        }
        if (compiled.Text != data) {
            if (platform::FileDate(FFileName) != readDate)
                throw platform::EFileError(FFileName + " changed while it was indexed", FFileName,
                                           EAGAIN);
            platform::WriteFileAtomic(FFileName, compiled.Text);
        }
        // Written after the document, so the index counts as current.
        platform::WriteFileAtomic(IndexFileNameFor(FFileName, FPublisher), compiled.Index);
        const std::string xrefName = XRefFileNameFor(FFileName, FPublisher);
        if (compiled.XRef.empty())
            platform::RemoveFile(xrefName);
        else
            platform::WriteFileAtomic(xrefName, compiled.XRef);
        Finish(StatusResult(TCompileStatus::csCompiled, compiled.Links));
    } catch (const std::exception& e) {
        Fail(e);
    }
}

TCompileResult CompileDocument(const std::string& fileName, int32_t publisher, int32_t book,
                               IBookReader* reader) {
    TCompilePlan plan(fileName, publisher, book, reader);
    if (plan.Step() == TCompileStep::stAsk)
        plan.Answer(UserPrompter().Ask(TPromptKind::pkConfirmation, plan.Question(),
                                       TPromptButtons::pbOKCancel, TPromptAnswer::paCancel));
    plan.Run();
    return plan.Result();
}

TCompileResult IndexDocument(const std::string& fileName, int32_t publisher, int32_t book,
                             IBookReader* reader) {
    try {
        return CompileDocument(fileName, publisher, book, reader);
    } catch (const std::exception& e) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation,
                                   "An error occurred trying to index \r\n" + fileName +
                                       ". The error text was\r\n" + e.what());
        TCompileResult result = StatusResult(TCompileStatus::csFailed);
        result.Error = e.what();
        return result;
    }
}

}  // namespace orinthe
