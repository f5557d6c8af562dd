// Title builder: source checks, numbering, compression, and one writer per
// title file, all writing into a staging folder that replaces the
// destination at the end.

#include "library/engine/make/TitleBuilder.h"

#include "library/engine/make/ByteWriter.h"
#include "library/engine/make/CompressionQueue.h"
#include "library/engine/make/ContentsWriter.h"
#include "library/engine/make/IndexWriter.h"
#include "library/engine/make/PageTabsWriter.h"
#include "library/engine/make/SourceCheck.h"
#include "library/engine/make/StagingFolder.h"
#include "library/engine/make/StoreWriter.h"
#include "library/engine/make/TopicTitlesWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <unordered_map>

namespace engine {

namespace {

// Stored-file flag bit for a page that begins with a see-also table; storedFile sets it whenever
// it prepends one.
constexpr uint16_t kSeeAlsoFlag = 0x800;
// Largest value a 32-bit field holds; each page's uncompressed size and the store's running
// compressed total are checked against it.
constexpr uint64_t kMax32 = 0xFFFFFFFF;

using Numbers = std::unordered_map<std::string, uint16_t>;

// Positions of source.files in byte order of their names: the stored-file
// numbers.
std::vector<size_t> nameOrder(const std::vector<SourceFile>& files) {
    std::vector<size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions rather than the files, so source.files keeps its order; std::string compares
    // bytes as unsigned values, so "B.htm" sorts before "a.htm" and "a/x" before "b".
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return files[a].name < files[b].name; });
    return order;
}

std::optional<std::vector<uint8_t>> readHostFile(const std::filesystem::path& path) {
    // Opening at the end lets tellg give the size in bytes; the stream is then moved back to the
    // start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    std::streamoff size = in.tellg();
    // A negative position means tellg failed, and the seek back to the start must succeed before
    // reading.
    if (size < 0 || !in.seekg(0))
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The whole file is read in one call, and a short read counts as a failure.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return bytes;
}

// The bytes of a source file: given, generated, or read from its host path.
std::optional<std::vector<uint8_t>> sourceBytes(const SourceFile& file) {
    // Given bytes take precedence over generate, and generate over hostPath; only the host read
    // can fail and answer none.
    if (file.bytes)
        return file.bytes;
    if (file.generate)
        return file.generate();
    return readHostFile(file.hostPath);
}

// The see-also table that starts a page with flag 0x800: a count, then the
// stored-file numbers of the pages it lists.
std::vector<uint8_t> seeAlsoTable(const SourceFile& file, const Numbers& numbers) {
    ByteWriter table;
    // The count and each number are 16-bit big-endian; numbers.at throws if a listed name was
    // never given a stored-file number.
    table.putU16BE(uint16_t(file.seeAlso.size()));
    for (const std::string& page : file.seeAlso)
        table.putU16BE(numbers.at(page));
    return table.take();
}

std::optional<std::vector<uint8_t>> compressed(const std::vector<uint8_t>& bytes) {
    // compressBound is zlib's worst case, so one compress2 call fits; length comes back as the
    // real size and the buffer is shrunk to it.
    uLongf length = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> out(length);
    if (compress2(out.data(), &length, bytes.data(), uLong(bytes.size()), Z_BEST_COMPRESSION) !=
        Z_OK)
        return std::nullopt;
    out.resize(length);
    return out;
}

