// zento check TITLE.act: checks the title family beside the store (the store,
// index list and index files, contents, topic titles and page tabs) and
// prints one line per problem, then a summary. Exit code 0 when the title is
// sound, 1 when a problem was found or the store cannot be read.

#include "tools/zento/Commands.h"
#include "tools/zento/Dump.h"

#include "library/engine/check/TitleCheck.h"

#include <iostream>
#include <memory>

namespace zento {

namespace {

struct CheckOptions {
    std::string title;
};

int runCheck(const CheckOptions& options) {
    std::optional<std::u16string> path = titleFilePath(options.title);
    if (!path) {
        std::cerr << "zento check: " << options.title << ": cannot be read\n";
        return 1;
    }
    engine::TitleCheckReport report = engine::checkTitle(*path);
    for (const engine::TitleProblem& problem : report.problems)
        std::cout << problem.line() << '\n';
    const std::string files = std::to_string(report.checkedFiles.size()) + " files checked";
    if (report.isSound())
        std::cout << options.title << ": sound, " << files << '\n';
    else
        std::cout << options.title << ": unsound, " << report.problems.size()
                  << (report.problems.size() == 1 ? " problem, " : " problems, ") << files << '\n';
    return report.isSound() ? 0 : 1;
}

} // namespace

void addCheckCommands(CLI::App& app, CommandAction& chosen) {
    auto options = std::make_shared<CheckOptions>();
    CLI::App* check = app.add_subcommand("check", "check that a title's files are sound");
    check->add_option("TITLE", options->title, "the title's topic store (.act)")->required();
    check->callback([options, &chosen] { chosen = [options] { return runCheck(*options); }; });
}

} // namespace zento
