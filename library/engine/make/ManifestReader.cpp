// Manifest reader: walks the source folder for stored files (following
// links only to files inside the folder), then reads title.json field by
// field, each field checked for its type, with messages that say where in
// the manifest a bad value stands.

#include "library/engine/make/ManifestReader.h"

#include "platform/CodePage.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace engine {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Takes the five characters HTML treats as blanks inside text: space, tab, carriage return, line
// feed and form feed.
bool isHtmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// The text between <title> and </title> of an HTML page as a browser shows
// it: each run of blanks (line breaks too) is one space, none at either end.
// Empty when there is none.
std::string htmlTitle(const fs::path& page) {
    // Reads the whole page as raw bytes; an unreadable file gives an empty string, so the search
    // below finds nothing and the title is empty.
    std::ifstream in(page, std::ios::binary);
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Lowercases only ASCII letters in a copy, so the tags are found in any case while offsets
    // stay the same in both strings and the title is cut from the untouched text.
    std::string lower = html;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    size_t open = lower.find("<title>");
    // With no "<title>", close stays npos as well, so one check covers both a missing opening and
    // a missing closing tag.
    size_t close = open == std::string::npos ? open : lower.find("</title>", open);
    if (close == std::string::npos)
        return {};
    std::string title;
    bool blankBefore = false;
    // Seven is the length of "<title>", so the view runs from just after it up to the closing tag.
    for (char c : std::string_view(html).substr(open + 7, close - open - 7)) {
        if (isHtmlBlank(c)) {
            // A blank is only remembered once some text is kept, so leading blanks vanish;
            // trailing ones are never written because the space is only added before a following
            // character. For example, "  A \n B  " becomes "A B".
            blankBefore = !title.empty();
            continue;
        }
        if (blankBefore)
            title += ' ';
        blankBefore = false;
        title += c;
    }
    return title;
}

// The suffix test is case-sensitive, so a page ending in ".HTM" gets no title from its contents.
bool isHtmlPage(const std::string& name) {
    return name.ends_with(".htm") || name.ends_with(".html");
}

// An 8-bit name as UTF-8 for messages.
std::string shown(const std::string& name8) {
    // Goes through UTF-16 because the names are held in code page 1252 while messages are UTF-8.
    return platform::toUtf8(platform::fromCodePage1252(name8));
}

// The manifest place of key inside the object at where ("pages[2].flags").
std::string field(const std::string& where, const char* key) {
    // For example, where "pages[2]" and key "flags" give "pages[2].flags"; an empty where, used
    // for top-level fields, gives just the key.
    return where.empty() ? std::string(key) : where + "." + key;
}

uint32_t today() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // Packs the current UTC day as year * 10000 + month * 100 + day, the same form date() builds
    // from the manifest.
    return uint32_t((parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday);
}

// Holds the state of one read: the files found by the walk, then the manifest fields checked one
// by one. Each checker returns false after storing a message in the caller's problem string, so
// the first failure stops the read and is the one reported.
class ManifestReading {
public:
    ManifestReading(const fs::path& folder, std::string& problem)
        : m_folder(folder), m_problem(problem) {}

    std::optional<TitleSource> read();

private:
    // Always returns false, so a check can end with "return fail(...)"; the message takes the form
    // "title.json: <where> <what>".
    bool fail(const std::string& where, const std::string& what) {
        m_problem = std::string(kManifestName) + ": " + where + " " + what;
        return false;
    }

    bool text8(const Json& value, const std::string& where, std::string& into);
    bool optionalText8(const Json& object, const char* key, const std::string& where,
                       std::string& into);
    bool number16(const Json& object, const char* key, const std::string& where, uint16_t& into);
    bool flag(const Json& object, const char* key, const std::string& where, bool& into);
    bool array(const Json& object, const char* key, const std::string& where, const Json*& into);
    bool date(const Json& manifest, uint32_t& into);
    bool names(const Json& object, const char* key, const std::string& where,
               std::vector<std::string>& into);

