// One user note on a page: its text, the page title it is keyed by, and the
// voice note recorded for that page when there is one.
#pragma once

#include <string>

namespace engine {

class Annotation {
public:
    Annotation() = default;
    Annotation(std::u16string text, std::u16string key)
        : m_text(std::move(text)), m_key(std::move(key)) {}

    const std::u16string& getText() const { return m_text; }
    void setText(std::u16string text) { m_text = std::move(text); }
    const std::u16string& getKey() const { return m_key; }
    bool hasVoiceNote() const { return m_hasVoiceNote; }
    const std::u16string& getVoiceNotePath() const { return m_voiceNotePath; }
    void setVoiceNote(std::u16string path) {
        m_voiceNotePath = std::move(path);
        m_hasVoiceNote = true;
    }

private:
    std::u16string m_text;
    std::u16string m_key;
    bool m_hasVoiceNote = false;
    std::u16string m_voiceNotePath;
};

} // namespace engine
