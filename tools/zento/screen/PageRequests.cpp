// Reading the page's requests (see PageRequests.h).

#include "tools/zento/screen/PageRequests.h"

#include "platform/Text.h"

#include <limits>

namespace zento::screen {

namespace {

using nlohmann::json;

template <class T> Parsed<T> refused(std::string error) {
    return {std::nullopt, std::move(error)};
}

// The size is checked before parsing. Parsing with exceptions off marks bad JSON as discarded, and
// valid JSON that is not an object (an array or a number) is refused too.
std::optional<json> objectOf(std::string_view body) {
    if (body.size() > kLargestPageRequest)
        return std::nullopt;
    json parsed = json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

// A whole number field within [low, high].
std::optional<int64_t> integerField(const json& object, const char* name, int64_t low,
                                    int64_t high) {
    // Only JSON integers pass; 1.5, and 1.0 as well, are floats and are refused.
    auto field = object.find(name);
    if (field == object.end() || !field->is_number_integer())
        return std::nullopt;
    // An unsigned value above high is turned into high + 1 so the range check refuses it without
    // wrapping: 300 for "code" (high 254) becomes 255 and fails.
    int64_t value =
        field->is_number_unsigned()
            ? (field->get<uint64_t>() > uint64_t(high) ? high + 1 : int64_t(field->get<uint64_t>()))
            : field->get<int64_t>();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// True only for a field that is the JSON true (json::value throws when the
// field is there with another type).
bool isTrue(const json& object, const char* name) {
    auto field = object.find(name);
    return field != object.end() && field->is_boolean() && field->get<bool>();
}

std::optional<std::string> stringField(const json& object, const char* name) {
    auto field = object.find(name);
    if (field == object.end() || !field->is_string())
        return std::nullopt;
    return field->get<std::string>();
}

Parsed<std::vector<platform::InputEvent>> penInput(const json& object, const std::string& phase) {
    using platform::InputKind;
    // Back stands in for an unknown phase here; Back input itself comes only from the "back"
    // field.
    InputKind kind = phase == "down"   ? InputKind::PenDown
                     : phase == "move" ? InputKind::PenMove
                     : phase == "up"   ? InputKind::PenUp
                                       : InputKind::Back;
    if (kind == InputKind::Back)
        return refused<std::vector<platform::InputEvent>>("pen must be down, move or up");
    // Coordinates must lie within plus or minus 32767.
    constexpr int64_t kLimit = std::numeric_limits<int16_t>::max();
    auto x = integerField(object, "x", -kLimit, kLimit);
    auto y = integerField(object, "y", -kLimit, kLimit);
    if (!x || !y)
        return refused<std::vector<platform::InputEvent>>("x and y must be screen pixels");
    return {{{{kind, {int(*x), int(*y)}, 0}}}, {}};
}

Parsed<std::vector<platform::InputEvent>> keyInput(const json& object, const std::string& phase) {
    using platform::InputKind;
    if (phase != "down" && phase != "up")
        return refused<std::vector<platform::InputEvent>>("key must be down or up");
    auto code = integerField(object, "code", 1, 254);
    if (!code)
        return refused<std::vector<platform::InputEvent>>("code must be a virtual key, 1 to 254");
    InputKind kind = phase == "down" ? InputKind::KeyDown : InputKind::KeyUp;
    return {{{{kind, {}, uint32_t(*code)}}}, {}};
}

// Length counts UTF-16 units, so a character outside the BMP counts 2, and each unit becomes its
// own Character event, splitting surrogate pairs across two events.
Parsed<std::vector<platform::InputEvent>> textInput(const std::string& text) {
    std::u16string units = platform::fromUtf8(text);
    if (units.empty() || units.size() > kLongestTypedText)
        return refused<std::vector<platform::InputEvent>>("text must be 1 to 256 characters");
    std::vector<platform::InputEvent> events;
    for (char16_t unit : units)
        events.push_back({platform::InputKind::Character, {}, unit});
    return {std::move(events), {}};
}

} // namespace

// The first of pen, key and text present as a string decides, then back: {"pen":"down","text":"a"}
// is pen input. A field of another type is passed over.
Parsed<std::vector<platform::InputEvent>> parseInput(std::string_view body) {
    auto object = objectOf(body);
    if (!object)
        return refused<std::vector<platform::InputEvent>>("the body must be a JSON object");
    if (auto phase = stringField(*object, "pen"))
        return penInput(*object, *phase);
    if (auto phase = stringField(*object, "key"))
        return keyInput(*object, *phase);
    if (auto text = stringField(*object, "text"))
        return textInput(*text);
    if (isTrue(*object, "back"))
        return {{{{platform::InputKind::Back, {}, 0}}}, {}};
    return refused<std::vector<platform::InputEvent>>("no pen, key, text or back");
}

Parsed<uint32_t> parseMenuChoice(std::string_view body) {
    auto object = objectOf(body);
    // The range covers every uint32_t, including 0, which closes the menu.
    auto command = object ? integerField(*object, "command", 0, 0xFFFFFFFF) : std::nullopt;
    if (!command)
        return refused<uint32_t>("command must be a menu command id (0 closes the menu)");
    return {uint32_t(*command), {}};
}

Parsed<int> parseAnswer(std::string_view body) {
    auto object = objectOf(body);
    // Only button ids 1 to 7 are accepted.
    auto button = object ? integerField(*object, "button", 1, 7) : std::nullopt;
    if (!button)
        return refused<int>("button must be a box button id, 1 to 7");
    return {int(*button), {}};
}

// The request sent on is built only from checked fields, so nothing else in the body reaches the
// control.
Parsed<ControlAsk> parseControl(std::string_view body) {
    auto object = objectOf(body);
    if (!object)
        return refused<ControlAsk>("the body must be a JSON object");
    auto window = integerField(*object, "window", 1, std::numeric_limits<int64_t>::max());
    auto action = stringField(*object, "action");
    if (!window || !action)
        return refused<ControlAsk>("window and action are needed");
    json request = {{"action", *action}};
    // A valid row wins over text when both are present. Text is limited to 1024 bytes of UTF-8,
    // and activate is false unless it is exactly JSON true.
    if (*action == "select") {
        if (auto row = integerField(*object, "row", 0, std::numeric_limits<int32_t>::max()))
            request["row"] = *row;
        else if (auto text = stringField(*object, "text"); text && text->size() <= 1024)
            request["text"] = *text;
        else
            return refused<ControlAsk>("select needs a row number or a text");
        request["activate"] = isTrue(*object, "activate");
    } else if (*action == "scroll") {
        // Scroll positions must be non-negative and fit in int32.
        auto x = integerField(*object, "x", 0, std::numeric_limits<int32_t>::max());
        auto y = integerField(*object, "y", 0, std::numeric_limits<int32_t>::max());
        if (!x || !y)
            return refused<ControlAsk>("scroll needs x and y");
        request["x"] = *x;
        request["y"] = *y;
    } else {
        return refused<ControlAsk>("the page may ask select or scroll");
    }
    return {ControlAsk{platform::WindowHandle(*window), std::move(request)}, {}};
}

Parsed<uint64_t> parseDrawn(std::string_view body) {
    auto object = objectOf(body);
    // Any sequence from 0 to INT64_MAX is accepted.
    auto sequence = object
                        ? integerField(*object, "sequence", 0, std::numeric_limits<int64_t>::max())
                        : std::nullopt;
    if (!sequence)
        return refused<uint64_t>("sequence must be a state's number");
    return {uint64_t(*sequence), {}};
}

} // namespace zento::screen
