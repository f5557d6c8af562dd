// What a title is made from, before any file is laid out: its stored files
// with their flags, titles and see-also lists, its indexes, its contents tree
// and its page-tab names. The manifest reader and the synthetic title
// generator fill it; the title builder checks it and writes the title files.
// Every 8-bit text here is already in code page 1252.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct SourceFile {
    std::string name; // stored name, '/'-separated, relative to the title folder
    // The file's bytes: given here, made by generate (below) when building,
    // or read from hostPath when building.
    std::optional<std::vector<uint8_t>> bytes;
    std::filesystem::path hostPath;
    uint16_t flags = 0;
    std::string title;                // topic title; empty for none
    std::vector<std::string> seeAlso; // stored names of the see-also table
    // Makes the bytes when there are none above: generated titles too large
    // to hold in memory at once.
    std::function<std::vector<uint8_t>()> generate = nullptr;
};

struct SourceTerm {
    std::string name;
    std::vector<std::string> pages; // stored names, in the source's order
};

struct SourceIndex {
    std::string name;
    bool folding = true;    // the folding collation (flag bit 1)
    bool formIndex = false; // the multi-select search form labels (flag 0x100)
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<SourceTerm> terms;
};

struct SourceContentsNode {
    std::string label;
    std::string page; // stored name, empty for a heading without a page
    std::vector<SourceContentsNode> children;
};

struct SourceTab {
    std::string name;       // 8-bit name in the fixed part of the tag file
    std::u16string display; // display name for the user tail; empty for none
};

struct TitleSource {
    std::string baseName; // the files' shared base name (the product)
    std::string titleString;
    uint32_t dataDate = 0; // year * 10000 + month * 100 + day
    uint16_t storeFlags = 0;
    std::string contentsName;
    std::vector<SourceFile> files;
    std::vector<SourceIndex> indexes;
    std::vector<SourceContentsNode> contents;
    std::vector<SourceTab> tabs;
};

} // namespace engine
