// The form cache's value types: the forms of a page and their fields as the page reports them,
// and the changes a view makes to them. Plain values without Qt, so that the logic over them
// (keeping what a reader typed into a book page) builds and tests without a display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orinthe {

struct TFormOption {
    std::string Value;
    std::string Text;
    bool Selected = false;
};

// One field of a form: INPUT, TEXTAREA or SELECT, tag and type in upper case.
struct TFormField {
    std::string Tag;
    std::string Type;
    std::string Name;
    std::string Value;
    bool Checked = false;
    std::vector<TFormOption> Options;
};

// A form and its fields, the INPUT fields first, then TEXTAREA, then SELECT, each in document
// order. Fields are addressed by their index in this list.
struct TFormState {
    std::string Name;
    std::vector<TFormField> Fields;
};

// A change of one form field, for SetFormFields.
struct TFormFieldUpdate {
    int32_t Form = 0;
    int32_t Field = 0;
    std::string Value;                  // INPUT TEXT, TEXTAREA
    bool Checked = false;               // INPUT RADIO, CHECKBOX
    std::vector<bool> SelectedOptions;  // SELECT
};

}  // namespace orinthe
