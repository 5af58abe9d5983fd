// The document compiler: makes one of the user's HTML documents, a downloaded page or a notes
// file searchable. It links every scripture reference and Strong's tag in the file's body,
// builds the file's word index and its cross-reference file, and reports what it did.
//
// The user's file is theirs: it is rewritten only when a link changed, through a unique
// temporary file renamed over it (keeping its permissions); bytes after a zero byte, which ends
// the scanned text as it ends the word scanner's, are written back unchanged. Only links the
// compiler made itself (id "fsxf...", class "fsstrongs", a verse or Strong's link) are replaced
// when it runs again; inside the user's own links, references and tags are indexed but not
// linked. Word and position numbers follow DocReaders.h (DocumentScanOptions,
// IsDocumentUnitTag), so the document readers find the hits the index names.
//
// Companion files are named by FileTypes.h. CompileDocument and IndexDocument ask the read-only
// question and report the index error through the engine's prompter (UserPrompts.h) and wait for
// the answer; a window that must not wait goes through TCompilePlan, the same compile in steps.
//
// One compile runs at a time; one started while another runs (on any thread) gives csBusy.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "engine/UserPrompts.h"

namespace orinthe {

class IBookReader;

enum class TCompileStatus : uint8_t {
    csCompiled,  // compiled; the index and the ".xrf" are current
    csCurrent,   // the index was current already; nothing changed
    csDeclined,  // the file is read-only and the user kept it so; nothing changed
    csNoBody,    // the text has no "<body"; nothing changed
    csBusy,      // another compile is running; nothing changed
    csFailed,    // an error; the document is as it was
};

struct TCompileResult {
    TCompileStatus Status = TCompileStatus::csFailed;
    // The number of scripture links made (csCompiled).
    int32_t Links = 0;
    // What went wrong (csFailed).
    std::string Error;

    // The count callers of old expect: Links after a compile, -1 for a failure, 0 otherwise.
    int32_t Code() const;
};

// The compile of a document's bytes held in memory, without the file steps.
struct TCompiledText {
    TCompileStatus Status = TCompileStatus::csNoBody;  // csCompiled or csNoBody
    std::string Text;                                  // the rewritten document
    int32_t Links = 0;                                 // the number of scripture links made
    std::string Index;                                 // the ".idx" file
    std::string XRef;  // the ".xrf" file; empty when no reference was recorded
};

// Compiles Data as CompileDocument does its file (see there for the numbers). Raises what a
// compile can fail with (EInternalException, EIndexWriteError, the reader's errors).
TCompiledText CompileText(std::string_view data, int32_t publisher, int32_t book,
                          IBookReader* reader);

// The file header kinds of the compiler's index files.
inline constexpr uint8_t kDocumentIndexKind = 7;
inline constexpr uint8_t kNotesIndexKind = 8;

// The id prefix of the scripture links the compiler makes ("fsxf0", "fsxf1", ...).
inline constexpr const char* kScriptureLinkIDPrefix = "fsxf";

enum class TCompileStep : uint8_t {
    stAsk,   // the file is read-only: Question() waits for its Answer()
    stRun,   // Run() reads, compiles and writes
    stDone,  // Result() holds the end
};

// One compile of a file in its steps, so that a window can ask without a loop of its own and
// leave the work to another thread:
//   TCompilePlan plan(file, -1, 0, nullptr);  // looks at the dates and the read-only flag only
//   if (plan.Step() == TCompileStep::stAsk) plan.Answer(<the user's answer to plan.Question()>);
//   if (plan.Step() == TCompileStep::stRun) plan.Run();  // the slow part, on any thread
//   plan.Result();
// A plan holds the one-compile flag from its start until it is done or freed; one made while
// another compile runs is done at once with csBusy. No step raises: a failure ends the plan with
// csFailed and its error, logged, and leaves the document as it was.
//
// Thread-safety: one thread at a time; the steps may run on different threads in turn.
class TCompilePlan {
  public:
    TCompilePlan(std::string fileName, int32_t publisher, int32_t book, IBookReader* reader);
    ~TCompilePlan();
    TCompilePlan(const TCompilePlan&) = delete;
    TCompilePlan& operator=(const TCompilePlan&) = delete;

    TCompileStep Step() const { return FStep; }
    const std::string& FileName() const { return FFileName; }
    // "<file> is a read-only file, ..." (stAsk).
    std::string Question() const;
    // OK makes the file writable and goes on to stRun; any other answer ends with csDeclined.
    void Answer(TPromptAnswer answer);
    // Reads, compiles and writes the document, its index and its ".xrf" (stRun); then done.
    void Run();
    const TCompileResult& Result() const { return FResult; }

  private:
    // The one way to stDone: keeps the result and lets the next compile start.
    void Finish(TCompileResult result);
    void Fail(const std::exception& e);

    std::string FFileName;
    int32_t FPublisher;
    int32_t FBook;
    IBookReader* FReader;
    TCompileStep FStep = TCompileStep::stDone;
    bool FOwnsFlag = false;
    TCompileResult FResult;
};

// Compiles the file. Publisher -1 is a user document or downloaded page (Book its number);
// publisher 0 and book 0 the Bible notes; any other pair the notes of that book (its negated
// book number), compiled with Reader, a reader of the book, for its table of contents. The plan
// run through on this thread, the read-only question asked with UserPrompter().Ask.
TCompileResult CompileDocument(const std::string& fileName, int32_t publisher, int32_t book,
                               IBookReader* reader);

// CompileDocument; an error escaping it is shown ("An error occurred trying to index ...") and
// gives csFailed.
TCompileResult IndexDocument(const std::string& fileName, int32_t publisher, int32_t book,
                             IBookReader* reader);

}  // namespace orinthe
