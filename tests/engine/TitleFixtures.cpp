// Hand-made topic stores and index files for engine tests.

#include "engine/TitleFixtures.h"

#include "library/engine/FirstLetterBucket.h"

#include <zlib.h>

#include <algorithm>

namespace fixtures {

namespace {

// Writes the high byte first, so 0x1234 becomes the bytes 0x12 then 0x34; every multi-byte field
// in these fixtures is big-endian.
void appendU16(std::string& out, uint16_t value) {
    out.push_back(char(value >> 8));
    out.push_back(char(value));
}

void appendU32(std::string& out, uint32_t value) {
    appendU16(out, uint16_t(value >> 16));
    appendU16(out, uint16_t(value));
}

// Copies at most size bytes of text and zero-fills the rest, so the field is always exactly size
// bytes long; a text of size bytes or more ends up with no terminating zero.
void appendPadded(std::string& out, const std::string& text, size_t size) {
    out += text.substr(0, size);
    out.append(size - std::min(size, text.size()), '\0');
}

// Appends a heap piece: data then zeros up to at least 8 bytes.
uint32_t appendPiece(std::string& area, const std::string& data) {
    // Returns the offset where the piece starts within area. A 6-byte piece such as "a.htm" plus
    // its terminator gets 2 zero bytes, while pieces of 8 bytes or more get no padding at all.
    auto offset = uint32_t(area.size());
    area += data;
    area.append(std::max<size_t>(data.size(), 8) - data.size(), '\0');
    return offset;
}

} // namespace

void putU16BE(std::string& bytes, size_t offset, uint16_t value) {
    bytes[offset] = char(value >> 8);
    bytes[offset + 1] = char(value);
}

void putU32BE(std::string& bytes, size_t offset, uint32_t value) {
    putU16BE(bytes, offset, uint16_t(value >> 16));
    putU16BE(bytes, offset + 2, uint16_t(value));
}

uint16_t getU16BE(const std::string& bytes, size_t offset) {
    // Each byte is cast to uint8_t before shifting, so a byte such as 0xFF is not sign-extended
    // through char.
    return uint16_t((uint8_t(bytes[offset]) << 8) | uint8_t(bytes[offset + 1]));
}

uint32_t getU32BE(const std::string& bytes, size_t offset) {
    return (uint32_t(getU16BE(bytes, offset)) << 16) | getU16BE(bytes, offset + 2);
}

std::string compressed(const std::string& bytes) {
    // compressBound gives the largest output compress can produce, and compress writes the real
    // length back into size, which is then used to trim the buffer.
    uLongf size = compressBound(bytes.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    out.resize(size);
    return out;
}

std::string buildStore(const StoreSpec& shape) {
    auto files = shape.files;
    // Records and letter-table entries follow this byte order, so capital letters sort before
    // lower case and '0' sorts before both; the spec itself is left unsorted.
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.name < b.name; });
    // Each file takes one 20-byte record, and zeroed spare records follow them; sampleStore's 7
    // files with the default 512 spare slots give 519 slots.
    uint32_t slots = uint32_t(files.size()) + shape.spareSlots;

