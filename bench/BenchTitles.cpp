// The benchmarks' temporary device and synthetic titles.

#include "bench/BenchTitles.h"

#include "library/engine/EnginePath.h"
#include "library/engine/make/SyntheticTitle.h"
#include "library/engine/make/TitleBuilder.h"
#include "platform/Device.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace bench {

namespace {

// Owns the process's single temporary device: the constructor makes a fresh folder, makes it the
// current device, and aborts on any failure, since no benchmark can run without it; the destructor
// deletes the folder with everything built in it.
class BenchDevice {
public:
    BenchDevice() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zento-bench-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in pattern in place, so pattern holds the real folder name
        // only after this succeeds.
        if (!mkdtemp(pattern.data()))
            abort();
        m_root = pattern;
        // The last argument of 1 replaces any ZENTO_DEVICE already in the environment with this
        // folder.
        setenv("ZENTO_DEVICE", m_root.c_str(), 1);
        auto device = platform::Device::locate(m_root);
        if (!device)
            abort();
        platform::Device::setCurrent(*device);
    }
    ~BenchDevice() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_root, ignored);
    }

    // Builds one title under the device root and returns its engine paths; for example, 1000 Small
    // pages go to T/Synthetic1000, and 1000 Realistic pages go to T/Realistic1000.
    BenchTitle make(size_t pageCount, engine::SyntheticPages pages) {
        std::string folder =
            (pages == engine::SyntheticPages::Small ? "T/Synthetic" : "T/Realistic") +
            std::to_string(pageCount);
        std::string problem;
        auto source = engine::SyntheticTitle::source(pageCount, pages);
        if (!engine::TitleBuilder::make(source, m_root / folder, {}, problem)) {
            fprintf(stderr, "cannot make the synthetic title: %s\n", problem.c_str());
            abort();
        }
        // Engine paths start at "/" of the device, so they leave out m_root; the main index is the
        // one indexFileName gives for number 0.
        std::string base = "/" + folder + "/" + source.baseName;
        return {
            widen(base + ".act"),
            widen("/" + folder + "/" + engine::TitleBuilder::indexFileName(source.baseName, 0))};
    }

    std::string hostPath(const std::u16string& enginePath) const {
        auto host = platform::Device::current().hostPath(engine::toDevicePath(enginePath));
        // Returns an empty string when the current device yields no host path.
        return host ? host->string() : std::string();
    }

private:
    // Copies each byte into one char16_t, which is right only for ASCII text such as these folder
    // names.
    static std::u16string widen(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

    std::filesystem::path m_root;
};

// A function-local static, so it is built on first use and destroyed at process exit, which
// removes the folder.
BenchDevice& device() {
    static BenchDevice made;
    return made;
}

// Builds each pair of page count and page kind only once per process; returned references stay
// valid because std::map never moves its elements.
const BenchTitle& made(size_t pageCount, engine::SyntheticPages pages) {
    static std::map<std::pair<size_t, engine::SyntheticPages>, BenchTitle> titles;
    auto key = std::pair(pageCount, pages);
    auto found = titles.find(key);
    if (found == titles.end())
        found = titles.emplace(key, device().make(pageCount, pages)).first;
    return found->second;
}

} // namespace

const BenchTitle& synthetic(size_t pageCount) {
    return made(pageCount, engine::SyntheticPages::Small);
}

const BenchTitle& realistic(size_t pageCount) {
    return made(pageCount, engine::SyntheticPages::Realistic);
}

std::string hostPath(const std::u16string& enginePath) {
    return device().hostPath(enginePath);
}

// Calling device() only for its side effect builds the device and makes it current.
void useBenchDevice() {
    device();
}

} // namespace bench
