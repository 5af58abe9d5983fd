/*
 * Tests how the answers typed into a book's forms are saved to files and put back into the page.
 * FormValuesOf reduces a form to name and value pairs, FileText and FromFileText convert these to
 * and from the file's lines, and FormUpdatesFrom turns them into one update per field that can be
 * restored. SaveFormFields and RestoreFormFields run this path for a list of forms, using one file
 * for each book and form name. The first tests work on values in memory, and those of the
 * FormStore fixture use a temporary folder.
 */
#include "reading/Pages/Core/FormUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace orinthe::test {

namespace {

namespace fs = std::filesystem;

TFormField Input(const std::string& type, const std::string& name, const std::string& value = "",
                 bool checked = false) {
    return {"INPUT", type, name, value, checked, {}};
}

TFormField TextArea(const std::string& name, const std::string& value = "") {
    return {"TEXTAREA", "", name, value, false, {}};
}

TFormField Select(const std::string& name, std::vector<TFormOption> options) {
    return {"SELECT", "", name, "", false, std::move(options)};
}

// A work sheet with one field of each kind, as the page shows it before anything is typed.
TFormState WorkSheet(const std::string& name = "quiz") {
    // The order of the fields matters, because FilledWorkSheet and the tests reach them by index:
    // 0 is "who", 2 the blue radio button, 5 the e-mail box and 7 the fruit list. The third fruit
    // has an empty value, so its text "Cherry" has to stand for it in the file.
    return {name,
            {Input("TEXT", "who"), Input("RADIO", "color", "red"), Input("RADIO", "color", "Blue"),
             Input("CHECKBOX", "agree"), Input("CHECKBOX", "spam"), Input("EMAIL", "mail"),
             TextArea("answer"),
             Select("fruit", {{"a", "A", false}, {"ab", "AB", false}, {"", "Cherry", false}}),
             Select("none", {{"x", "X", false}})}};
}

// The work sheet filled in.
TFormState FilledWorkSheet(const std::string& name = "quiz") {
    TFormState form = WorkSheet(name);
    // Fields 1, 4 and 8 are left as they were, so that an unchosen radio button, an unchecked box
    // and a list without a choice are covered too.
    form.Fields[0].Value = "Ann";
    form.Fields[2].Checked = true;
    form.Fields[3].Checked = true;
    form.Fields[5].Value = "ann@example.org";
    form.Fields[6].Value = "first line\nsecond line\n";
    form.Fields[7].Options[1].Selected = true;
    form.Fields[7].Options[2].Selected = true;
    return form;
}

// The field values a page shows once the updates are made.
TFormState Applied(TFormState form, const std::vector<TFormFieldUpdate>& updates) {
    // Plays the part of the page. An update names its field by index, and the kind of field
    // decides which member counts: the flags by option position, Checked or Value. The form number
    // is not looked at here, so the tests check it separately.
    for (const TFormFieldUpdate& u : updates) {
        TFormField& f = form.Fields.at(static_cast<size_t>(u.Field));
        if (f.Tag == "SELECT") {
            for (size_t k = 0; k < f.Options.size(); ++k)
                f.Options[k].Selected = u.SelectedOptions.at(k);
        } else if (f.Type == "RADIO" || f.Type == "CHECKBOX") {
            f.Checked = u.Checked;
        } else {
            f.Value = u.Value;
        }
    }
    return form;
}

TEST(FormFiles, FileNamesStayInTheFolder) {
    const std::string folder = "/docs/";
    struct Case {
        const char* form;
        TBookID book;
        std::string file;
    } cases[] = {
        {"quiz", {5, 12}, "5-12-quiz.frm"},
        {"My Quiz (2)", {5, 12}, "5-12-My Quiz (2).frm"},
        {"Übung", {5, 12}, "5-12-Übung.frm"},
        {"quiz", {-1, 3}, "-1-3-quiz.frm"},
        {"a/b", {5, 12}, "5-12-a_b.frm"},
        {"../../etc/passwd", {5, 12}, "5-12-.._.._etc_passwd.frm"},
        {"..", {5, 12}, "5-12-...frm"},
        {"..\\x", {5, 12}, "5-12-.._x.frm"},
        {"c:quiz", {5, 12}, "5-12-c_quiz.frm"},
        {"tab\there\n", {5, 12}, "5-12-tab_here_.frm"},
        {"c1\xC2\x85", {5, 12}, "5-12-c1_.frm"},
    };
    for (const Case& c : cases) {
        // Slashes, backslashes, colons and control characters become "_", while dots, blanks and
        // letters beyond ASCII stay. The dots do no harm behind the prefix: ".." turns into the
        // plain name "5-12-...frm". The bytes C2 85 are a single control character in UTF-8 and so
        // give one "_", not two.
        const std::string file = FormDataFileName(folder, c.form, c.book);
        EXPECT_EQ(file, folder + c.file) << c.form;
        EXPECT_EQ(fs::path(file).parent_path(), fs::path("/docs")) << c.form;
    }
    // The separator is added when the folder comes without one.
    EXPECT_EQ(FormDataFileName("/docs", "quiz", {1, 2}), "/docs/1-2-quiz.frm");
    // Without a documents folder there is no file, never one in the working folder.
    EXPECT_EQ(FormDataFileName("", "quiz", {1, 2}), "");
    // A form is left out when it has no name or is called fsNoSaveData, in upper or lower case.
    for (const char* name : {"", "fsNoSaveData", "FSNOSAVEDATA"}) EXPECT_FALSE(IsSavedForm(name));
    EXPECT_TRUE(IsSavedForm("quiz"));
}

TEST(FormFiles, EachFieldKindIsSavedAsItsLine) {
    // A radio group saves the value of its checked button, and a checkbox without a value saves
    // "on". The multi-line answer gets a prefix, with blanks written as \s and line ends as \n, so
    // that it stays on one line. Chosen options are joined by "|". The e-mail address is filled in
    // but gets no line.
    EXPECT_EQ(FormValuesOf(FilledWorkSheet()).FileText(),
              "who=Ann\r\ncolor=Blue\r\nagree=on\r\n"
              "answer=@Escaped:first\\sline\\nsecond\\sline\\n\r\nfruit=ab|Cherry\r\n");
    // Nothing typed or chosen: no line at all.
    EXPECT_TRUE(FormValuesOf(WorkSheet()).Empty());
}

TEST(FormFiles, EachFieldKindComesBack) {
    const TFormValues saved = TFormValues::FromFileText(FormValuesOf(FilledWorkSheet()).FileText());
    const TFormState page = WorkSheet();
    // The 3 is the form's place on the page and has to come back unchanged in the updates.
    const std::vector<TFormFieldUpdate> updates = FormUpdatesFrom(page, 3, saved);
    for (const TFormFieldUpdate& u : updates) EXPECT_EQ(u.Form, 3);
    // Every field but the e-mail box, which is no kind the forms keep.
    ASSERT_EQ(updates.size(), page.Fields.size() - 1);
    TFormState expected = FilledWorkSheet();
    // The e-mail address was never saved, so the restored page has this box empty.
    expected.Fields[5].Value.clear();
    const TFormState restored = Applied(page, updates);
    for (size_t i = 0; i < expected.Fields.size(); ++i) {
        const TFormField &e = expected.Fields[i], &r = restored.Fields[i];
        EXPECT_EQ(r.Value, e.Value) << i;
        EXPECT_EQ(r.Checked, e.Checked) << i;
        for (size_t k = 0; k < e.Options.size(); ++k)
            EXPECT_EQ(r.Options[k].Selected, e.Options[k].Selected) << i << "/" << k;
    }
}

TEST(FormFiles, SavedLinesAreReadAsWritten) {
    struct Case {
        std::string file;
        const char* name;
        std::string value;
    } cases[] = {
        // A multi-line answer written before the escaping: its first line comes back.
        {"answer=first line\r\nsecond line\r\n", "answer", "first line"},
        {"answer=first line\r\nsecond line\r\n", "second line", ""},
        {"q=a=b\n", "q", "a=b"},
        {"q= padded \n", "q", " padded "},
        {"Q=upper\nq=lower\n", "q", "upper"},
        {"q=@Escaped:two\\nlines\\s\n", "q", "two\nlines "},
        {"\xEF\xBB\xBFq=caf\xC3\xA9\n", "q", "caf\xC3\xA9"},
        // No valid UTF-8: Windows-1252.
        {"q=caf\xE9 \x80\n", "q", "caf\xC3\xA9 \xE2\x82\xAC"},
    };
    // The first "=" separates name from value, and blanks around the value are kept. Names match
    // without regard to case and the first line wins, so "Q=upper" hides "q=lower". A byte order
    // mark is not part of the first name. In the last case E9 and 80 are not valid UTF-8 and are
    // read as the accented e and the euro sign.
    for (const Case& c : cases)
        EXPECT_EQ(TFormValues::FromFileText(c.file).Value(c.name), c.value) << c.file;
}

TEST(FormFiles, AnOptionComesBackOnlyWhenItWasChosen) {
    // The values overlap on purpose: a saved "ab" must select neither "a" nor "b", as a search for
    // part of the text would. The order in the file does not matter, and an empty file still gives
    // an update that clears the list.
    TFormState page{"quiz", {Select("s", {{"a", "", false}, {"ab", "", false}, {"b", "", false}})}};
    struct Case {
        std::string file;
        std::vector<bool> selected;
    } cases[] = {
        {"s=ab\n", {false, true, false}},
        {"s=a|b\n", {true, false, true}},
        {"s=b|ab\n", {false, true, true}},
        {"", {false, false, false}},
    };
    for (const Case& c : cases) {
        const auto updates = FormUpdatesFrom(page, 0, TFormValues::FromFileText(c.file));
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates[0].SelectedOptions, c.selected) << c.file;
    }
}

