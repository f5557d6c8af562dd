// Painting by invalidation and the recorded display lists (see Paint.h).

#include "platform/Paint.h"

#include "platform/ChangeNotice.h"
#include "platform/MessagePump.h"
#include "platform/WindowRegistry.h"

namespace platform {

// Only sets the flag and wakes the owning queue; nothing is drawn here. Answers false for a null
// handle or one whose record change fails.
bool invalidate(WindowHandle window) {
    window = WindowRegistry::canonical(window);
    std::shared_ptr<MessageQueue> queue;
    bool marked = window && WindowRegistry::the().change(window, [&](WindowRecord& record) {
        record.needsPaint = true;
        queue = record.queue;
    });
    // The queue is copied out inside the callback and woken only after change() has returned, so
    // wake() is never called from within the registry's callback.
    if (queue)
        queue->wake();
    return marked;
}

// Paints at once only when a paint is pending; a window with no pending paint, or an unknown one,
// is left alone.
void updateWindow(WindowHandle window) {
    window = WindowRegistry::canonical(window);
    bool marked = false;
    WindowRegistry::the().change(window,
                                 [&](const WindowRecord& record) { marked = record.needsPaint; });
    if (marked)
        paintWindow(window);
}

// Never returns null: an unknown window, or one not yet painted, gets a fresh empty list.
std::shared_ptr<const DisplayList> paintedList(WindowHandle window) {
    std::shared_ptr<const DisplayList> list;
    WindowRegistry::the().change(WindowRegistry::canonical(window),
                                 [&](const WindowRecord& record) { list = record.painted; });
    return list ? list : std::make_shared<const DisplayList>();
}

// needsPaint is cleared when painting starts, not when it ends, so an invalidate() that arrives
// while this context records sets it again and the window is painted once more. The client
// rectangle takes the window's size at origin 0,0.
PaintContext::PaintContext(WindowHandle window) : m_window(WindowRegistry::canonical(window)) {
    WindowRegistry::the().change(m_window, [&](WindowRecord& record) {
        record.needsPaint = false;
        m_client = {0, 0, record.rect.width, record.rect.height};
    });
}

// Records into a caller-owned list instead of a window and never touches the registry; the target
// must outlive this context.
PaintContext::PaintContext(DisplayList& target, Rect client)
    : m_target(&target), m_client(client) {}

// Nothing drawn reaches its target until this destructor runs.
PaintContext::~PaintContext() {
    if (m_target) {
        *m_target = std::move(m_list);
        return;
    }
    // The finished list is published as a new shared object rather than edited in place, so a list
    // taken earlier through paintedList() keeps its old contents. noteWindowChanged() runs only
    // when the window record still exists.
    auto list = std::make_shared<const DisplayList>(std::move(m_list));
    if (WindowRegistry::the().change(m_window,
                                     [&](WindowRecord& record) { record.painted = list; }))
        noteWindowChanged();
}

void PaintContext::fillRect(const Rect& rect, ColorRef color) {
    DrawCommand command;
    command.kind = DrawKind::FillRect;
    command.rect = rect;
    command.color = color;
    m_list.commands.push_back(std::move(command));
}

void PaintContext::frameRect(const Rect& rect, ColorRef color, int lineWidth) {
    DrawCommand command;
    command.kind = DrawKind::FrameRect;
    command.rect = rect;
    command.color = color;
    command.lineWidth = lineWidth;
    m_list.commands.push_back(std::move(command));
}

void PaintContext::line(Point from, Point to, ColorRef color, int lineWidth) {
    DrawCommand command;
    command.kind = DrawKind::Line;
    command.points = {from, to};
    command.color = color;
    command.lineWidth = lineWidth;
    m_list.commands.push_back(std::move(command));
}

void PaintContext::polyline(std::vector<Point> points, ColorRef color, int lineWidth) {
    DrawCommand command;
    command.kind = DrawKind::Polyline;
    command.points = std::move(points);
    command.color = color;
    command.lineWidth = lineWidth;
    m_list.commands.push_back(std::move(command));
}

void PaintContext::drawText(const Rect& rect, std::u16string_view text, const TextFont& font,
                            ColorRef color, uint32_t format) {
    DrawCommand command;
    command.kind = DrawKind::Text;
    command.rect = rect;
    command.text = text;
    command.font = font;
    command.color = color;
    command.format = format;
    m_list.commands.push_back(std::move(command));
}

// Built on drawText; the command drawText just appended is then given a background and marked
// opaque.
void PaintContext::drawTextOpaque(const Rect& rect, std::u16string_view text, const TextFont& font,
                                  ColorRef color, ColorRef background, uint32_t format) {
    drawText(rect, text, font, color, format);
    m_list.commands.back().background = background;
    m_list.commands.back().opaqueBackground = true;
}

// A null bitmap adds no command. The command keeps an index into bitmaps rather than the pointer:
// with two bitmaps already recorded, the new one gets index 2.
void PaintContext::drawBitmap(const Rect& rect, std::shared_ptr<const Bitmap> bitmap) {
    if (!bitmap)
        return;
    DrawCommand command;
    command.kind = DrawKind::Bitmap;
    command.rect = rect;
    command.bitmap = static_cast<int>(m_list.bitmaps.size());
    m_list.bitmaps.push_back(std::move(bitmap));
    m_list.commands.push_back(std::move(command));
}

} // namespace platform
