// zento make refuses bad sources: each case breaks one thing of a small
// valid source (in its manifest, its folder or the source as read) and
// expects the build to fail with a message naming the culprit, leaving no
// title and no half-built folder behind.

#include "support/TempDevice.h"

#include "library/engine/TopicStore.h"
#include "library/engine/make/ManifestReader.h"
#include "library/engine/make/SyntheticTitle.h"
#include "library/engine/make/TitleBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sys/stat.h>

namespace {

using nlohmann::json;
using testing_support::TempDevice;

// The valid source every case starts from: one described page, two index terms, one contents node
// and two page tabs. Beta leads to 0/b.htm, which has no pages entry; writeSource still puts it in
// the folder, so the term is accepted. Two tabs are given because a single tab is refused.
json validManifest() {
    return json{
        {"product", "Probe"},
        {"title", "Probe title"},
        {"pages", json::array({{{"file", "0/a.htm"}, {"title", "A"}}})},
        {"indexes",
         json::array({{{"name", "Main Index"},
                       {"terms", json::array({{{"term", "Alpha"}, {"pages", {"0/a.htm"}}},
                                              {{"term", "Beta"}, {"pages", {"0/b.htm"}}}})}}})},
        {"contents", json::array({{{"label", "A"}, {"page", "0/a.htm"}}})},
        {"tabs", json::array({{{"name", "Adult"}}, {{"name", "Child"}}})},
    };
}

class MakeSourceProblemTest : public testing::Test {
protected:
    // Rewrites both pages and the manifest on every call, so each manifest case runs against the
    // same folder contents and only title.json differs from the valid source.
    void writeSource(const json& manifest) {
        m_device.writeFile("src/0/a.htm", "<html>a</html>");
        m_device.writeFile("src/0/b.htm", "<html>b</html>");
        m_device.writeFile("src/title.json", manifest.dump());
    }

    // Reads and builds the source; answers the problem, empty on success.
    std::string build(const std::function<void(engine::TitleSource&)>& edit = {}) {
        // readTitleSource reports its own failures through problem and returns no source, so
        // manifest and folder problems never reach the builder.
        std::string problem;
        std::optional<engine::TitleSource> source =
            engine::readTitleSource(m_device.host("src"), problem);
        if (!source)
            return problem;
        // The edit runs on a source that readTitleSource has already accepted. Cases that break
        // the in-memory source therefore bypass the manifest checks and test only the checks of
        // TitleBuilder::make.
        if (edit)
            edit(*source);
        // The output goes to out/Probe, the folder that expectNothingLeft and the foreign-folder
        // test inspect. An empty string therefore means the build succeeded.
        if (engine::TitleBuilder::make(*source, m_device.host("out/Probe"), {}, problem))
            return {};
        return problem;
    }

    // Nothing of a title was left in the output's folder.
    void expectNothingLeft() {
        // The error_code overloads keep a missing folder from throwing. If out itself exists it
        // must be empty, so a failed build may leave neither the title nor anything beside it.
        std::error_code error;
        EXPECT_FALSE(std::filesystem::exists(m_device.host("out/Probe"), error));
        if (std::filesystem::exists(m_device.host("out"), error)) {
            EXPECT_TRUE(std::filesystem::is_empty(m_device.host("out"), error));
        }
    }

