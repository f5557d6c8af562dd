/*
 * Builds one title from its .act path and answers the views' requests for it. The constructor
 * splits the path into a directory (kept with its '/') and a base name, then opens each companion
 * file in turn and keeps only those that open. Topic lookups go to the topic store; each one first
 * checks for an empty directory, which marks a path with no '/'. Links resolve against m_linkBase,
 * which starts as the directory plus "0" and moves to the folder of each page that is followed.
 * The destructor releases the companions before it closes the store.
 */
#include "library/engine/CaActor.h"

#include "library/engine/EnginePath.h"
#include "library/engine/PageTabs.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace engine {

// For "/T/Drug/drug.act" the directory is "/T/Drug/", the name "drug", the link base "/T/Drug/0"
// and the store folder "T/Drug/".
CaActor::CaActor(std::u16string_view actPath, const TitleEnvironment& environment)
{
    size_t slash = actPath.rfind(u'/');
    // Without a '/' every member stays empty and the store is never opened, so each later request
    // takes its empty-directory answer.
    if (slash == std::u16string_view::npos)
        return;
    m_directory = actPath.substr(0, slash + 1);
    std::u16string_view fileName = actPath.substr(slash + 1);
    // The name ends at the first '.', so "a.b.act" gives "a".
    m_name = fileName.substr(0, fileName.find(u'.'));
    m_linkBase = m_directory + u"0";
    std::u16string base = m_directory + m_name;

    m_contents = std::make_unique<Contents>();
    // A contents file with no nodes is dropped as if it were missing.
    if (!m_contents->open(base + u".toc", m_name) || m_contents->nodeCount() == 0)
        m_contents.reset();
    openIndexes(environment);
    m_topicTitles = std::make_unique<TopicTitles>();
    if (!m_topicTitles->open(base + u".ttl"))
        m_topicTitles.reset();
    m_store.open(actPath);
    m_storeFolder = m_directory.substr(1);
    // Must follow the store and topic titles, because the annotations' legacy conversion only gets
    // a page-title lookup when both are open.
    openAnnotations();
    PageTabs::process().load(base + u".tag");
    // Runs last, since it checks whether contents or indexes were opened.
    registerWithDevice(environment);
}

// Companions go in a fixed order: contents, indexes, notes, topic titles,
// the interaction map, and last the store's handle.
CaActor::~CaActor()
{
    m_contents.reset();
    // Cleared before the list is freed, because it points at an index that the list owns.
    m_currentIndex = nullptr;
    m_indexes.reset();
    m_annotations.reset();
    m_topicTitles.reset();
    m_interactionMap.reset();
    m_store.close();
}

// The index list, and the interaction map that adds an analyzer index to it.
void CaActor::openIndexes(const TitleEnvironment& environment)
{
    std::u16string base = m_directory + m_name;
    m_indexes = std::make_unique<IndexList>();
    m_indexes->loadList(base + u".idx");
    m_interactionMap = std::make_unique<InteractionMap>();
    // The map is kept only when it loads and the list has at least one index, since the code below
    // uses index 0.
    bool mapStays = m_interactionMap->load(base + u".map") && !m_indexes->empty();
    if (!mapStays)
        m_interactionMap.reset();
    // With noMonograph, index 0 is only renamed and no analyzer index is appended.
    if (mapStays && environment.noMonograph) {
        m_indexes->at(0)->setName(kSelectDrugsIndexName);
    } else if (mapStays) {
        // The analyzer is a second IndexFile over index 0's path; if it fails to open, nothing is
        // appended.
        auto analyzer = std::make_unique<IndexFile>();
        if (analyzer->open(m_indexes->at(0)->path())) {
            analyzer->setName(environment.compatibilityChecker ? kCompatibilityCheckerIndexName
                                                               : kInteractionAnalyzerIndexName);
            m_indexes->append(std::move(analyzer));
        }
    }
    if (m_indexes->empty()) {
        m_indexes.reset();
        return;
    }
    // With the map the last index is selected: 2 loaded indexes plus the analyzer give size 3 and
    // selection 2.
    size_t current = mapStays ? m_indexes->size() - 1 : 0;
    m_indexes->setSelected(static_cast<int>(current));
    m_currentIndex = m_indexes->at(current);
}