    bool walkFolder();
    std::optional<fs::path> bytesOf(const fs::directory_entry& entry, const std::string& relative);
    std::optional<fs::path> linkedFile(const fs::path& link, const std::string& relative);
    bool pages(const Json& manifest);
    bool page(const Json& entry, const std::string& where);
    bool indexes(const Json& manifest);
    bool index(const Json& entry, const std::string& where, SourceIndex& into);
    bool contents(const Json& nodes, const std::string& where,
                  std::vector<SourceContentsNode>& into);
    bool tabs(const Json& manifest);
    void titlesFromPages();

    fs::path m_folder;
    // Needed because the link targets are compared after canonical() has resolved them, so the
    // folder must be resolved the same way.
    fs::path m_realFolder; // the folder with every link on its way resolved
    std::string& m_problem;
    TitleSource m_source;
    // Maps a stored file's 1252 name to its position in m_source.files.
    std::unordered_map<std::string, size_t> m_fileByName;
    // m_described and m_titleGiven run parallel to m_source.files and are sized only once
    // walkFolder has finished.
    std::vector<bool> m_described;
    std::vector<bool> m_titleGiven;
};

bool ManifestReading::text8(const Json& value, const std::string& where, std::string& into) {
    if (!value.is_string())
        return fail(where, "must be a string");
    // Checks by a round trip: the text goes to UTF-16, then to 1252 and back, and any character
    // 1252 lacks makes the two differ.
    std::u16string wide = platform::fromUtf8(value.get<std::string>());
    into = platform::toCodePage1252(wide);
    if (platform::fromCodePage1252(into) != wide)
        return fail(where, "holds characters that code page 1252 cannot write");
    return true;
}

bool ManifestReading::optionalText8(const Json& object, const char* key, const std::string& where,
                                    std::string& into) {
    auto found = object.find(key);
    // An absent key leaves into untouched, so whatever value the caller set beforehand stays as
    // the default.
    return found == object.end() || text8(*found, field(where, key), into);
}

bool ManifestReading::number16(const Json& object, const char* key, const std::string& where,
                               uint16_t& into) {
    auto found = object.find(key);
    if (found == object.end())
        return true;
    // Negative numbers and fractions fail is_number_unsigned, and values above 65535 fail the
    // bound, so only 0 to 65535 gets through.
    if (!found->is_number_unsigned() || found->get<uint64_t>() > 0xFFFF)
        return fail(field(where, key), "must be a number from 0 to 65535");
    into = uint16_t(found->get<uint64_t>());
    return true;
}

bool ManifestReading::flag(const Json& object, const char* key, const std::string& where,
                           bool& into) {
    auto found = object.find(key);
    if (found == object.end())
        return true;
    if (!found->is_boolean())
        return fail(field(where, key), "must be true or false");
    into = found->get<bool>();
    return true;
}

bool ManifestReading::array(const Json& object, const char* key, const std::string& where,
                            const Json*& into) {
    // A missing key reads as this shared empty list, so callers loop over nothing instead of
    // testing whether the key is there.
    static const Json empty = Json::array();
    auto found = object.find(key);
    into = found == object.end() ? &empty : &*found;
    return into->is_array() || fail(field(where, key), "must be a list");
}

bool ManifestReading::names(const Json& object, const char* key, const std::string& where,
                            std::vector<std::string>& into) {
    const Json* list = nullptr;
    if (!array(object, key, where, list))
        return false;
    for (size_t i = 0; i < list->size(); ++i) {
        std::string name;
        // Each element is checked on its own, with its place written as, say,
        // "pages[0].seeAlso[1]"; names are only checked as text here, not against the folder.
        if (!text8((*list)[i], field(where, key) + "[" + std::to_string(i) + "]", name))
            return false;
        into.push_back(std::move(name));
    }
    return true;
}

