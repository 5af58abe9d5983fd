// What a reader types or chooses in the forms of a book page, kept in one small file per book
// and form ("<pub>-<book>-<form>.frm" in the documents folder) and put back when the page shows
// again. The page's forms come from the browser view's form cache; restoring gives the changes
// for the view to make. A form without a name, or named "fsNoSaveData", is never kept.
//
// A form file is text of name=value lines, UTF-8 (a file that is no valid UTF-8 is read as
// Windows-1252). A value with a line break is written in the ini files' escaped form, so that it
// comes back whole; lines without it read as they stand.
//
// Thread-safety: the functions over the files run on one thread at a time (GUI thread).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Books/MorvaTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "ui/BrowserForms.h"

namespace orinthe {

inline constexpr const char* kNoSaveFormName = "fsNoSaveData";
inline constexpr const char* kFormFileExtension = ".frm";

// Forms whose values could not be written; the message names the files.
class EFormFileError : public EInternalException {
  public:
    explicit EFormFileError(const std::string& message) : EInternalException(message) {}
};

// Whether the form's values are kept: it has a name other than "fsNoSaveData" (without case).
bool IsSavedForm(std::string_view formName);

// The form name as it enters a file name: "/", "\", ":" and control characters become "_", so
// the file always lies in its folder; any other name stays as it is.
std::string SafeFormName(std::string_view formName);

// The form file in the folder (ending with "/"); empty when the folder is empty.
std::string FormDataFileName(const std::string& folder, std::string_view formName, TBookID book);
// In the documents folder of the library.
std::string FormDataFileName(std::string_view formName, TBookID book);

// The name=value lines of one form file. Names compare without regard to ASCII case; a name
// stands once (the first line of that name is the one read and changed).
class TFormValues {
  public:
    using TLine = std::pair<std::string, std::string>;

    // The file's bytes: UTF-8, or Windows-1252 when they are no valid UTF-8.
    static TFormValues FromFileText(std::string_view bytes);
    // The file's text, UTF-8.
    std::string FileText() const;

    // The value of the first line of the name; empty when there is none.
    std::string Value(std::string_view name) const;
    bool Has(std::string_view name) const;
    // Sets the first line of the name, or adds one; an empty value removes the line.
    void SetValue(std::string_view name, std::string_view value);
    bool Empty() const { return FLines.empty(); }
    const std::vector<TLine>& Lines() const { return FLines; }

  private:
    std::vector<TLine> FLines;
};

// The values of one form to be saved, from the form cache.
TFormValues FormValuesOf(const TFormState& form);
// The changes that put the saved values back into form number formIndex of the page.
std::vector<TFormFieldUpdate> FormUpdatesFrom(const TFormState& form, int32_t formIndex,
                                              const TFormValues& values);

// Saves every kept form of the page: a form file holding no value is deleted. Every form is
// tried; raises EFormFileError naming those that could not be written or deleted.
void SaveFormFields(const std::string& folder, TBookID book, const std::vector<TFormState>& forms);
// The changes that restore every kept form that has a file. A file that cannot be read is left
// as it is and logged; the other forms are restored.
std::vector<TFormFieldUpdate> RestoreFormFields(const std::string& folder, TBookID book,
                                                const std::vector<TFormState>& forms);

}  // namespace orinthe
