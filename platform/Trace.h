// The trace for people and tests. With ZENTO_TRACE=FILE every process appends
// one tab-separated line per event, each with a single write so that lines of
// several processes never mix:
//   msg  CLASS  MESSAGE  WPARAM  LPARAM   (WM_CLOSE, WM_COMMAND, WM_USER and up,
//                                          reaching a top-level window's procedure)
//   box  CAPTION  TEXT  ANSWER            (every message box)
//   exec PROGRAM  ARGS                    (every program started)
//   damaged FILE  COPY                    (a user file that could not be read
//                                          whole, and the copy kept of it)
// In every field a tab and a newline are written as \t and \n; a message
// box's TEXT also writes a backslash as \\, while names and paths (CLASS,
// CAPTION, PROGRAM, ARGS) keep their backslashes as they are.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::trace {

bool enabled();
void message(std::u16string_view windowClass, uint32_t message, int64_t wParam, int64_t lParam);
void messageBox(std::u16string_view caption, std::u16string_view text, std::string_view answer);
void exec(std::u16string_view program, std::u16string_view arguments);
void damagedFile(std::u16string_view file, std::u16string_view copy);

} // namespace platform::trace