class FormStore : public ::testing::Test {
  protected:
    std::string File(const std::string& form, TBookID book = {5, 12}) {
        return FormDataFileName(Folder, form, book);
    }
    TTempDir Dir;
    // Only the path is made here, not the folder, so saving has to create it. Dir must stay
    // declared before Folder, whose initial value is read from it.
    std::string Folder = Dir.Folder() + "docs/";
};

TEST_F(FormStore, FormsAreSavedPerBookAndRestored) {
    TFormState other = WorkSheet();
    other.Fields[0].Value = "Bob";
    SaveFormFields(Folder, {5, 12}, {FilledWorkSheet()});
    SaveFormFields(Folder, {5, 13}, {other});
    EXPECT_NE(Dir.Read("docs/5-12-quiz.frm"), Dir.Read("docs/5-13-quiz.frm"));

    // The form at index 0 has no file and gives no updates. Those of the second form must still
    // carry its own index 1, not its rank among the forms found.
    const auto first = RestoreFormFields(Folder, {5, 12}, {WorkSheet("unsaved"), WorkSheet()});
    EXPECT_EQ(Applied(WorkSheet(), first).Fields[0].Value, "Ann");
    for (const TFormFieldUpdate& u : first) EXPECT_EQ(u.Form, 1);
    const auto second = RestoreFormFields(Folder, {5, 13}, {WorkSheet()});
    EXPECT_EQ(Applied(WorkSheet(), second).Fields[0].Value, "Bob");
    EXPECT_TRUE(RestoreFormFields(Folder, {5, 14}, {WorkSheet()}).empty());
}

