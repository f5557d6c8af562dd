// The list of open titles. Destroying the list destroys every title in it.
#pragma once

#include "library/engine/CaActor.h"

#include <memory>
#include <vector>

namespace engine {

class CaActors {
public:
    CaActor& add(std::unique_ptr<CaActor> title)
    {
        m_titles.push_back(std::move(title));
        return *m_titles.back();
    }
    size_t count() const { return m_titles.size(); }
    CaActor* at(size_t index) const { return index < m_titles.size() ? m_titles[index].get() : nullptr; }
    void clear() { m_titles.clear(); }

private:
    std::vector<std::unique_ptr<CaActor>> m_titles;
};

} // namespace engine
