// Image lists (see ImageList.h).

#include "platform/ImageList.h"

#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Keeps every image list in one process-wide map from handle to list, guarded by a single mutex
// that each public call takes. createImageList hands out handles by pre-incrementing a counter
// from 0, so the first is 1 and 0 stays free to mean no list. addImage scales each picture to the
// list's size by nearest pixel and stores it as a shared, immutable bitmap. imageAt returns that
// shared pointer, so a picture a caller still holds stays alive after its list is destroyed.
// imageRequestReply serializes one picture as its width, height and RGBA bytes.
struct ImageList {
    int width = 0;
    int height = 0;
    std::vector<std::shared_ptr<const Bitmap>> images;
};

std::mutex g_mutex;
std::map<ImageListHandle, ImageList> g_lists;
ImageListHandle g_counter = 0;

// Nearest-pixel scaling: image lists hold small icons of one size.
Bitmap scaled(const Bitmap& bitmap, int width, int height) {
    if (bitmap.width == width && bitmap.height == height)
        return bitmap;
    Bitmap result{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Source row and column are floor(y * srcHeight / height) and floor(x * srcWidth /
            // width), always below the source size because y < height and x < width; shrinking 32
            // × 32 to 16 × 16, x = 5 reads source column 10.
            size_t from = (size_t(y * bitmap.height / height) * size_t(bitmap.width) +
                           size_t(x * bitmap.width / width)) *
                          4;
            size_t to = (size_t(y) * size_t(width) + size_t(x)) * 4;
            for (int channel = 0; channel < 4; ++channel)
                result.rgba[to + size_t(channel)] = bitmap.rgba[from + size_t(channel)];
        }
    return result;
}

} // namespace

ImageListHandle createImageList(int width, int height) {
    // A size of zero, a negative one or more than 1024 on a side gets handle 0, the no-list value.
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return 0;
    std::lock_guard lock(g_mutex);
    ImageListHandle handle = ++g_counter;
    g_lists[handle] = ImageList{width, height, {}};
    return handle;
}

bool destroyImageList(ImageListHandle list) {
    std::lock_guard lock(g_mutex);
    return g_lists.erase(list) > 0;
}

int addImage(ImageListHandle list, const Bitmap& bitmap) {
    // A buffer that does not match width × height × 4 is refused, so scaled never reads past rgba.
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.rgba.size() != size_t(bitmap.width) * size_t(bitmap.height) * 4)
        return -1;
    std::lock_guard lock(g_mutex);
    auto found = g_lists.find(list);
    if (found == g_lists.end())
        return -1;
    ImageList& images = found->second;
    images.images.push_back(
        std::make_shared<const Bitmap>(scaled(bitmap, images.width, images.height)));
    // The new picture's index is the count before it was appended, so indices run 0, 1, 2 in order
    // of adding.
    return int(images.images.size()) - 1;
}

int imageCount(ImageListHandle list) {
    std::lock_guard lock(g_mutex);
    auto found = g_lists.find(list);
    return found == g_lists.end() ? -1 : int(found->second.images.size());
}

ImageSize imageListSize(ImageListHandle list) {
    std::lock_guard lock(g_mutex);
    auto found = g_lists.find(list);
    return found == g_lists.end() ? ImageSize{}
                                  : ImageSize{found->second.width, found->second.height};
}

std::shared_ptr<const Bitmap> imageAt(ImageListHandle list, int index) {
    std::lock_guard lock(g_mutex);
    auto found = g_lists.find(list);
    if (found == g_lists.end() || index < 0 || size_t(index) >= found->second.images.size())
        return nullptr;
    return found->second.images[size_t(index)];
}

std::optional<std::vector<std::byte>> imageRequestReply(ImageListHandle list, int index) {
    // imageAt takes and releases the lock; the shared pointer keeps the picture alive while it is
    // copied out unlocked.
    auto image = imageAt(list, index);
    if (!image)
        return std::nullopt;
    std::vector<std::byte> reply;
    reply.reserve(8 + image->rgba.size());
    // Each side goes out low byte first: a width of 16 gives 0x10, 0, 0, 0.
    for (uint32_t value : {uint32_t(image->width), uint32_t(image->height)})
        for (int shift = 0; shift < 32; shift += 8)
            reply.push_back(std::byte((value >> shift) & 0xFF));
    for (uint8_t byte : image->rgba)
        reply.push_back(std::byte(byte));
    return reply;
}

} // namespace platform
