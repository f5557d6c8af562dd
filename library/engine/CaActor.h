// The title object: one installed reference work, a folder holding a family
// of data files that share one base name (<dir>/<name>.act, .idx, .iNN, .toc,
// .ttl, .ant, .tag, .map). It opens the companion files beside the topic
// store, owns the objects that read them, and answers every request a view
// makes of the title. Each companion that cannot be read is simply absent.
//
// Paths here are engine paths ('/'-separated); a title whose path holds no
// '/' is an empty object whose every request answers none.
#pragma once

#include "library/engine/TitleEnvironment.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class CaActor {
public:
    CaActor(std::u16string_view actPath, const TitleEnvironment& = {});
    ~CaActor();
    CaActor(const CaActor&) = delete;
    CaActor& operator=(const CaActor&) = delete;

    std::optional<std::u16string> getName() const;
    const std::u16string& getDirectory() const { return m_directory; }
    std::u16string getLinkBase() const { return m_linkBase; }
    void setLinkBase(std::u16string_view base) { m_linkBase = base; }
    const std::u16string& storeFolder() const { return m_storeFolder; }
    // The title string of the store header, or none when it is empty.
    std::optional<std::u16string> getTitleString() const;

    // Resolves a link of the page last shown to the path of a file on disk
    // or of a stored file (written out when extract is set); none when
    // neither exists or the link leads outside the title's folder.
    std::optional<std::u16string> resolveLink(std::u16string_view link, bool extract);

private:
    bool hasContentsOrIndexes() const;
    void registerWithDevice(const TitleEnvironment&);

    std::u16string m_name;
    std::u16string m_directory; // with a trailing '/'
    std::u16string m_linkBase;
    std::u16string m_storeFolder;
};

} // namespace engine
