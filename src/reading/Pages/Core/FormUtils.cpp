/*
 * Moves the contents of page forms between the browser view's form cache and name=value files. On
 * saving, a kept form is reduced to its non-empty values and written as text, or its file is
 * deleted when nothing remains. On restoring, the file is parsed and compared with the form as the
 * page has it now, which gives updates addressed by form and field index. Both directions must
 * agree on what is stored: "on" for a checked box, the value of the checked radio button, and the
 * option keys joined by "|" for a SELECT.
 */
#include "reading/Pages/Core/FormUtils.h"

#include <filesystem>
#include <system_error>

#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/MorvaPaths.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// What a SELECT keeps of an option: its value, or its text when the value is empty.
const std::string& OptionKey(const TFormOption& option) {
    return option.Value.empty() ? option.Text : option.Value;
}

// Whether the key is one of the "|"-joined parts of the saved value (so that "a" is not taken
// for "ab").
bool IsSelectedIn(std::string_view saved, const std::string& key) {
    const std::string all = "|" + std::string(saved) + "|";
    // A saved "ab|c" is searched as "|ab|c|", where "|c|" is found and "|a|" is not.
    return all.find("|" + key + "|") != std::string::npos;
}

}  // namespace

bool IsSavedForm(std::string_view formName) {
    return !formName.empty() && !SameTextNoCase(formName, kNoSaveFormName);
}

// Tests decoded characters but copies the original bytes of those it keeps, so "a/b:c" becomes
// "a_b_c" and an accented letter stays byte for byte.
std::string SafeFormName(std::string_view formName) {
    std::string out;
    out.reserve(formName.size());
    std::size_t pos = 0;
    while (pos < formName.size()) {
        const std::size_t start = pos;
        const char32_t c = DecodeUtf8(formName, pos);
        if (c == '/' || c == '\\' || c == ':' || IsControl(c) || c == kReplacementChar)
            out += '_';
        else
            out.append(formName.substr(start, pos - start));
    }
    return out;
}

std::string FormDataFileName(const std::string& folder, std::string_view formName, TBookID book) {
    if (folder.empty()) return {};
    std::string name = std::to_string(book.Pub) + "-" + std::to_string(book.Book) + "-" +
                       SafeFormName(formName) + kFormFileExtension;
    // The folder may come with or without its final "/": "/data", Pub 3, Book 12 and the form
    // "notes" give "/data/3-12-notes.frm".
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FormDataFileName(std::string_view formName, TBookID book) {
    return FormDataFileName(GetMorvaPath(cpMyDocuments), formName, book);
}

// ---- the name=value lines

TFormValues TFormValues::FromFileText(std::string_view bytes) {
    // Left in place, the mark would become part of the first name.
    if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
    const std::string text = IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
    TFormValues values;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty()) continue;
        const std::size_t eq = line.find('=');
        // Only the first "=" separates, so "a=b=c" is the name "a" with the value "b=c". A line
        // without one is all name; it needs the test below because npos + 1 wraps to 0 and would
        // make the whole line its value too.
        std::string name(line.substr(0, eq));
        std::string_view stored = eq == std::string_view::npos ? "" : line.substr(eq + 1);
        // Values written before the escaping read as they stand.
        std::string value = stored.starts_with(kEscapedValuePrefix) ? TIniFile::DecodeValue(stored)
                                                                    : std::string(stored);
        values.FLines.emplace_back(std::move(name), std::move(value));
    }
    return values;
}

std::string TFormValues::FileText() const {
    std::string text;
    // The encoding keeps a value with line breaks on one line; written raw, its second line would
    // be read back as a name.
    for (const auto& [name, value] : FLines)
        text += name + "=" + TIniFile::EncodeValue(value) + "\r\n";
    return text;
}

std::string TFormValues::Value(std::string_view name) const {
    for (const auto& [n, v] : FLines)
        if (SameTextNoCase(n, name)) return v;
    return {};
}

bool TFormValues::Has(std::string_view name) const {
    for (const auto& line : FLines)
        if (SameTextNoCase(line.first, name)) return true;
    return false;
}

void TFormValues::SetValue(std::string_view name, std::string_view value) {
    for (auto it = FLines.begin(); it != FLines.end(); ++it) {
        if (!SameTextNoCase(it->first, name)) continue;
        if (value.empty())
            FLines.erase(it);
        else
            it->second = value;
        // The loop must end here: erase has made the iterator invalid, and later lines of the same
        // name are not to be touched.
        return;
    }
    if (!value.empty()) FLines.emplace_back(std::string(name), std::string(value));
}

// ---- the form cache

