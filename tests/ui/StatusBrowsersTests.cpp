/*
 * Checks that a status browser's view and bar can be found by name under their owner, and that
 * link hover signals alone set and clear the bar's message.
 */
#include "ui/StatusBrowsers.h"

#include <gtest/gtest.h>

#include <QStatusBar>
#include <QWidget>

#include "ui/BrowserView.h"

namespace orinthe {
namespace {

TEST(StatusBrowsers, TheBarShowsTheHoveredLinksAddressUntilTheMouseLeaves) {
    QWidget owner;
    const TStatusBrowser view = AddStatusBrowser(owner);
    EXPECT_EQ(owner.findChild<TBrowserView*>("Browser"), view.Browser);
    EXPECT_EQ(owner.findChild<QStatusBar*>("StatusBar"), view.StatusBar);
    EXPECT_FALSE(view.StatusBar->isSizeGripEnabled());
    TLinkHover hover;
    hover.Over = true;
    hover.Href = "b.html";
    hover.Url = "file:///books/b.html";
    // Emitted by hand, so no page has to load; the message is read without waiting.
    emit view.Browser->LinkHovered(hover);
    EXPECT_EQ(view.StatusBar->currentMessage(), "file:///books/b.html");
    hover.Over = false;
    emit view.Browser->LinkHovered(hover);
    EXPECT_TRUE(view.StatusBar->currentMessage().isEmpty());
}

}  // namespace
}  // namespace orinthe