    TempDevice m_device;
};

// Baseline for every other test: without any edit the source builds and yields Probe.act named
// after the product.
TEST_F(MakeSourceProblemTest, ValidSourceBuilds) {
    writeSource(validManifest());
    EXPECT_EQ(build(), "");
    EXPECT_TRUE(std::filesystem::exists(m_device.host("out/Probe/Probe.act")));
}

TEST_F(MakeSourceProblemTest, BadManifestStopsWithItsCulprit) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* message;
    };
    // Each row changes exactly one thing of the valid manifest. Messages start with title.json:
    // and give the JSON path of the culprit, such as pages[1] or indexes[0].terms[0].term.
    const std::vector<Case> cases = {
        {"page entry without its file", [](json& m) { m["pages"][0]["file"] = "0/gone.htm"; },
         "title.json: pages[0] names page \"0/gone.htm\", which is not in the source folder"},
        {"page described twice",
         [](json& m) {
             // Appending a second entry for 0/a.htm makes the duplicate pages[1], so the message
             // names the later entry, not the first.
             m["pages"].push_back({{"file", "0/a.htm"}});
         },
         "title.json: pages[1] describes page \"0/a.htm\" a second time"},
        {"flags beyond 16 bits", [](json& m) { m["pages"][0]["flags"] = 70000; },
         "title.json: pages[0].flags must be a number from 0 to 65535"},
        {"term outside code page 1252", [](json& m) { m["indexes"][0]["terms"][0]["term"] = "Ω"; },
         "title.json: indexes[0].terms[0].term holds characters that code page 1252 cannot write"},
        {"no product", [](json& m) { m.erase("product"); },
         "title.json: product must name the product"},
        {"terms not a list", [](json& m) { m["indexes"][0]["terms"] = "Alpha"; },
         "title.json: indexes[0].terms must be a list"},
        {"day the month does not have", [](json& m) { m["date"] = "2026-02-29"; },
         "title.json: date must be a day written as YYYY-MM-DD"},
    };
    // SCOPED_TRACE labels any failure with the row's description. Every row starts from a fresh
    // copy of validManifest, so no edit carries over to the next row.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        json manifest = validManifest();
        row.edit(manifest);
        writeSource(manifest);
        EXPECT_EQ(build(), row.message);
        expectNothingLeft();
    }
    // Truncated text that is not JSON at all is refused before any field is checked, and it too
    // leaves no output behind.
    m_device.writeFile("src/title.json", "{\"product\": ");
    EXPECT_EQ(build(), "title.json: is not a valid JSON object");
    expectNothingLeft();
}

