// The problems a title check finds. Each check of the enumeration below is
// one kind of soundness a title file must have; a problem names the check
// that failed, the file, the record, entry, node or offset where it was
// caught, and says what is wrong in one line, so that one defect in a file
// gives exactly one diagnostic.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TitleCheck {
    FileReadable,  // the file exists and can be read (the .act, the index files the
                   // list counts, and no more of them than it counts)
    FixedParts,    // the header and the record, entry or node table fit in the file
    AreaBounds,    // names, labels, titles and stored bytes lie inside their area,
                   // each apart from the others and ended by its zero bytes
    StoredStreams, // each stored file is one zlib stream inflating to exactly its size
    RecordOrder,   // records and index entries stand in their sorted order
    FirstLetters,  // first-letter tables name the first record of each bucket
    TopicNumbers,  // index references, contents nodes and topic titles fit the store,
                   // and every index entry leads to a topic
    ContentsLinks, // contents children and siblings stay in the node table, no loop,
                   // child counts match the children, every node in the tree
    FreeChains,    // free blocks of every heap are inside it, ascending, unused
    TabTail,       // the page tabs' user tail holds an order of the tabs
    NameTexts,     // texts hold no control bytes, index terms are found by their
                   // own text, stored names stay inside the title folder
};

struct TitleProblem {
    TitleCheck check = TitleCheck::FileReadable;
    std::string file;  // the file's name ("Tavrex.act")
    std::string where; // "record 3", "entry 0", "node 4", ...; empty for the whole file
    std::string what;

    // "Tavrex.act: record 3: name runs past the name area ..."
    std::string line() const;
};

// Collects the problems of one file under its name.
class ProblemSink {
public:
    ProblemSink(std::string file, std::vector<TitleProblem>& into)
        : m_file(std::move(file)), m_into(&into) {}

    void add(TitleCheck check, std::string where, std::string what) {
        m_into->push_back({check, m_file, std::move(where), std::move(what)});
    }

    const std::string& file() const { return m_file; }

private:
    std::string m_file;
    std::vector<TitleProblem>* m_into;
};

// Helpers for wording diagnostics.
std::string numbered(std::string_view kind, uint64_t number); // "record 3"
// 8-bit text in double quotes, bytes outside printable ASCII as \xNN.
std::string quoted(std::string_view text);

} // namespace engine
