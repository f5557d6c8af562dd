// The title commands of zento: dump (DumpCommand.cpp), and
//   zento cat TITLE.act NAME     the decompressed bytes of one stored file
//   zento lookup FILE.iNN TEXT   "POSITION found" or "POSITION not-found", as
//                                the index view looks text up

#include "tools/zento/Commands.h"
#include "tools/zento/Dump.h"

#include "library/engine/IndexFile.h"
#include "library/engine/TopicStore.h"
#include "platform/Text.h"

#include <iostream>
#include <memory>

namespace zento {

namespace {

struct CatOptions {
    std::string store;
    std::string name;
};

int runCat(const CatOptions& options) {
    engine::TopicStore store;
    auto path = titleFilePath(options.store);
    if (!path || !store.open(*path)) {
        std::cerr << "zento cat: " << options.store << ": cannot be read as a topic store\n";
        return 1;
    }
    int32_t number = store.find(platform::fromUtf8(options.name));
    auto text = number >= 0 ? store.inflate(static_cast<uint32_t>(number)) : std::nullopt;
    if (!text) {
        std::cerr << "zento cat: " << options.name << ": not stored in " << options.store << '\n';
        return 1;
    }
    // A damaged stored file is reported, never passed on as if it were whole.
    if (!text->complete) {
        std::cerr << "zento cat: " << options.name << ": damaged in " << options.store << '\n';
        return 1;
    }
    std::cout.write(text->bytes.data(), static_cast<std::streamsize>(text->bytes.size()));
    return std::cout.flush() ? 0 : 1;
}

struct LookupOptions {
    std::string index;
    std::string text;
};

int runLookup(const LookupOptions& options) {
    engine::IndexFile index;
    auto path = titleFilePath(options.index);
    // An index whose entries cannot all be read would answer "not found" for
    // what it holds; it is refused instead.
    bool readable = path && index.open(*path) &&
                    (index.entryCount() == 0 || index.entryName(index.entryCount() - 1));
    if (!readable) {
        std::cerr << "zento lookup: " << options.index << ": cannot be read as an index\n";
        return 1;
    }
    auto result = index.lookup(platform::fromUtf8(options.text), true);
    std::cout << result.position << (result.found ? " found" : " not-found") << '\n';
    return 0;
}

} // namespace

void addTitleCommands(CLI::App& app, CommandAction& chosen) {
    addDumpCommand(app, chosen);

    auto cat = std::make_shared<CatOptions>();
    CLI::App* catCommand = app.add_subcommand("cat", "write one stored file of a title to stdout");
    catCommand->add_option("TITLE", cat->store, "the title's topic store (.act)")->required();
    catCommand->add_option("NAME", cat->name, "the stored file's exact name")->required();
    catCommand->callback([cat, &chosen] { chosen = [cat] { return runCat(*cat); }; });

    auto lookup = std::make_shared<LookupOptions>();
    CLI::App* lookupCommand =
        app.add_subcommand("lookup", "find the index entry nearest to a text");
    lookupCommand->add_option("FILE", lookup->index, "the index file (.iNN)")->required();
    lookupCommand->add_option("TEXT", lookup->text, "the text typed")->required();
    lookupCommand->callback(
        [lookup, &chosen] { chosen = [lookup] { return runLookup(*lookup); }; });
}

} // namespace zento
