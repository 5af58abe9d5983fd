// Reminders: fixed information messages the user can switch off with "Don't show this message
// again". The switches live in the current desktop's category "Reminders", one Boolean per
// message named like the message ("rmReplaceBook"); true means the message is not shown again,
// and a missing key or an unreadable file reads as false. The dialog is shell/Dialogs/AppDialogs.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

class IPropertyCategory;

enum class TReminderMessage : uint8_t {
    rmModeratedPost,
    rmActivePost,
    rmDocWontBeIndexed,
    rmMyDownloads,
    rmLibraryWizardDoneMsg,
    rmPendingBookInstalls,
    rmReplaceBook,
};

std::string ReminderKey(TReminderMessage message);
std::string ReminderText(TReminderMessage message);

// Whether the user switched the message off; a category that cannot be read gives false.
bool ReminderSwitchedOff(IPropertyCategory& reminders, TReminderMessage message);
// After the box closed: OK with the box checked switches the message off; the close box never
// does.
void ReminderClosed(IPropertyCategory& reminders, TReminderMessage message, bool closedWithOK,
                    bool dontShowChecked);

}  // namespace orinthe