bool ManifestReading::date(const Json& manifest, uint32_t& into) {
    auto found = manifest.find("date");
    if (found == manifest.end()) {
        into = today();
        return true;
    }
    unsigned year = 0, month = 0, day = 0;
    char end = 0;
    bool parsed =
        found->is_string() && std::sscanf(found->get<std::string>().c_str(), "%4u-%2u-%2u%c", &year,
                                          &month, &day, &end) == 3;
    std::chrono::year_month_day written{std::chrono::year(int(year)), std::chrono::month(month),
                                        std::chrono::day(day)};
    // ok() rejects days that do not exist, such as a 31st in a 30-day month or a month of 13.
    if (!parsed || !written.ok())
        return fail("date", "must be a day written as YYYY-MM-DD");
    into = year * 10000 + month * 100 + day;
    return true;
}

// A link is followed only to a file inside the source folder: its bytes are
// stored, and they must come from the source, never from elsewhere on the
// machine. Answers where the file really is.
std::optional<fs::path> ManifestReading::linkedFile(const fs::path& link,
                                                    const std::string& relative) {
    std::error_code error;
    // canonical resolves every link along the way, so a chain of links is judged by where it
    // finally ends.
    fs::path target = fs::canonical(link, error);
    if (error) {
        std::error_code unread;
        m_problem = "source link " + relative + " leads nowhere (" +
                    fs::read_symlink(link, unread).string() + ": " + error.message() + ")";
        return std::nullopt;
    }
    fs::path inside = target.lexically_relative(m_realFolder);
    // An empty relative path means the target cannot be expressed from the folder at all, and a
    // leading ".." means it lies above it; either way it is outside.
    if (inside.empty() || *inside.begin() == "..") {
        m_problem =
            "source link " + relative + " leads outside the source folder, to " + target.string();
        return std::nullopt;
    }
    fs::file_status status = fs::status(target, error);
    // A link to the source folder itself gives the relative path "." and is turned away here as a
    // folder.
    if (fs::is_directory(status)) {
        m_problem = "source link " + relative +
                    " leads to a folder; only links to files inside the source folder are taken";
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        m_problem = "source link " + relative + " leads to neither a file nor a folder";
        return std::nullopt;
    }
    return target;
}

// Where the bytes of a folder entry are read; an empty path for a folder
// (the walk goes into it), none with the problem for anything that is
// neither file, folder nor a link to a file in the source.
std::optional<fs::path> ManifestReading::bytesOf(const fs::directory_entry& entry,
                                                 const std::string& relative) {
    std::error_code error;
    // symlink_status does not follow the entry, so a link is seen as a link and sent to linkedFile
    // rather than taken as the file it points to.
    fs::file_status own = entry.symlink_status(error);
    if (fs::is_directory(own))
        return fs::path();
    if (fs::is_regular_file(own))
        return entry.path();
    if (fs::is_symlink(own))
        return linkedFile(entry.path(), relative);
    // When the status could not be read, the message gives the system error; otherwise the entry
    // is something like a pipe or device.
    m_problem = error ? "cannot read source file " + relative + ": " + error.message()
                      : "source file " + relative + " is neither a file nor a folder";
    return std::nullopt;
}

