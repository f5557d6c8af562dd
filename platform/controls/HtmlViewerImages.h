// The pictures of the document an HTML viewer shows, by number (the order
// of HtmlDocument::images()). The viewer never fetches a picture: it asks
// its owner for each one with a cookie (NM_INLINE_IMAGE), and the owner
// answers with the cookie and a bitmap (DTM_SETIMAGE) or a failure
// (DTM_IMAGEFAIL).
//
// States: every picture of a new document is waiting; an answer makes it
// shown (the viewer keeps the bitmap) or failed. A later answer for the same
// cookie replaces the earlier one.
//
// Cookies are never 0 and grow across documents, so that an answer for a
// document no longer shown (after DTM_CLEAR or a new document) names no
// picture and is ignored.
//
// Memory: the bitmaps kept take at most pixelLimit pixels together (by
// default kViewerImagePixelLimit, 256 MiB of RGBA); a picture that would
// pass it is failed instead, so a page naming one large picture thousands
// of times cannot exhaust memory.
#pragma once

#include "platform/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

inline constexpr uint64_t kViewerImagePixelLimit = uint64_t(64) << 20;

enum class ViewerImageState { Waiting, Shown, Failed };

class HtmlViewerImages {
public:
    explicit HtmlViewerImages(uint64_t pixelLimit = kViewerImagePixelLimit)
        : m_pixelLimit(pixelLimit) {}

    // Forgets every picture and starts count waiting ones with fresh cookies.
    void reset(size_t count);

    size_t count() const { return m_images.size(); }
    uint32_t cookie(size_t index) const;
    ViewerImageState state(size_t index) const;
    // The bitmap of a shown picture, else null.
    const Bitmap* bitmap(size_t index) const;

    // The owner's answers. The bitmap is taken in every case (a stale or
    // unusable one is freed). The number of the picture answered, or none
    // when the cookie names no picture of this document.
    std::optional<size_t> show(uint32_t cookie, std::unique_ptr<Bitmap>);
    std::optional<size_t> fail(uint32_t cookie);

private:
    struct Image {
        ViewerImageState state = ViewerImageState::Waiting;
        std::unique_ptr<Bitmap> bitmap;
    };

    std::optional<size_t> indexOf(uint32_t cookie) const;
    void drop(Image&);

    uint64_t m_pixelLimit;
    uint64_t m_pixelsKept = 0;
    uint32_t m_firstCookie = 1; // the cookie of picture 0
    uint32_t m_nextCookie = 1;
    std::vector<Image> m_images;
};

} // namespace platform
