// The pictures of a viewer's document (see HtmlViewerImages.h).

#include "platform/controls/HtmlViewerImages.h"

#include <limits>

namespace platform {

// Clearing before resizing makes every entry a default Image: Waiting with no bitmap, so nothing
// from the previous document survives. The pixel count restarts at zero because the freed bitmaps
// no longer count.
void HtmlViewerImages::reset(size_t count) {
    m_images.clear();
    m_images.resize(count);
    m_pixelsKept = 0;
    // After four thousand million pictures the cookies start again at 1.
    if (count > std::numeric_limits<uint32_t>::max() - m_nextCookie)
        m_nextCookie = 1;
    // The pictures take the consecutive cookies first..first+count-1. For example, with
    // m_nextCookie 1 and count 3, the cookies are 1, 2 and 3, and the next document starts at 4.
    m_firstCookie = m_nextCookie;
    m_nextCookie += uint32_t(count);
}

uint32_t HtmlViewerImages::cookie(size_t index) const {
    // Cookie 0 answers an index outside the document.
    return index < m_images.size() ? m_firstCookie + uint32_t(index) : 0;
}

ViewerImageState HtmlViewerImages::state(size_t index) const {
    // An index outside the document reads as Failed, so callers need no separate range check.
    return index < m_images.size() ? m_images[index].state : ViewerImageState::Failed;
}

const Bitmap* HtmlViewerImages::bitmap(size_t index) const {
    return index < m_images.size() ? m_images[index].bitmap.get() : nullptr;
}

std::optional<size_t> HtmlViewerImages::show(uint32_t cookie, std::unique_ptr<Bitmap> bitmap) {
    auto index = indexOf(cookie);
    if (!index)
        return std::nullopt;
    Image& image = m_images[*index];
    // The old bitmap is freed and uncounted before the new one is measured. For example, with a
    // limit of 100 and 60 kept (50 of them this picture's), a new 80-pixel bitmap fits, because 80
    // ≤ 100 − 10.
    drop(image);
    uint64_t pixels = bitmap && bitmap->isValid() ? uint64_t(bitmap->width) * bitmap->height : 0;
    // The subtraction cannot go below zero, because m_pixelsKept only grows after this test
    // passes. Comparing against the remainder also avoids overflowing a sum. An empty or invalid
    // bitmap fails and is freed when it goes out of scope.
    if (pixels == 0 || pixels > m_pixelLimit - m_pixelsKept) {
        image.state = ViewerImageState::Failed;
        return index;
    }
    m_pixelsKept += pixels;
    image.bitmap = std::move(bitmap);
    image.state = ViewerImageState::Shown;
    return index;
}

std::optional<size_t> HtmlViewerImages::fail(uint32_t cookie) {
    auto index = indexOf(cookie);
    if (!index)
        return std::nullopt;
    drop(m_images[*index]);
    m_images[*index].state = ViewerImageState::Failed;
    return index;
}

std::optional<size_t> HtmlViewerImages::indexOf(uint32_t cookie) const {
    // Cookies below the first, or past the last, of this document name no picture; this is how
    // stale answers are ignored.
    if (cookie < m_firstCookie || cookie - m_firstCookie >= m_images.size())
        return std::nullopt;
    return size_t(cookie - m_firstCookie);
}

void HtmlViewerImages::drop(Image& image) {
    if (image.bitmap)
        m_pixelsKept -= uint64_t(image.bitmap->width) * image.bitmap->height;
    image.bitmap.reset();
}

} // namespace platform
