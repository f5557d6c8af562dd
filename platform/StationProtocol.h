// What one process asks of another's windows, and the bytes that carry it.
// Each request travels on its own connection to the socket of the
// top-level window it concerns, in the window station:
//
//   request      carries                                   answer
//   Send         window, message, wParam, lParam          => result of the procedure
//   Post         window, message, wParam, lParam          =| (queued for the loop)
//   Show         window, show command (message)           => 1 done, 0 not
//   SetText      window, text (payload, UTF-16LE)         => 1 done, 0 not
//   Describe     top-level window                         => its tree (payload, JSON, WindowTree.h)
//   Paint        top-level window                         => its display lists (payload, JSON)
//   Input        top-level window, InputKind (message),   => 1 taken, 0 not (Input.h)
//                key (wParam), point x | y << 32 (lParam)
//   Answer       top-level window, button id (message)    => 1 when its newest box or dialog had it
//   ChooseMenu   top-level window, command id (message)   => 1 when its open menu had it (0 closes)
//   Control      a window of the top-level window's tree, => what the control answers
//   (ControlRequest.h)
//                request (payload)
//   Generation   top-level window                         => the process's change generation
//   Bitmap       a window, bitmap index (wParam)          => the bitmap of its display list
//   (payload:
//                                                            width, height (4 each), RGBA)
//
// "=>" waits for the answer; "=|" writes and goes. Numbers are
// little-endian. A request:
//
//   offset  size  field
//   0       4     request kind (1 Send ... 12 Bitmap)
//   4       8     window handle
//   12      4     message number (or the kind's number named above)
//   16      8     wParam
//   24      8     lParam
//   32      4     payload length in bytes (at most kMaxRequestPayload)
//   36      n     payload
//
// An answer: the int64 result (8 bytes), the payload length (4 bytes, at
// most kMaxAnswerPayload), the payload.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Window.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::station {

enum class RequestKind : uint32_t {
    Send = 1,
    Post = 2,
    Show = 3,
    SetText = 4,
    Describe = 5,
    Paint = 6,
    Input = 7,
    Answer = 8,
    ChooseMenu = 9,
    Control = 10,
    Generation = 11,
    Bitmap = 12,
};

struct Request {
    RequestKind kind = RequestKind::Send;
    Message message; // window, id (or the kind's number), wParam, lParam
    std::vector<std::byte> payload;
};

struct Answer {
    int64_t result = 0;
    std::vector<std::byte> payload;
};

constexpr size_t kHeaderSize = 36;
constexpr size_t kAnswerHeaderSize = 12;
constexpr uint32_t kMaxRequestPayload = 8u << 20;
constexpr uint32_t kMaxAnswerPayload = 64u << 20;

std::vector<std::byte> encodeRequest(const Request&);
// The header's fields, with the payload empty; none when the kind is
// unknown or the payload is over the limit. payloadSize says how many bytes
// follow.
std::optional<Request> decodeHeader(std::span<const std::byte, kHeaderSize>, uint32_t& payloadSize);

std::vector<std::byte> encodeAnswer(const Answer&);
// The result and the payload's length; none when the length is over the limit.
std::optional<int64_t> decodeAnswerHeader(std::span<const std::byte, kAnswerHeaderSize>,
                                          uint32_t& payloadSize);

// UTF-16 text as a payload and back (an odd last byte is dropped).
std::vector<std::byte> textPayload(std::u16string_view);
std::u16string payloadText(std::span<const std::byte>);

// A picture as a payload (the Bitmap request's answer, and a control's
// "image" reply): width and height (4 bytes each), then the RGBA pixels.
// Read back, none unless both sizes are above 0 and the pixels fill the
// rest exactly.
std::vector<std::byte> bitmapPayload(const Bitmap&);
std::optional<Bitmap> payloadBitmap(std::span<const std::byte>);

} // namespace platform::station
