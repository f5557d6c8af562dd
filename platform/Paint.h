// Painting by invalidation, as on the handheld: a window that changed what
// it shows calls invalidate; when its thread's loop has no posted message
// waiting, the window gets WM_PAINT, and its procedure records what it
// shows with a PaintContext. The recorded display list replaces the last
// one when the context ends. A window whose procedure does not paint keeps
// an empty list (the standard controls are drawn by the screen from their
// state, not from a list).
#pragma once

#include "platform/DisplayList.h"

#include <memory>
#include <string_view>

namespace platform {

// Marks the window to be painted again; false when it is no window of
// this process.
bool invalidate(WindowHandle);
// Paints the window now when it is marked.
void updateWindow(WindowHandle);
// What the window drew last; empty when it never painted.
std::shared_ptr<const DisplayList> paintedList(WindowHandle);

class PaintContext {
public:
    // Begins painting the window (in WM_PAINT): the mark is cleared.
    explicit PaintContext(WindowHandle);
    // Records into a list of the caller's (an owner-drawn menu entry).
    PaintContext(DisplayList& target, Rect client);
    // Ends painting: the recorded list becomes the window's.
    ~PaintContext();
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;

    // The client area: (0, 0, width, height).
    Rect clientRect() const { return m_client; }

    void fillRect(const Rect&, ColorRef);
    void frameRect(const Rect&, ColorRef, int lineWidth = 1);
    void line(Point from, Point to, ColorRef, int lineWidth = 1);
    void polyline(std::vector<Point>, ColorRef, int lineWidth = 1);
    void drawText(const Rect&, std::u16string_view, const TextFont&, ColorRef,
                  uint32_t format = DT_LEFT);
    // Text on a filled background (an opaque text mode).
    void drawTextOpaque(const Rect&, std::u16string_view, const TextFont&, ColorRef text,
                        ColorRef background, uint32_t format = DT_LEFT);
    void drawBitmap(const Rect&, std::shared_ptr<const Bitmap>);

private:
    WindowHandle m_window = 0;
    DisplayList* m_target = nullptr;
    Rect m_client;
    DisplayList m_list;
};

} // namespace platform
