// Alert bulletins as the start-up decision sees them: how many new bulletins
// a product has, the bulletin viewer run in this process, and the shortcut of
// the saved-alerts title. The bulletin files themselves are read by the
// bulletin viewer; until it is part of the library a product has no new
// bulletins and the viewer has nothing to show.
#pragma once

#include <string_view>

namespace alerts {

int countNewBulletins(std::u16string_view product);
// Runs the viewer; 1 means the start goes on to the saved alerts.
int runBulletinViewer(std::u16string_view product);
void ensureSavedAlertsShortcut();

} // namespace alerts
