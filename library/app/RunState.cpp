/*
 * Makes the process's single RunState on the first call and returns it after that.
 */
#include "library/app/RunState.h"

namespace app {

RunState& runState()
{
    static RunState state;
    return state;
}

} // namespace app
