// zento make: builds a title from a source folder (its files and title.json),
// or a synthetic title of N pages for benchmarks, into an output folder.
// A progress bar goes to standard error when asked, or for a large title
// when standard error is a terminal.

#include "tools/zento/Commands.h"

#include "library/engine/make/ManifestReader.h"
#include "library/engine/make/SyntheticTitle.h"
#include "library/engine/make/TitleBuilder.h"

#include <iostream>
#include <unistd.h>

namespace zento {

namespace {

struct MakeOptions {
    std::string source;
    std::string output;
    size_t syntheticPages = 0;
    bool progress = false;
};

// Redraws one line of stderr each time the share done grows by a percent.
class ProgressBar {
public:
    // Titles with fewer files build in a blink; their bar only when asked.
    static constexpr size_t kLargeTitle = 1000;

    explicit ProgressBar(bool asked) : m_asked(asked) {}

    void operator()(size_t done, size_t total) {
        constexpr size_t kWidth = 40;
        if (!m_asked && total < kLargeTitle)
            return;
        size_t percent = total == 0 ? 100 : done * 100 / total;
        if (percent == m_percent)
            return;
        m_percent = percent;
        size_t filled = percent * kWidth / 100;
        std::cerr << "\rzento make: [" << std::string(filled, '#')
                  << std::string(kWidth - filled, '.') << "] " << done << '/' << total
                  << (done == total ? "\n" : "") << std::flush;
    }

private:
    bool m_asked = false;
    size_t m_percent = SIZE_MAX;
};

int runMake(const MakeOptions& options) {
    std::string problem;
    std::optional<engine::TitleSource> source;
    if (options.syntheticPages > 0)
        source = engine::SyntheticTitle::source(options.syntheticPages);
    else
        source = engine::readTitleSource(options.source, problem);
    if (!source) {
        std::cerr << "zento make: " << problem << '\n';
        return 1;
    }
    engine::MakeProgress progress;
    if (options.progress || isatty(STDERR_FILENO))
        progress = ProgressBar(options.progress);
    if (!engine::TitleBuilder::make(*source, options.output, progress, problem)) {
        std::cerr << "zento make: " << problem << '\n';
        return 1;
    }
    return 0;
}

} // namespace

void addTitleBuildCommands(CLI::App& app, CommandAction& chosen) {
    auto options = std::make_shared<MakeOptions>();
    CLI::App* make = app.add_subcommand("make", "build a title from a source folder");
    auto* source = make->add_option("SRC", options->source, "source folder holding title.json");
    auto* synthetic = make->add_option("--synthetic", options->syntheticPages,
                                       "build a synthetic title of N pages instead")
                          ->check(CLI::Range(size_t(1), engine::SyntheticTitle::kMaxPages));
    source->excludes(synthetic);
    make->add_option("-o,--output", options->output, "output folder of the title")->required();
    make->add_flag("--progress", options->progress, "show a progress bar on standard error");
    make->callback([options, &chosen] {
        if (options->source.empty() && options->syntheticPages == 0)
            throw CLI::ValidationError("SRC", "give a source folder or --synthetic N");
        chosen = [options] { return runMake(*options); };
    });
}

} // namespace zento
