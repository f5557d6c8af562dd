#include "library/engine/CaActor.h"

#include "library/engine/EnginePath.h"
#include "platform/File.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace engine {

CaActor::CaActor(std::u16string_view actPath, const TitleEnvironment& environment)
{
    size_t slash = actPath.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return;
    m_directory = actPath.substr(0, slash + 1);
    std::u16string_view fileName = actPath.substr(slash + 1);
    m_name = fileName.substr(0, fileName.find(u'.'));
    m_linkBase = m_directory + u"0";
    m_storeFolder = m_directory.substr(1);
    registerWithDevice(environment);
}

CaActor::~CaActor() = default;

std::optional<std::u16string> CaActor::getName() const
{
    if (m_name.empty())
        return std::nullopt;
    return m_name;
}

bool CaActor::hasContentsOrIndexes() const
{
    return false;
}

std::optional<std::u16string> CaActor::getTitleString() const
{
    return std::nullopt;
}

// A title found on the device without a product record of its own gets one,
// named by its folder.
void CaActor::registerWithDevice(const TitleEnvironment& environment)
{
    if (!hasContentsOrIndexes() || m_directory.size() < 2 || !environment.registerProduct)
        return;
    std::u16string_view folder(m_directory.data(), m_directory.size() - 1);
    folder = folder.substr(folder.rfind(u'/') + 1);
    if (folder.empty())
        return;
    std::u16string key = u"software\\K2\\" + std::u16string(folder);
    if (!platform::RegistryKey::open(key))
        environment.registerProduct(std::u16string(folder), m_directory);
}

std::optional<std::u16string> CaActor::resolveLink(std::u16string_view link, bool extract)
{
    if (m_directory.empty())
        return std::nullopt;
    std::u16string candidate;
    std::u16string base = m_linkBase;
    std::u16string lowerLink = platform::lowerCase(link);
    std::u16string lowerStoreFolder = platform::lowerCase(m_storeFolder);
    if (link.starts_with(u"./"))
        link.remove_prefix(1);
    if (link.starts_with(u"../")) {
        while (link.starts_with(u"../")) {
            size_t cut = base.rfind(u'/');
            base.resize(cut == std::u16string::npos ? 0 : cut);
            link.remove_prefix(3);
        }
        candidate = base + u"/" + std::u16string(link);
    } else if (lowerLink.find(lowerStoreFolder) == std::u16string::npos) {
        candidate = base + (link.starts_with(u"/") ? u"" : u"/") + std::u16string(link);
    } else {
        candidate = link;
    }
    candidate = collapseDotSegments(candidate);
    if (!candidate.starts_with(u"/"))
        candidate.insert(candidate.begin(), u'/');
    if (!isInsideFolder(candidate, m_directory))
        return std::nullopt;
    if (platform::fileExists(toDevicePath(candidate)))
        return candidate;
    std::u16string storedName = candidate.substr(m_directory.size());
    if (extract)
        return std::nullopt;
    return m_storeFolder + storedName;
}

} // namespace engine
