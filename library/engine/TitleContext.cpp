// The title context: user lists of a product, their files and the registry
// values it keeps.

#include "library/engine/TitleContext.h"

#include "library/engine/CaActor.h"
#include "library/engine/EnginePath.h"
#include "platform/Registry.h"

namespace engine {

namespace {

// Empty when the key or value is missing or empty; otherwise backslashes become '/' and a trailing
// '/' is added, so user file names can be appended directly.
std::u16string installFolderOf(std::u16string_view keyPath) {
    auto key = platform::RegistryKey::open(keyPath);
    auto folder = key ? key->queryString(u"InstallPath") : std::nullopt;
    if (!folder || folder->empty())
        return {};
    std::u16string engineFolder = toEnginePath(*folder);
    // back() is safe: an empty value already returned at 575, and toEnginePath keeps the length.
    if (engineFolder.back() != u'/')
        engineFolder.push_back(u'/');
    return engineFolder;
}

} // namespace

TitleContext::TitleContext(std::u16string productName, UserData userData)
    : m_productName(std::move(productName)) {
    // The folder is read first because the topic cache is given it; when it is empty, user file
    // paths are bare "<product>.<ext>" names.
    m_dataFolder = installFolderOf(productKeyPath());
    // With UserData::None the lists stay null, and saveLists and loadTopicCache skip them.
    if (userData == UserData::Load) {
        m_bookmarks = std::make_unique<BookmarkList>();
        m_backList = std::make_unique<BackList>();
        m_history = std::make_unique<HistoryList>();
        m_topicCache = std::make_unique<TopicCache>(m_dataFolder);
        // The back list starts empty, and the topic cache is only filled later through
        // loadTopicCache.
        if (auto path = userFilePath(u"bmk"))
            m_bookmarks->load(*path);
        if (auto path = userFilePath(u"hty"))
            m_history->load(*path);
    }
    // Find settings are loaded whatever the UserData choice.
    m_findSettings = loadFindSettings(m_productName);
}

TitleContext::~TitleContext() {
    saveLists();
}

std::optional<std::u16string> TitleContext::userFilePath(std::u16string_view extension) const {
    // Blocks names with separators, drive colons, control characters, "." or "..", which could
    // place the file outside the data folder.
    if (!isPlainFileName(m_productName))
        return std::nullopt;
    return m_dataFolder + m_productName + u"." + std::u16string(extension);
}

void TitleContext::closeTitleFiles() {
    if (m_title)
        m_title->closeFiles();
}

TopicCache::LoadResult TitleContext::loadTopicCache() {
    auto path = userFilePath(u"cch");
    if (!m_topicCache || !path)
        return TopicCache::LoadResult::NoFile;
    return m_topicCache->load(*path);
}

void TitleContext::setViewNumber(size_t which, int32_t value) {
    // Out-of-range indexes are ignored, matching viewNumber, which answers 0 for them.
    if (which < m_viewNumbers.size())
        m_viewNumbers[which] = value;
}

bool TitleContext::getShowReturnToHomeMsg() {
    // Read once: later calls answer the remembered value even if the registry changes, and a
    // missing key or value leaves the default true.
    if (!m_showReturnToHomeMsgRead) {
        m_showReturnToHomeMsgRead = true;
        auto key = platform::RegistryKey::open(productKeyPath());
        if (auto value = key ? key->queryDword(u"ShowReturnToHomeMsg") : std::nullopt)
            m_showReturnToHomeMsg = *value != 0;
    }
    return m_showReturnToHomeMsg;
}

void TitleContext::setShowReturnToHomeMsg(bool show) {
    m_showReturnToHomeMsg = show;
    m_showReturnToHomeMsgRead = true;
    // The flag is remembered even when the key cannot be opened and nothing is stored.
    if (auto key = platform::RegistryKey::open(productKeyPath()))
        key->setDword(u"ShowReturnToHomeMsg", show ? 1 : 0);
}

std::u16string TitleContext::productKeyPath() const {
    return u"Software\\K2\\" + m_productName;
}

void TitleContext::saveLists() const {
    if (auto path = userFilePath(u"bmk"); path && m_bookmarks)
        m_bookmarks->save(*path);
    if (auto path = userFilePath(u"hty"); path && m_history)
        m_history->save(*path);
}

} // namespace engine
