/*
 * Holds the document window's decisions as plain functions over names, flags, link parameters and
 * file text, so the window only has to carry out the result. The path helpers compare text and do
 * not look at the disk, apart from the replace question, which resolves a link.
 * DocumentTextWithHits is the loading path: it reads the file, marks the search hits and ends in
 * DocumentTextForEditing. The publish checks form a chain of callbacks (saved, compiled, logged
 * in, author and title filled in), and each link starts the next one only after a good result. No
 * state is kept between calls; the checks carry theirs in the shared host and the captured publish
 * function.
 */
#include "community/Documents/Core/DocumentWindowRules.h"

#include <charconv>
#include <filesystem>

#include "engine/Books/FileOpeners.h"
#include "engine/Documents/DocReaders.h"
#include "engine/Index/IDXUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"
#include "reading/Frames/Core/DocFrames.h"

namespace orinthe {

namespace {

// Appended to both "not entered" messages in CheckDocumentInfo, so it starts with its own line
// breaks.
constexpr const char* DocInfoHint =
    "\r\n\nTo correct the document info, select the Info button from the word processor toolbar.";

}  // namespace

// Only the last extension goes: "/docs/a.b.html" gives "a.b". A name whose only dot comes first,
// such as ".html", gives an empty string.
std::string DocumentShortName(const std::string& fileName) {
    if (fileName == UntitledDocument) return fileName;
    const size_t slash = fileName.find_last_of('/');
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// Compares path parts, not characters, so "/docs2/a.html" is not inside "/docs": its relative path
// starts with "..". Both paths are normalised first, which makes "/docs/x/../a.html" count as
// "/docs/a.html". Links are not followed. An absolute path against a relative one has no relative
// form and counts as outside.
bool IsInsideFolder(const std::string& fileName, const std::string& folder) {
    if (folder.empty() || fileName.empty()) return false;
    const auto file = std::filesystem::path(fileName).lexically_normal();
    const auto base = std::filesystem::path(folder).lexically_normal();
    const auto relative = file.lexically_relative(base);
    return !relative.empty() && *relative.begin() != "..";
}

std::string SaveAsFileName(const std::string& folder, const std::string& typed,
                           const std::string& defaultSuffix) {
    std::string file = typed;
    // An absolute name typed by the user ignores the folder.
    if (file.empty() || file.front() != '/') file = platform::WithTrailingSlash(folder) + file;
    const size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    // The search for a dot starts at the second character, so a leading dot is no extension:
    // "notes" becomes "notes.html", ".notes" becomes ".notes.html" and "a.b" stays. An empty name,
    // left by a path that ends in a slash, gets no suffix.
    if (!defaultSuffix.empty() && !name.empty() && name.find('.', 1) == std::string::npos)
        file += "." + defaultSuffix;
    return file;
}

std::string DocumentCaption(const std::string& fileName, const std::string& myDocuments) {
    // Being inside the folder is checked first, so the relative path below can never start with
    // "..". For example "/docs/a/b.html" under "/docs" shows as "a/b.html".
    if (fileName == UntitledDocument || !IsInsideFolder(fileName, myDocuments)) return fileName;
    return std::filesystem::path(fileName)
        .lexically_normal()
        .lexically_relative(std::filesystem::path(myDocuments).lexically_normal())
        .string();
}

std::string DocumentContentURL(const std::string& fileName) {
    if (fileName.empty() || fileName == UntitledDocument) return {};
    return "EDIT:" + fileName;
}

// Either flag is enough. The document properties dialog raises ForceModified, so a change made
// there is asked about like typed text.
TSaveChangesStep SaveChangesStep(bool modified, bool forceModified) {
    return modified || forceModified ? TSaveChangesStep::scsAsk : TSaveChangesStep::scsGoOn;
}

std::string SaveChangesQuestion(const std::string& shortName) {
    return "Do you want to save the changes you made to " + shortName + "?";
}

// Whatever is neither Yes nor Cancel discards the changes, so a caller must turn a box closed
// without a choice into paCancel, as the window's AskQuestion does.
TSaveChangesAction SaveChangesAction(TPromptAnswer answer) {
    switch (answer) {
        case TPromptAnswer::paYes:
            return TSaveChangesAction::scaSave;
        case TPromptAnswer::paCancel:
            return TSaveChangesAction::scaStay;
        default:
            return TSaveChangesAction::scaDiscard;
    }
}

std::string ReplaceFileQuestion(const std::string& fileName) {
    std::string place = fileName;
    std::error_code ec;
    // With the error code given, a failed look-up counts as "no link" instead of throwing, and the
    // question then names the file as it was passed.
    if (std::filesystem::is_symlink(fileName, ec))
        place = platform::RealPath(platform::WriteTarget(fileName)).value_or(fileName);
    return "The file " + place + " already exists. Do you want to replace the existing file?";
}

std::string HighlightsParam(const TParamLines& params) {
    return GetParamValue(params, "hl");
}

TDocumentParamActions DocumentParamActions(const TParamLines& params,
                                           const std::string& lastHighlights) {
    TDocumentParamActions actions;
    const std::string sec = Trimmed(GetParamValue(params, "sec"));
    int32_t section = -1;
    // The whole text must be a number that fits: "12" gives "fsxf12", while "12a", an empty text
    // or an overflowing number resets the section to -1. A negative number parses but fails the
    // test for zero or more below.
    const auto [end, error] = std::from_chars(sec.data(), sec.data() + sec.size(), section);
    if (sec.empty() || error != std::errc() || end != sec.data() + sec.size()) section = -1;
    if (section >= 0) actions.SectionAnchor = "fsxf" + std::to_string(section);
    actions.ViewAnchor = GetParamValue(params, "idview");
    // Changed highlights alone reload nothing; without "idview" the flag stays false.
    if (!actions.ViewAnchor.empty()) actions.Reload = HighlightsParam(params) != lastHighlights;
    return actions;
}

// A correction of upper or lower case alone counts as no change, and the window then leaves the
// document untouched.
bool DocumentInfoChanged(const TDocumentInfo& info, const std::string& author,
                         const std::string& title) {
    return !SameTextFolded(info.Author, author) || !SameTextFolded(info.Title, title);
}

std::string DocumentTextForEditing(std::string bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // The mark contradicts a windows-1252 declaration, under which its three bytes would count as
    // characters of the text. A document that declares another character set keeps its mark.
    if (bytes.starts_with(bom) && THTMLDocument(bytes).Charset() == "windows-1252")
        bytes.erase(0, bom.size());
    return bytes;
}

// Only a file that cannot be opened stops the load. Unreadable hits and hits that do not fit are
// logged and replaced by an empty list, because a stale link must not keep the user from the
// document.
std::string DocumentTextWithHits(const std::string& fileName, const TBookID& bookID,
                                 const std::string& hitText) {
    TDocReader reader(0);
    try {
        reader.Open(fileName, NewFileOpener(), bookID);
    } catch (const EDocumentOpenError&) {
        throw std::runtime_error("The file " + fileName +
                                 " cannot be edited: it has no \"<head>\" or \"<body>\".");
    } catch (const std::exception& e) {
        throw std::runtime_error("The file " + fileName + " could not be read: " + e.what());
    }
    reader.SetSearchTermHiLiteOn(DocHitStartMarkup);
    reader.SetSearchTermHiLiteOff(DocHitEndMarkup);
    const TOccurrenceList none(bookID);
    TOccurrenceList hits(bookID);
    try {
        TextToOccurrenceList(hitText, hits);
    } catch (const std::exception& e) {
        AddAppLog("The search hits of " + fileName + " could not be read: " + e.what());
        // Replaces the whole list, so hits read before the error do not remain half applied.
        hits = none;
    }
    // The text is assigned only once both head and body have been produced, so a failure in the
    // middle leaves nothing of the first attempt in it.
    std::string text;
    try {
        reader.SetHitList(&hits);
        text = reader.GetPageHead(0, "", "") + reader.GetHitsText(hits, true, false);
    } catch (const std::exception& e) {
        // Hits of an older copy of the document: it shows without them.
        AddAppLog("The search hits of " + fileName + " do not fit the document: " + e.what());
        // The reader was given the address of the old list, so it has to be pointed at the empty
        // one before the second pass. An error in that pass is not caught here and goes to the
        // caller.
        reader.SetHitList(&none);
        text = reader.GetPageHead(0, "", "") + reader.GetHitsText(none, true, false);
    }
    reader.Close();
    return DocumentTextForEditing(std::move(text));
}

std::string IndexFailureMessage(const std::string& fileName) {
    return FormatText(
        "Orinthe was unable to hyperlink scripture references or create a searchable index for "
        "this file (%s), due to errors in the HTML markup. You can click on the link below for "
        "more information.",
        fileName);
}

namespace {

// Checks 5-7, once the user is a registered screen name.
void CheckDocumentInfo(IPublishCheckHost& host, const TPublishGoOn& publish) {
    IUserPrompter& prompter = UserPrompter();
    // Read once: the author compared below and the information handed to publish are the same,
    // even if the answer comes much later.
    const TDocumentInfo info = host.ReadDocumentInfo();
    if (Trimmed(info.Author).empty()) {
        prompter.OpenMessage(TPromptKind::pkInformation,
                             std::string("The Author name has not been entered.") + DocInfoHint);
        return;
    }
    if (Trimmed(info.Title).empty()) {
        prompter.OpenMessage(TPromptKind::pkInformation,
                             std::string("The document Title has not entered.") + DocInfoHint);
        return;
    }
    const std::string fullName = host.UserFullName();
    if (SameTextFolded(fullName, info.Author)) {
        publish(info);
        return;
    }
    // The answer arrives after this function has returned, so the callback holds copies of the
    // information and of publish, and does not touch the host reference.
    prompter.OpenQuestion(
        TPromptKind::pkConfirmation,
        FormatText("Your Community Screen Name is registered to \"%s\", but this document has "
                   "\"%s\" as the author name. Would you like to continue anyway?",
                   fullName, info.Author),
        TPromptButtons::pbYesNo, TPromptAnswer::paNo, [info, publish](TPromptAnswer answer) {
            if (answer == TPromptAnswer::paYes) publish(info);
        });
}

// Checks 4-7, once the document is compiled.
void CheckCompiledDocument(const std::shared_ptr<IPublishCheckHost>& host,
                           const TPublishGoOn& publish) {
    IUserPrompter& prompter = UserPrompter();
    // The guest is turned away, while an ID below zero (nobody logged in) leads to the log-in
    // question further down.
    if (host->UserID() == 0) {
        prompter.OpenMessage(TPromptKind::pkInformation,
                             "You can not publish to the Community Library when you are logged in "
                             "as Guest. Please log in under a validated screen name.");
        return;
    }
    if (host->UserID() > 0) {
        CheckDocumentInfo(*host, publish);
        return;
    }
    prompter.OpenQuestion(
        TPromptKind::pkConfirmation,
        "You must be logged in with your Community Screen Name before you can publish to the "
        "Community Library. Would you like to log in now?",
        TPromptButtons::pbYesNo, TPromptAnswer::paNo, [host, publish](TPromptAnswer answer) {
            if (answer != TPromptAnswer::paYes) return;
            // OK in the dialog is not enough. The user ID is asked again, and a log-in that leaves
            // it at zero or below ends the checks without a message.
            host->ExecuteLogin([host, publish](bool ok) {
                if (ok && host->UserID() > 0) CheckDocumentInfo(*host, publish);
            });
        });
}

// Checks 3-7, once the document is saved.
void CheckSavedDocument(const std::shared_ptr<IPublishCheckHost>& host,
                        const TPublishGoOn& publish) {
    const std::string fileName = host->FileName();
    host->IndexDocument(fileName, [host, publish, fileName](bool indexed) {
        if (indexed)
            CheckCompiledDocument(host, publish);
        else
            host->ShowIndexFailure(fileName);
    });
}

}  // namespace

// The host is shared with every callback of the chain and so lives until the last pending answer
// is done or dropped. A new document with text passes the first test, goes through the save
// question and then joins the path of an unchanged file.
void RunPublishChecks(std::shared_ptr<IPublishCheckHost> host, TPublishGoOn publish) {
    IUserPrompter& prompter = UserPrompter();
    // 1-2: something saved to publish.
    if (host->FileName() == UntitledDocument && !host->HasChanges()) {
        prompter.OpenMessage(TPromptKind::pkInformation, "You cannot publish an empty document.");
        return;
    }
    if (!host->HasChanges()) {
        CheckSavedDocument(host, publish);
        return;
    }
    prompter.OpenQuestion(TPromptKind::pkConfirmation,
                          "You must save the document before it can be published. Save now?",
                          TPromptButtons::pbYesNo, TPromptAnswer::paNo,
                          [host, publish](TPromptAnswer answer) {
                              if (answer != TPromptAnswer::paYes) return;
                              // Changes are checked again after the save, because the user may
                              // have typed while it ran. The checks stop then, as the file no
                              // longer matches the editor.
                              host->SaveDocument([host, publish](bool saved) {
                                  if (saved && !host->HasChanges())
                                      CheckSavedDocument(host, publish);
                              });
                          });
}

}  // namespace orinthe
