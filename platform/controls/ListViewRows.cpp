// The rows and columns of a list view (see ListViewRows.h).

#include "platform/controls/ListViewRows.h"

#include <algorithm>

namespace platform {

const ListRow* ListViewRows::row(int row) const {
    // Returns null for any index outside 0 to count - 1. The pointer points into the vector, so
    // any later insert or erase may invalidate it.
    return contains(row) ? &m_rows[size_t(row)] : nullptr;
}

ListRow* ListViewRows::row(int row) {
    return contains(row) ? &m_rows[size_t(row)] : nullptr;
}

int ListViewRows::insert(int index, ListRow row) {
    if (index < 0)
        return -1;
    index = std::min(index, count());
    // Missing texts are padded with empty strings. For example, with 3 columns, a row given one
    // text gets two empty ones.
    row.texts.resize(size_t(textCount()));
    m_rows.insert(m_rows.begin() + index, std::move(row));
    return index;
}

bool ListViewRows::erase(int row) {
    if (!contains(row))
        return false;
    m_rows.erase(m_rows.begin() + row);
    return true;
}

int ListViewRows::textCount() const {
    return std::max(1, int(m_columns.size()));
}

// The view points into the held string and lasts only until that row's texts change or the row is
// erased.
std::optional<std::u16string_view> ListViewRows::text(int row, int column) const {
    const ListRow* held = this->row(row);
    if (!held || column < 0 || column >= textCount())
        return std::nullopt;
    return std::u16string_view(held->texts[size_t(column)]);
}

bool ListViewRows::setText(int row, int column, std::u16string_view text) {
    ListRow* held = this->row(row);
    if (!held || column < 0 || column >= textCount())
        return false;
    held->texts[size_t(column)] = text;
    return true;
}

int ListViewRows::next(int start, uint32_t wanted) const {
    // A start of -1 begins at row 0. A wanted of 0 matches every row, so next(-1, 0) is the first
    // row if there is one.
    if (start < -1)
        return -1;
    for (int row = start + 1; row < count(); ++row)
        if ((m_rows[size_t(row)].state & wanted) == wanted)
            return row;
    return -1;
}

int ListViewRows::find(std::u16string_view text) const {
    for (int row = 0; row < count(); ++row)
        if (m_rows[size_t(row)].texts[0] == text)
            return row;
    return -1;
}

ListColumnData* ListViewRows::column(int column) {
    return column >= 0 && column < int(m_columns.size()) ? &m_columns[size_t(column)] : nullptr;
}

int ListViewRows::insertColumn(int index, ListColumnData column) {
    // Negative indexes and negative widths are refused; a large index appends.
    if (index < 0 || column.width < 0)
        return -1;
    index = std::min(index, int(m_columns.size()));
    // The first column adopts each row's existing first text. Later columns insert an empty text
    // at their index in every row.
    bool firstColumn = m_columns.empty();
    m_columns.insert(m_columns.begin() + index, std::move(column));
    if (!firstColumn)
        for (ListRow& row : m_rows)
            row.texts.insert(row.texts.begin() + index, std::u16string());
    return index;
}

bool ListViewRows::eraseColumn(int column) {
    if (!this->column(column))
        return false;
    // Deleting the only column keeps every row's first text, as the text of a list without
    // columns.
    bool lastColumn = m_columns.size() == 1;
    m_columns.erase(m_columns.begin() + column);
    if (!lastColumn)
        for (ListRow& row : m_rows)
            row.texts.erase(row.texts.begin() + column);
    return true;
}

} // namespace platform