TFormValues FormValuesOf(const TFormState& form) {
    // Fields are applied in page order, so of two text fields with one name the later decides, and
    // an empty one removes what the earlier had set. Unchecked boxes and buttons write nothing; a
    // missing line is what reads as unchecked on restoring.
    TFormValues values;
    for (const TFormField& f : form.Fields) {
        if (f.Tag == "INPUT") {
            if (SameTextNoCase(f.Type, "TEXT"))
                values.SetValue(f.Name, f.Value);
            else if (SameTextNoCase(f.Type, "RADIO") && f.Checked)
                values.SetValue(f.Name, f.Value);
            else if (SameTextNoCase(f.Type, "CHECKBOX") && f.Checked)
                values.SetValue(f.Name, "on");
        } else if (f.Tag == "TEXTAREA") {
            values.SetValue(f.Name, f.Value);
        } else if (f.Tag == "SELECT") {
            std::string joined;
            bool any = false;
            for (const TFormOption& o : f.Options) {
                if (!o.Selected) continue;
                if (any) joined += '|';
                joined += OptionKey(o);
                any = true;
            }
            if (any) values.SetValue(f.Name, joined);
        }
    }
    return values;
}

// A field of a handled kind gets an update even when nothing was saved for it: its text is then
// set empty or its box unchecked, so that the page's own defaults do not mix with the saved state.
std::vector<TFormFieldUpdate> FormUpdatesFrom(const TFormState& form, int32_t formIndex,
                                              const TFormValues& values) {
    std::vector<TFormFieldUpdate> updates;
    for (std::size_t i = 0; i < form.Fields.size(); ++i) {
        const TFormField& f = form.Fields[i];
        TFormFieldUpdate u;
        u.Form = formIndex;
        u.Field = static_cast<int32_t>(i);
        const std::string saved = values.Value(f.Name);
        if (f.Tag == "INPUT") {
            if (SameTextNoCase(f.Type, "TEXT"))
                u.Value = saved;
            else if (SameTextNoCase(f.Type, "RADIO"))
                u.Checked = SameTextNoCase(saved, f.Value);
            else if (SameTextNoCase(f.Type, "CHECKBOX"))
                u.Checked = SameTextNoCase(saved, "on");
            else
                continue;
        } else if (f.Tag == "TEXTAREA") {
            u.Value = saved;
        } else if (f.Tag == "SELECT") {
            // One entry for each option, in their order. Has is asked too because a missing line
            // gives an empty saved value, which is searched as "||" and would match an option
            // whose key is empty.
            for (const TFormOption& o : f.Options)
                u.SelectedOptions.push_back(values.Has(f.Name) &&
                                            IsSelectedIn(saved, OptionKey(o)));
        } else {
            continue;
        }
        updates.push_back(std::move(u));
    }
    return updates;
}

// ---- the files

void SaveFormFields(const std::string& folder, TBookID book, const std::vector<TFormState>& forms) {
    // Gathers the failures, so that an error in one form does not keep the later ones from being
    // saved; they are raised together after the loop.
    std::string failed;
    for (const TFormState& form : forms) {
        if (!IsSavedForm(form.Name)) continue;
        const std::string file = FormDataFileName(folder, form.Name, book);
        try {
            if (file.empty()) throw EFormFileError("no documents folder is set");
            const TFormValues values = FormValuesOf(form);
            if (values.Empty()) {
                // An emptied form must not leave its old file behind, or the next restore would
                // bring back values the reader has cleared.
                if (platform::EntryExists(file) && !platform::RemoveFile(file))
                    throw EFormFileError("it could not be deleted");
                continue;
            }
            std::error_code ec;
            // The error code keeps a file system error from being thrown here. It is not tested;
            // the outcome is left to the write that follows.
            std::filesystem::create_directories(folder, ec);
            platform::WritePrivateFileAtomic(file, values.FileText());
        } catch (const std::exception& e) {
            AddAppLog("The form fields of \"" + form.Name + "\" could not be saved to " + file +
                      ": " + e.what());
            failed += (failed.empty() ? "" : ", ") + (file.empty() ? form.Name : file);
        }
    }
    if (!failed.empty())
        throw EFormFileError("What was typed into the page's forms could not be saved (" + failed +
                             ").");
}

std::vector<TFormFieldUpdate> RestoreFormFields(const std::string& folder, TBookID book,
                                                const std::vector<TFormState>& forms) {
    std::vector<TFormFieldUpdate> updates;
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const TFormState& form = forms[i];
        // A form passed over still uses up its index, since i goes into the updates as the form's
        // number on the page.
        if (!IsSavedForm(form.Name)) continue;
        const std::string file = FormDataFileName(folder, form.Name, book);
        // Without a file there are no updates, and the form keeps what the page gave it.
        if (file.empty() || !platform::EntryExists(file)) continue;
        std::string bytes;
        try {
            bytes = platform::ReadWholeFile(file);
        } catch (const std::exception& e) {
            AddAppLog("The form file " + file +
                      " could not be read and is left as it is: " + e.what());
            continue;
        }
        std::vector<TFormFieldUpdate> some =
            FormUpdatesFrom(form, static_cast<int32_t>(i), TFormValues::FromFileText(bytes));
        updates.insert(updates.end(), std::make_move_iterator(some.begin()),
                       std::make_move_iterator(some.end()));
    }
    return updates;
}

}  // namespace orinthe
