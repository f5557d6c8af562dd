// Makes the stored files of a title on every core and hands them over one
// by one in name order. Workers run ahead of the taker by a few files and a
// bounded number of bytes, so however many files a title has, only those few
// are in memory at once; a file that cannot be made stops the queue at its
// place in the order, as a build one file after the other would stop.
//
//   workers:  claim the next number (waiting while the files made but not
//             yet taken are too many or too large), make it, put the result
//             in that number's slot
//   taker:    wait for the slot of the next number, take it, free the slot
#pragma once

#include "library/engine/make/StoreWriter.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace engine {

class CompressionQueue {
public:
    // Makes the stored file of number (from 0), or answers none with a
    // message in problem. Called on worker threads, several at once.
    using MakeFile = std::function<std::optional<StoredFile>(size_t number, std::string& problem)>;

    // At most this many files are made ahead of the taker, and no new one is
    // begun while those made but not taken hold more than bytesAhead.
    static constexpr size_t kFilesAheadPerWorker = 4;
    static constexpr size_t kBytesAhead = size_t(64) << 20;

    CompressionQueue(size_t count, MakeFile make, size_t bytesAhead = kBytesAhead);
    CompressionQueue(const CompressionQueue&) = delete;
    CompressionQueue& operator=(const CompressionQueue&) = delete;
    // Stops the workers (after the files they are making) and joins them.
    ~CompressionQueue();

    // The stored file of the next number; none with the maker's message in
    // problem when it could not be made, or when every file was taken.
    std::optional<StoredFile> next(std::string& problem);

private:
    using Made = std::variant<StoredFile, std::string>;

    void work();
    bool mayClaim() const;

    const size_t m_count;
    const MakeFile m_make;
    const size_t m_bytesAheadLimit;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::optional<Made>> m_slots; // number % size
    size_t m_nextClaim = 0;
    size_t m_nextTake = 0;
    size_t m_bytesAhead = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace engine
