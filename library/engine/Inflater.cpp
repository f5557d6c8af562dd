// Inflating stored files: libdeflate first, zlib for what it refuses.

#include "library/engine/Inflater.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

namespace engine {

void Inflater::DecompressorFree::operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
}

bool Inflater::inflate(std::span<const std::byte> stream, std::string& out, size_t room) {
    out.resize(room);
    if (m_with == InflateWith::Libdeflate && !stream.empty() && inflateWithLibdeflate(stream, out))
        return true;
    out.resize(room);
    return inflateWithZlib(stream, out);
}

// True only when libdeflate inflated the whole stream into out (then cut to
// what it produced); out is left undefined otherwise.
bool Inflater::inflateWithLibdeflate(std::span<const std::byte> stream, std::string& out) {
    if (!m_decompressor)
        m_decompressor.reset(libdeflate_alloc_decompressor());
    if (!m_decompressor)
        return false;
    size_t used = 0;
    size_t produced = 0;
    auto result = libdeflate_zlib_decompress_ex(m_decompressor.get(), stream.data(), stream.size(),
                                                out.data(), out.size(), &used, &produced);
    if (result != LIBDEFLATE_SUCCESS)
        return false;
    out.resize(produced);
    return true;
}

// A damaged stream keeps whatever inflated before the damage.
bool Inflater::inflateWithZlib(std::span<const std::byte> stream, std::string& out) {
    uLongf produced = static_cast<uLongf>(out.size());
    int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                            reinterpret_cast<const Bytef*>(stream.data()), stream.size());
    out.resize(std::min<size_t>(produced, out.size()));
    return result == Z_OK;
}

} // namespace engine
