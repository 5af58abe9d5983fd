/*
 * Gives each reminder its stored key and its text, and reads and writes the switch that silences
 * it. Both reading and writing go through ReminderKey, so they agree on the name. A caller asks
 * ReminderSwitchedOff before showing the message and reports the outcome to ReminderClosed
 * afterwards.
 */
#include "shell/Dialogs/Core/Reminders.h"

#include <exception>

#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

// The strings are keys in the user's stored settings: changing one would bring back a message the
// user had switched off. They are spelled out because C++ does not give an enumerator's name at
// run time.
std::string ReminderKey(TReminderMessage message) {
    switch (message) {
        case TReminderMessage::rmModeratedPost:
            return "rmModeratedPost";
        case TReminderMessage::rmActivePost:
            return "rmActivePost";
        case TReminderMessage::rmDocWontBeIndexed:
            return "rmDocWontBeIndexed";
        case TReminderMessage::rmMyDownloads:
            return "rmMyDownloads";
        case TReminderMessage::rmLibraryWizardDoneMsg:
            return "rmLibraryWizardDoneMsg";
        case TReminderMessage::rmPendingBookInstalls:
            return "rmPendingBookInstalls";
        case TReminderMessage::rmReplaceBook:
            return "rmReplaceBook";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers
    // that check enum switches can report a new message without a case.
    return {};
}

// A new message needs a case here as well as in ReminderKey; without one its text is empty.
std::string ReminderText(TReminderMessage message) {
    switch (message) {
        case TReminderMessage::rmModeratedPost:
            return "Your message will be available for reading after it is approved by the group "
                   "moderator.";
        case TReminderMessage::rmActivePost:
            return "Your message has been posted, but will not be visible to you until you press "
                   "the Refresh button.";
        case TReminderMessage::rmDocWontBeIndexed:
            return "Please note that if you save your document outside of the \"MyDocuments\" "
                   "folder, it will not show up in your library, nor be searchable.";
        case TReminderMessage::rmMyDownloads:
            return "Please note that if you save this file outside of the \"MyDownloads\" "
                   "folder, it will not be available from the library.";
        case TReminderMessage::rmLibraryWizardDoneMsg:
            return "The books the Library Optimization Wizard removed now show in the library as "
                   "missing books. The library view options (the checkmark button at the top of "
                   "the library window) show or hide missing books.";
        case TReminderMessage::rmPendingBookInstalls:
            return "You can install the remaining books at a later time by clicking the Options "
                   "menu, and selecting Resume Downloads.";
        case TReminderMessage::rmReplaceBook:
            return "The previous version of this book, along with any notes, highlighting and "
                   "bookmarks, has been backed up. You can revert to the previous version by "
                   "right-clicking on the book in the library.";
    }
    return {};
}

bool ReminderSwitchedOff(IPropertyCategory& reminders, TReminderMessage message) {
    // A failed read counts as not switched off: showing a message once too often costs less than
    // hiding it, and a reminder should not stop the command it belongs to.
    try {
        return reminders.ReadBool(ReminderKey(message), false);
    } catch (const std::exception&) {
        return false;
    }
}

void ReminderClosed(IPropertyCategory& reminders, TReminderMessage message, bool closedWithOK,
                    bool dontShowChecked) {
    // Only true is ever written, so an unchecked box leaves the stored value as it was. Unlike the
    // read, a failing write is not caught here and its exception reaches the caller.
    if (closedWithOK && dontShowChecked) reminders.WriteBool(ReminderKey(message), true);
}

}  // namespace orinthe
