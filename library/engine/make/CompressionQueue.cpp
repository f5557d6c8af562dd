// The compression queue: worker threads, one slot per file made ahead.

#include "library/engine/make/CompressionQueue.h"

#include <algorithm>

namespace engine {

namespace {

size_t workerCount() {
    // hardware_concurrency may answer 0 when unknown; the clamp still gives one worker, and never
    // more than 16.
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
}

size_t bytesOf(const std::variant<StoredFile, std::string>& made) {
    const auto* file = std::get_if<StoredFile>(&made);
    return file ? file->compressed.size() : 0;
}

} // namespace

CompressionQueue::CompressionQueue(size_t count, MakeFile make, size_t bytesAhead)
    : m_count(count), m_make(std::move(make)), m_bytesAheadLimit(bytesAhead) {
    // There are no more workers than files; with a count of 0 the one worker finds nothing to
    // claim and returns at once.
    size_t workers = std::min(workerCount(), std::max<size_t>(count, 1));
    // With 3 workers there are 12 slots and number 13 uses slot 1; mayClaim keeps claims under
    // m_nextTake plus the slot count, so a slot is not reused before it is taken.
    m_slots.resize(workers * kFilesAheadPerWorker);
    m_workers.reserve(workers);
    for (size_t k = 0; k < workers; ++k)
        m_workers.emplace_back([this] { work(); });
}

CompressionQueue::~CompressionQueue() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

bool CompressionQueue::mayClaim() const {
    // The byte limit is tested before a file is made, so files still being made can carry the
    // bytes ahead past it.
    return m_nextClaim < m_count && m_nextClaim < m_nextTake + m_slots.size() &&
           m_bytesAhead <= m_bytesAheadLimit;
}

void CompressionQueue::work() {
    std::unique_lock hold(m_lock);
    while (true) {
        m_changed.wait(hold, [this] { return m_stopping || m_nextClaim >= m_count || mayClaim(); });
        if (m_stopping || m_nextClaim >= m_count)
            return;
        size_t number = m_nextClaim++;
        // The lock is released while making so other workers can claim and the taker can take
        // meanwhile.
        hold.unlock();
        std::string problem;
        std::optional<StoredFile> file = m_make(number, problem);
        Made made = file ? Made(std::move(*file)) : Made(std::move(problem));
        hold.lock();
        m_bytesAhead += bytesOf(made);
        m_slots[number % m_slots.size()] = std::move(made);
        m_changed.notify_all();
    }
}

std::optional<StoredFile> CompressionQueue::next(std::string& problem) {
    std::unique_lock hold(m_lock);
    if (m_nextTake >= m_count)
        return std::nullopt;
    auto& slot = m_slots[m_nextTake % m_slots.size()];
    m_changed.wait(hold, [&slot] { return slot.has_value(); });
    Made made = std::move(*slot);
    slot.reset();
    m_bytesAhead -= bytesOf(made);
    if (auto* failed = std::get_if<std::string>(&made)) {
        problem = std::move(*failed);
        // Workers claim no further numbers after a failure; the failed number is not taken, so the
        // order stops there.
        m_stopping = true;
        m_changed.notify_all();
        return std::nullopt;
    }
    ++m_nextTake;
    m_changed.notify_all();
    return std::move(std::get<StoredFile>(made));
}

} // namespace engine
