// Puts frames straight onto a window of the X display, one request each, past the toolkit's
// backing store: no repaint of the widget or of anything behind it, no round trip to the server.
// Made only where the window takes the frame's pixels as they are.
#pragma once

#include <QPoint>

#include <cstdint>
#include <memory>

class QImage;
class QWindow;
struct xcb_connection_t;

class X11FrameOutput {
  public:
    // For `window` when the program runs on X11 at one device pixel per pixel and the window takes
    // 32-bit true-colour pixels laid out as QImage::Format_RGB32; null otherwise.
    static std::unique_ptr<X11FrameOutput> forWindow(QWindow &window);
    ~X11FrameOutput();
    X11FrameOutput(const X11FrameOutput &) = delete;
    X11FrameOutput &operator=(const X11FrameOutput &) = delete;

    // Puts `image` (Format_RGB32) with its top-left corner at `at` of the window; false when it is
    // too large for one request. Allocates nothing.
    bool put(const QImage &image, QPoint at);

  private:
    X11FrameOutput(xcb_connection_t *connection, uint32_t window, uint8_t depth);

    xcb_connection_t *connection_;
    uint32_t window_;
    uint32_t gc_;
    uint8_t depth_;
    uint64_t largestRequest_; // bytes
};
