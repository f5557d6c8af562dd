// How a list view meets the screen: its description and the screen's
// requests (see ListView.h and ListViewControl.h).

#include "platform/controls/ListViewControl.h"

#include "platform/Text.h"
#include "platform/controls/RequestArguments.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace {

const char* formatName(int format) {
    // Only the low two bits count; anything but right or center reads as left.
    switch (format & 0x3) {
    case LVCFMT_RIGHT:
        return "right";
    case LVCFMT_CENTER:
        return "center";
    default:
        return "left";
    }
}

// A picture as the screen's image requests carry it: width and height as
// 4 little-endian bytes each, then RGBA.
std::vector<std::byte> pictureReply(const Bitmap& picture) {
    std::vector<std::byte> reply(8);
    for (int i = 0; i < 4; ++i) {
        // For example, a width of 300 (0x12C) is written as the bytes 2C 01 00 00. The pixels
        // follow as they are stored.
        reply[size_t(i)] = std::byte((uint32_t(picture.width) >> (8 * i)) & 0xFF);
        reply[size_t(4 + i)] = std::byte((uint32_t(picture.height) >> (8 * i)) & 0xFF);
    }
    auto pixels = std::as_bytes(std::span(picture.rgba));
    reply.insert(reply.end(), pixels.begin(), pixels.end());
    return reply;
}

} // namespace

int ListView::requestedRow(const nlohmann::json& arguments) const {
    // A "row" argument wins over "text", even when it is out of range: it then gives -1, and
    // "text" is not tried.
    if (auto row = integerArgument(arguments, "row"))
        return m_rows.contains(*row) ? *row : -1;
    if (auto text = textArgument(arguments, "text"))
        return m_rows.find(*text);
    return -1;
}

// As a tap on the row's text.
void ListView::tapText(WindowHandle list, int row) {
    setFocus(list);
    // Stops if the parent refused the choice, destroyed the control or removed the row; otherwise
    // it clicks at the centre of the row's label.
    if (!choose(list, row) || !isWindow(list) || !m_rows.contains(row))
        return;
    Rect label = rowPart(geometry(list), row, LVIR_LABEL);
    notifyRow(list, NM_CLICK, row, 0, {label.x + label.width / 2, label.y + label.height / 2});
}

// Returns true for each action it knows, even when nothing could be done (the result is then left
// as it was), and false for any other action.
bool ListView::answer(WindowHandle list, ControlRequest& request) {
    const nlohmann::json& arguments = request.arguments;
    if (request.action == "select") {
        int row = requestedRow(arguments);
        if (row < 0)
            return true;
        if (flagArgument(arguments, "activate").value_or(false)) {
            // The result is 1 whenever tapText runs, whether or not the parent let the row be
            // chosen.
            tapText(list, row);
            request.result = 1;
        } else {
            request.result = choose(list, row) ? 1 : 0;
        }
        return true;
    }
    if (request.action == "check") {
        int row = requestedRow(arguments);
        auto checked = flagArgument(arguments, "checked");
        if (row >= 0 && checked && hasCheckBoxes()) {
            // The check is toggled only when it differs. The result is read again afterwards,
            // because the parent may have refused the change or removed rows.
            if (isChecked(row) != *checked)
                toggleCheck(list, row);
            request.result = m_rows.contains(row) && isChecked(row) == *checked ? 1 : 0;
        }
        return true;
    }
    if (request.action == "scroll") {
        if (auto row = integerArgument(arguments, "top")) {
            // setTop clamps the value, so any integer gives 1.
            setTop(list, *row);
            request.result = 1;
        }
        return true;
    }
    if (request.action == "image") {
        auto index = integerArgument(arguments, "index");
        auto which = textArgument(arguments, "list").value_or(u"small");
        // A list name other than "state" or "small" gives handle 0. Without an "index", no picture
        // is looked up and no reply is set.
        ImageListHandle images = which == u"state"   ? m_stateImages
                                 : which == u"small" ? m_smallImages
                                                     : 0;
        if (auto picture = index ? imageAt(images, *index) : nullptr) {
            request.reply = pictureReply(*picture);
            request.result = 1;
        }
        return true;
    }
    return false;
}

void ListView::describe(WindowHandle list, nlohmann::json& node) const {
    ListGeometry shape = geometry(list);
    uint32_t style = windowStyle(list);
    nlohmann::json columns = nlohmann::json::array();
    for (const ListColumnData& column : m_rows.columns())
        columns.push_back({{"text", toUtf8(column.text)},
                           {"width", column.width},
                           {"format", formatName(column.format)}});
    // Without a small image list, the count is 0, so every row's image reads as -1.
    int images = m_smallImages ? imageCount(m_smallImages) : 0;
    nlohmann::json rows = nlohmann::json::array();
    for (int index = 0; index < m_rows.count(); ++index) {
        const ListRow& row = *m_rows.row(index);
        nlohmann::json texts = nlohmann::json::array();
        for (const std::u16string& text : row.texts)
            texts.push_back(toUtf8(text));
        nlohmann::json described = {
            {"text", std::move(texts)},
            {"image", row.image >= 0 && row.image < images ? row.image : -1},
            {"selected", (row.state & LVIS_SELECTED) != 0},
            {"focused", (row.state & LVIS_FOCUSED) != 0},
        };
        // With check boxes, a row reports whether it is checked. Otherwise it reports its state
        // picture's index, and only when there is a state image list.
        if (hasCheckBoxes())
            described["checked"] = stateImageOf(row.state) == kCheckedStateImage;
        else if (m_stateImages)
            described["stateImage"] = stateImageOf(row.state);
        rows.push_back(std::move(described));
    }
    node["columns"] = std::move(columns);
    node["count"] = m_rows.count();
    // Reports the clamped top, so a stored m_top past the last full page does not show through.
    node["top"] = top(shape);
    node["perPage"] = shape.perPage;
    node["rowHeight"] = shape.rowHeight;
    node["headerHeight"] = shape.headerHeight;
    node["header"] = shape.headerHeight > 0;
    node["checkboxes"] = hasCheckBoxes();
    node["fullRowSelect"] = (m_extended & LVS_EX_FULLROWSELECT) != 0;
    node["showSelectionAlways"] = (style & LVS_SHOWSELALWAYS) != 0;
    node["stateWidth"] = shape.stateWidth;
    node["imageWidth"] = shape.imageWidth;
    node["rows"] = std::move(rows);
}

} // namespace platform
