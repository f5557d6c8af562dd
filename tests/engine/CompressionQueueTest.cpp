// The compression queue of zento make: files come out in number order
// whatever order the workers finish them in, the workers never run further
// ahead than the queue allows (the bound on make's memory), and the first
// file that cannot be made, in number order, stops the queue with its
// message.

#include "library/engine/make/CompressionQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using engine::CompressionQueue;
using engine::StoredFile;

StoredFile fileNumbered(size_t number, size_t bytes = 8) {
    return StoredFile{"0/p" + std::to_string(number), 0, std::vector<uint8_t>(bytes),
                      uint32_t(number)};
}

TEST(CompressionQueueTest, HandsFilesOverInNumberOrder) {
    constexpr size_t kCount = 500;
    CompressionQueue queue(kCount, [](size_t number, std::string&) {
        // Uneven work, so that workers finish out of order.
        if (number % 7 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return std::optional(fileNumbered(number));
    });
    std::string problem;
    for (size_t number = 0; number < kCount; ++number) {
        std::optional<StoredFile> file = queue.next(problem);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size, number);
    }
    EXPECT_FALSE(queue.next(problem));
    EXPECT_TRUE(problem.empty());
}

TEST(CompressionQueueTest, WorkersStopAheadOfAnIdleTaker) {
    std::atomic<size_t> made = 0;
    {
        CompressionQueue queue(10000, [&made](size_t number, std::string&) {
            ++made;
            return std::optional(fileNumbered(number));
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        size_t limit = std::thread::hardware_concurrency() * CompressionQueue::kFilesAheadPerWorker;
        EXPECT_GT(made.load(), 0u);
        EXPECT_LE(made.load(), std::max<size_t>(limit, CompressionQueue::kFilesAheadPerWorker));
    }
    // Leaving the scope stopped and joined the workers without taking more.
    EXPECT_LT(made.load(), 10000u);
}

TEST(CompressionQueueTest, LargeFilesHoldTheWorkersBack) {
    std::atomic<size_t> made = 0;
    constexpr size_t kBytesAhead = 1 << 20;
    CompressionQueue queue(
        100,
        [&](size_t number, std::string&) {
            ++made;
            return std::optional(fileNumbered(number, kBytesAhead / 2));
        },
        kBytesAhead);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Past the byte bound no new file is begun: at most the two that fill
    // it, one more, and one per other worker already under way.
    EXPECT_LE(made.load(), 3 + size_t(std::thread::hardware_concurrency()));
    std::string problem;
    EXPECT_TRUE(queue.next(problem));
}

TEST(CompressionQueueTest, TheFirstFailureInOrderStopsTheQueue) {
    CompressionQueue queue(300,
                           [](size_t number, std::string& problem) -> std::optional<StoredFile> {
                               if (number == 120 || number == 200) {
                                   problem = "cannot read file " + std::to_string(number);
                                   return std::nullopt;
                               }
                               return fileNumbered(number);
                           });
    std::string problem;
    for (size_t number = 0; number < 120; ++number)
        ASSERT_TRUE(queue.next(problem));
    EXPECT_FALSE(queue.next(problem));
    EXPECT_EQ(problem, "cannot read file 120");
}

} // namespace