TEST_F(MakeSourceProblemTest, BadSourceStopsWithItsCulprit) {
    using Source = engine::TitleSource;
    // message is a std::string, unlike the manifest table, because several expected messages are
    // built with std::string(n, c).
    struct Case {
        const char* what;
        std::function<void(Source&)> edit;
        std::string message;
    };
    // Adds a stored file with no bytes, a zero and default values for its other fields. Only its
    // name matters to the checks these cases reach.
    auto addFile = [](Source& s, std::string name) {
        s.files.push_back({std::move(name), std::vector<uint8_t>{}, {}, 0, {}, {}});
    };
    // Dereferences the search result without a check; this relies on validManifest describing
    // 0/a.htm, so the page is always in the read source.
    auto pageA = [](Source& s) -> engine::SourceFile& {
        return *std::find_if(s.files.begin(), s.files.end(),
                             [](const auto& f) { return f.name == "0/a.htm"; });
    };
    // Names and labels in these messages show each control byte as a lowercase \xHH escape, so a
    // tab reads \x09 and DEL reads \x7f. Over-long values are cut to their first 40 bytes: "B"
    // plus 39 x's, or "0/" plus 38 n's followed by "...".
    const std::vector<Case> cases = {
        {"term leading to a missing page",
         [](Source& s) { s.indexes[0].terms[1].pages = {"0/c.htm"}; },
         "term \"Beta\" of index \"Main Index\" names page \"0/c.htm\", which is not in the "
         "source"},
        {"term without a page", [](Source& s) { s.indexes[0].terms[1].pages.clear(); },
         "term \"Beta\" of index \"Main Index\" leads to no page"},
        {"duplicate term", [](Source& s) { s.indexes[0].terms[1].name = "Alpha"; },
         "term \"Alpha\" is given twice in index \"Main Index\""},
        {"term naming a page twice",
         [](Source& s) {
             // Two equal page names in one term are a separate problem from a duplicate term. The
             // message names the repeated page.
             s.indexes[0].terms[1].pages = {"0/b.htm", "0/b.htm"};
         },
         "term \"Beta\" of index \"Main Index\" names page \"0/b.htm\" twice"},
        {"term too long for its 16-bit length",
         [](Source& s) { s.indexes[0].terms[1].name = "B" + std::string(65535, 'x'); },
         "term \"B" + std::string(39, 'x') +
             "\" of index \"Main Index\" is longer than 65535 bytes"},
        {"term with too many pages for its block",
         [&](Source& s) {
             // 16400 added files plus the two pages make 16402 stored files, far below 65535. The
             // failure is therefore the term's page block, not the stored-file count.
             for (int i = 0; i < 16400; ++i) {
                 addFile(s, "1/" + std::to_string(i));
                 s.indexes[0].terms[1].pages.push_back("1/" + std::to_string(i));
             }
         },
         "term \"Beta\" of index \"Main Index\" has too many pages for its 65535-byte block"},
        {"term ending with a dot", [](Source& s) { s.indexes[0].terms[1].name = "Beta."; },
         "term \"Beta.\" of index \"Main Index\" begins or ends with a space, tab, CR, LF or "
         "'.', which reading or lookups trim"},
        {"term beginning with a space", [](Source& s) { s.indexes[0].terms[1].name = " Beta"; },
         "term \" Beta\" of index \"Main Index\" begins or ends with a space, tab, CR, LF or "
         "'.', which reading or lookups trim"},
        {"term holding a tab", [](Source& s) { s.indexes[0].terms[1].name = "Be\tta"; },
         "term \"Be\\x09ta\" of index \"Main Index\" holds a control character"},
        {"page title holding a control character", [&](Source& s) { pageA(s).title = "A\x01"; },
         "the title of page \"0/a.htm\" holds a control character"},
        {"contents label holding a line break", [](Source& s) { s.contents[0].label = "A\nB"; },
         "contents label \"A\\x0aB\" holds a control character"},
        {"tab name holding DEL", [](Source& s) { s.tabs[0].name = "Ad\x7fult"; },
         "page tab \"Ad\\x7fult\" holds a control character"},
        {"index name holding a zero byte",
         [](Source& s) { s.indexes[0].name = std::string("Main\0", 5); },
         "index name \"Main\\x00\" holds a control character"},
        {"stored name holding DEL", [&](Source& s) { addFile(s, "0/del\x7f.htm"); },
         "stored name \"0/del\\x7f.htm\" holds a control character, '\\' or ':'"},
        {"duplicate stored name", [&](Source& s) { addFile(s, "0/A.HTM"); },
         "stored name \"0/A.HTM\" is given twice (names are compared without regard to case)"},
        {"stored name the store cannot find", [&](Source& s) { addFile(s, "_notes.txt"); },
         "stored name \"_notes.txt\" does not begin with a digit or an ASCII letter"},
        {"stored name climbing out", [&](Source& s) { addFile(s, "0/../../x.htm"); },
         "stored name \"0/../../x.htm\" has an empty, '.' or '..' folder"},
        {"stored name too long", [&](Source& s) { addFile(s, "0/" + std::string(65535, 'n')); },
         "stored name \"0/" + std::string(38, 'n') + "\"... is longer than 65535 bytes"},
        {"more stored files than 16-bit numbers hold",
         [&](Source& s) {
             // 65534 added files plus 0/a.htm and 0/b.htm give 65536 stored files, one more than
             // the 16-bit numbers hold. title.json is not counted because it is not stored.
             for (int i = 0; i < 65534; ++i)
                 addFile(s, "1/" + std::to_string(i));
         },
         "the title has 65536 stored files; stored-file numbers are 16-bit and hold at most 65535"},
        {"see-also page missing", [&](Source& s) { pageA(s).seeAlso = {"0/z.htm"}; },
         "see-also page \"0/z.htm\" of page \"0/a.htm\" is not in the source"},
        {"contents page missing", [](Source& s) { s.contents[0].page = "0/z.htm"; },
         "contents node \"A\" names page \"0/z.htm\", which is not in the source"},
        {"title string beyond its field", [](Source& s) { s.titleString = std::string(32, 't'); },
         "title string \"" + std::string(32, 't') + "\" is longer than 31 bytes"},
        {"product that is no file name", [](Source& s) { s.baseName = "../Probe"; },
         "product name \"../Probe\" is not a plain file name (ASCII letters, digits and "
         "punctuation, no dot)"},
        {"index without terms", [](Source& s) { s.indexes[0].terms.clear(); },
         "index \"Main Index\" has no terms"},
        {"a single tab", [](Source& s) { s.tabs.pop_back(); },
         "a title with page tabs needs at least two tabs"},
        {"property key holding '='",
         [](Source& s) {
             // A key holding '=' is refused. The message also covers empty keys and keys with a
             // zero byte.
             s.indexes[0].properties = {{"a=b", "c"}};
         },
         "property \"a=b\" of index \"Main Index\" has an empty key or a key holding '=' or a zero "
         "byte"},
        {"unreadable page", [&](Source& s) { pageA(s).hostPath = "/nonexistent/a.htm"; },
         "cannot read /nonexistent/a.htm (page \"0/a.htm\")"},
    };
    // The folder is written once. Each row edits only the freshly read in-memory source, so the
    // files on disk stay valid between rows.
    writeSource(validManifest());
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(build(row.edit), row.message);
        expectNothingLeft();
    }
}

