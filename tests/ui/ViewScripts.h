// Running a script in a browser view's bridge world and waiting for its value, for the tests of
// the layers that show pages. Used on the GUI thread of a test.
#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QTest>

#include <string>
#include <vector>

#include "ui/BrowserView.h"
#include "support/Waits.h"

namespace orinthe::test {

inline constexpr int kPageWaitMs = kDeadlineMs;

inline QJsonValue EvalInView(TBrowserView& view, const QString& script) {
    bool done = false;
    QJsonValue result;
    view.RunScript(script, [&](const QJsonValue& v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return done; }, kPageWaitMs)) << qPrintable(script);
    return result;
}

// A script whose value is a list of texts.
inline std::vector<std::string> EvalTexts(TBrowserView& view, const QString& script) {
    std::vector<std::string> texts;
    for (const QJsonValue& v : EvalInView(view, script).toArray())
        texts.push_back(v.toString().toStdString());
    return texts;
}

}  // namespace orinthe::test
