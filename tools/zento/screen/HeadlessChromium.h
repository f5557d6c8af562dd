// Debian's chromium, run headless to take a picture of a page: a fresh
// profile folder (removed afterwards), no network but the page's own, no
// browser download, and a bound on how long it may take. The page gets a
// budget of virtual time in which its scripts, fetches and pictures finish
// before the picture is taken.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace zento::screen {

struct PagePicture {
    std::string address;
    std::filesystem::path file; // PNG
    int width = 0;
    int height = 0;
    std::chrono::seconds limit{60};
};

// The browser: $ZENTO_CHROMIUM, else chromium on the PATH; empty when
// there is none.
std::string chromiumProgram();

// True when chromium wrote the picture; else false with why in error.
bool takePicture(const PagePicture&, std::string& error);

} // namespace zento::screen
