// synthetic_source N FOLDER: writes the source of the synthetic title of N
// realistic pages as a source folder (its files and title.json), so that
// `zento make FOLDER` can be measured reading a title from disk, as it reads
// real ones.

#include "library/engine/make/SyntheticTitle.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Json = nlohmann::ordered_json;

// Creates missing parent folders first; if opening or writing fails, the stream's failed state
// makes flush report false.
bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

// Recursive: a node gets "page" and "children" keys only when they are non-empty, so a leaf
// without a page has just its label.
Json contentsOf(const std::vector<engine::SourceContentsNode>& nodes) {
    Json list = Json::array();
    for (const auto& node : nodes) {
        Json written = {{"label", node.label}};
        if (!node.page.empty())
            written["page"] = node.page;
        if (!node.children.empty())
            written["children"] = contentsOf(node.children);
        list.push_back(std::move(written));
    }
    return list;
}

Json manifestOf(const engine::TitleSource& source) {
    // Only files with a non-empty title are listed as pages; untitled files are still written to
    // disk but do not appear here.
    Json pages = Json::array();
    for (const auto& file : source.files)
        if (!file.title.empty())
            pages.push_back({{"file", file.name}, {"title", file.title}});
    Json indexes = Json::array();
    for (const auto& index : source.indexes) {
        Json terms = Json::array();
        for (const auto& term : index.terms)
            terms.push_back({{"term", term.name}, {"pages", term.pages}});
        Json properties = Json::object();
        // Assigning by key means a repeated property name keeps only its last value.
        for (const auto& [name, value] : index.properties)
            properties[name] = value;
        indexes.push_back({{"name", index.name},
                           {"folding", index.folding},
                           {"properties", properties},
                           {"terms", terms}});
    }
    // ordered_json keeps these keys in this order in the output, and the date is a constant, so
    // the manifest depends only on the source.
    return {{"product", source.baseName},
            {"title", source.titleString},
            {"date", "2026-01-01"},
            {"contentsName", source.contentsName},
            {"pages", pages},
            {"indexes", indexes},
            {"contents", contentsOf(source.contents)}};
}

} // namespace

int main(int argc, char** argv) {
    // Exit status is 2 for wrong usage and 1 for any file that cannot be written.
    if (argc != 3) {
        std::fprintf(stderr, "usage: synthetic_source PAGES FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    // strtoul reads PAGES as decimal; text with no leading digits gives 0.
    auto source = engine::SyntheticTitle::source(std::strtoul(argv[1], nullptr, 10));
    for (const auto& file : source.files) {
        // A file either holds its bytes already or produces them through generate(), which is
        // called only when bytes is empty.
        if (!writeFile(folder / file.name, file.bytes ? *file.bytes : file.generate())) {
            std::fprintf(stderr, "cannot write %s\n", (folder / file.name).c_str());
            return 1;
        }
    }
    // dump(1) indents by one space per level; the trailing newline ends the file cleanly.
    std::string manifest = manifestOf(source).dump(1) + "\n";
    if (!writeFile(folder / "title.json", {manifest.begin(), manifest.end()}))
        return 1;
    return 0;
}