// Notes of a legacy file are keyed anew by the title of the page they were on.
// Without a store and topic titles no page's title can be known: the legacy
// file is then left as it is rather than converted into an empty one.
void CaActor::openAnnotations()
{
    PageTitleLookup pageTitleOf;
    if (m_store.isOpen() && m_topicTitles) {
        // The lambda captures this and is held by the AnnotationSet this title owns; a negative
        // topic number means the page is not in the store.
        pageTitleOf = [this](std::u16string_view page) -> std::optional<std::u16string> {
            int32_t number = topicNumberByName(page);
            if (number < 0 || !m_topicTitles)
                return std::nullopt;
            return m_topicTitles->titleOf(static_cast<uint32_t>(number));
        };
    }
    m_annotations = std::make_unique<AnnotationSet>(m_name, pageTitleOf);
    // The load result is not checked; a failed load leaves the set in whatever state load gave it.
    m_annotations->load(m_directory + m_name + u".ant");
}

std::optional<std::u16string> CaActor::getName() const
{
    if (m_name.empty())
        return std::nullopt;
    return m_name;
}

std::optional<std::u16string> CaActor::getTitleString() const
{
    if (m_store.title().empty())
        return std::nullopt;
    return platform::fromCodePage1252(m_store.title());
}

void CaActor::setContents(std::unique_ptr<Contents> contents)
{
    m_contents = std::move(contents);
}

// A null or empty list leaves no current index.
void CaActor::setIndexes(std::unique_ptr<IndexList> indexes)
{
    m_currentIndex = nullptr;
    m_indexes = std::move(indexes);
    if (m_indexes && !m_indexes->empty()) {
        m_indexes->setSelected(0);
        m_currentIndex = m_indexes->at(0);
    }
}

void CaActor::setAnnotations(std::unique_ptr<AnnotationSet> annotations)
{
    m_annotations = std::move(annotations);
}

void CaActor::setTopicTitles(std::unique_ptr<TopicTitles> titles)
{
    m_topicTitles = std::move(titles);
}

std::u16string CaActor::withoutDirectoryPrefix(std::u16string_view name) const
{
    // The prefix is removed only when it matches without regard to case: "/T/Drug/0/a.htm" with
    // directory "/T/Drug/" gives "0/a.htm".
    if (!m_directory.empty() && platform::startsWithIgnoringCase(name, m_directory))
        name.remove_prefix(m_directory.size());
    return std::u16string(name);
}

int32_t CaActor::topicNumberByName(std::u16string_view name)
{
    if (m_directory.empty())
        return kNoTopic;
    return m_store.find(withoutDirectoryPrefix(name));
}

std::optional<std::string> CaActor::topicNameByNumber(uint32_t n)
{
    return m_directory.empty() ? std::nullopt : m_store.name(n);
}

uint32_t CaActor::topicSizeByNumber(uint32_t n)
{
    return m_directory.empty() ? 0 : m_store.size(n);
}

std::optional<std::string> CaActor::topicTextByNumber(uint32_t n)
{
    return m_directory.empty() ? std::nullopt : m_store.text(n);
}

uint16_t CaActor::topicFlagsByNumber(uint32_t n)
{
    return m_directory.empty() ? 0 : m_store.flags(n);
}

uint16_t CaActor::topicFlagsByPath(std::u16string_view path)
{
    std::u16string name(path);
    // A path given without its leading '/' gets one, so the directory prefix can match and be
    // removed.
    if (!name.starts_with(u"/"))
        name.insert(name.begin(), u'/');
    int32_t number = topicNumberByName(name);
    return number < 0 ? 0 : topicFlagsByNumber(static_cast<uint32_t>(number));
}

std::optional<std::u16string> CaActor::indexProperty(std::u16string_view key) const
{
    return m_indexes ? m_indexes->property(key) : std::nullopt;
}

