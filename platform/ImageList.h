// Image lists: numbered pictures of one size that list views, tree views
// and toolbars show beside their rows and on their buttons (the handheld's
// image lists). A list is a process-wide object named by an
// ImageListHandle; a control given a list draws image k of it where its
// state says so. The screen fetches a control's images with the control's
// "image" request (ControlRequest.h).
#pragma once

#include "platform/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

using ImageListHandle = uint64_t; // 0 is no list

ImageListHandle createImageList(int width, int height);
bool destroyImageList(ImageListHandle);
// Appends a picture (scaled to the list's size when it differs); its index,
// or -1.
int addImage(ImageListHandle, const Bitmap&);
int imageCount(ImageListHandle);
// The size of the list's pictures; 0 × 0 when there is no such list.
struct ImageSize {
    int width = 0;
    int height = 0;
};
ImageSize imageListSize(ImageListHandle);
std::shared_ptr<const Bitmap> imageAt(ImageListHandle, int index);

// The reply to a control's "image" request for picture index of a list:
// its width and height (4 bytes each, little-endian), then its RGBA bytes;
// none when the list has no such picture.
std::optional<std::vector<std::byte>> imageRequestReply(ImageListHandle, int index);

} // namespace platform
