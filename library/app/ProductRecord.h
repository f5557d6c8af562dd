// The product's registry record under HKEY_LOCAL_MACHINE\Software\K2\<product>
// and the shared values around it. Every setting of a run is read and written
// here; a key that cannot be opened leaves defaults silently.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The values of a product's record that a start reads.
struct ProductRecord {
    std::u16string installPath; // with a trailing backslash when not empty
    std::u16string homePath;
    std::u16string reader;
    std::u16string group;
    std::u16string displayName;
    std::u16string id;
    std::u16string type;
    std::optional<uint32_t> initCache;

    static ProductRecord load(std::u16string_view product);
};

std::u16string productKeyPath(std::u16string_view product);
std::u16string readProductString(std::u16string_view product, std::u16string_view name);
bool writeProductString(std::u16string_view product, std::u16string_view name,
                        std::u16string_view value);
bool writeProductDword(std::u16string_view product, std::u16string_view name, uint32_t value);
void deleteProductValue(std::u16string_view product, std::u16string_view name);

// Creates the record and its Preferences, Find and FindState subkeys when missing.
void ensureProductKeys(std::u16string_view product);

// A product counts as installed when the files named by its Reader and
// File Name values both exist.
bool isProductInstalled(std::u16string_view product);

// The topic-store path of the product's title as a device path: File Name
// when that file exists, else <product>.act beside this program (which is
// then recorded as InstallPath and File Name). Reader is written each time.
std::u16string locateTitle(std::u16string_view product);

// Records a title found by the reader: InstallPath, File Name, Reader,
// Path\Directory and Actor\Name of the product named by the folder.
void registerTitle(std::u16string_view product, std::u16string_view directory);

// The category pane width in device pixels: Preferences\Cat Window Width in
// 96-dpi units, raised to 25 units, scaled by the horizontal density.
int categoryWindowWidth(std::u16string_view product, int dpiX);

// Both storage-manager delays set to 8192 at every title open.
void setStorageManagerDelays();

// The shared version value written when the library attaches to a process.
void writeLibraryVersion();

// Turns a device path ("\a\b") into the engine's form ("/a/b").
std::u16string engineFormOfDevicePath(std::u16string_view devicePath);

} // namespace app
