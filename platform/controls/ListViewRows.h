// The rows and columns a list view holds, as plain data: the texts of each
// row (one per column), its picture, its state bits and its parameter; and
// each column's heading, width and alignment. Every index is checked here;
// notifications, geometry and input are the control's (ListView.cpp).
//
// A list without columns still shows one: a row's first text. Inserting
// the first column keeps the texts where they are; after that a column
// inserted or deleted at k takes the k-th text of every row with it.
#pragma once

#include "platform/Messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ListRow {
    std::vector<std::u16string> texts; // [0] the row's text, [k] column k's
    int image = 0;
    uint32_t state = 0; // LVIS_* and the state image bits
    int64_t lParam = 0;
};

struct ListColumnData {
    std::u16string text;
    int width = 0;
    int format = LVCFMT_LEFT;
};

class ListViewRows {
public:
    int count() const { return int(m_rows.size()); }
    bool contains(int row) const { return row >= 0 && row < count(); }
    const ListRow* row(int row) const;
    ListRow* row(int row);

    // At index, or appended when index is past the end; -1 for a negative
    // index. The row's texts beyond the columns are dropped.
    int insert(int index, ListRow);
    bool erase(int row);
    void clear() { m_rows.clear(); }

    // The texts a row has room for: one per column, at least one.
    int textCount() const;
    // None for a row or column not held.
    std::optional<std::u16string_view> text(int row, int column) const;
    bool setText(int row, int column, std::u16string_view);

    // The next row after start (-1: from the first) whose state has every
    // bit of wanted; -1 for none.
    int next(int start, uint32_t wanted) const;
    // The first row whose first text is text; -1 for none.
    int find(std::u16string_view text) const;

    const std::vector<ListColumnData>& columns() const { return m_columns; }
    ListColumnData* column(int column);
    int insertColumn(int index, ListColumnData);
    bool eraseColumn(int column);

private:
    std::vector<ListRow> m_rows;
    std::vector<ListColumnData> m_columns;
};

} // namespace platform
