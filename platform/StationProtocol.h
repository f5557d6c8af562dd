// What one process asks of another's top-level window, and the bytes that
// carry it. Each request travels on its own connection to the window's
// socket in the window station:
//
//   request      carries                        answer
//   Send         window, message, wParam, lParam  => int64 result of the procedure
//   Post         window, message, wParam, lParam  =| none (queued for the loop)
//   Show         window, show command             => int64 1 done, 0 not
//   SetText      window, text                     => int64 1 done, 0 not
//
// "=>" waits for the answer; "=|" writes and goes. All numbers are
// little-endian:
//
//   offset  size  field
//   0       4     request kind (1 Send, 2 Post, 3 Show, 4 SetText)
//   4       8     window handle
//   12      4     message number, or the show command
//   16      8     wParam
//   24      8     lParam
//   32      4     text length in UTF-16 units (at most kMaxTextUnits)
//   36      2n    text, UTF-16 little-endian
//
// The answer is 8 bytes, the int64 result.
#pragma once

#include "platform/Window.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::station {

enum class RequestKind : uint32_t { Send = 1, Post = 2, Show = 3, SetText = 4 };

struct Request {
    RequestKind kind = RequestKind::Send;
    Message message; // window, id (or show command), wParam, lParam
    std::u16string text;
};

constexpr size_t kHeaderSize = 36;
constexpr size_t kAnswerSize = 8;
constexpr uint32_t kMaxTextUnits = 32768;

std::vector<std::byte> encodeRequest(const Request&);
// The header's fields, with text empty; none when the kind is unknown or the
// text length is over the limit. textUnits says how many units follow.
std::optional<Request> decodeHeader(std::span<const std::byte, kHeaderSize>, uint32_t& textUnits);
std::u16string decodeText(std::span<const std::byte>);

std::array<std::byte, kAnswerSize> encodeAnswer(int64_t);
int64_t decodeAnswer(std::span<const std::byte, kAnswerSize>);

} // namespace platform::station