// Only files are closed; the contents and annotations are left as they are, and all objects stay
// in place.
void CaActor::closeFiles()
{
    m_store.close();
    if (m_indexes)
        m_indexes->closeFiles();
    if (m_topicTitles)
        m_topicTitles->close();
}

// A title found on the device without a product record of its own gets one,
// named by its folder.
void CaActor::registerWithDevice(const TitleEnvironment& environment)
{
    if ((!m_contents && !m_indexes) || m_directory.size() < 2 || !environment.registerProduct)
        return;
    // Drops the trailing '/' and keeps the last segment: "/T/Drug/" gives "Drug".
    std::u16string_view folder(m_directory.data(), m_directory.size() - 1);
    folder = folder.substr(folder.rfind(u'/') + 1);
    if (folder.empty())
        return;
    std::u16string key = u"software\\K2\\" + std::u16string(folder);
    // The callback runs only when no registry key exists yet for that folder name.
    if (!platform::RegistryKey::open(key))
        environment.registerProduct(std::u16string(folder), m_directory);
}

// The candidate path of a link: relative to the link base, or the link
// itself when it already names the title's folder; dot segments collapsed.
std::optional<std::u16string> CaActor::resolveLink(std::u16string_view link, bool extract)
{
    if (m_directory.empty())
        return std::nullopt;
    std::u16string candidate;
    std::u16string base = m_linkBase;
    // Only the '.' is removed, so "./a.htm" goes on as "/a.htm" and is appended to the base.
    if (link.starts_with(u"./"))
        link.remove_prefix(1);
    if (link.starts_with(u"../")) {
        // Each "../" drops the last segment of the base: base "/T/Drug/0" with "../img/a.gif"
        // gives "/T/Drug/img/a.gif".
        while (link.starts_with(u"../")) {
            size_t cut = base.rfind(u'/');
            base.resize(cut == std::u16string::npos ? 0 : cut);
            link.remove_prefix(3);
        }
        candidate = base + u"/" + std::u16string(link);
    } else if (platform::lowerCase(link).find(platform::lowerCase(m_storeFolder)) ==
               std::u16string::npos) {
        // A link that does not mention the store folder (compared in lower case) is taken as
        // relative to the base; one that does is used as it stands.
        candidate = base + (link.starts_with(u"/") ? u"" : u"/") + std::u16string(link);
    } else {
        candidate = link;
    }
    candidate = collapseDotSegments(candidate);
    if (!candidate.starts_with(u"/"))
        candidate.insert(candidate.begin(), u'/');
    // Refuses any candidate that leads outside the title's folder.
    if (!isInsideFolder(candidate, m_directory))
        return std::nullopt;
    // A file on disk is preferred to a stored copy.
    if (platform::fileExists(toDevicePath(candidate)))
        return candidate;
    // The stored name is the candidate after the directory: "/T/Drug/0/a.htm" gives "0/a.htm".
    std::u16string storedName = candidate.substr(m_directory.size());
    if (extract)
        return m_store.findAndWriteOut(storedName);
    // Without extraction the answer is the store folder plus the stored name, with no leading '/'.
    return m_storeFolder + storedName;
}

std::unique_ptr<TitleLocation> CaActor::openDocument(std::u16string_view link, bool extract)
{
    auto path = resolveLink(link, extract);
    if (!path)
        return nullptr;
    size_t dot = path->rfind(u'.');
    // Compares at most three characters, so ".html" also counts; the link base becomes everything
    // before the last '/'.
    if (dot != std::u16string::npos && path->compare(dot + 1, 3, u"htm") == 0)
        m_linkBase = path->substr(0, path->rfind(u'/'));
    return std::make_unique<TitleLocation>(*path, m_name);
}

std::unique_ptr<TitleLocation> CaActor::openDocumentByEntry(uint16_t reference, bool extract)
{
    // The entry's stored path is then resolved like any other link.
    auto path = m_directory.empty() ? std::nullopt : m_store.storedPath(reference);
    return path ? openDocument(*path, extract) : nullptr;
}

} // namespace engine
