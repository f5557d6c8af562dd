/*
 * Answers a default choice, NotAvailable with an empty product, for every request.
 */
#include "library/views/DatabaseChooser.h"

namespace views {

// The request is ignored, so group, home page and candidates never affect the answer.
DatabaseChoice chooseDatabase(const DatabaseChooserRequest&)
{
    return {};
}

} // namespace views
