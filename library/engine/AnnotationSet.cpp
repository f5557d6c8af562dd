// The notes of a title: loading (with restore from the backup copy and
// conversion of the legacy layout), saving with its backup, voice notes.

#include "library/engine/AnnotationSet.h"

#include "library/engine/EnginePath.h"
#include "library/engine/UserFileRecovery.h"
#include "platform/File.h"
#include "platform/Text.h"

namespace engine {

namespace {

// The path with the extension after its last '.' replaced by "wav"; none
// when the file name has no extension.
std::optional<std::u16string> withWaveExtension(std::u16string_view path) {
    std::u16string_view file = fileNameOf(path);
    size_t dot = file.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return std::nullopt;
    size_t nameStart = path.size() - file.size();
    return std::u16string(path.substr(0, nameStart + dot + 1)) + u"wav";
}

} // namespace

AnnotationSet::AnnotationSet(std::u16string titleBaseName, PageTitleLookup pageTitleOf)
    : m_titleBaseName(std::move(titleBaseName)), m_pageTitleOf(std::move(pageTitleOf)) {}

bool AnnotationSet::load(std::u16string_view path) {
    m_path = toEnginePath(path);
    m_notes.clear();
    m_unsavable = false;
    clearInterruptedSaves(m_path);
    std::u16string devicePath = toDevicePath(m_path);
    auto backup = backupPath();
    if (backup)
        clearInterruptedSaves(toEnginePath(*backup));
    if (!platform::fileExists(devicePath) && backup && platform::fileExists(*backup)) {
        if (auto saved = platform::readWholeFile(*backup))
            platform::writeFileReplacing(devicePath, *saved);
    }
    auto bytes = platform::readWholeFile(devicePath);
    if (!bytes) {
        // A notes file that is there but cannot be read is never saved over.
        m_unsavable = platform::fileExists(devicePath);
        return false;
    }
    NotesFile file = parseNotesFile(*bytes);
    // What could not be read is kept before a save or a conversion replaces it.
    m_unsavable = file.damaged && !keepDamagedUserFile(m_path);
    if (file.isLegacy()) {
        if (m_unsavable)
            return false;
        if (!convertLegacy(file.notes))
            return false;
        bytes = platform::readWholeFile(devicePath);
        if (!bytes)
            return false;
        file = parseNotesFile(*bytes);
    }
    for (auto& stored : file.notes) {
        Annotation note(std::move(stored.text), std::move(stored.key));
        auto wave = voiceNotePath(note.getKey());
        if (wave && platform::fileExists(toDevicePath(*wave)))
            note.setVoiceNote(*wave);
        m_notes.push_back(std::move(note));
    }
    return !file.damaged;
}

// Keys each legacy note by the title of its page, dropping notes whose page
// is gone, and writes the new file in place of the old by renaming it over
// the old one, so that a failure leaves the legacy file whole.
bool AnnotationSet::convertLegacy(const std::vector<StoredNote>& legacyNotes) {
    if (!m_pageTitleOf)
        return false;
    std::vector<StoredNote> converted;
    for (const auto& legacy : legacyNotes) {
        std::u16string pagePath = u"/" + legacy.key;
        auto key = m_pageTitleOf(pagePath);
        if (!key)
            continue;
        converted.push_back({*key, legacy.text});
        moveLegacyVoiceNote(pagePath, *key);
    }
    return platform::writeFileReplacing(toDevicePath(m_path), encodeNotesFile(converted));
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
    if (target.empty() || (m_unsavable && target == m_path))
        return false;
    std::vector<StoredNote> stored;
    for (const auto& note : m_notes)
        stored.push_back({note.getKey(), note.getText()});
    Bytes file = encodeNotesFile(stored);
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
