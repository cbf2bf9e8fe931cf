/*
 * Sets a window's title and, on X11, makes an empty title really empty. setWindowCaption hands the
 * text to Qt. For an empty caption, emptyX11Title then overwrites the window's _NET_WM_NAME and
 * WM_NAME properties with zero-length values over the application's xcb connection.
 */
#include "window_caption.h"

#include <QGuiApplication>
#include <QString>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    // A blocking round trip to the server; a missing reply gives XCB_ATOM_NONE. The reply is
    // malloc'd by xcb, hence free.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// Qt has just written the program's name into both title properties: empty them again.
void emptyX11Title(const QWidget &window) {
    // Other platforms may answer for X11 too (offscreen does, without a connection).
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window.internalWinId()) return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    const xcb_atom_t netName = internAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    // _NET_WM_NAME is skipped if either atom could not be interned; WM_NAME and STRING are
    // predefined atoms that need no lookup.
    if (netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netName, utf8, 8, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    // Sends the requests now instead of leaving them buffered.
    xcb_flush(connection);
}

} // namespace

void setWindowCaption(QWidget &window, const QString &caption) {
    window.setWindowTitle(caption);
    // Must follow setWindowTitle, which writes the program's name, or Qt's name would overwrite
    // the emptied properties.
    if (caption.isEmpty()) emptyX11Title(window);
}
