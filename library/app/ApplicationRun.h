// The three stages of a run behind the exported application object:
//
//   constructRun: screen densities, run-time modules, the splash class, the
//                 update folder, the command line and the start-up decision
//   run:          device checks, the title and its record, one mode's window
//                 and the message loop until it ends
//   destroyRun:   hand-over paths removed, modules freed
#pragma once

#include <string_view>

namespace app {

void constructRun(const void* programInstance, std::u16string_view commandLine, int showFlag,
                  std::u16string_view product);
int run();
void destroyRun();

} // namespace app