std::optional<StoredFile> storedFile(const SourceFile& file, const Numbers& numbers,
                                     std::string& problem) {
    std::optional<std::vector<uint8_t>> bytes = sourceBytes(file);
    if (!bytes) {
        problem = "cannot read " + file.hostPath.string() + " (page \"" + file.name + "\")";
        return std::nullopt;
    }
    uint16_t flags = file.flags;
    // A table is added when the file lists pages or already carries the flag; a flagged file with
    // an empty list gets a two-byte zero count, so the flag is never left without a table.
    if (!file.seeAlso.empty() || (flags & kSeeAlsoFlag)) {
        std::vector<uint8_t> table = seeAlsoTable(file, numbers);
        // The table goes in front of the page before compression, so it is compressed with the
        // page and counted in its uncompressed size.
        bytes->insert(bytes->begin(), table.begin(), table.end());
        flags |= kSeeAlsoFlag;
    }
    // Checked after prepending, so the 4 GB limit includes the table.
    if (bytes->size() > kMax32) {
        problem = "page \"" + file.name + "\" is larger than 4 GB";
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> stream = compressed(*bytes);
    if (!stream) {
        problem = "cannot compress page \"" + file.name + "\"";
        return std::nullopt;
    }
    // The recorded uncompressed size is that of page plus table, which fits 32 bits after the
    // check above.
    return StoredFile{file.name, flags, std::move(*stream), uint32_t(bytes->size())};
}

std::vector<IndexEntryToWrite> indexEntries(const SourceIndex& index, const Numbers& numbers) {
    std::vector<IndexEntryToWrite> entries;
    entries.reserve(index.terms.size());
    for (const SourceTerm& term : index.terms) {
        IndexEntryToWrite entry{term.name, {}};
        // Page names become stored-file numbers in the source's order; writeIndexes sorts the
        // entries afterwards.
        for (const std::string& page : term.pages)
            entry.topics.push_back(numbers.at(page));
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ContentsNodeToWrite> contentsNodes(const std::vector<SourceContentsNode>& nodes,
                                               const Numbers& numbers) {
    std::vector<ContentsNodeToWrite> written;
    for (const SourceContentsNode& node : nodes) {
        // A heading without a page gets ContentsWriter::kNoTopic; children are converted
        // recursively, so the written tree keeps the source's shape.
        uint16_t topic = node.page.empty() ? ContentsWriter::kNoTopic : numbers.at(node.page);
        written.push_back({node.label, topic, contentsNodes(node.children, numbers)});
    }
    return written;
}

// Compresses the stored files on every core and streams them into the
// store in name order, telling progress after each.
bool writeStore(const TitleSource& source, const std::vector<size_t>& order, const Numbers& numbers,
                const MakeProgress& progress, StagingFolder& staging, std::string& problem) {
    std::filesystem::path path = staging.path() / (source.baseName + ".act");
    std::ofstream out(path, std::ios::binary);
    std::vector<std::string> names;
    names.reserve(order.size());
    for (size_t position : order)
        names.push_back(source.files[position].name);
    StoreHeaderFields fields{source.titleString, source.storeFlags, source.dataDate};
    // The writer gets every name up front, in name order, before any file is compressed.
    StoreWriter writer(out, fields, names);
    // Job number is the stored-file number; order maps it back to the file's position in
    // source.files.
    CompressionQueue queue(order.size(), [&](size_t number, std::string& problem) {
        return storedFile(source.files[order[number]], numbers, problem);
    });
    uint64_t contentSize = 0;
    // Counting from 1 lets progress report how many are done after each file is added.
    for (size_t done = 1; done <= order.size(); ++done) {
        // A job's failure message comes back through problem, and the store stops at the first
        // failure.
        std::optional<StoredFile> file = queue.next(problem);
        if (!file)
            return false;
        // Each file counts at least 8 bytes toward the total, so a 5-byte stream adds 8.
        contentSize += std::max<size_t>(file->compressed.size(), 8);
        if (contentSize > kMax32) {
            problem = "the compressed files take more than 4 GB, more than a store can address";
            return false;
        }
        writer.add(*file);
        if (progress)
            progress(done, order.size());
    }
    // A failure of either finishing the writer or flushing the stream is reported as a write
    // failure of the .act path.
    if (!writer.finish() || !out.flush()) {
        problem = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool writeIndexes(const TitleSource& source, const Numbers& numbers, StagingFolder& staging,
                  std::string& problem) {
    // Without indexes neither the .idx list nor any .iNN file is written.
    if (source.indexes.empty())
        return true;
    // The .idx file carries only the index count; each index has its own numbered file.
    if (!staging.writeFile(source.baseName + ".idx",
                           IndexWriter::writeList(uint32_t(source.indexes.size())), problem))
        return false;
    for (size_t number = 0; number < source.indexes.size(); ++number) {
        const SourceIndex& index = source.indexes[number];
        uint16_t flags = (index.folding ? IndexWriter::kFoldingFlag : 0) |
                         (index.formIndex ? IndexWriter::kFormIndexFlag : 0);
        std::vector<IndexEntryToWrite> entries = indexEntries(index, numbers);
        // The order depends on the flags, so the folding collation can sort entries differently
        // from a plain one.
        IndexWriter::sortEntries(entries, flags);
        IndexFileFields fields{source.titleString, index.name, flags, index.properties};
        if (!staging.writeFile(TitleBuilder::indexFileName(source.baseName, number),
                               IndexWriter::write(fields, entries), problem))
            return false;
    }
    return true;
}

bool writeCompanions(const TitleSource& source, const Numbers& numbers, StagingFolder& staging,
                     std::string& problem) {
    std::vector<std::string> titles(source.files.size());
    // Titles are placed by stored-file number, so the .ttl records follow name order rather than
    // source order.
    for (const SourceFile& file : source.files)
        titles[numbers.at(file.name)] = file.title;
    if (!staging.writeFile(source.baseName + ".ttl",
                           TopicTitlesWriter::write(source.titleString, titles), problem))
        return false;
    if (!writeIndexes(source, numbers, staging, problem))
        return false;
    // The .toc file is written only when the source has a contents tree.
    if (!source.contents.empty() &&
        !staging.writeFile(source.baseName + ".toc",
                           ContentsWriter::write(source.titleString, source.contentsName,
                                                 contentsNodes(source.contents, numbers)),
                           problem))
        return false;
    std::vector<PageTabToWrite> tabs;
    for (const SourceTab& tab : source.tabs)
        tabs.push_back({tab.name, tab.display});
    // The .tag file is written only when there are tabs; with none the short-circuit skips the
    // write.
    return tabs.empty() ||
           staging.writeFile(source.baseName + ".tag",
                             PageTabsWriter::write(source.titleString, tabs), problem);
}

} // namespace

std::string TitleBuilder::indexFileName(const std::string& baseName, size_t number) {
    char digits[24];
    // %02zu pads to at least two digits: 0 gives ".i00", 7 ".i07" and 123 ".i123"; 24 characters
    // hold any size_t.
    std::snprintf(digits, sizeof digits, "%02zu", number);
    return baseName + ".i" + digits;
}

bool TitleBuilder::make(const TitleSource& source, const std::filesystem::path& destination,
                        const MakeProgress& progress, std::string& problem) {
    // The source is checked before the staging folder exists, so a bad source touches nothing on
    // disk.
    if (std::optional<std::string> found = findSourceProblem(source)) {
        problem = *found;
        return false;
    }
    std::vector<size_t> order = nameOrder(source.files);
    Numbers numbers;
    // Each name's number is its position in name order; files "b", "a", "c" get a=0, b=1, c=2.
    for (size_t number = 0; number < order.size(); ++number)
        numbers.emplace(source.files[order[number]].name, uint16_t(number));

    std::optional<StagingFolder> staging = StagingFolder::create(destination, problem);
    if (!staging)
        return false;
    // Each step runs only if the one before it succeeded, and commit, which replaces the
    // destination, runs only after every file is written.
    return writeStore(source, order, numbers, progress, *staging, problem) &&
           writeCompanions(source, numbers, *staging, problem) &&
           staging->commit(source.baseName, problem);
}

} // namespace engine
