/*
 * Turns a Qt window on X11 into a target for whole frames. forWindow first checks the platform,
 * the connection and the device pixel ratio. It then asks the server for the window's geometry and
 * attributes and checks that the window's visual, pixel format and byte order match
 * QImage::Format_RGB32 exactly; anything else yields null. The object it returns holds a graphics
 * context made for that window. put sends one image per PutImage request and flushes it without
 * waiting for a reply.
 */
#include "x11_frame_output.h"

#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// xcb hands its replies back as malloc'd blocks, so they are released with free rather than
// delete.
template <typename Reply> struct FreeReply {
    void operator()(Reply *reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

// Walks every screen, every allowed depth and every visual of the setup, and returns the first
// visual whose id matches, or null when none does.
const xcb_visualtype_t *findVisual(const xcb_setup_t *setup, xcb_visualid_t id) {
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == id) return visuals.data;
    return nullptr;
}

// Whether pixels of `depth` travel as 32-bit words in the server's byte order.
bool thirtyTwoBitPixels(const xcb_setup_t *setup, uint8_t depth) {
    // The first pixmap format listed for the depth decides. A depth that has no listed format
    // gives false.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    return false;
}

} // namespace

// Every failed check returns null, so callers must handle having no output at all.
std::unique_ptr<X11FrameOutput> X11FrameOutput::forWindow(QWindow &window) {
    // Other platforms may answer for X11 too (offscreen does, without a connection).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    // Only at a ratio of 1 does one image pixel cover one window pixel.
    if (!connection || window.devicePixelRatio() != 1.0) return nullptr;
    const auto id = static_cast<xcb_window_t>(window.winId());

    // Each reply is awaited in turn. A failed query yields a null reply, and then no output is
    // made.
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, id), nullptr));
    if (!geometry || !attributes) return nullptr;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_visualtype_t *visual = findVisual(setup, attributes->visual);
    // QImage::Format_RGB32 is 0xffRRGGBB in the host's byte order.
    const bool serverOrderIsHostOrder = (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) ==
                                        (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    // The image's bytes go to the server unchanged, so the window must take 8-bit red, green and
    // blue in 32-bit words, in the bit positions Format_RGB32 uses and in the host's byte order.
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xff0000 ||
        visual->green_mask != 0xff00 || visual->blue_mask != 0xff ||
        !thirtyTwoBitPixels(setup, geometry->depth) || !serverOrderIsHostOrder)
        return nullptr;
    return std::unique_ptr<X11FrameOutput>(new X11FrameOutput(connection, id, geometry->depth));
}

// The maximum request length comes in 4-byte units and is turned into bytes here. The GC id is
// generated on the client, and the GC is created on the window with default values.
X11FrameOutput::X11FrameOutput(xcb_connection_t *connection, uint32_t window, uint8_t depth)
    : connection_(connection), window_(window), gc_(xcb_generate_id(connection)), depth_(depth),
      largestRequest_(uint64_t{xcb_get_maximum_request_length(connection)} * 4) {
    xcb_create_gc(connection_, gc_, window_, 0, nullptr);
}

// Without a running application the GC is not freed.
X11FrameOutput::~X11FrameOutput() {
    // The connection closes with the application.
    if (!QGuiApplication::instance()) return;
    xcb_free_gc(connection_, gc_);
    xcb_flush(connection_);
}

// For example, a 320×32 frame is 40960 bytes; with the 24-byte header, 40984 must not exceed
// largestRequest_, or put returns false and sends nothing.
bool X11FrameOutput::put(const QImage &image, QPoint at) {
    const auto bytes = static_cast<uint64_t>(image.sizeInBytes());
    // The request's header is 24 bytes.
    if (image.format() != QImage::Format_RGB32 || bytes + 24 > largestRequest_) return false;
    // Width and height are narrowed to the protocol's 16-bit fields and the position to signed 16
    // bits; the left pad is 0.
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  static_cast<uint16_t>(image.width()), static_cast<uint16_t>(image.height()),
                  static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()), 0, depth_,
                  static_cast<uint32_t>(bytes), image.constBits());
    // Flushing sends the request now, not when xcb's buffer next fills.
    xcb_flush(connection_);
    return true;
}
