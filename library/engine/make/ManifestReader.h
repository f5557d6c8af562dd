// Reads a title's source folder: every file in it (but the manifest) is a
// stored file named by its path inside the folder (a link counts as the file
// it leads to, which must be inside the folder too), and the manifest
// "title.json" names the product and title and gives page titles and flags,
// see-also lists, indexes, the contents tree and the page tabs.
//
// {
//   "product": "Tavrex",                 base name of the title's files
//   "title": "Tavrex Sample",            title string (at most 31 bytes)
//   "date": "2026-12-01",                data date (else the day of the build)
//   "storeFlags": 0,                     flag word of the store header
//   "contentsName": "Tavrex",            name of the contents (else the product)
//   "pages": [ { "file": "0/a.htm", "title": "A", "flags": 0,
//                "seeAlso": ["0/b.htm"] } ],
//   "indexes": [ { "name": "Main Index", "folding": true, "form": false,
//                  "properties": { "Edition": "1" },
//                  "terms": [ { "term": "Aspirin", "pages": ["0/a.htm"] } ] } ],
//   "contents": [ { "label": "Drugs", "page": "0/d.htm", "children": [ ... ] } ],
//   "tabs": [ { "name": "Adult", "display": "Adults" } ]
// }
//
// Texts are UTF-8 in the manifest and must be writable in code page 1252.
// An .htm page without a manifest title takes the text of its <title>.
#pragma once

#include "library/engine/make/TitleSource.h"

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

constexpr const char* kManifestName = "title.json";

// The source in folder; none with a message naming the culprit in problem.
std::optional<TitleSource> readTitleSource(const std::filesystem::path& folder,
                                           std::string& problem);

} // namespace engine
