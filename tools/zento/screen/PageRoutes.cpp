// The page's own files and the state it draws (see ScreenServer.h).

#include "tools/zento/screen/ServerImplementation.h"

#include "tools/zento/screen/PageRequests.h"
#include "tools/zento/screen/WebFiles.h"

#include <fstream>
#include <iterator>

namespace zento::screen {

namespace {

// The page: its own scripts and styles only, its viewer frames from here.
constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' blob: data:; "
    "font-src 'self'; connect-src 'self'; media-src 'self' blob:; frame-src 'self'; "
    "object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The fonts are read from this folder on each request, so a missing font package shows up as the
// 404 below and not as a failure at start.
constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation2/";
// Only these four names are ever opened; a name that fits the route's pattern but is not listed
// here also gets 404.
constexpr const char* kFonts[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                  "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};

// An SSE stream sends a comment when nothing happened for this long, which
// also finds a browser that went away.
constexpr std::chrono::seconds kStreamQuiet{15};
// At most this many /events streams run at once for the whole screen (see streamEvents).
constexpr int kLargestStreams = 16;

// The type is chosen by suffix alone: any other ending goes out as application/octet-stream.
const char* contentTypeOf(std::string_view name) {
    if (name.ends_with(".html"))
        return "text/html; charset=utf-8";
    if (name.ends_with(".css"))
        return "text/css; charset=utf-8";
    if (name.ends_with(".js"))
        return "text/javascript; charset=utf-8";
    return "application/octet-stream";
}

// Only HTML answers get the page policy and the framing ban; scripts and style sheets are sent
// with their type alone.
void serveWebFile(const WebFile& file, httplib::Response& response) {
    response.set_content(std::string(file.bytes), contentTypeOf(file.name));
    if (file.name.ends_with(".html")) {
        response.set_header("Content-Security-Policy", kPagePolicy);
        response.set_header("X-Frame-Options", "DENY");
    }
}

void serveFont(const httplib::Request& request, httplib::Response& response) {
    std::string name = request.matches[1];
    for (const char* font : kFonts) {
        if (name != font)
            continue;
        std::ifstream in(std::string(kFontFolder) + font, std::ios::binary);
        if (!in)
            break;
        response.set_content(
            std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
            "font/ttf");
        return;
    }
    // Reached both for a name that is not listed and for a listed font whose file cannot be
    // opened.
    answerText(response, 404, "no such font (is fonts-liberation2 installed?)");
}

// One server-sent event.
std::string event(const char* name, const std::string& data) {
    return std::string("event: ") + name + "\ndata: " + data + "\n\n";
}

void streamEvents(ScreenServer::Implementation& server, httplib::Response& response) {
    // fetch_add returns the count from before this stream. With 16 streams open, the 17th sees 16,
    // takes its own increment back and answers 503.
    if (server.streams.fetch_add(1) >= kLargestStreams) {
        server.streams.fetch_sub(1);
        answerText(response, 503, "too many pages are open on this screen");
        return;
    }
    // The cursor is shared because the provider below is called once per chunk, after this
    // function has returned, and must remember what it already sent.
    struct Cursor {
        uint64_t state = 0;
        uint64_t notice = 0;
        bool started = false;
    };
    auto cursor = std::make_shared<Cursor>();
    ScreenWatcher& watcher = *server.watcher;
    // A new page takes only the notices that come after it opened.
    auto past = watcher.noticesAfter(0);
    // Starting at the newest existing notice number means the first chunk carries only notices
    // numbered above it. With no notices yet, it starts at 0.
    cursor->notice = past.empty() ? 0 : past.back().number;
    response.set_chunked_content_provider(
        "text/event-stream",
        [&watcher, cursor](size_t, httplib::DataSink& sink) {
            // The first chunk tells the browser to reconnect after 1000 ms if the stream drops.
            std::string out = cursor->started ? "" : "retry: 1000\n\n";
            cursor->started = true;
            auto state = watcher.current();
            // The cursor's state starts at 0, so the first chunk sends the current state whenever
            // its sequence is above 0; later chunks send it only when the sequence grew.
            if (state->sequence > cursor->state) {
                out += event("state", state->text);
                cursor->state = state->sequence;
            }
            for (const PageNotice& notice : watcher.noticesAfter(cursor->notice)) {
                out += event("notice", notice.notice.dump());
                cursor->notice = notice.number;
            }
            // A comment line keeps the chunk from being empty, so a write to a browser that has
            // gone fails and the stream ends.
            if (out.empty())
                out = ": quiet\n\n";
            if (!sink.write(out.data(), out.size()))
                return false;
            // Blocks until the state or the notices pass the cursor, or until 15 seconds go by.
            // Returning false once the watcher is released ends the stream.
            watcher.waitForChange(cursor->state, cursor->notice, kStreamQuiet);
            return !watcher.released();
        },
        [&server](bool) { server.streams.fetch_sub(1); });
}

} // namespace

void addPageRoutes(httplib::Server& http, ScreenServer::Implementation& server) {
    for (const WebFile& file : webFiles()) {
        // index.html is served at "/" only, not at "/index.html".
        std::string path = file.name == "index.html" ? "/" : "/" + std::string(file.name);
        http.Get(path, [&file](const httplib::Request&, httplib::Response& response) {
            serveWebFile(file, response);
        });
    }
    // The pattern takes only letters, hyphens and the .ttf suffix; serveFont then matches the
    // captured name against kFonts.
    http.Get(R"(/fonts/([A-Za-z-]+\.ttf))", serveFont);
    http.Get("/state", [&server](const httplib::Request&, httplib::Response& response) {
        response.set_content(server.watcher->current()->text, "application/json");
    });
    http.Get("/events", [&server](const httplib::Request&, httplib::Response& response) {
        streamEvents(server, response);
    });
    http.Post("/drawn", [&server](const httplib::Request& request, httplib::Response& response) {
        auto drawn = parseDrawn(request.body);
        if (!drawn.value)
            return answerText(response, 400, drawn.error);
        uint64_t seen = server.drawn.load();
        // Keeps drawn at the largest sequence reported. With drawn at 5, a report of 3 changes
        // nothing and a report of 7 stores 7. If another request stored 9 meanwhile, the failed
        // exchange reloads seen as 9 and the loop stops without going back to 7.
        while (*drawn.value > seen && !server.drawn.compare_exchange_weak(seen, *drawn.value)) {
        }
        // The answer has no body; the status alone tells the page the report was taken.
        response.status = 204;
    });
}

} // namespace zento::screen
