/*
 * Tests the rules behind a document window that need no window. The first part checks plain
 * functions for file names, captions, link parameters, document properties and the text handed to
 * the editor or shown with its hits. The second part runs RunPublishChecks against TFakeCheckHost,
 * which records the calls made to it and answers from its fields. Those checks pass control on
 * through callbacks, so one test lets the host answer at once and another holds each answer back
 * until the test releases it.
 */
#include "community/Documents/Core/DocumentWindowRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <memory>
#include <utility>

#include "engine/Books/FileOpeners.h"
#include "engine/Index/IDXUtils.h"
#include "engine/UserPrompts.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

TEST(DocumentWindowRules, NamesCaptionAndLink) {
    struct TCase {
        std::string File, Short, Caption, URL;
    };
    const std::string docs = "/home/u/My Documents";
    // Only the last extension is dropped from the short name. The caption is shortened for files
    // inside the documents folder, and "My Documents2" is not inside although its path begins with
    // the same text. A name without a folder, as an unsaved document has, gives no link.
    const TCase cases[] = {
        {"/home/u/My Documents/notes.old.html", "notes.old", "notes.old.html",
         "EDIT:/home/u/My Documents/notes.old.html"},
        {"/home/u/My Documents/sub/a.htm", "a", "sub/a.htm", "EDIT:/home/u/My Documents/sub/a.htm"},
        {"/home/u/My Documents2/b.html", "b", "/home/u/My Documents2/b.html",
         "EDIT:/home/u/My Documents2/b.html"},
        {"/tmp/noext", "noext", "/tmp/noext", "EDIT:/tmp/noext"},
        {"untitled", "untitled", "untitled", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(DocumentShortName(c.File), c.Short);
        EXPECT_EQ(DocumentCaption(c.File, docs), c.Caption);
        EXPECT_EQ(DocumentContentURL(c.File), c.URL);
    }
    // Parent steps are resolved before the paths are compared, so the first path ends up inside
    // the folder and the second outside, though both begin with it.
    EXPECT_TRUE(IsInsideFolder("/home/u/My Documents/x/../y.html", docs));
    EXPECT_FALSE(IsInsideFolder("/home/u/My Documents/../y.html", docs));
}

TEST(DocumentWindowRules, SaveAsTakesTheTypedNameWhole) {
    struct TCase {
        const char* Typed;
        const char* File;
    };
    // Quotes belong to the name and are kept. An extension is added only where there is none, and
    // the leading dot of ".profile" does not count as one. A full path replaces the folder.
    const TCase cases[] = {
        {"Notes \"on\" John", "/docs/Notes \"on\" John.html"},
        {"\"a\" \"b\"", "/docs/\"a\" \"b\".html"},
        {"sermon.htm", "/docs/sermon.htm"},
        {".profile", "/docs/.profile.html"},
        {"sub/Talk", "/docs/sub/Talk.html"},
        {"/elsewhere/Talk \"x\"", "/elsewhere/Talk \"x\".html"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        EXPECT_EQ(SaveAsFileName("/docs/", c.Typed, "html"), c.File);
    }
    // The missing slash after the folder is added, and an empty extension adds no dot.
    EXPECT_EQ(SaveAsFileName("/docs", "Talk", ""), "/docs/Talk");
}

TEST(DocumentWindowRules, SaveChangesDecision) {
    // Either flag alone is enough to ask the user.
    EXPECT_EQ(SaveChangesStep(false, false), TSaveChangesStep::scsGoOn);
    EXPECT_EQ(SaveChangesStep(true, false), TSaveChangesStep::scsAsk);
    EXPECT_EQ(SaveChangesStep(false, true), TSaveChangesStep::scsAsk);
    EXPECT_EQ(SaveChangesAction(TPromptAnswer::paYes), TSaveChangesAction::scaSave);
    EXPECT_EQ(SaveChangesAction(TPromptAnswer::paNo), TSaveChangesAction::scaDiscard);
    EXPECT_EQ(SaveChangesAction(TPromptAnswer::paCancel), TSaveChangesAction::scaStay);
    EXPECT_EQ(SaveChangesQuestion("notes.old"),
              "Do you want to save the changes you made to notes.old?");
}

TEST(DocumentWindowRules, ParamActions) {
    struct TCase {
        TParamLines Params;
        std::string Last, Section, View;
        bool Reload;
    };
    // A section needs a number of 0 or more. With a view, the document reloads when its hits
    // differ from the last ones: 1:3 after 1:2, or none after 1:2. Hits without a view, as in the
    // last case, do nothing.
    const TCase cases[] = {
        {{"sec=3"}, "", "fsxf3", "", false},
        {{"sec=0"}, "", "fsxf0", "", false},
        {{"sec=-1"}, "", "", "", false},
        {{"sec=x"}, "", "", "", false},
        {{}, "", "", "", false},
        {{"idview=fssa2", "hl=1:2"}, "1:2", "", "fssa2", false},
        {{"idview=fssa2", "hl=1:3"}, "1:2", "", "fssa2", true},
        {{"idview=fssa2"}, "1:2", "", "fssa2", true},
        {{"hl=9:9"}, "", "", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Params.empty() ? std::string("none") : c.Params[0]);
        const TDocumentParamActions a = DocumentParamActions(c.Params, c.Last);
        EXPECT_EQ(a.SectionAnchor, c.Section);
        EXPECT_EQ(a.ViewAnchor, c.View);
        EXPECT_EQ(a.Reload, c.Reload);
    }
}

TEST(DocumentWindowRules, PropertiesCompareIgnoresCase) {
    TDocumentInfo info;
    info.Author = "John Smith";
    info.Title = "Études";
    // Case is ignored beyond ASCII too, as the accented capital shows, but a trailing space counts
    // as a change.
    EXPECT_FALSE(DocumentInfoChanged(info, "JOHN smith", "ÉTUDES"));
    EXPECT_TRUE(DocumentInfoChanged(info, "John Smith ", "Études"));
    EXPECT_TRUE(DocumentInfoChanged(info, "John Smith", "Notes"));
}

TEST(DocumentWindowRules, ByteOrderMarkDroppedOnlyBeforeWindows1252) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string w1252 = "<html><head><meta charset=\"windows-1252\"></head><body>x</body>";
    const std::string utf8 = "<html><head><meta charset=\"utf-8\"></head><body>x</body>";
    // Here the charset appears only as words in the body, so it declares nothing and the mark must
    // stay.
    const std::string words = "<html><body>charset=windows-1252</body>";
    EXPECT_EQ(DocumentTextForEditing(bom + w1252), w1252);
    EXPECT_EQ(DocumentTextForEditing(bom + utf8), bom + utf8);
    EXPECT_EQ(DocumentTextForEditing(bom + words), bom + words);
    EXPECT_EQ(DocumentTextForEditing(w1252), w1252);
    EXPECT_EQ(DocumentTextForEditing(""), "");
}

// The text form of hits (position, word) in one document.
std::string HitText(std::initializer_list<std::pair<int32_t, uint16_t>> hits) {
    TOccurrenceList list;
    for (const auto& [position, word] : hits) list.AddOccurrence(position, word, 1);
    // The run only points at the list, so both have to live until the text has been made.
    const THitOccurrences run{{}, 0, &list};
    int32_t index = 0;
    return OccurrenceListsToText(std::span(&run, 1), index);
}

TEST(DocumentWindowRules, DocumentTextMarksTheHitsOfHl) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string doc =
        "<html><head><title>T</title></head><body><p>In the beginning</p><p>God created</p>"
        "</body></html>";
    const std::string w1252 =
        "<html><head><meta charset=\"windows-1252\"></head><body><p>one two</p></body></html>";
    const std::string mark = "<span id=fssh style=\"background-color:#A6CAF0;color:black\">";
    struct TCase {
        const char* Name;
        std::string File, Hits, Expected;
    };
    // A hit names a paragraph, counted from 1 here, and a word in it, counted from 0: 1 and 2 mean
    // "beginning", 2 and 0 mean "God". Paragraph 9 does not exist, so that hit marks nothing and
    // the text stays as it was.
    const TCase cases[] = {
        {"no hits: the file as it is", doc, "", doc},
        {"hits wrapped behind their anchors", doc, HitText({{1, 2}, {2, 0}}),
         "<html><head><title>T</title></head><body><p>In the <a id=fssa name=1x2></a>" + mark +
             "beginning</span></p><p><a id=fssa name=2x0></a>" + mark +
             "God</span> created</p></body></html>"},
        {"hits of an older copy: none shown", doc, HitText({{9, 0}}), doc},
        {"damaged hits: none shown", doc, "9zz", doc},
        {"byte-order mark before windows-1252 dropped", bom + w1252, HitText({{1, 1}}),
         "<html><head><meta charset=\"windows-1252\"></head><body><p>one <a id=fssa "
         "name=1x1></a>" +
             mark + "two</span></p></body></html>"},
    };
    // The file manager is shared by the whole program, so it is made only if there is none yet.
    if (!FileManager()) CreateFileManager();
    test::TTempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = dir.Write("doc.html", c.File);
        EXPECT_EQ(DocumentTextWithHits(file, {-1, 2}, c.Hits), c.Expected);
    }
    const std::string bare = dir.Write("bare.html", "just words, no markup");
    // A file without markup and a missing file must both raise an error. The message has to name
    // the file, which is why the exception is caught here and not merely expected.
    for (const std::string& file : {bare, dir.Folder() + "missing.html"}) {
        SCOPED_TRACE(file);
        try {
            DocumentTextWithHits(file, {-1, 2}, "");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

// Stands in for the window during the publish checks. With its default values every check passes:
// the file is named and unchanged, the user is logged in and the author matches the user's full
// name. A test changes just the fields its case is about and then compares Calls, the log of what
// the checks asked for.
class TFakeCheckHost : public IPublishCheckHost {
  public:
    std::string File = "/docs/a.html";
    bool Changes = false;
    bool SaveWorks = true;
    // A negative value makes IndexDocument report failure.
    int32_t IndexResult = 0;
    // -1 means that nobody is logged in, 0 is the guest and a higher number is a member.
    int32_t User = 5;
    // ExecuteLogin copies this into User, so a log-in fails unless a test sets it.
    int32_t UserAfterLogin = -1;
    std::string FullName = "John Smith";
    TDocumentInfo Info{"Title", 0, 0, "John Smith"};
    std::vector<std::string> Calls;
    // Save, compile and log-in end later, when the test runs Pending (as the window's dialogs
    // and the compile's worker do).
    bool Later = false;
    // Holds a single step. A second one would replace it, so the test has to take out and run each
    // step before the next begins.
    std::function<void()> Pending;

    std::string FileName() override { return File; }
    bool HasChanges() override { return Changes; }
    // Changes is cleared before done is called, so checks that go on from there already see a
    // saved document. A failed save leaves it set.
    void SaveDocument(std::function<void(bool)> done) override {
        Calls.push_back("save");
        End([this, done] {
            if (SaveWorks) Changes = false;
            done(SaveWorks);
        });
    }
    void IndexDocument(const std::string& f, std::function<void(bool)> done) override {
        Calls.push_back("index " + f);
        End([this, done] { done(IndexResult >= 0); });
    }
    void ShowIndexFailure(const std::string&) override { Calls.push_back("index failure"); }
    int32_t UserID() override { return User; }
    std::string UserFullName() override { return FullName; }
    // The dialog ends with OK unless the user stays nobody.
    void ExecuteLogin(std::function<void(bool)> done) override {
        Calls.push_back("login");
        End([this, done] {
            User = UserAfterLogin;
            done(User >= 0);
        });
    }
    TDocumentInfo ReadDocumentInfo() override { return Info; }

  private:
    // The one place that decides between answering inside the call and answering later; save,
    // compile and log-in all pass through it. The stored step captures a plain pointer to the
    // host, so the host must still exist when it runs.
    void End(std::function<void()> end) {
        if (Later)
            Pending = std::move(end);
        else
            end();
    }
};

// Runs the checks; true when they reached the wizard (with the host's information). Checks that
// go on later (a save or log-in ended afterwards) report through published alone: the flag of
// this call is gone by then.
bool Checked(const std::shared_ptr<TFakeCheckHost>& host, bool* published = nullptr) {
    // Shared with the callback, which may run after this function has returned and would then
    // write to a dead local variable.
    auto reached = std::make_shared<bool>(false);
    RunPublishChecks(host, [host, reached, published](const TDocumentInfo& info) {
        EXPECT_EQ(info, host->Info);
        *reached = true;
        // This is a plain pointer, so the caller's variable must outlive any step still pending.
        if (published) *published = true;
    });
    return *reached;
}

TEST(DocumentWindowRules, PublishChecksInOrder) {
    struct TCase {
        const char* Name;
        std::function<void(TFakeCheckHost&)> Setup;
        std::vector<TPromptAnswer> Answers;
        bool Result;
        std::string LastPrompt;  // start of the last prompt; empty for none
        std::vector<std::string> Calls;
    };
    // The order of the checks shows in Calls and the last prompt: unsaved changes, compile, user,
    // then author and title. The guest case has compiled before it is turned away, while a refused
    // save never gets that far. Each case stops at the first check that fails, so its later
    // expectations stay empty.
    const TCase cases[] = {
        {"all well", [](TFakeCheckHost&) {}, {}, true, "", {"index /docs/a.html"}},
        {"untitled and untouched",
         [](TFakeCheckHost& h) { h.File = "untitled"; },
         {},
         false,
         "You cannot publish an empty document.",
         {}},
        {"modified then No",
         [](TFakeCheckHost& h) { h.Changes = true; },
         {TPromptAnswer::paNo},
         false,
         "You must save the document",
         {}},
        {"modified, Yes, save fails",
         [](TFakeCheckHost& h) {
             // The prompt is answered with Yes, so the save is tried, but its failure ends the
             // checks before the compile.
             h.Changes = true;
             h.SaveWorks = false;
         },
         {TPromptAnswer::paYes},
         false,
         "You must save the document",
         {"save"}},
        {"modified, Yes, saved",
         [](TFakeCheckHost& h) { h.Changes = true; },
         {TPromptAnswer::paYes},
         true,
         "You must save the document",
         {"save", "index /docs/a.html"}},
        {"index failure",
         [](TFakeCheckHost& h) { h.IndexResult = -2; },
         {},
         false,
         "",
         {"index /docs/a.html", "index failure"}},
        {"guest",
         [](TFakeCheckHost& h) { h.User = 0; },
         {},
         false,
         "You can not publish to the Community Library when you are logged in as Guest.",
         {"index /docs/a.html"}},
        {"nobody, log-in declined",
         [](TFakeCheckHost& h) { h.User = -1; },
         {TPromptAnswer::paNo},
         false,
         "You must be logged in",
         {"index /docs/a.html"}},
        {"nobody, log-in fails",
         [](TFakeCheckHost& h) { h.User = -1; },
         {TPromptAnswer::paYes},
         false,
         "You must be logged in",
         {"index /docs/a.html", "login"}},
        {"nobody, logs in as guest",
         [](TFakeCheckHost& h) {
             // The log-in itself succeeds, because 0 is not negative, but a guest still may not
             // publish. The checks stop without a further prompt, so the log-in question remains
             // the last one.
             h.User = -1;
             h.UserAfterLogin = 0;
         },
         {TPromptAnswer::paYes},
         false,
         "You must be logged in",
         {"index /docs/a.html", "login"}},
        {"nobody, logs in",
         [](TFakeCheckHost& h) {
             // A member's number lets the checks go on to the author and title, which match by
             // default, and reach the wizard.
             h.User = -1;
             h.UserAfterLogin = 7;
         },
         {TPromptAnswer::paYes},
         true,
         "You must be logged in",
         {"index /docs/a.html", "login"}},
        {"empty author",
         [](TFakeCheckHost& h) { h.Info.Author = "  "; },
         {},
         false,
         "The Author name has not been entered.\r\n\nTo correct the document info",
         {"index /docs/a.html"}},
        {"empty title",
         [](TFakeCheckHost& h) { h.Info.Title = ""; },
         {},
         false,
         "The document Title has not entered.\r\n\nTo correct",
         {"index /docs/a.html"}},
        {"author equal apart from case",
         [](TFakeCheckHost& h) { h.Info.Author = "JOHN SMITH"; },
         {},
         true,
         "",
         {"index /docs/a.html"}},
        {"other author, No",
         [](TFakeCheckHost& h) { h.Info.Author = "Jane Doe"; },
         {TPromptAnswer::paNo},
         false,
         "Your Community Screen Name is registered to \"John Smith\", but this document has "
         "\"Jane Doe\" as the author name.",
         {"index /docs/a.html"}},
        {"other author, Yes",
         [](TFakeCheckHost& h) { h.Info.Author = "Jane Doe"; },
         {TPromptAnswer::paYes},
         true,
         "Your Community Screen Name",
         {"index /docs/a.html"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto host = std::make_shared<TFakeCheckHost>();
        c.Setup(*host);
        TRecordingPrompter prompter;
        // Answers are used up in the order of the prompts, so a case lists one for each question
        // it expects.
        prompter.Answers.assign(c.Answers.begin(), c.Answers.end());
        // Takes the place of the program's prompter until the end of this round, so it must come
        // after the prompter it refers to.
        TScopedUserPrompter scope(prompter);
        EXPECT_EQ(Checked(host), c.Result);
        if (c.LastPrompt.empty()) {
            EXPECT_TRUE(prompter.Prompts.empty());
        } else {
            ASSERT_FALSE(prompter.Prompts.empty());
            // Searching backwards from position 0 finds the text only at the very start, so this
            // compares the beginning and leaves the rest of the prompt open.
            EXPECT_EQ(prompter.Prompts.back().Text.rfind(c.LastPrompt, 0), 0u)
                << prompter.Prompts.back().Text;
        }
        // The checks go on from posted answers: none of them waits in a box of its own.
        for (const auto& prompt : prompter.Prompts) EXPECT_TRUE(prompt.Later) << prompt.Text;
        EXPECT_EQ(host->Calls, c.Calls);
    }
}

// The same checks as above, but each save, compile and log-in is held in Pending. The checks
// therefore return to the test at every step and have to find their way on from the callback
// alone.
TEST(DocumentWindowRules, PublishChecksGoOnWhenALaterSaveOrLogInEndsWell) {
    struct TCase {
        const char* Name;
        std::function<void(TFakeCheckHost&)> Setup;
        bool Published;
        std::vector<std::string> Calls;
    };
    const TCase cases[] = {
        {"saved",
         [](TFakeCheckHost& h) { h.Changes = true; },
         true,
         {"save", "index /docs/a.html"}},
        {"save declined",
         [](TFakeCheckHost& h) {
             // The user answers Yes, but the save then reports that it did not happen, as when its
             // own dialog is cancelled.
             h.Changes = true;
             h.SaveWorks = false;
         },
         false,
         {"save"}},
        {"logged in",
         [](TFakeCheckHost& h) {
             h.User = -1;
             h.UserAfterLogin = 7;
         },
         true,
         {"index /docs/a.html", "login"}},
        {"log-in cancelled",
         [](TFakeCheckHost& h) { h.User = -1; },
         false,
         {"index /docs/a.html", "login"}},
        {"compile fails",
         [](TFakeCheckHost& h) { h.IndexResult = -1; },
         false,
         {"index /docs/a.html", "index failure"}},
        {"saved, then logged in",
         [](TFakeCheckHost& h) {
             // The longest way through: save, compile and log-in each leave one pending step,
             // which makes the three rounds the loop below allows.
             h.Changes = true;
             h.User = -1;
             h.UserAfterLogin = 7;
         },
         true,
         {"save", "index /docs/a.html", "login"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto host = std::make_shared<TFakeCheckHost>();
        // Has to be set before the checks start, or the first step would end at once.
        host->Later = true;
        c.Setup(*host);
        TRecordingPrompter prompter;
        // One Yes is for the question about saving and one for the question about logging in;
        // cases that ask less leave answers over.
        prompter.Answers = {TPromptAnswer::paYes, TPromptAnswer::paYes};
        TScopedUserPrompter scope(prompter);
        bool published = false;
        // Every case has at least a save or a compile to wait for, so the wizard cannot be reached
        // during this call.
        EXPECT_FALSE(Checked(host, &published));
        // The host alone keeps the checks going: nothing else holds them.
        for (int i = 0; i < 3 && host->Pending; ++i) {
            const size_t prompts = prompter.Prompts.size();
            // Pending is emptied before the step runs, because the step may store the next one
            // there. Calling it in place would replace the function while it is running, and an
            // empty Pending afterwards shows that the checks have ended.
            auto pending = std::exchange(host->Pending, nullptr);
            pending();
            // A declined save or log-in stops without a word.
            if (!published && !host->Pending) {
                EXPECT_EQ(prompter.Prompts.size(), prompts);
            }
        }
        // Checked's own answer was false in every case, so this variable alone tells whether the
        // later steps led to the wizard.
        EXPECT_EQ(published, c.Published);
        EXPECT_EQ(host->Calls, c.Calls);
    }
}

}  // namespace
}  // namespace orinthe