TEST_F(FormStore, ClearingEveryFieldDeletesTheFile) {
    SaveFormFields(Folder, {5, 12}, {FilledWorkSheet()});
    ASSERT_TRUE(fs::exists(File("quiz")));
    // Saving a form with nothing filled in removes the earlier file. If it stayed, the old answers
    // would come back on the next visit.
    SaveFormFields(Folder, {5, 12}, {WorkSheet()});
    EXPECT_FALSE(fs::exists(File("quiz")));
}

TEST_F(FormStore, FormsWithoutNameOrNamedNotToSaveLeaveNoFile) {
    SaveFormFields(
        Folder, {5, 12},
        {FilledWorkSheet(""), FilledWorkSheet("fsNoSaveData"), FilledWorkSheet("fsnosavedata")});
    // Not even the folder is created when no form in the list is to be saved.
    EXPECT_FALSE(fs::exists(Folder));
    fs::create_directories(Folder);
    // These files bear the names the two forms would lead to. The empty result below thus shows
    // that restoring checks the form's name too, and does not merely find no file.
    Dir.Write("docs/5-12-.frm", "who=Eve\n");
    Dir.Write("docs/5-12-fsNoSaveData.frm", "who=Eve\n");
    EXPECT_TRUE(
        RestoreFormFields(Folder, {5, 12}, {WorkSheet(""), WorkSheet("fsNoSaveData")}).empty());
}

