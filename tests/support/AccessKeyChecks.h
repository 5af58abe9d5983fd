// What is wrong with the access keys of a shown window, as the program keys it: two controls
// shown together with one key, or a shown captioned button or labelled field without one. The
// Tab tables (support/TabOrders.h) ask it on every page they go round.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QTabBar>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "ui/AccessKeys.h"

namespace orinthe::test {

namespace access_keys {

inline std::string Named(const QWidget* w, const QString& caption) {
    return std::string(w->metaObject()->className()) + " \"" + caption.toStdString() + "\"";
}

inline bool HasKeyCharacter(const QString& caption) {
    for (QChar c : caption)
        if (c.isLetterOrNumber()) return true;
    return false;
}

}  // namespace access_keys

// Empty when every key is its own; else the doubled keys with their owners, and the controls
// without a key.
inline std::string AccessKeyFaults(QWidget* window) {
    using namespace access_keys;
    AssignAccessKeys(*window);
    std::map<QChar, std::vector<std::string>> owners;
    std::string missing;
    const auto take = [&](const QWidget* w, const QString& caption, bool needsKey) {
        const QChar key = AccessKeyOf(caption);
        if (!key.isNull())
            owners[key].push_back(Named(w, caption));
        else if (needsKey && HasKeyCharacter(caption))
            missing += (missing.empty() ? "" : ", ") + Named(w, caption);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || w->objectName().startsWith(QLatin1String("qt_")) ||
            !w->isVisibleTo(window))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            take(w, button->text(), true);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy() && label->textFormat() != Qt::RichText) take(w, label->text(), true);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            take(w, group->title(), false);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) take(w, tabs->tabText(i), false);
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* action : bar->actions()) take(w, action->text(), false);
        }
    }
    std::string faults;
    for (const auto& [key, names] : owners) {
        if (names.size() < 2) continue;
        faults += (faults.empty() ? "" : "; ") + ("\"" + QString(key).toStdString() + "\" on ");
        for (size_t i = 0; i < names.size(); ++i) faults += (i ? " and " : "") + names[i];
    }
    if (!missing.empty()) faults += (faults.empty() ? "" : "; ") + ("no key: " + missing);
    return faults;
}

}  // namespace orinthe::test
