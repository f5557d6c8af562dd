// The HTML viewer's document on pages of growing size: reading an ordinary
// topic page repeated to 256 KiB, 1 MiB and 4 MiB, pages made of one
// hostile shape repeated (a '<' that starts nothing, a tag never closed, a
// near end tag inside a script, a comment never closed), and the rendering
// for the screen. Time per byte that stays flat as the size grows is the
// linear work the tokenizer promises.

#include "platform/HtmlScreenRendering.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::u16string kTopicPage =
    u"<html><head><title>Amoxicillin</title></head><body bgcolor=#FFFFFF>"
    u"<h3 align=center>Amoxicillin &amp; Clavulanate</h3><table border=0 width=\"100%\">"
    u"<tr valign=top><td bgcolor=#EEEEEE nowrap><b>Dose</b></td><td><font face=Tahoma "
    u"size=2>500 mg PO q8h &#150; max 3 g/d</font></td></tr></table><p>See <a "
    u"href=\"drugs/penicillin.htm#use\">penicillin</a> and <a href=\"popup:notes/renal.htm\">"
    u"renal dosing</a>.<img src=\"pics/tablet.gif\" width=32 height=32><ul><li>Rash<li>"
    u"Diarrhea</ul><!-- reviewed 2004 --><hr></body></html>\n";

std::u16string repeated(std::u16string_view prefix, std::u16string_view unit, size_t size) {
    std::u16string page(prefix);
    while (page.size() < size)
        page += unit;
    return page;
}

void readPage(benchmark::State& state, const std::u16string& page) {
    for (auto _ : state) {
        auto document = platform::HtmlDocument::fromSource(page);
        benchmark::DoNotOptimize(document.bodyText().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size() * 2));
}

void BM_HtmlReadTopic(benchmark::State& state) {
    readPage(state, repeated(u"", kTopicPage, size_t(state.range(0))));
}
BENCHMARK(BM_HtmlReadTopic)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_HtmlReadHostile(benchmark::State& state) {
    struct Shape {
        std::u16string_view prefix;
        std::u16string_view unit;
    };
    static const Shape kShapes[] = {
        {u"", u"< "},                     // no tag ever starts
        {u"<p", u" a=b"},                 // one tag, never closed, attributes past the cap
        {u"<script>", u"</scrip"},        // almost the end tag, again and again
        {u"<!--", u"-- "},                // a comment that never ends
        {u"", u"&#x1F48A;&copy &bogus;"}, // references of every kind
    };
    const auto& shape = kShapes[state.range(0)];
    readPage(state, repeated(shape.prefix, shape.unit, size_t(state.range(1))));
}
BENCHMARK(BM_HtmlReadHostile)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1 << 20, 4 << 20}})
    ->Unit(benchmark::kMillisecond);

void BM_HtmlRenderForScreen(benchmark::State& state) {
    auto document =
        platform::HtmlDocument::fromSource(repeated(u"", kTopicPage, size_t(state.range(0))));
    platform::ScreenRewrite rewrite;
    rewrite.linkUrl = [](size_t index, std::u16string_view) {
        return "/tap/" + std::to_string(index);
    };
    rewrite.imageUrl = [](size_t index, const platform::HtmlImage&) {
        return "/img/" + std::to_string(index);
    };
    for (auto _ : state) {
        auto rendered = platform::renderForScreen(document, rewrite);
        benchmark::DoNotOptimize(rendered.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document.source().size() * 2));
}
BENCHMARK(BM_HtmlRenderForScreen)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

} // namespace
