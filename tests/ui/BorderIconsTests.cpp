#include "ui/BorderIcons.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QtGui/qguiapplication_platform.h>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// On an X server (the test run under Xvfb with openbox): the window tells the window manager it
// may be moved only, and the manager offers no maximising (openbox keeps minimise and close
// boxes whatever a window asks).
TEST(BorderIcons, OnAnXServerTheWindowMayOnlyBeMovedAndIsNotMaximised) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != "xcb" || !x11 || !x11->connection())
        GTEST_SKIP() << "not on an X server";
    xcb_connection_t* connection = x11->connection();
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    };
    auto property = [&](xcb_window_t window, const char* name, xcb_atom_t type) {
        std::vector<uint32_t> values;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom(name), type, 0, 64), nullptr);
        if (reply) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
            std::free(reply);
        }
        return values;
    };
    QDialog dialog;
    SetNoBorderIcons(dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const auto window = static_cast<xcb_window_t>(dialog.winId());
    const xcb_atom_t motif = atom("_MOTIF_WM_HINTS");
    // Flags (functions, decorations), functions (move), decorations (border, title).
    EXPECT_EQ(property(window, "_MOTIF_WM_HINTS", motif),
              (std::vector<uint32_t>{1 | 2, 4, 2 | 8, 0, 0}));
    const char* const allowedName = "_NET_WM_ALLOWED_ACTIONS";
    if (!QTest::qWaitFor([&] { return !property(window, allowedName, XCB_ATOM_ATOM).empty(); }))
        GTEST_SKIP() << "no window manager tells the actions";
    const std::vector<uint32_t> actions = property(window, allowedName, XCB_ATOM_ATOM);
    for (const char* action :
         {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_EQ(std::find(actions.begin(), actions.end(), atom(action)), actions.end()) << action;
}

}  // namespace
}  // namespace orinthe
