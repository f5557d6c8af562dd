// The title checker's walk over a title family: the store first (its topic
// count bounds the topic numbers of the others), then the index list and its
// index files, the contents, the topic titles and the page tabs.

#include "library/engine/check/TitleCheck.h"

#include "library/engine/ByteReader.h"
#include "library/engine/EnginePath.h"
#include "library/engine/IndexList.h"
#include "platform/File.h"
#include "platform/Text.h"

#include <functional>

namespace engine {

namespace {

constexpr uint64_t kIndexCountSize = 4;

class FamilyCheck {
public:
    explicit FamilyCheck(std::u16string_view actPath) {
        std::u16string_view fileName = fileNameOf(actPath);
        m_stem = std::u16string(folderOf(actPath)) +
                 std::u16string(fileName.substr(0, fileName.find(u'.')));
        m_actPath = actPath;
    }

    TitleCheckReport run() {
        std::optional<uint32_t> topicCount;
        if (!readRequired(m_actPath, [&](auto bytes, ProblemSink& sink) {
                topicCount = checkStoreFile(bytes, sink);
            }))
            return std::move(m_report);
        checkIndexList(topicCount);
        readOptional(u".toc", [&](auto bytes, ProblemSink& sink) {
            checkContentsFile(bytes, topicCount, sink);
        });
        readOptional(u".ttl", [&](auto bytes, ProblemSink& sink) {
            checkTopicTitlesFile(bytes, topicCount, sink);
        });
        readOptional(u".tag",
                     [&](auto bytes, ProblemSink& sink) { checkPageTabsFile(bytes, sink); });
        return std::move(m_report);
    }

private:
    using FileCheck = std::function<void(std::span<const std::byte>, ProblemSink&)>;

    static std::string nameOf(std::u16string_view path) {
        return platform::toUtf8(fileNameOf(path));
    }

    // Reads and checks a file that must be there; a missing or unreadable
    // one is a problem.
    bool readRequired(std::u16string_view path, const FileCheck& check) {
        ProblemSink sink(nameOf(path), m_report.problems);
        std::optional<std::vector<std::byte>> bytes = platform::readWholeFile(toDevicePath(path));
        if (!bytes) {
            sink.add(TitleCheck::FileReadable, "", "cannot be read");
            return false;
        }
        m_report.checkedFiles.push_back(sink.file());
        check(*bytes, sink);
        return true;
    }

    void readOptional(std::u16string_view extension, const FileCheck& check) {
        std::u16string path = m_stem + std::u16string(extension);
        if (platform::fileExists(toDevicePath(path)))
            readRequired(path, check);
    }

    // The list file names its index files by number; each one it lists must
    // be there, and the one after them must not (readers would never open
    // it). The walk stops at the first missing one, so a count read from the
    // file never drives more than the files that exist.
    void checkIndexList(std::optional<uint32_t> topicCount) {
        std::optional<uint32_t> indexCount;
        readOptional(u".idx", [&](auto bytes, ProblemSink& sink) {
            if (bytes.size() < kIndexCountSize)
                sink.add(TitleCheck::FixedParts, "",
                         "file of " + std::to_string(bytes.size()) +
                             " bytes is shorter than its index count");
            else
                indexCount = loadU32LE(bytes.data());
        });
        const std::u16string listPath = m_stem + u".idx";
        for (uint64_t n = 0; indexCount && n < *indexCount; ++n) {
            std::u16string path = indexFilePath(listPath, int(n));
            if (!platform::fileExists(toDevicePath(path))) {
                ProblemSink(nameOf(listPath), m_report.problems)
                    .add(TitleCheck::FileReadable, "",
                         "lists " + std::to_string(*indexCount) + " index files, but " +
                             nameOf(path) + " is missing");
                return;
            }
            readRequired(path, [&](auto bytes, ProblemSink& sink) {
                checkIndexFile(bytes, topicCount, sink);
            });
        }
        if (!indexCount)
            return;
        const std::u16string unlisted = indexFilePath(listPath, int(*indexCount));
        if (platform::fileExists(toDevicePath(unlisted)))
            ProblemSink(nameOf(listPath), m_report.problems)
                .add(TitleCheck::FileReadable, "",
                     "lists " + std::to_string(*indexCount) + " index files, but " +
                         nameOf(unlisted) + " is also there");
    }

    std::u16string m_actPath;
    std::u16string m_stem; // folder and base name, without extension
    TitleCheckReport m_report;
};

} // namespace

TitleCheckReport checkTitle(std::u16string_view actPath) {
    return FamilyCheck(actPath).run();
}

} // namespace engine
