/*
 * Rules on which navigations the editor's page may make, how its document is saved and how a paste
 * is sized up. A navigation goes through IsOwnNavigation first, and one it turns down can go to
 * LinkNavigation; both compare addresses in the one spelling that Normal gives. RunEditorSave
 * chains the save: the read-only question, then the write, with the outcome handed to a callback
 * because the answer may come later. No state is kept between calls.
 */
#include "reading/Editing/Core/EditorRules.h"

#include <algorithm>
#include <filesystem>

#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "platform/Files.h"
#include "reading/Pages/Core/HTMLFilters.h"

namespace orinthe {

namespace {

constexpr std::string_view kBlank = "about:blank";
constexpr std::string_view kFileScheme = "file://";

// One spelling of an address: a file address as its decoded, normal path; a path as itself.
std::string Normal(std::string_view url) {
    // The scheme is matched in any letter case. An address that is neither a file address nor an
    // absolute path is returned untouched, so it is later compared letter for letter.
    if (url.size() >= kFileScheme.size() &&
        SameTextNoCase(url.substr(0, kFileScheme.size()), kFileScheme))
        url.remove_prefix(kFileScheme.size());
    else if (url.empty() || url.front() != '/')
        return std::string(url);
    return std::filesystem::path(PercentDecode(url)).lexically_normal().string();
}

bool SameAddress(std::string_view a, std::string_view b) {
    // Without the tests for empty, an empty address would equal a PendingUrl that is not set.
    return !a.empty() && !b.empty() && Normal(a) == Normal(b);
}

bool IsBlankPage(std::string_view url) {
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    return SameTextNoCase(url, kBlank);
}

}  // namespace

bool IsOwnNavigation(std::string_view url, const TEditorNavState& state, TEditorNavigation& nav) {
    // Kind is enAllow after the reset, whatever is returned, so a caller must go by the result and
    // not by nav.Kind.
    nav = {};
    if (SameTextNoCase(url, kBlank)) {
        nav.Blank = true;
        return true;
    }
    if (SameAddress(url, state.DocumentUrl)) {
        nav.ClearsPending = true;
        return true;
    }
    if (SameAddress(url, state.PendingUrl)) {
        nav.ClearsPending = true;
        return true;
    }
    return false;
}

TEditorNavigation LinkNavigation(std::string_view url, const TEditorNavState& state) {
    TEditorNavigation nav;
    const size_t hash = url.find('#');
    if (hash != std::string_view::npos) {
        const std::string_view before = url.substr(0, hash);
        if (before.empty() || IsBlankPage(before) || SameAddress(before, state.DocumentUrl)) {
            nav.Kind = TEditorNavKind::enAnchor;
            nav.Anchor = std::string(url.substr(hash + 1));
            return nav;
        }
    }
    // Another page, with "#" or not: going there would put it in place of the edited document,
    // and a later save would write it over the user's file.
    nav.Kind = TEditorNavKind::enLinkClick;
    return nav;
}

std::string EditorFileBytes(std::string_view html) {
    return "\xEF\xBB\xBF" + EncodeUTF8AsCharRefs(html);
}

bool EditorFileReadOnly(const std::string& fileName) {
    // A file that does not exist yet counts as writable, so a first save asks nothing.
    return platform::FileExists(fileName) && platform::IsReadOnly(fileName);
}

bool MakeEditorFileWritable(const std::string& fileName) {
    return platform::SetReadOnlyFlag(fileName, false);
}

std::string WriteEditorFile(const std::string& fileName, std::string_view html) {
    int32_t stage = 1;
    try {
        const std::string bytes = EditorFileBytes(html);
        stage = 3;
        platform::WriteFileAtomic(fileName, bytes);
        return {};
    } catch (const std::exception& e) {
        AddAppLog(std::string(e.what()) + " happened after SaveToFile line #" +
                  std::to_string(stage));
        // An empty result means success to the callers, so an exception without a message must
        // still give some text.
        return e.what()[0] != 0 ? e.what() : "The document could not be saved.";
    }
}

TSavePrompts PrompterSavePrompts(IUserPrompter& prompter) {
    // Both functions hold the prompter by reference, so it must outlive them and their copies. The
    // answer is given before Ask returns.
    return {[&prompter](const std::string& question, std::function<void(bool)> answer) {
                answer(prompter.Ask(TPromptKind::pkConfirmation, question,
                                    TPromptButtons::pbOKCancel,
                                    TPromptAnswer::paCancel) == TPromptAnswer::paOK);
            },
            [&prompter](const std::string& message) {
                prompter.ShowMessage(TPromptKind::pkError, message);
            }};
}

void WhenEditorFileWritable(const std::string& fileName, const TSavePrompts& prompts,
                            std::function<void(bool writable)> then) {
    // A writable file gets its answer before this function returns. For a read-only one, Ask must
    // be set, while Tell may be empty.
    if (!EditorFileReadOnly(fileName)) return then(true);
    prompts.Ask(FormatText(kEditorReadOnlyText, fileName),
                [fileName, tell = prompts.Tell, then = std::move(then)](bool ok) {
                    if (!ok) return then(false);
                    if (!MakeEditorFileWritable(fileName)) {
                        if (tell) tell(kEditorNotWritableText);
                        return then(false);
                    }
                    then(true);
                });
}

bool WriteEditorFileTelling(const std::string& fileName, std::string_view html,
                            const TSavePrompts& prompts) {
    const std::string error = WriteEditorFile(fileName, html);
    if (error.empty()) return true;
    if (prompts.Tell) prompts.Tell(error);
    return false;
}

void RunEditorSave(const std::string& fileName, const std::string& html,
                   const TSavePrompts& prompts, std::function<void(bool saved)> done) {
    WhenEditorFileWritable(fileName, prompts, [fileName, html, prompts, done](bool writable) {
        // When writable is false the write is skipped, and done still hears false.
        done(writable && WriteEditorFileTelling(fileName, html, prompts));
    });
}

TPasteWay ClassifyPaste(int64_t largestChars, int64_t textChars) {
    // Both limits are inclusive: 262144 characters of text still go to the engine and 262145 go in
    // as plain lines. A 5 MB picture with little text stays with the engine, since only textChars
    // counts for that choice.
    if (std::max(largestChars, textChars) > kPasteLimitChars) return TPasteWay::pwRefused;
    return textChars > kEnginePasteChars ? TPasteWay::pwPlainText : TPasteWay::pwEngine;
}

std::string PasteTooLargeText(int64_t chars, TPasteSource source) {
    const auto megabytes = [](int64_t n) {
        // Adding half a megabyte before the division rounds to the nearest one: 9000000 gives 9,
        // where plain division would give 8.
        return std::to_string((n + 512 * 1024) / (1024 * 1024));
    };
    const char* what = source == TPasteSource::psDrop        ? "The drop"
                       : source == TPasteSource::psSelection ? "The selection"
                                                             : "The clipboard";
    return std::string(what) + " holds about " + megabytes(chars) +
           " MB of text; the editor takes at most " + megabytes(kPasteLimitChars) +
           " MB in one paste. Nothing was pasted.";
}

bool PasteOffered(const std::vector<std::string>& formats) {
    // Only "text/plain" may carry parameters, as in "text/plain;charset=utf-8"; the other text
    // types must match exactly.
    return std::any_of(formats.begin(), formats.end(), [](const std::string& f) {
        return f == "text/plain" || f.starts_with("text/plain;") || f == "text/html" ||
               f == "text/uri-list" || f.starts_with("image/");
    });
}

}  // namespace orinthe
