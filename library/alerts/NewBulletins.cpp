/*
 * Answers no new bulletins and a viewer result of 1, and makes no shortcut.
 */
#include "library/alerts/NewBulletins.h"

namespace alerts {

int countNewBulletins(std::u16string_view)
{
    return 0;
}

int runBulletinViewer(std::u16string_view)
{
    return 1;
}

void ensureSavedAlertsShortcut() {}

} // namespace alerts