// Links in the source folder: one to a file inside the folder is stored
// with that file's bytes, also when the folder itself is reached through a
// link; one that leaves the folder, leads nowhere or leads to a folder is
// refused by name, and so is anything that is neither file nor folder.
TEST_F(MakeSourceProblemTest, SourceLinksStayInsideTheFolder) {
    namespace fs = std::filesystem;
    // The folder is read twice: once directly and once through a link to the folder. Both reads
    // must store the inner link with its target's bytes.
    writeSource(validManifest());
    const fs::path src = m_device.host("src");
    // The relative target resolves from the link's own folder, so 0/c.htm leads to 0/a.htm inside
    // the source.
    fs::create_symlink("a.htm", src / "0/c.htm");
    fs::create_symlink(src, m_device.host("linked"));
    for (const char* folder : {"src", "linked"}) {
        SCOPED_TRACE(folder);
        std::string problem;
        std::optional<engine::TitleSource> source =
            engine::readTitleSource(m_device.host(folder), problem);
        ASSERT_TRUE(source) << problem;
        // Building straight from readTitleSource, without build(), lets the test open the finished
        // store and check the linked page's bytes.
        ASSERT_TRUE(engine::TitleBuilder::make(*source, m_device.host("out/Probe"), {}, problem))
            << problem;
        engine::TopicStore store;
        ASSERT_TRUE(store.open(u"/out/Probe/Probe.act"));
        // The link is stored under its own name, 0/c.htm, with the bytes of 0/a.htm.
        EXPECT_EQ(store.text(uint32_t(store.find8("0/c.htm"))), "<html>a</html>");
        store.close();
        // Clearing out between the two passes lets the second build start from an empty output, as
        // it would on a first run. It also lets the later cases' expectNothingLeft pass.
        fs::remove_all(m_device.host("out"));
    }

    m_device.writeFile("outside/secret.txt", "not for the title");
    // canonical resolves every link in the path, so the expected message matches the fully
    // resolved target the builder reports.
    const fs::path secret = fs::canonical(m_device.host("outside/secret.txt"));
    struct Case {
        const char* what;
        const char* link;
        fs::path target;
        std::string message;
    };
    // The relative case climbs two folders from src/0 to the device root and then into outside. It
    // must report the same resolved path as the absolute link.
    const std::vector<Case> cases = {
        {"link to a file outside", "0/secret.htm", secret,
         "source link 0/secret.htm leads outside the source folder, to " + secret.string()},
        {"relative link climbing out", "0/up.htm", "../../outside/secret.txt",
         "source link 0/up.htm leads outside the source folder, to " + secret.string()},
        {"link leading nowhere", "0/gone.htm", "missing.htm",
         "source link 0/gone.htm leads nowhere (missing.htm: No such file or directory)"},
        {"link to a folder inside", "more", "0",
         "source link more leads to a folder; only links to files inside the source folder are "
         "taken"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Links are made inside the already written valid source, so each row adds exactly one bad
        // entry.
        fs::create_symlink(row.target, src / row.link);
        EXPECT_EQ(build(), row.message);
        expectNothingLeft();
        // Removing the link keeps the next row's folder down to its own single problem.
        fs::remove(src / row.link);
    }

    // A named pipe is neither file nor folder. It stays in the folder, since the test ends here.
    ASSERT_EQ(mkfifo((src / "0/pipe").c_str(), 0600), 0);
    EXPECT_EQ(build(), "source file 0/pipe is neither a file nor a folder");
    expectNothingLeft();
}

// An output folder that holds something other than this title is never
// replaced: a mistyped -o must not wipe a folder.
TEST_F(MakeSourceProblemTest, ForeignOutputFolderIsKept) {
    writeSource(validManifest());
    // out/Probe already exists with a file that is not part of a title. The build must refuse to
    // replace it and report the full host path.
    m_device.writeFile("out/Probe/letter.txt", "keep me");
    EXPECT_EQ(build(), m_device.host("out/Probe").string() +
                           " exists and does not hold the title Probe; it is left as it is");
    EXPECT_EQ(m_device.readFile("out/Probe/letter.txt"), "keep me");
    // Listing out afterwards shows that only Probe remains, so a refused build leaves no second
    // folder beside the kept one.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_device.host("out")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Probe"});
}

} // namespace