    // Both areas begin with a 4-byte word, so no piece starts at offset 0; the offsets stored in
    // records are relative to the start of their own area.
    std::string names(4, '\0');
    std::string contents(4, '\0');
    std::string records;
    std::vector<uint16_t> letters(engine::kStoreBucketCount, engine::kEmptyBucket);
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& file = files[i];
        // A set stream is stored exactly as given while the size field still comes from contents,
        // which lets a test pair a damaged stream with a true size.
        std::string stream = file.stream ? *file.stream : compressed(file.contents);
        // Each record holds, in order: name offset, name length without its terminator, flags,
        // data offset, stored stream size, and size.
        appendU32(records, appendPiece(names, file.name + '\0'));
        appendU16(records, uint16_t(file.name.size()));
        appendU16(records, file.flags);
        appendU32(records, appendPiece(contents, stream));
        appendU32(records, uint32_t(stream.size()));
        appendU32(records, file.sizeField ? *file.sizeField : uint32_t(file.contents.size()));
        // Because records are in sorted order, keeping only the first index per bucket gives each
        // bucket its lowest record; buckets that no name falls into stay kEmptyBucket.
        if (auto bucket = engine::storeBucketOfName(file.name);
            bucket && letters[*bucket] == engine::kEmptyBucket)
            letters[*bucket] = uint16_t(i);
    }
    records.append(20 * size_t(shape.spareSlots), '\0');
    // With room for a free block, word 0 of the name area points at the block, which starts with
    // its size and a zero word; below 8 bytes no block is written and word 0 stays 0.
    if (shape.nameRoom >= 8) {
        putU32BE(names, 0, uint32_t(names.size()));
        appendU32(names, shape.nameRoom);
        appendU32(names, 0);
        names.append(shape.nameRoom - 8, '\0');
    }

    // Records start at byte 80, and the letter table takes the 128 bytes after them; with 519
    // slots the name area starts at 10588.
    uint32_t nameBase = 80 + 20 * slots + 128;
    std::string out = "K2K2";
    // The U32 at byte 4 is where the content area starts, just past the name area.
    appendU32(out, nameBase + uint32_t(names.size()));
    appendPadded(out, shape.title, 32);
    appendU16(out, shape.version);
    appendU16(out, shape.flags);
    out.append(16, '\0');
    // The header so far puts the magic at 0, the content start at 4, the title at 8–39, the
    // version at 40 and the flags at 42; the spare-slot count lands at 60 and the file count at
    // 76.
    appendU16(out, shape.spareSlots);
    out.append(6, '\0');
    out += "K2UF";
    appendU32(out, shape.dataDate);
    appendU32(out, uint32_t(files.size()));
    out += records;
    for (uint16_t letter : letters)
        appendU16(out, letter);
    return out + names + contents;
}

std::string buildIndex(const IndexSpec& shape) {
    bool wide = shape.version == 2;
    size_t entrySize = wide ? 12 : 8;
    size_t count = shape.entries.size();
    // The entry table starts at byte 176, after a 104-byte fixed header and the letter table. For
    // example, 3 wide entries with 512 spare slots end at 176 + 12 * 515 = 6356.
    size_t tableEnd = 176 + entrySize * (count + (wide ? shape.spareSlots : 0));

    // The string area: free-chain word (version 2), properties, then blocks.
    std::string strings = wide ? std::string(4, '\0') : std::string();
    for (const auto& property : shape.properties)
        strings += property + '\0';
    // An empty string after the last property ends the list; with no properties, nothing is
    // written here.
    if (!shape.properties.empty())
        strings += '\0';
    // Narrow offsets are file offsets, so they add the table end; wide offsets are relative to the
    // string area.
    size_t base = wide ? 0 : tableEnd;

    std::string table;
    std::vector<uint16_t> letters(engine::kIndexBucketCount, engine::kEmptyBucket);
    for (size_t i = 0; i < count; ++i) {
        const auto& entry = shape.entries[i];
        std::string block = entry.name;
        // Pads the name so that the name plus its terminator has even length: a 5-byte name gets
        // one zero and a 4-byte name gets two.
        block.append(entry.name.size() % 2 == 0 ? 2 : 1, '\0');
        for (uint16_t topic : entry.topics) {
            appendU16(block, 0);
            appendU16(block, topic);
        }
        if (wide)
            block.append(shape.blockRoom, '\0');
        // Only wide blocks go through appendPiece and may be padded up to 8 bytes; the block size
        // stored below includes blockRoom but not that padding.
        uint32_t offset = wide ? appendPiece(strings, block) : uint32_t(base + strings.size());
        if (!wide)
            strings += block;
        appendU32(table, offset);
        appendU16(table, uint16_t(entry.name.size()));
        appendU16(table, uint16_t(entry.topics.size()));
        if (wide) {
            appendU16(table, uint16_t(block.size()));
            appendU16(table, 0);
        }
        // Entries are not sorted here, so each bucket gets the first entry in the order given.
        if (auto bucket = engine::indexBucketOfText(entry.name);
            bucket && letters[*bucket] == engine::kEmptyBucket)
            letters[*bucket] = uint16_t(i);
    }
    // Zero-fills the spare wide entries; for a narrow table the size already matches.
    table.resize(tableEnd - 176, '\0');

    std::string out = "K2IX";
    appendPadded(out, shape.title, 32);
    appendU16(out, shape.version);
    appendU16(out, wide ? shape.spareSlots : 0);
    out.append(28, '\0');
    appendPadded(out, shape.name, 32);
    appendU16(out, shape.flags);
    appendU16(out, uint16_t(count));
    for (uint16_t letter : letters)
        appendU16(out, letter);
    return out + table + strings;
}

} // namespace fixtures
