// The reader's command line: the options of one start, and their parser.
//
// The wide command line is converted to 8-bit text with the system code page
// and split into tokens at single spaces. Option names compare exactly and
// case-sensitively; tokens that name no option are skipped. A plain argument
// is the next token. A quoted argument (-D, -d) is the text right after the
// option and its space: when it starts with a double quote it runs to the
// next double quote, otherwise to the next space.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct StartOptions {
    int32_t startTopic = -1;      // -f
    int32_t startIndexEntry = -1; // -idx; -1 cancels
    std::u16string switchToProduct;  // -r
    std::u16string requestedProduct; // -p
    std::string typeIdentifier;      // -F, kept only when exactly four characters
    std::optional<std::u16string> displayName; // -D
    std::optional<std::string> listHeader;     // -d, 8-bit text
    bool noSplash = false;             // -s
    bool panelMode = false;            // -zentopanel, cleared by -nopanel
    bool noMonograph = false;          // -nomono
    bool alertsViewer = false;         // -alertsviewer
    bool syncLaunch = false;           // -synclaunch
    bool showPageItself = false;       // -0
    bool contentsFirst = false;        // -t
    bool updateDisabled = false;       // -NOOTA
    bool guideMode = false;            // -m
    bool dailyTopic = false;           // -CalendarApp
    bool printSupport = false;         // -PRINT
    bool customForms = false;          // -ZOROVEREVUZ
    bool compatibilityChecker = false; // -H
};

StartOptions parseStartOptions(std::u16string_view commandLine);

} // namespace app
