// Face names to Liberation files, and finding those files once per process.

#include "platform/FontFiles.h"

#include "platform/Text.h"

#include <array>
#include <map>
#include <mutex>
#include <system_error>

namespace platform {

namespace {

// Names are lower case and matched without regard to case by knownFamily; a face in neither list
// is Sans.
constexpr std::u16string_view kMonoFaces[] = {u"courier new", u"courier",  u"lucida console",
                                              u"consolas",    u"fixedsys", u"terminal",
                                              u"monospace"};
constexpr std::u16string_view kSerifFaces[] = {u"times new roman", u"times", u"georgia", u"serif"};

const std::filesystem::path kLiberationFolder = "/usr/share/fonts/truetype/liberation2";
const std::filesystem::path kFontsFolder = "/usr/share/fonts";

// Strips spaces, tabs and both kinds of quote from the ends only, so ' "Times New Roman" ' becomes
// Times New Roman and inner characters stay.
std::u16string_view trimmedName(std::u16string_view name) {
    auto isTrimmed = [](char16_t unit) {
        return unit == u' ' || unit == u'\t' || unit == u'"' || unit == u'\'';
    };
    while (!name.empty() && isTrimmed(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && isTrimmed(name.back()))
        name.remove_suffix(1);
    return name;
}

std::optional<FontFamily> knownFamily(std::u16string_view name) {
    for (auto mono : kMonoFaces) {
        if (equalsIgnoringCase(name, mono))
            return FontFamily::Mono;
    }
    for (auto serif : kSerifFaces) {
        if (equalsIgnoringCase(name, serif))
            return FontFamily::Serif;
    }
    return std::nullopt;
}

std::string fileName(FontFamily family, bool bold, bool italic) {
    // Indexed by the enum's value, so the order must stay Sans, Serif, Mono: Mono, bold and italic
    // give LiberationMono-BoldItalic.ttf.
    static constexpr std::array<const char*, 3> kFamilies = {"Sans", "Serif", "Mono"};
    std::string style = bold && italic ? "BoldItalic"
                        : bold         ? "Bold"
                        : italic       ? "Italic"
                                       : "Regular";
    return std::string("Liberation") + kFamilies[static_cast<size_t>(family)] + "-" + style +
           ".ttf";
}

std::optional<std::filesystem::path> searchFonts(const std::string& name) {
    std::error_code error;
    // The usual folder is tried first so most lookups skip the walk; the error_code overloads
    // report failures instead of throwing.
    if (std::filesystem::is_regular_file(kLiberationFolder / name, error))
        return kLiberationFolder / name;
    std::filesystem::recursive_directory_iterator it(
        kFontsFolder, std::filesystem::directory_options::skip_permission_denied, error);
    // Names compare exactly, case included; folders refused for permission are skipped, and any
    // other error in walking or in checking an entry ends the search with none.
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == name && it->is_regular_file(error))
            return it->path();
    }
    return std::nullopt;
}

// Each file name is searched for once; the answer is kept for the process.
std::optional<std::filesystem::path> findFontFile(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::optional<std::filesystem::path>> found;
    // The lock is held through the search, so callers asking at the same time wait for one search;
    // a miss is kept too, so a file installed later is not seen while the process runs.
    std::lock_guard lock(mutex);
    auto it = found.find(name);
    if (it == found.end())
        it = found.emplace(name, searchFonts(name)).first;
    return it->second;
}

} // namespace

FontFamily familyOfFace(std::u16string_view face) {
    // Each comma-separated item is tried in turn: for "Verdana, Arial, Courier New" the first two
    // match nothing and the trimmed third gives Mono; an empty item just moves on.
    while (!face.empty()) {
        size_t comma = face.find(u',');
        if (auto family = knownFamily(trimmedName(face.substr(0, comma))))
            return *family;
        if (comma == std::u16string_view::npos)
            break;
        face.remove_prefix(comma + 1);
    }
    return FontFamily::Sans;
}

std::optional<std::filesystem::path> fontFileFor(const FontSpec& spec) {
    FontFamily family = familyOfFace(spec.face);
    // Tried in this order: a bold Serif face tries LiberationSerif-Bold, then LiberationSans-Bold,
    // then LiberationSans-Regular; for a Sans face the repeated names are answered from the cache.
    for (auto candidate : {fileName(family, spec.bold, spec.italic),
                           fileName(FontFamily::Sans, spec.bold, spec.italic),
                           fileName(FontFamily::Sans, false, false)}) {
        if (auto path = findFontFile(candidate))
            return path;
    }
    return std::nullopt;
}

} // namespace platform
