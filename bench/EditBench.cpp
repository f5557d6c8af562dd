// The edit control under the person's typing: one character typed at the
// end of a multi-line edit (an annotation) holding N units of text that
// wraps to a 220-pixel column, which lays the text out again; and the
// edit's description, which the screen asks for after every change.

#include "bench/BenchTitles.h"

#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/WindowTree.h"
#include "platform/controls/Edit.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using namespace platform;

// A top-level window with one multi-line edit of the given length.
class EditWindow {
public:
    explicit EditWindow(size_t length) {
        bench::useBenchDevice();
        static bool registered = registerWindowClass({u"EDITBENCH", defaultWindowProcedure});
        (void)registered;
        m_window = createWindow({u"EDITBENCH", u"Edit Bench", WS_VISIBLE});
        std::u16string text;
        while (text.size() < length)
            text += u"Take one tablet twice daily with food; reduce the dose in renal failure.\r\n";
        text.resize(length);
        WindowCreation creation{
            kEditClass,       text,     WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE,
            {0, 0, 240, 200}, m_window, 316};
        m_edit = createWindow(creation);
        setEditSelection(m_edit, int64_t(length), int64_t(length));
    }
    ~EditWindow() { destroyWindow(m_window); }

    WindowHandle window() const { return m_window; }
    WindowHandle edit() const { return m_edit; }

private:
    WindowHandle m_window = 0;
    WindowHandle m_edit = 0;
};

void BM_EditTypeAtEnd(benchmark::State& state) {
    EditWindow shown(size_t(state.range(0)));
    for (auto _ : state) {
        sendMessage(shown.edit(), WM_CHAR, u'x', 1);
        state.PauseTiming();
        sendMessage(shown.edit(), WM_KEYDOWN, VK_BACK, 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditTypeAtEnd)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

void BM_EditDescribe(benchmark::State& state) {
    EditWindow shown(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(describeTree(shown.window()));
}
BENCHMARK(BM_EditDescribe)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

} // namespace
