// A message sent from one thread to a window of another thread of this
// process. The sender waits until the receiving thread's loop has called
// the procedure and stored the result; answering wakes the sender's queue.
#pragma once

#include "platform/Window.h"

#include <atomic>
#include <memory>

namespace platform {

class MessageQueue;

struct SentMessage {
    Message message;
    std::shared_ptr<MessageQueue> sender;
    std::atomic<bool> answered = false;
    int64_t result = 0;

    void answer(int64_t value);
};

} // namespace platform