TEST_F(FormStore, HostileFormNamesStayInTheDocumentsFolder) {
    SaveFormFields(Folder, {5, 12}, {FilledWorkSheet("../../escaped"), FilledWorkSheet("a/b")});
    std::vector<std::string> names;
    // Walks the whole temporary folder, not just "docs", so that a file written beside it would
    // show up in the list. The iterator gives no fixed order, hence the sort.
    for (const auto& entry : fs::recursive_directory_iterator(Dir.Path()))
        names.push_back(fs::relative(entry.path(), Dir.Path()).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"docs", "docs/5-12-.._.._escaped.frm",
                                               "docs/5-12-a_b.frm"}));
    // Restoring builds the file name by the same rule as saving, so the altered name still leads
    // back to the answers.
    const auto updates = RestoreFormFields(Folder, {5, 12}, {WorkSheet("../../escaped")});
    EXPECT_EQ(Applied(WorkSheet(), updates).Fields[0].Value, "Ann");
}

TEST_F(FormStore, AFileThatCannotBeWrittenIsReportedAndTheOthersAreSaved) {
    // A directory in the place of the file makes writing fail. The blocked form comes first in the
    // list, so the quiz file found below shows that saving went on and that the error was thrown
    // only after the rest was done.
    fs::create_directories(File("blocked"));
    EXPECT_THROW(SaveFormFields(Folder, {5, 12}, {FilledWorkSheet("blocked"), FilledWorkSheet()}),
                 EFormFileError);
    EXPECT_TRUE(fs::is_directory(File("blocked")));
    EXPECT_TRUE(fs::exists(File("quiz")));
    // An empty folder gives an empty file name, and saving reports that as an error instead of
    // dropping the answers silently.
    EXPECT_THROW(SaveFormFields("", {5, 12}, {FilledWorkSheet()}), EFormFileError);
}

TEST_F(FormStore, AFileThatCannotBeReadIsLeftAloneAndTheOthersAreRestored) {
    fs::create_directories(File("blocked"));
    SaveFormFields(Folder, {5, 12}, {FilledWorkSheet()});
    // Unlike saving, restoring does not throw for the form it cannot read. It skips that form, and
    // the updates all belong to the second one.
    const auto updates = RestoreFormFields(Folder, {5, 12}, {WorkSheet("blocked"), WorkSheet()});
    ASSERT_FALSE(updates.empty());
    for (const TFormFieldUpdate& u : updates) EXPECT_EQ(u.Form, 1);
    EXPECT_TRUE(fs::is_directory(File("blocked")));
}

}  // namespace

}  // namespace orinthe::test
