// Synthetic title source: pages "0/p00001.htm"... each showing one of the
// pictures "0/pic0.gif"..., terms made of syllables so that they spread
// over every first letter, and headings of 1000 pages in the contents.
// Realistic pages are drawn from a random generator seeded by the page's
// number: a log-normal size, then headings, paragraphs of words from a fixed
// vocabulary (common words drawn more often, as in prose), lists, dose
// tables and links to other pages until the size is reached.

#include "library/engine/make/SyntheticTitle.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace engine {

namespace {

constexpr size_t kGroupSize = 1000;
constexpr size_t kMaxContentsNodes = 0xFFFF;
constexpr size_t kClassCount = 26;
// The spread of the log-normal page size: with it about 1 % of the pages
// would be under 2 KB and 0.5 % over 40 KB (both clamped).
constexpr double kPageSizeSpread = 0.65;
constexpr size_t kVocabularySize = 4000;
// A page ends with the paragraph that reaches its drawn size, so it grows
// past that size by less than one paragraph: draws aim a little lower.
constexpr size_t kParagraphRoom = 1536;
constexpr size_t kSectionRoom = 4096;
constexpr double kMedianDraw = double(SyntheticTitle::kMedianPage) - 400;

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

std::vector<uint8_t> smallPage(size_t page, const std::string& term) {
    std::string html = "<html><head><title>" + term + "</title></head><body><h1>" + term +
                       "</h1><p>Synthetic page " + std::to_string(page + 1) +
                       " for scale tests; not medical content.</p><img src=\"pic" +
                       std::to_string(page % SyntheticTitle::kPictureCount) +
                       ".gif\"></body></html>";
    return {html.begin(), html.end()};
}

// splitmix64: a small generator whose whole state is one word, so a page is
// made from its number alone.
class PageRandom {
public:
    explicit PageRandom(uint64_t seed) : m_state(seed) {}

    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    size_t below(size_t count) { return size_t(next() % count); }
    size_t between(size_t lowest, size_t highest) { return lowest + below(highest - lowest + 1); }

private:
    uint64_t m_state;
};

size_t realisticSize(PageRandom& random) {
    double u1 = 1.0 - random.unit();
    double u2 = random.unit();
    double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    double size = kMedianDraw * std::exp(kPageSizeSpread * normal);
    return std::clamp(size_t(size), SyntheticTitle::kSmallestPage,
                      SyntheticTitle::kLargestPage - kParagraphRoom);
}

// Words of one to four syllables; lower positions are drawn more often.
const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> made;
        PageRandom random(0x5EED);
        for (size_t k = 0; k < kVocabularySize; ++k) {
            std::string word;
            for (size_t syllables = random.between(1, 4); syllables > 0; --syllables)
                word += kSyllables[random.below(kSyllables.size())];
            made.push_back(std::move(word));
        }
        return made;
    }();
    return words;
}

class PageText {
public:
    // Links lead to pages of a title of pageCount pages.
    PageText(size_t pageCount, PageRandom& random) : m_pageCount(pageCount), m_random(random) {}

    std::string& html() { return m_html; }

    void words(size_t count) {
        const auto& words = vocabulary();
        for (size_t k = 0; k < count; ++k) {
            double u = m_random.unit();
            if (k > 0)
                m_html += ' ';
            m_html += words[size_t(double(words.size()) * u * u * u)];
        }
    }

    void sentence() {
        size_t start = m_html.size();
        words(m_random.between(6, 20));
        m_html[start] = char(std::toupper(static_cast<unsigned char>(m_html[start])));
        m_html += ". ";
    }

    void paragraph() {
        m_html += "<p>";
        for (size_t count = m_random.between(2, 6); count > 0; --count) {
            sentence();
            if (m_random.below(4) == 0)
                link();
        }
        m_html += "</p>\n";
    }

    void link() {
        char href[32];
        std::snprintf(href, sizeof href, "p%05zu.htm", m_random.below(m_pageCount) + 1);
        m_html += "See <a href=\"";
        m_html += href;
        m_html += "\">";
        words(m_random.between(1, 3));
        m_html += "</a>. ";
    }

    void list() {
        m_html += "<ul>\n";
        for (size_t count = m_random.between(3, 7); count > 0; --count) {
            m_html += "<li>";
            words(m_random.between(3, 9));
            m_html += "</li>\n";
        }
        m_html += "</ul>\n";
    }

    void doseTable() {
        m_html +=
            "<table border=\"1\"><tr><th>Indication</th><th>Dose</th><th>Interval</th></tr>\n";
        for (size_t count = m_random.between(2, 6); count > 0; --count) {
            m_html += "<tr><td>";
            words(m_random.between(2, 5));
            m_html += "</td><td>" + std::to_string(m_random.between(1, 500)) +
                      " mg</td><td>every " + std::to_string(m_random.between(4, 24)) +
                      " h</td></tr>\n";
        }
        m_html += "</table>\n";
    }

    void section() {
        m_html += "<h2>";
        words(m_random.between(2, 4));
        m_html += "</h2>\n";
        for (size_t count = m_random.between(1, 4); count > 0; --count)
            paragraph();
        if (m_random.below(3) == 0)
            list();
        if (m_random.below(5) == 0)
            doseTable();
        if (m_random.below(8) == 0)
            m_html += "<p><img src=\"pic" +
                      std::to_string(m_random.below(SyntheticTitle::kPictureCount)) +
                      ".gif\"></p>\n";
    }

private:
    size_t m_pageCount;
    PageRandom& m_random;
    std::string m_html;
};

std::vector<uint8_t> realisticPage(size_t page, size_t pageCount, const std::string& term) {
    PageRandom random(page + 1);
    size_t size = realisticSize(random);
    PageText text(pageCount, random);
    std::string& html = text.html();
    html.reserve(size + 1024);
    html = "<html><head><title>" + term + "</title></head><body><h1>" + term + "</h1>\n";
    while (html.size() + kSectionRoom < size)
        text.section();
    while (html.size() < size)
        text.paragraph();
    html += "</body></html>";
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

TitleSource SyntheticTitle::source(size_t pageCount, SyntheticPages pages) {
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
        SourceFile file{pageName(page), {}, {}, 0, term, {}};
        if (pages == SyntheticPages::Small)
            file.bytes = smallPage(page, term);
        else
            file.generate = [page, pageCount, term] {
                return realisticPage(page, pageCount, term);
            };
        source.files.push_back(std::move(file));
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
