/*
 * Checks what SetNoBorderIcons does to a dialog, first in the window flags Qt keeps, then in the
 * properties an X server holds for the real window. The second test asks the server over Qt's own
 * connection, so it sees what the window manager sees. It skips itself without an X server, or
 * when no window manager publishes the allowed actions. Both end by closing the dialog with
 * Escape, the way out that needs no close box.
 */
#include "ui/BorderIcons.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QtGui/qguiapplication_platform.h>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "support/Waits.h"

namespace orinthe {
namespace {

TEST(BorderIcons, AWindowWithoutBorderIconsShowsItsTitleOnlyAndEscapeStillClosesIt) {
    QDialog dialog;
    SetNoBorderIcons(dialog);
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    for (Qt::WindowType icon :
         {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
          Qt::WindowCloseButtonHint, Qt::WindowContextHelpButtonHint})
        EXPECT_FALSE(flags & icon) << icon;
    dialog.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&dialog));
    // QDialog answers Escape with reject(), which hides the dialog and sets the result, so no
    // event loop has to run before the checks.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// On an X server (the test run under Xvfb with openbox): the window tells the manager it may
// only be moved and wants a border without a title bar, so openbox draws no title bar and none
// of its boxes, and the window shows its caption in a strip of its own.
TEST(BorderIcons, UnderOpenboxTheWindowShowsItsOwnCaptionAndNoBoxes) {
    // The interface is null when Qt does not run on X11, so it is tested before its connection is
    // used.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != "xcb" || !x11 || !x11->connection())
        GTEST_SKIP() << "not on an X server";
    xcb_connection_t* connection = x11->connection();
    // Asks the server for the number of a name; the 0 makes it create the atom if it is new. The
    // reply is allocated by xcb and freed here, and freeing a null one does nothing.
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    };
    // Reads a property as 32-bit values. The 64 counts 4-byte units, so at most 64 values come
    // back. A property that is absent or of another type gives an empty list, which the wait below
    // relies on.
    auto property = [&](xcb_window_t window, const char* name, xcb_atom_t type) {
        std::vector<uint32_t> values;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom(name), type, 0, 64), nullptr);
        if (reply) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // The length is in bytes: the five Motif values arrive as 20 bytes, and 20 / 4 gives
            // 5.
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
            std::free(reply);
        }
        return values;
    };
    QDialog dialog;
    dialog.setWindowTitle("Downloads");
    SetNoBorderIcons(dialog);
    dialog.resize(300, 200);
    dialog.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&dialog));
    const auto window = static_cast<xcb_window_t>(dialog.winId());
    // This property uses its own name as its type, so the same atom serves for both.
    const xcb_atom_t motif = atom("_MOTIF_WM_HINTS");
    // Flags (functions, decorations), functions (move), decorations (border).
    EXPECT_EQ(property(window, "_MOTIF_WM_HINTS", motif),
              (std::vector<uint32_t>{1 | 2, 4, 2, 0, 0}));
    const char* const allowedName = "_NET_WM_ALLOWED_ACTIONS";
    // The window manager sets this property in its own time, so being exposed is not enough; each
    // round of the wait asks the server again.
    if (!orinthe::test::WaitFor([&] { return !property(window, allowedName, XCB_ATOM_ATOM).empty(); }))
        GTEST_SKIP() << "no window manager tells the actions";
    const std::vector<uint32_t> actions = property(window, allowedName, XCB_ATOM_ATOM);
    for (const char* action :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_EQ(std::find(actions.begin(), actions.end(), atom(action)), actions.end()) << action;
    // Left, right, top, bottom: openbox's title bar (and its boxes) would make the top the widest.
    const std::vector<uint32_t> frame = property(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(frame.size(), 4u);
    // A plain border is as wide on top as on the left, say 1 and 1; a title bar would make it
    // something like 20 and 1.
    EXPECT_EQ(frame[2], frame[0]) << "openbox drew a title bar";
    const auto* caption = dialog.findChild<QLabel*>(kOwnCaptionName);
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), "Downloads");
    // The strip spans the full width at the very top, and the contents start right below it, so
    // the dialog's own widgets are not covered.
    EXPECT_EQ(caption->geometry(), QRect(0, 0, dialog.width(), caption->height()));
    EXPECT_EQ(dialog.contentsRect().top(), caption->height());
    // No events are processed between this call and the check, so the caption has to follow the
    // title within the call itself.
    dialog.setWindowTitle("Please Read");
    EXPECT_EQ(caption->text(), "Please Read");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace orinthe
