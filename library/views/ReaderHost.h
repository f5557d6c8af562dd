// What the reader's views need of the main window, and how the main window
// talks to its views. The views (topic display, index and search, contents
// and lists, notes, page tabs) live below the application layer and never
// include it: the main window hands each view a ReaderHost, and each view is
// a ReaderView that the main window routes messages to.
//
// One view is in front at a time. Bringing a view to front hides the views
// that share its pane, shows the view's menu bar and caption, and
// remembers it; in two-pane mode the list pane and the topic pane each
// have a view of their own, and the view in front is the one last brought
// forward.
#pragma once

#include "library/engine/BackList.h"
#include "platform/Window.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class CaActor;
class TitleContext;
} // namespace engine

namespace platform {
struct NotifyHeader;
}

namespace views {

// The views of the reader, each with its menu bar (the numbers are the
// bars' ids).
enum class ViewKind {
    None,
    IndexList,        // 314: the entries of an index
    MultiSelect,      // 314: multi-select search of an index
    Contents,         // 314: the contents tree
    Topic,            // 318 (332 for a flowchart title)
    BookmarkList,     // 320
    BookmarkDeletion, // 312
    History,          // 317
    Annotation,       // 316
    SeeAlso,          // 319
    ContentsList,     // 324
    Sections,         // 329
    FormulaHelp,      // 333
    Formula,          // 334
    FlowchartZoomed,  // 344
    LinkList,         // 327
    Search,           // 311: a search in progress
};

// Where the views go in the main window's client area, from the layout
// rules: the list pane (index, contents, lists) and the topic pane
// (display, formula, flowchart) side by side in two-pane mode, the same
// rectangle one at a time in single-pane mode; the caption bar above the
// view area; the page-tab column at the right of the topic pane when the
// title has tabs.
struct ReaderLayout {
    bool twoPane = false;
    platform::Rect client;
    platform::Rect captionBar;
    platform::Rect listPane;
    platform::Rect topicPane; // without the tab column
    platform::Rect tabColumn; // empty without tabs
    platform::Rect bottomBand;
};

// The run's settings the views read (Part of the start options and the
// product record).
struct ReaderSettings {
    std::u16string product;
    int dpiX = 96;
    int dpiY = 96;
    bool showPageItself = false;   // -0: no page versions from the tabs
    bool noMonograph = false;      // -nomono
    bool contentsFirst = false;    // -t
    bool customForms = false;      // -ZOROVEREVUZ
    bool printSupport = false;     // -PRINT
    bool guideMode = false;        // -m
    bool savedAlertsMode = false;
    bool updateDisabled = false;   // -NOOTA
    int scale(int length96) const { return (length96 * dpiX + 48) / 96; }
    int scaleY(int length96) const { return (length96 * dpiY + 48) / 96; }
};

// A topic to open in the display: by stored-file number or by path (with a
// leading '/', or relative to the title's root), and how.
struct TopicRequest {
    std::optional<uint32_t> number;
    std::u16string path;
    std::u16string anchor;
    bool addToHistory = true;
    bool fromIndex = false;   // kind 1: the selected page tab's version is shown
    bool restoringBack = false;
    int32_t scrollPosition = 0; // restored after loading (Back)
    int32_t tab = -1;           // the tab to show it under (Back), -1: as chosen
};

// The topic the display shows (none before the first one).
struct CurrentTopic {
    std::u16string path;    // with a leading '/'
    std::optional<uint32_t> number;
    std::u16string title;   // from <title>, trimmed; may be empty
    uint16_t flags = 0;     // the stored file's flags, with 0x200 for the about page
    std::vector<uint16_t> seeAlso; // the topics of its see-also table
    int32_t tab = -1;       // the page-tab position it is shown under
};

class ReaderHost {
public:
    virtual ~ReaderHost() = default;

    virtual platform::WindowHandle mainWindow() const = 0;
    // The open title and the user's state of it; null when no title opened.
    virtual engine::CaActor* title() = 0;
    virtual engine::TitleContext* context() = 0;
    virtual const ReaderSettings& settings() const = 0;
    virtual ReaderLayout layout() const = 0;

    virtual ViewKind viewInFront() const = 0;
    virtual void bringToFront(ViewKind) = 0;
    // The text of the caption bar above the view.
    virtual void setCaption(std::u16string_view) = 0;
    // Shows text in the caption bar for a moment, then the caption again.
    virtual void flashCaption(std::u16string_view, std::chrono::milliseconds) = 0;
    // A menu bar of the main window by id (its menus are the bar's own).
    virtual platform::WindowHandle menuBar(int barId) const = 0;

    // Opens a topic in the display (every view opens topics this way).
    virtual void openTopic(const TopicRequest&) = 0;
    // The topic shown, or null.
    virtual const CurrentTopic* currentTopic() const = 0;
    // Called by the display once a topic is shown: every view hears of it
    // (topicChanged) and the toolbar and menus follow.
    virtual void topicShown() = 0;
    // Records where the person was, unless Back itself is running.
    virtual void pushBack(engine::BackEntry) = 0;
    virtual bool backRunning() const = 0;
    // Enables or greys the History button of the toolbar.
    virtual void setHistoryAvailable(bool) = 0;
    // Runs a command of the main window (as its menu entry would).
    virtual void runCommand(uint32_t command) = 0;
};

// A view of the reader as the main window sees it. Each message reaches
// the view in front first, then the others, until one takes it.
class ReaderView {
public:
    virtual ~ReaderView() = default;

    // The kinds of front this view shows (a list view shows several).
    virtual bool shows(ViewKind) const = 0;
    // Makes its windows, hidden, as children of the main window.
    virtual void create() = 0;
    // Shows or hides its windows; the host has set the menu bar and caption.
    virtual void setShown(ViewKind, bool shown) = 0;
    virtual void layout(const ReaderLayout&) = 0;

    // Each answers whether the view took the message.
    virtual bool command(uint32_t id) { return (void)id, false; }
    virtual std::optional<int64_t> notify(const platform::NotifyHeader&, int64_t lParam) {
        return (void)lParam, std::nullopt;
    }
    virtual bool timer(uintptr_t id) { return (void)id, false; }
    // A private message of the main window (WM_USER and up).
    virtual std::optional<int64_t> message(uint32_t id, int64_t wParam, int64_t lParam) {
        return (void)id, (void)wParam, (void)lParam, std::nullopt;
    }
    // The display takes topics to open and tells the topic shown.
    virtual bool openTopic(const TopicRequest&) { return false; }
    virtual const CurrentTopic* topic() const { return nullptr; }
    // The title was opened again (reload) or its topic changed: refresh.
    virtual void titleChanged() {}
    virtual void topicChanged() {}
};

} // namespace views
