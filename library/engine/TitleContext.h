// The title context: what the user keeps of one product between runs and
// the per-run navigation state, beside the open title. It owns the
// bookmarks (<product>.bmk), the history (<product>.hty), the Back list and
// the topic cache (<product>.cch), all in the product's install directory,
// and writes bookmarks and history back when it is destroyed.
//
// The install directory is the registry value "InstallPath" of
// Software\K2\<product>. A product name that is not a plain file name gets
// no user files: they would be written outside that directory.
#pragma once

#include "library/engine/BackList.h"
#include "library/engine/BookmarkList.h"
#include "library/engine/Collation.h"
#include "library/engine/HistoryList.h"
#include "library/engine/TopicCache.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class CaActor;

enum class UserData { Load, None };

class TitleContext {
public:
    using ViewBlock = std::array<uint8_t, 16>;

    explicit TitleContext(std::u16string productName, UserData = UserData::Load);
    ~TitleContext();
    TitleContext(const TitleContext&) = delete;
    TitleContext& operator=(const TitleContext&) = delete;

    const std::u16string& productName() const { return m_productName; }
    // The install directory as an engine path ending in '/', or empty.
    const std::u16string& dataFolder() const { return m_dataFolder; }
    // Engine path of the product's user file with this extension ("bmk"),
    // or none when the product has no user files.
    std::optional<std::u16string> userFilePath(std::u16string_view extension) const;

    CaActor* title() const { return m_title; }
    void setTitle(CaActor* title) { m_title = title; }
    // Asks the open title to close its file handles; they reopen on use.
    void closeTitleFiles();

    // None when the context runs without user data.
    BookmarkList* bookmarks() const { return m_bookmarks.get(); }
    HistoryList* history() const { return m_history.get(); }
    BackList* backList() const { return m_backList.get(); }
    TopicCache* topicCache() const { return m_topicCache.get(); }
    void setBookmarks(std::unique_ptr<BookmarkList> list) { m_bookmarks = std::move(list); }
    void setHistory(std::unique_ptr<HistoryList> list) { m_history = std::move(list); }
    void setBackList(std::unique_ptr<BackList> list) { m_backList = std::move(list); }
    void setTopicCache(std::unique_ptr<TopicCache> cache) { m_topicCache = std::move(cache); }
    // Reads <product>.cch into the topic cache, trimming it to its capacity.
    TopicCache::LoadResult loadTopicCache();

    int32_t viewNumber(size_t which) const { return which < 3 ? m_viewNumbers[which] : 0; }
    void setViewNumber(size_t which, int32_t value);
    const ViewBlock& viewBlock(size_t which) const { return m_viewBlocks[which & 1]; }
    void setViewBlock(size_t which, const ViewBlock& block) { m_viewBlocks[which & 1] = block; }
    uint8_t viewFlag() const { return m_viewFlag; }
    void setViewFlag(uint8_t flag) { m_viewFlag = flag; }
    const FindSettings& findSettings() const { return m_findSettings; }

    // Read from the registry value "ShowReturnToHomeMsg" on the first call
    // (true when the value is absent), remembered afterwards.
    bool getShowReturnToHomeMsg();
    // Remembers the flag and stores it in the registry.
    void setShowReturnToHomeMsg(bool show);

private:
    std::u16string productKeyPath() const;
    void saveLists() const;

    CaActor* m_title = nullptr;
    std::unique_ptr<BookmarkList> m_bookmarks;
    std::unique_ptr<BackList> m_backList;
    std::unique_ptr<HistoryList> m_history;
    std::unique_ptr<TopicCache> m_topicCache;
    std::array<int32_t, 3> m_viewNumbers{};
    std::array<ViewBlock, 2> m_viewBlocks{};
    FindSettings m_findSettings;
    uint8_t m_viewFlag = 1;
    bool m_showReturnToHomeMsg = true;
    bool m_showReturnToHomeMsgRead = false;
    std::u16string m_productName;
    std::u16string m_dataFolder;
};

} // namespace engine
