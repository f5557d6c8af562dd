// The notes file of a title: loading (with restore from the backup copy and
// conversion of the legacy layout), saving with its backup, voice notes.

#include "library/engine/AnnotationSet.h"

#include "library/engine/ByteReader.h"
#include "library/engine/EnginePath.h"
#include "library/engine/UserFileBytes.h"
#include "platform/File.h"
#include "platform/Text.h"

#include <algorithm>

namespace engine {

namespace {

constexpr uint16_t kCurrentVersion = 1;
constexpr uint16_t kLegacyVersion = 0;
constexpr size_t kMostUnits = 0xFFFE; // a stored length counts the terminator too
constexpr size_t kMostNotes = 0xFFFF;

// A length-counted string: units with terminator (2 bytes), units, zero.
void appendCountedWide(Bytes& out, std::u16string_view text) {
    std::u16string_view kept = text.substr(0, std::min(text.size(), kMostUnits));
    appendU16LE(out, static_cast<uint16_t>(kept.size() + 1));
    appendWideString(out, kept);
}

std::optional<std::u16string> readCountedWide(ByteReader& reader) {
    auto units = reader.readU16LE();
    auto text = units ? readWideUnits(reader, *units) : std::nullopt;
    if (!text)
        return std::nullopt;
    text->resize(std::min(text->size(), text->find(u'\0')));
    return text;
}

void appendNote(Bytes& out, std::u16string_view key, std::u16string_view text) {
    appendCountedWide(out, key);
    appendCountedWide(out, text);
}

Bytes notesFile(uint16_t count, const Bytes& records) {
    Bytes file;
    appendU16LE(file, count);
    appendU16LE(file, kCurrentVersion);
    file.insert(file.end(), records.begin(), records.end());
    return file;
}

// The path with the extension after its last '.' replaced by "wav"; none
// when the file name has no extension.
std::optional<std::u16string> withWaveExtension(std::u16string_view path) {
    size_t dot = fileNameOf(path).rfind(u'.');
    if (dot == std::u16string_view::npos)
        return std::nullopt;
    size_t nameStart = path.size() - fileNameOf(path).size();
    return std::u16string(path.substr(0, nameStart + dot + 1)) + u"wav";
}

} // namespace

AnnotationSet::AnnotationSet(std::u16string titleBaseName, PageTitleLookup pageTitleOf)
    : m_titleBaseName(std::move(titleBaseName)), m_pageTitleOf(std::move(pageTitleOf)) {}

bool AnnotationSet::load(std::u16string_view path) {
    m_path = toEnginePath(path);
    m_notes.clear();
    std::u16string devicePath = toDevicePath(m_path);
    auto backup = backupPath();
    if (!platform::fileExists(devicePath) && backup && platform::fileExists(*backup)) {
        if (auto saved = platform::readWholeFile(*backup))
            platform::writeFileReplacing(devicePath, *saved);
    }
    auto bytes = platform::readWholeFile(devicePath);
    if (!bytes)
        return false;
    if (bytes->empty())
        return true;
    ByteReader reader(*bytes);
    auto count = reader.readU16LE();
    auto version = count ? reader.readU16LE() : std::nullopt;
    if (!version)
        return false;
    if (*count > 0 && *version == kLegacyVersion) {
        if (!convertLegacy(*bytes))
            return false;
        bytes = platform::readWholeFile(devicePath);
        if (!bytes)
            return false;
    }
    return readNotes(*bytes);
}

bool AnnotationSet::readNotes(const std::vector<std::byte>& bytes) {
    ByteReader reader(bytes);
    auto count = reader.readU16LE();
    if (!count || !reader.skip(2))
        return false;
    for (uint16_t i = 0; i < *count; ++i) {
        auto key = readCountedWide(reader);
        auto text = key ? readCountedWide(reader) : std::nullopt;
        if (!text)
            return false;
        Annotation note(std::move(*text), std::move(*key));
        auto wave = voiceNotePath(note.getKey());
        if (wave && platform::fileExists(toDevicePath(*wave)))
            note.setVoiceNote(*wave);
        m_notes.push_back(std::move(note));
    }
    return true;
}

bool AnnotationSet::convertLegacy(const std::vector<std::byte>& bytes) {
    if (!m_pageTitleOf)
        return false;
    ByteReader file(bytes);
    uint32_t count = *file.readU32LE();
    auto dataSize = file.readU32LE();
    if (!dataSize)
        return false;
    ByteReader data = *file.subReader(std::min<size_t>(*dataSize, file.remaining()));
    Bytes records;
    uint16_t written = 0;
    for (uint32_t i = 0; i < count && written < kMostNotes; ++i) {
        auto text = readWideString(data);
        auto storedPath = text ? readWideString(data) : std::nullopt;
        bool complete = storedPath && data.skip(4) && readWideString(data);
        if (!complete)
            break;
        std::u16string pagePath = u"/" + *storedPath;
        auto key = m_pageTitleOf(pagePath);
        if (!key)
            continue;
        appendNote(records, *key, *text);
        ++written;
        moveLegacyVoiceNote(pagePath, *key);
    }
    return platform::writeFileReplacing(toDevicePath(m_path), notesFile(written, records));
}

void AnnotationSet::moveLegacyVoiceNote(std::u16string_view pagePath,
                                        std::u16string_view key) const {
    auto from = withWaveExtension(toEnginePath(pagePath));
    auto to = voiceNotePath(key);
    std::u16string folder(folderOf(m_path));
    if (!from || !to || !isInsideFolder(*from, folder))
        return;
    if (platform::fileExists(toDevicePath(*from)))
        platform::moveFile(toDevicePath(*from), toDevicePath(*to));
}

bool AnnotationSet::save(std::optional<std::u16string_view> path) {
    std::u16string target = path ? toEnginePath(*path) : m_path;
    if (target.empty())
        return false;
    Bytes records;
    uint16_t written = 0;
    for (const auto& note : m_notes) {
        if (written == kMostNotes)
            break;
        appendNote(records, note.getKey(), note.getText());
        ++written;
    }
    Bytes file = notesFile(written, records);
    if (!platform::writeFileReplacing(toDevicePath(target), file))
        return false;
    writeBackup(file);
    return true;
}

void AnnotationSet::writeBackup(const std::vector<std::byte>& bytes) const {
    auto backup = backupPath();
    if (!backup)
        return;
    if (!platform::directoryExists(kBackupFolder))
        platform::createDirectory(kBackupFolder);
    platform::writeFileReplacing(*backup, bytes);
}

std::optional<std::u16string> AnnotationSet::backupPath() const {
    if (!isPlainFileName(m_titleBaseName))
        return std::nullopt;
    return std::u16string(kBackupFolder) + u"\\" + m_titleBaseName + u".ant";
}

Annotation* AnnotationSet::find(std::u16string_view key) {
    if (key.empty())
        return nullptr;
    for (auto& note : m_notes)
        if (platform::equalsIgnoringCase(note.getKey(), key))
            return &note;
    return nullptr;
}

void AnnotationSet::removeByKey(std::u16string_view key) {
    if (Annotation* found = find(key))
        m_notes.erase(m_notes.begin() + (found - m_notes.data()));
}

void AnnotationSet::replace(size_t i, Annotation note) {
    if (i < m_notes.size())
        m_notes[i] = std::move(note);
}

void AnnotationSet::remove(size_t i) {
    if (i < m_notes.size())
        m_notes.erase(m_notes.begin() + static_cast<ptrdiff_t>(i));
}

std::optional<std::u16string> AnnotationSet::voiceNotePath(std::u16string_view key) const {
    std::u16string_view folder = folderOf(m_path);
    if (folder.empty() || !isPlainFileName(key))
        return std::nullopt;
    return std::u16string(folder) + std::u16string(key) + u".wav";
}

} // namespace engine
