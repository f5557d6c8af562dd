// The pages of the gallery. Each page is a panel of the gallery window that
// one source file fills with its controls; the "Page" menu shows one at a
// time. A page reports what happened in the gallery's status line.
#pragma once

#include "platform/Window.h"

#include <string_view>

namespace gallery {

struct Page {
    const char16_t* name;
    // Makes the page's controls in panel (its client area is the space
    // below the status line); command gets the WM_COMMAND, WM_NOTIFY,
    // WM_VSCROLL and WM_HSCROLL messages of the page's controls.
    void (*fill)(platform::WindowHandle panel);
    int64_t (*command)(platform::WindowHandle panel, uint32_t message, int64_t wParam,
                       int64_t lParam);
};

// Shows text in the status line.
void say(std::u16string_view text);

// One child control of a page.
platform::WindowHandle addControl(platform::WindowHandle panel, const char16_t* className,
                                  const char16_t* text, int id, uint32_t style,
                                  platform::Rect rect);

extern const Page kBasicPage;
extern const Page kInputPage;
extern const Page kViewerPage;
extern const Page kListsPage;

} // namespace gallery
