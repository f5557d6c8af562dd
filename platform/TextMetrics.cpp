// FreeType faces, one per font file, kept for the process in a table
// guarded by one mutex (a face may not be used by two threads at once).
// Advances are read in font units (FT_LOAD_NO_SCALE: the hmtx table as
// stored, no hinting) and scaled here.

#include "platform/TextMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

namespace {

struct LibraryDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryHandle = std::unique_ptr<FT_LibraryRec_, LibraryDone>;
using FaceHandle = std::unique_ptr<FT_FaceRec_, FaceDone>;

// A face and the scale from its units to pixels at one size.
struct ScaledFace {
    FT_Face face;
    double pixelsPerUnit;
};

class FaceCache {
public:
    static FaceCache& instance() {
        static FaceCache cache;
        return cache;
    }

    // Runs use(ScaledFace) with the mutex held; none when the face is missing.
    template <typename Use>
    auto withFace(const FontSpec& spec, int dpi, Use use)
        -> std::optional<decltype(use(ScaledFace{}))> {
        if (spec.pointSize <= 0 || dpi <= 0)
            return std::nullopt;
        auto path = fontFileFor(spec);
        if (!path)
            return std::nullopt;
        std::lock_guard lock(m_mutex);
        FT_Face face = faceOf(*path);
        if (!face || face->units_per_EM == 0)
            return std::nullopt;
        return use(ScaledFace{face, pixelSize(spec, dpi) / face->units_per_EM});
    }

private:
    FT_Face faceOf(const std::filesystem::path& path) {
        auto it = m_faces.find(path.string());
        if (it != m_faces.end())
            return it->second.get();
        if (!m_library) {
            FT_Library library = nullptr;
            if (FT_Init_FreeType(&library) != 0)
                return nullptr;
            m_library.reset(library);
        }
        FT_Face face = nullptr;
        if (FT_New_Face(m_library.get(), path.c_str(), 0, &face) != 0)
            face = nullptr;
        return m_faces.emplace(path.string(), FaceHandle(face)).first->second.get();
    }

    std::mutex m_mutex;
    LibraryHandle m_library;
    // Declared after the library, so the faces are done before it.
    std::map<std::string, FaceHandle> m_faces;
};

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

double advanceOf(const ScaledFace& scaled, char32_t codePoint) {
    if (codePoint == u'\t')
        codePoint = u' ';
    else if (codePoint < 0x20 || codePoint == 0x7F)
        return 0.0;
    FT_Fixed advance = 0;
    FT_UInt glyph = FT_Get_Char_Index(scaled.face, codePoint);
    if (FT_Get_Advance(scaled.face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        return 0.0;
    return double(advance) * scaled.pixelsPerUnit;
}

// The advance of each unit; a surrogate pair's advance goes on its first unit.
std::vector<double> advancesOf(const ScaledFace& scaled, std::u16string_view text) {
    std::vector<double> advances(text.size(), 0.0);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i];
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
            codePoint = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        else if (isLowSurrogate(text[i]) && i > 0 && isHighSurrogate(text[i - 1]))
            continue;
        advances[i] = advanceOf(scaled, codePoint);
    }
    return advances;
}

FontMetrics metricsOf(const ScaledFace& scaled) {
    const FT_Face face = scaled.face;
    double ascent = face->ascender * scaled.pixelsPerUnit;
    double descent = -face->descender * scaled.pixelsPerUnit;
    double lineGap = (face->height - face->ascender + face->descender) * scaled.pixelsPerUnit;
    int roundedAscent = static_cast<int>(std::lround(ascent));
    int roundedDescent = static_cast<int>(std::lround(descent));
    return {roundedAscent, roundedDescent,
            roundedAscent + roundedDescent + static_cast<int>(std::lround(std::max(lineGap, 0.0)))};
}

// Whole pixels, rounded up, forgiving the last bits of floating-point sums.
int wholePixels(double width) {
    return static_cast<int>(std::ceil(width - 1e-6));
}

} // namespace

double pixelSize(const FontSpec& spec, int dpi) {
    return double(spec.pointSize) * dpi / 72.0;
}

std::optional<FontMetrics> measureFont(const FontSpec& spec, int dpi) {
    return FaceCache::instance().withFace(
        spec, dpi, [](const ScaledFace& scaled) { return metricsOf(scaled); });
}

std::optional<TextSize> measureText(const FontSpec& spec, int dpi, std::u16string_view text) {
    return FaceCache::instance().withFace(spec, dpi, [&](const ScaledFace& scaled) {
        double width = 0;
        for (double advance : advancesOf(scaled, text))
            width += advance;
        return TextSize{wholePixels(width), metricsOf(scaled).lineHeight};
    });
}

std::optional<std::vector<TextLine>> wrapText(const FontSpec& spec, int dpi,
                                              std::u16string_view text, int maxWidth) {
    return FaceCache::instance().withFace(spec, dpi, [&](const ScaledFace& scaled) {
        return wrapLines(text, advancesOf(scaled, text), maxWidth);
    });
}

} // namespace platform