bool ManifestReading::walkFolder() {
    std::error_code error;
    m_realFolder = fs::canonical(m_folder, error);
    // Links to folders are not walked into: the walk never leaves the folder.
    for (fs::recursive_directory_iterator it(m_folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string relative = it->path().lexically_relative(m_folder).generic_string();
        // Only the manifest at the top of the folder is skipped; a file of that name in a
        // subfolder is stored like any other.
        if (relative == kManifestName)
            continue;
        std::optional<fs::path> hostPath = bytesOf(*it, relative);
        if (!hostPath)
            return false;
        // An empty path marks a folder: it adds no file, and the iterator goes down into it on the
        // next step.
        if (hostPath->empty())
            continue;
        std::u16string wide = platform::fromUtf8(relative);
        std::string name = platform::toCodePage1252(wide);
        if (platform::fromCodePage1252(name) != wide) {
            m_problem = "source file " + relative +
                        ": its name holds characters that code page 1252 cannot write";
            return false;
        }
        // The stored name is the path inside the folder with forward slashes, in 1252, as pages
        // and indexes refer to it.
        m_fileByName.emplace(name, m_source.files.size());
        m_source.files.push_back({name, std::nullopt, *hostPath, 0, {}, {}});
    }
    if (error) {
        m_problem = "cannot read the source folder " + m_folder.string() + ": " + error.message();
        return false;
    }
    m_described.assign(m_source.files.size(), false);
    m_titleGiven.assign(m_source.files.size(), false);
    return true;
}

bool ManifestReading::page(const Json& entry, const std::string& where) {
    if (!entry.is_object())
        return fail(where, "must be an object");
    std::string name;
    // A missing "file" is checked as null, so it is reported as "pages[i].file must be a string".
    if (!text8(entry.contains("file") ? entry["file"] : Json(), where + ".file", name))
        return false;
    auto found = m_fileByName.find(name);
    if (found == m_fileByName.end())
        return fail(where, "names page \"" + shown(name) + "\", which is not in the source folder");
    // Each stored file may have only one pages entry; a second one naming it is an error.
    if (m_described[found->second])
        return fail(where, "describes page \"" + shown(name) + "\" a second time");
    m_described[found->second] = true;
    SourceFile& file = m_source.files[found->second];
    if (entry.contains("title")) {
        // The title counts as given even when it is an empty string, so titlesFromPages will not
        // replace it.
        m_titleGiven[found->second] = true;
        if (!text8(entry["title"], where + ".title", file.title))
            return false;
    }
    // Flags keep the file's default when they are absent; the see-also names are appended without
    // being checked against the folder.
    return number16(entry, "flags", where, file.flags) &&
           names(entry, "seeAlso", where, file.seeAlso);
}

bool ManifestReading::pages(const Json& manifest) {
    const Json* list = nullptr;
    if (!array(manifest, "pages", "", list))
        return false;
    for (size_t i = 0; i < list->size(); ++i)
        if (!page((*list)[i], "pages[" + std::to_string(i) + "]"))
            return false;
    return true;
}

void ManifestReading::titlesFromPages() {
    // Runs only after all pages are read, so m_titleGiven is final; each .htm or .html file
    // without a manifest title is opened for its <title>.
    for (size_t i = 0; i < m_source.files.size(); ++i)
        if (!m_titleGiven[i] && isHtmlPage(m_source.files[i].name))
            m_source.files[i].title = htmlTitle(m_source.files[i].hostPath);
}

bool ManifestReading::index(const Json& entry, const std::string& where, SourceIndex& into) {
    if (!entry.is_object())
        return fail(where, "must be an object");
    if (!optionalText8(entry, "name", where, into.name) ||
        !flag(entry, "folding", where, into.folding) || !flag(entry, "form", where, into.formIndex))
        return false;
    if (auto properties = entry.find("properties"); properties != entry.end()) {
        if (!properties->is_object())
            return fail(where + ".properties", "must be an object");
        // The ordered JSON type keeps the properties in manifest order, which is the order they
        // are stored in; each key is wrapped in a Json value so the same 1252 check applies to it.
        for (const auto& [key, value] : properties->items()) {
            std::string key8, value8;
            std::string at = where + ".properties." + key;
            if (!text8(Json(key), at, key8) || !text8(value, at, value8))
                return false;
            into.properties.emplace_back(std::move(key8), std::move(value8));
        }
    }
    const Json* terms = nullptr;
    if (!array(entry, "terms", where, terms))
        return false;
    for (size_t i = 0; i < terms->size(); ++i) {
        const Json& term = (*terms)[i];
        std::string at = where + ".terms[" + std::to_string(i) + "]";
        if (!term.is_object())
            return fail(at, "must be an object");
        SourceTerm written;
        // Every term needs a "term" string; its pages list may be missing, and then the term has
        // no pages.
        if (!text8(term.contains("term") ? term["term"] : Json(), at + ".term", written.name) ||
            !names(term, "pages", at, written.pages))
            return false;
        into.terms.push_back(std::move(written));
    }
    return true;
}

bool ManifestReading::indexes(const Json& manifest) {
    const Json* list = nullptr;
    if (!array(manifest, "indexes", "", list))
        return false;
    for (size_t i = 0; i < list->size(); ++i) {
        SourceIndex index;
        if (!this->index((*list)[i], "indexes[" + std::to_string(i) + "]", index))
            return false;
        m_source.indexes.push_back(std::move(index));
    }
    return true;
}

bool ManifestReading::contents(const Json& nodes, const std::string& where,
                               std::vector<SourceContentsNode>& into) {
    if (!nodes.is_array())
        return fail(where, "must be a list");
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Json& node = nodes[i];
        std::string at = where + "[" + std::to_string(i) + "]";
        if (!node.is_object())
            return fail(at, "must be an object");
        SourceContentsNode written;
        // The label is required and the page is optional; a node without a page keeps an empty
        // page name.
        if (!text8(node.contains("label") ? node["label"] : Json(), at + ".label", written.label) ||
            !optionalText8(node, "page", at, written.page))
            return false;
        // Children are read by recursion with the longer place, for example
        // "contents[0].children[2].label".
        if (node.contains("children") &&
            !contents(node["children"], at + ".children", written.children))
            return false;
        into.push_back(std::move(written));
    }
    return true;
}

