// The title object: one installed reference work, a folder holding a family
// of data files that share one base name (<dir>/<name>.act, .idx, .iNN, .toc,
// .ttl, .ant, .tag, .map). It opens the companion files beside the topic
// store, owns the objects that read them, and answers every request a view
// makes of the title. Each companion that cannot be read is simply absent.
//
// Paths here are engine paths ('/'-separated); a title whose path holds no
// '/' is an empty object whose every request answers none.
#pragma once

#include "library/engine/AnnotationSet.h"
#include "library/engine/Contents.h"
#include "library/engine/DocumentLocation.h"
#include "library/engine/IndexList.h"
#include "library/engine/InteractionMap.h"
#include "library/engine/TitleEnvironment.h"
#include "library/engine/TopicStore.h"
#include "library/engine/TopicTitles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The display names of the index that the interaction analyzer adds.
constexpr char16_t kSelectDrugsIndexName[] = u"Select one or more drugs";
constexpr char16_t kCompatibilityCheckerIndexName[] = u"Compatibility Checker";
constexpr char16_t kInteractionAnalyzerIndexName[] = u"Interaction Analyzer";

class CaActor {
public:
    CaActor(std::u16string_view actPath, const TitleEnvironment& = {});
    ~CaActor();
    CaActor(const CaActor&) = delete;
    CaActor& operator=(const CaActor&) = delete;

    std::optional<std::u16string> getName() const;
    const std::u16string& getDirectory() const { return m_directory; }
    // The title string of the store header, or none when it is empty.
    std::optional<std::u16string> getTitleString() const;
    uint32_t getDataDate() const { return m_store.dataDate(); }

    Contents* getContents() const { return m_contents.get(); }
    void setContents(std::unique_ptr<Contents>);
    IndexList* getIndexes() const { return m_indexes.get(); }
    // Installs a new list and makes its index 0 current.
    void setIndexes(std::unique_ptr<IndexList>);
    IndexFile* getCurrentIndex() const { return m_currentIndex; }
    void setCurrentIndex(IndexFile* index) { m_currentIndex = index; }
    InteractionMap* getInteractionMap() const { return m_interactionMap.get(); }
    AnnotationSet* getAnnotations() const { return m_annotations.get(); }
    void setAnnotations(std::unique_ptr<AnnotationSet>);
    TopicTitles* getTopicTitles() const { return m_topicTitles.get(); }
    void setTopicTitles(std::unique_ptr<TopicTitles>);
    TopicStore& store() { return m_store; }

    std::u16string getLinkBase() const { return m_linkBase; }
    void setLinkBase(std::u16string_view base) { m_linkBase = base; }
    const std::u16string& storeFolder() const { return m_storeFolder; }

    int32_t topicNumberByName(std::u16string_view name);
    std::optional<std::string> topicNameByNumber(uint32_t n);
    uint32_t topicSizeByNumber(uint32_t n);
    std::optional<std::string> topicTextByNumber(uint32_t n);
    std::optional<std::string> topicTextByEntry(uint16_t reference) { return topicTextByNumber(reference); }
    uint16_t topicFlagsByNumber(uint32_t n);
    uint16_t topicFlagsByEntry(uint16_t reference) { return topicFlagsByNumber(reference); }
    uint16_t topicFlagsByPath(std::u16string_view path);

    // Resolves a link of the page last shown to the page's location: a file
    // on disk, or a stored file (written out when extract is set). None when
    // neither exists or the link leads outside the title's folder. Following
    // a page (.htm) moves the link base to its folder.
    std::unique_ptr<TitleLocation> openDocument(std::u16string_view link, bool extract);
    std::unique_ptr<TitleLocation> openDocumentByEntry(uint16_t reference, bool extract);

    std::optional<std::u16string> indexProperty(std::u16string_view key) const;
    void closeFiles();

private:
    void openIndexes(const TitleEnvironment&);
    void openAnnotations();
    void registerWithDevice(const TitleEnvironment&);
    std::optional<std::u16string> resolveLink(std::u16string_view link, bool extract);
    std::u16string withoutDirectoryPrefix(std::u16string_view name) const;

    std::u16string m_name;
    std::u16string m_directory; // with a trailing '/'
    std::unique_ptr<Contents> m_contents;
    std::unique_ptr<IndexList> m_indexes;
    IndexFile* m_currentIndex = nullptr;
    std::unique_ptr<InteractionMap> m_interactionMap;
    std::unique_ptr<AnnotationSet> m_annotations;
    std::unique_ptr<TopicTitles> m_topicTitles;
    std::u16string m_linkBase;
    TopicStore m_store;
    std::u16string m_storeFolder;
};

} // namespace engine
