// Clean-ups at start: the wireless update's download folder, and a product's
// history, bookmarks, topic cache and unpacked content when the record asks
// for it (InitCache). Both delete only inside the folder they are meant for.
#pragma once

#include <string_view>

namespace app {

struct ProductRecord;

// Deletes every file in the folder named by Software\Quorvel\Wireless\TempFolder.
// An empty value, the device root, or a folder that does not exist is left alone.
void emptyUpdateFolder();

// Deletes <product>.hty, .bmk and .cch in the data folder and every subfolder
// except about, home, picts and Zentopanel. Nothing is touched unless the
// folder really is the product's data folder (it holds <product>.act); links
// are removed as links, never followed. Returns false when it refused.
bool clearProductCache(std::u16string_view product, std::u16string_view installPath);

// The start-up clean-up: clears the cache when InitCache is absent or
// non-zero, then stores InitCache = 0.
void applyInitCache(std::u16string_view product, const ProductRecord& record);

} // namespace app