bool ManifestReading::tabs(const Json& manifest) {
    const Json* list = nullptr;
    if (!array(manifest, "tabs", "", list))
        return false;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& tab = (*list)[i];
        std::string at = "tabs[" + std::to_string(i) + "]";
        if (!tab.is_object())
            return fail(at, "must be an object");
        SourceTab written;
        if (!text8(tab.contains("name") ? tab["name"] : Json(), at + ".name", written.name))
            return false;
        if (auto display = tab.find("display"); display != tab.end()) {
            if (!display->is_string())
                return fail(at + ".display", "must be a string");
            // The display name is kept as UTF-16 and, unlike the tab name, is not limited to code
            // page 1252.
            written.display = platform::fromUtf8(display->get<std::string>());
        }
        m_source.tabs.push_back(std::move(written));
    }
    return true;
}

std::optional<TitleSource> ManifestReading::read() {
    std::ifstream in(m_folder / kManifestName, std::ios::binary);
    if (!in) {
        m_problem = "cannot read " + (m_folder / kManifestName).string();
        return std::nullopt;
    }
    // Parsing without exceptions turns bad JSON into a discarded value, which is tested just
    // below.
    Json manifest = Json::parse(in, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) {
        m_problem = std::string(kManifestName) + ": is not a valid JSON object";
        return std::nullopt;
    }
    // The walk has to come before the fields, since pages, names and the flag vectors look up the
    // files it finds.
    if (!walkFolder())
        return std::nullopt;
    if (!manifest.contains("product") || !manifest["product"].is_string()) {
        fail("product", "must name the product");
        return std::nullopt;
    }
    // The product is taken as written, without the code page 1252 check the other texts go
    // through.
    m_source.baseName = manifest["product"].get<std::string>();
    m_source.contentsName = m_source.baseName; // read as "Table of Contents"
    // The && chain stops at the first failing field, so m_problem holds the first error only, in
    // the order the fields are listed.
    bool read = optionalText8(manifest, "title", "", m_source.titleString) &&
                optionalText8(manifest, "contentsName", "", m_source.contentsName) &&
                number16(manifest, "storeFlags", "", m_source.storeFlags) &&
                date(manifest, m_source.dataDate) && pages(manifest) && indexes(manifest) &&
                (!manifest.contains("contents") ||
                 contents(manifest["contents"], "contents", m_source.contents)) &&
                tabs(manifest);
    if (!read)
        return std::nullopt;
    // Comes last, after the whole manifest is accepted, so no page is opened for a read that
    // fails.
    titlesFromPages();
    return std::move(m_source);
}

} // namespace

std::optional<TitleSource> readTitleSource(const fs::path& folder, std::string& problem) {
    // The reading object lives only for this call and writes any message straight into the
    // caller's problem string.
    return ManifestReading(folder, problem).read();
}

} // namespace engine
