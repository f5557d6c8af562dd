// The notes of one title, kept in <dir>/<name>.ant and keyed by page title
// (compared without regard to case). Every save also refreshes a backup
// copy, \Quorvel_Backup\<name>.ant, from which a lost notes file is
// restored on load. Voice notes are wave files <dir>/<page title>.wav, found
// again on every load.
//
// The file's two layouts are described in NotesFile.h.
//
// A legacy file is converted on load: each note whose page still exists is
// keyed by that page's title, its voice note renamed to match, and the new
// file written beside the old one and renamed over it.
#pragma once

#include "library/engine/Annotation.h"
#include "library/engine/NotesFile.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The title of the page a legacy note was attached to, given the page's
// stored path with a leading '/' ("/T/Drug/0/abc.htm"); none when the title
// no longer holds that page.
using PageTitleLookup = std::function<std::optional<std::u16string>(std::u16string_view)>;

class AnnotationSet {
public:
    static constexpr char16_t kBackupFolder[] = u"\\Quorvel_Backup";

    // titleBaseName names the backup copy; pageTitleOf converts legacy files
    // (without it a legacy file is left as it is and loads nothing).
    explicit AnnotationSet(std::u16string titleBaseName, PageTitleLookup pageTitleOf = {});

    // Reads the notes file at an engine path, remembering the path. A
    // missing file is first restored from the backup copy. A file that
    // cannot be read whole is kept beside itself (UserFileRecovery.h) and
    // its readable notes are loaded; false then.
    bool load(std::u16string_view path);
    // Writes the notes to path (else to the remembered path), then the
    // backup copy. False when the notes file cannot be written, or when it
    // was loaded damaged and no copy of it could be kept.
    bool save(std::optional<std::u16string_view> path = std::nullopt);

    // The first note whose key equals key without regard to case; none for
    // an empty key.
    Annotation* find(std::u16string_view key);
    void removeByKey(std::u16string_view key);
    void add(Annotation note) { m_notes.push_back(std::move(note)); }
    size_t count() const { return m_notes.size(); }
    Annotation* item(size_t i) { return i < m_notes.size() ? &m_notes[i] : nullptr; }
    void replace(size_t i, Annotation note);
    void remove(size_t i);

    const std::u16string& path() const { return m_path; }
    // The voice note of the page with this key: the notes file's folder,
    // the key and ".wav". None without a path, or for a key that is not a
    // plain file name (it would lead out of the title's folder).
    std::optional<std::u16string> voiceNotePath(std::u16string_view key) const;

private:
    bool convertLegacy(const std::vector<StoredNote>& legacyNotes);
    void moveLegacyVoiceNote(std::u16string_view storedPath, std::u16string_view key) const;
    void writeBackup(const std::vector<std::byte>& bytes) const;
    std::optional<std::u16string> backupPath() const;

    std::u16string m_titleBaseName;
    PageTitleLookup m_pageTitleOf;
    std::u16string m_path;
    std::vector<Annotation> m_notes;
    bool m_unsavable = false; // the notes file was damaged and no copy could be kept
};

} // namespace engine
