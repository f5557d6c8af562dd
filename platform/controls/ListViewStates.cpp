// A list view's selection, focus and checks: every change of a row's state
// goes through LVN_ITEMCHANGING, which the parent may refuse, and
// LVN_ITEMCHANGED (see ListViewControl.h).

#include "platform/controls/ListViewControl.h"

#include "platform/ChangeNotice.h"

namespace platform {

bool ListView::changeState(WindowHandle list, int row, uint32_t state, uint32_t mask) {
    const ListRow* held = m_rows.row(row);
    if (!held)
        return false;
    ListViewNotification change;
    change.item = row;
    change.changed = LVIF_STATE;
    change.oldState = held->state;
    change.newState = (held->state & ~mask) | (state & mask);
    change.lParam = held->lParam;
    if (change.newState == change.oldState)
        return true;
    if (notifyParent(list, LVN_ITEMCHANGING, change))
        return false;
    ListRow* changed = m_rows.row(row);
    if (!changed)
        return false;
    change.oldState = changed->state;
    change.newState = (changed->state & ~mask) | (state & mask);
    changed->state = change.newState;
    noteWindowChanged();
    notifyParent(list, LVN_ITEMCHANGED, change);
    return true;
}

// One row's states, keeping one selected row (with LVS_SINGLESEL) and one
// focused row: the others give theirs up first.
bool ListView::setState(WindowHandle list, int row, uint32_t state, uint32_t mask) {
    if (!m_rows.contains(row))
        return false;
    uint32_t taken = state & mask & LVIS_FOCUSED;
    if ((windowStyle(list) & LVS_SINGLESEL) && (state & mask & LVIS_SELECTED))
        taken |= LVIS_SELECTED;
    for (uint32_t single : {uint32_t(LVIS_SELECTED), uint32_t(LVIS_FOCUSED)}) {
        if (!(taken & single))
            continue;
        for (int other = m_rows.next(-1, single); other >= 0; other = m_rows.next(other, single))
            if (other != row && !changeState(list, other, 0, single))
                return false;
    }
    return changeState(list, row, state, mask);
}

// Every row's states at once (LVM_SETITEMSTATE with -1): taking the focus,
// or with LVS_SINGLESEL the selection, for several rows is refused.
bool ListView::setEveryState(WindowHandle list, uint32_t state, uint32_t mask) {
    uint32_t taken = state & mask;
    bool single = (windowStyle(list) & LVS_SINGLESEL) != 0;
    if (m_rows.count() > 1 && ((taken & LVIS_FOCUSED) || ((taken & LVIS_SELECTED) && single)))
        return false;
    bool all = true;
    for (int row = 0; row < m_rows.count(); ++row)
        all = changeState(list, row, state, mask) && all;
    return all;
}

// What the person's choice of a row does: it is selected, focused and
// shown.
bool ListView::choose(WindowHandle list, int row) {
    uint32_t chosen = LVIS_SELECTED | LVIS_FOCUSED;
    if (!setState(list, row, chosen, chosen))
        return false;
    ensureVisible(list, row);
    return true;
}

bool ListView::isChecked(int row) const {
    const ListRow* held = m_rows.row(row);
    return held && stateImageOf(held->state) == kCheckedStateImage;
}

bool ListView::toggleCheck(WindowHandle list, int row) {
    if (!hasCheckBoxes() || !m_rows.contains(row))
        return false;
    int next = isChecked(row) ? kUncheckedStateImage : kCheckedStateImage;
    return changeState(list, row, stateImageBits(next), LVIS_STATEIMAGEMASK);
}

} // namespace platform
