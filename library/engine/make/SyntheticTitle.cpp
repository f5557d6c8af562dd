// Synthetic title source: pages "0/p00001.htm"... each showing one of the
// pictures "0/pic0.gif"..., terms made of syllables so that they spread
// over every first letter, and headings of 1000 pages in the contents.

#include "library/engine/make/SyntheticTitle.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace engine {

namespace {

constexpr size_t kGroupSize = 1000;
constexpr size_t kMaxContentsNodes = 0xFFFF;
constexpr size_t kClassCount = 26;

constexpr std::array<const char*, 26> kSyllables = {
    "ab",  "bre", "cor", "dil", "eno", "fa",  "gri", "hex", "ilo", "jun", "ka", "lor", "mes",
    "nar", "oxa", "pre", "qui", "ri",  "sul", "tor", "ura", "ven", "wyn", "xo", "ytr", "zol"};

std::string pageName(size_t page) {
    char name[32];
    std::snprintf(name, sizeof name, "0/p%05zu.htm", page + 1);
    return name;
}

std::string pictureName(size_t picture) {
    return "0/pic" + std::to_string(picture) + ".gif";
}

// A term unique to page: three syllables (the first chosen by page so that
// every letter starts some terms) and the page's number.
std::string termOf(size_t page) {
    std::string term = kSyllables[page % 26];
    term += kSyllables[(page / 26) % 26];
    term += kSyllables[(page / 676) % 26];
    term[0] = char(term[0] - 'a' + 'A');
    return term + ' ' + std::to_string(page + 1);
}

// A 1 x 1 GIF whose one colour depends on picture.
std::vector<uint8_t> pictureBytes(size_t picture) {
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0};
    uint8_t shade = uint8_t(picture * 32);
    gif.insert(gif.end(), {shade, uint8_t(255 - shade), 0x80, 0, 0, 0});
    gif.insert(gif.end(), {',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, ';'});
    return gif;
}

std::vector<uint8_t> pageBytes(size_t page, const std::string& term) {
    std::string html = "<html><head><title>" + term + "</title></head><body><h1>" + term +
                       "</h1><p>Synthetic page " + std::to_string(page + 1) +
                       " for scale tests; not medical content.</p><img src=\"pic" +
                       std::to_string(page % SyntheticTitle::kPictureCount) +
                       ".gif\"></body></html>";
    return {html.begin(), html.end()};
}

std::vector<SourceContentsNode> contentsOf(size_t pageCount) {
    std::vector<SourceContentsNode> headings;
    size_t nodes = 0;
    for (size_t first = 0; first < pageCount && nodes < kMaxContentsNodes; first += kGroupSize) {
        SourceContentsNode heading{"Pages " + std::to_string(first + 1), {}, {}};
        ++nodes;
        size_t last = std::min(pageCount, first + kGroupSize);
        for (size_t page = first; page < last && nodes < kMaxContentsNodes; ++page, ++nodes)
            heading.children.push_back({termOf(page), pageName(page), {}});
        headings.push_back(std::move(heading));
    }
    return headings;
}

} // namespace

TitleSource SyntheticTitle::source(size_t pageCount) {
    pageCount = std::min(pageCount, kMaxPages);
    TitleSource source;
    source.baseName = "Synthetic";
    source.titleString = "Synthetic scale title";
    source.dataDate = 20260101;
    source.contentsName = "Synthetic";

    SourceIndex main{"Main Index", true, false, {{"Kind", "synthetic"}}, {}};
    SourceIndex classes{"Classes", true, false, {}, {}};
    for (size_t letter = 0; letter < kClassCount; ++letter)
        classes.terms.push_back({std::string("Class ") + char('A' + letter), {}});

    source.files.reserve(pageCount + kPictureCount);
    for (size_t page = 0; page < pageCount; ++page) {
        std::string term = termOf(page);
        source.files.push_back({pageName(page), pageBytes(page, term), {}, 0, term, {}});
        main.terms.push_back({term, {pageName(page)}});
        std::vector<std::string>& members = classes.terms[page % kClassCount].pages;
        if (members.size() < kGroupSize)
            members.push_back(pageName(page));
    }
    for (size_t picture = 0; picture < kPictureCount; ++picture)
        source.files.push_back({pictureName(picture), pictureBytes(picture), {}, 0, {}, {}});
    std::erase_if(classes.terms, [](const SourceTerm& term) { return term.pages.empty(); });

    source.indexes = {std::move(main), std::move(classes)};
    source.contents = contentsOf(pageCount);
    return source;
}

} // namespace engine
