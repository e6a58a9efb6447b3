/*
 * Registers the demo site's routes on an httplib server and runs that server on a loopback port in
 * a thread of its own. ServeDemoSite maps each address to a page builder. An empty body becomes a
 * 404, or an HTML page for downloads. DemoSite owns one Server bundle. start binds a port,
 * registers the routes with a host built from that port, launches the listen loop and waits until
 * the loop runs or ends. stop halts the loop and joins the thread, and the destructor calls stop.
 */
#include "demo/DemoSite.h"

#include "demo/DemoCatalogue.h"
#include "demo/DemoCompanions.h"
#include "demo/DemoPages.h"

#include <QString>
#include <QUrlQuery>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";

}  // namespace

void ServeDemoSite(httplib::Server& server, const Text& host)
{
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content(DemoHomePage(), kHtml); });
    // host is captured by value, so the route does not depend on the caller's string. The server
    // is captured by reference for the is_running check, so it must outlive the route.
    server.Get(R"(/subject/(\d+)\.html)", [host, &server](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1].str();
        // A stop ends the delay early, but the page is still built and sent afterwards.
        if (id == demo::kSlowFilm) {
            // In short naps, so that stopping the site is never held up long.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(demo::kSlowPageMs);
            while (server.is_running() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const Bytes page = DemoDetailPage(id, host);
        if (page.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(page, kHtml);
    });
    server.Get(R"(/poster/(\d+)\.jpg)", [](const httplib::Request& req, httplib::Response& res) {
        const Bytes image = DemoFile("poster/" + req.matches[1].str() + ".jpg");
        if (image.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(image, "image/jpeg");
    });
    // The first request carries "sitesearch" and asks for the page count;
    // "PageNo" asks for one result page.
    server.Get("/s.php", [](const httplib::Request& req, httplib::Response& res) {
        const std::string keyword = req.get_param_value("q");
        int pageNo = 0;
        if (req.has_param("PageNo")) {
            const std::string text = req.get_param_value("PageNo");
            pageNo = -1;
            // At most six ASCII digits are parsed, which keeps std::stoi from throwing or
            // overflowing. Anything else, such as "abc" or an empty value, stays -1, and
            // DemoSearchPage answers that with no results. "PageNo=0" parses to 0 and is treated
            // like the first request.
            if (!text.empty() && text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos)
                pageNo = std::stoi(text);
        }
        res.set_content(DemoSearchPage(keyword, pageNo), kHtml);
    });
    server.Post("/download1.php", [](const httplib::Request& req, httplib::Response& res) {
        // The form body is parsed as a query string, so a missing field reads as empty. Any action
        // other than "download" is refused before the lookup.
        const QUrlQuery form(QString::fromUtf8(req.body));
        const std::string action = form.queryItemValue("action", QUrl::FullyDecoded).toStdString();
        const std::string id = form.queryItemValue("id", QUrl::FullyDecoded).toStdString();
        const std::string uhash = form.queryItemValue("uhash", QUrl::FullyDecoded).toStdString();
        const Bytes torrent = action == "download" ? DemoTorrentFile(id, uhash) : Bytes();
        if (torrent.empty()) {
            // A real site answers a bad download with an ordinary page.
            res.set_content(DemoDownloadErrorPage(), kHtml);
            return;
        }
        res.set_header("Content-Disposition", "attachment; filename=\"" + id + ".torrent\"");
        res.set_content(torrent, "application/x-bittorrent");
    });

    // The subtitle site.
    server.Get("/search", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(DemoSubtitleSearchPage(req.get_param_value("q")), kHtml);
    });
    server.Get(R"(/detail/(\d+)\.html)", [](const httplib::Request& req, httplib::Response& res) {
        const Bytes page = DemoSubtitlePage(req.matches[1].str());
        if (page.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(page, kHtml);
    });
    // The tail is the whole rest of the path, slashes included, and the attachment is named tail +
    // ".rar".
    server.Get(R"(/download/(.*))", [](const httplib::Request& req, httplib::Response& res) {
        const std::string tail = req.matches[1].str();
        const Bytes archive = DemoSubtitleArchive(tail);
        if (archive.empty()) {
            // Like many sites, a missing file is answered with an ordinary page.
            res.set_content(DemoSubtitleMissingPage(), kHtml);
            return;
        }
        res.set_header("Content-Disposition", "attachment; filename=\"" + tail + ".rar\"");
        res.set_content(archive, "application/octet-stream");
    });

    // The review service and the catalogue's jump page to it.
    server.Get("/jumpto.php", [host](const httplib::Request& req, httplib::Response& res) {
        res.set_content(DemoJumpPage(req.get_param_value("aid"), host), kHtml);
    });
    server.Get(R"(/subject/(\d+)/comments)", [host](const httplib::Request& req, httplib::Response& res) {
        const Bytes page = DemoCommentPage(req.matches[1].str(), host);
        if (page.empty()) {
            res.status = 404;
            return;
        }
        res.set_content(page, kHtml);
    });
}

// The thread and the ended flag work as a pair: the thread sets ended once listen_after_bind
// returns, whether the loop ran and was stopped or never started.
struct DemoSite::Server {
    httplib::Server http;
    std::thread thread;
    std::atomic<bool> ended{false};
    int port = 0;
};

DemoSite::DemoSite() = default;

DemoSite::~DemoSite()
{
    stop();
}

bool DemoSite::start()
{
    // Calling start again while running keeps the running server and reports success.
    if (server_)
        return true;
    auto server = std::make_unique<Server>();
    server->http.set_keep_alive_timeout(1);  // bounds how long stop() waits for an idle client
    // bind_to_any_port picks a free port on the loopback address. A value of 0 or less means
    // binding failed, and nothing is kept.
    server->port = server->http.bind_to_any_port("127.0.0.1");
    if (server->port <= 0)
        return false;
    // Routes are registered before the loop starts, with the host naming the port actually bound.
    ServeDemoSite(server->http, "127.0.0.1:" + std::to_string(server->port));
    // The thread gets raw pointers into the bundle, which lives until the thread is joined: here
    // on failure, or in stop.
    httplib::Server* http = &server->http;
    std::atomic<bool>* ended = &server->ended;
    server->thread = std::thread([http, ended] {
        http->listen_after_bind();
        *ended = true;
    });
    // stop() only reaches a server whose loop has begun.
    while (!server->http.is_running() && !server->ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // If ended is set without the loop running, listening failed. The thread is joined and server_
    // stays empty, so port() still answers 0.
    if (server->ended) {
        server->thread.join();
        return false;
    }
    // server_ is set only once the loop runs, which is what lets stop() rely on http.stop()
    // reaching a live loop.
    server_ = std::move(server);
    return true;
}

void DemoSite::stop()
{
    if (!server_)
        return;
    // http.stop() ends the listen loop so the thread can return and be joined. The reset
    // afterwards frees the bundle the thread pointed into.
    server_->http.stop();
    if (server_->thread.joinable())
        server_->thread.join();
    server_.reset();
}

int DemoSite::port() const
{
    return server_ ? server_->port : 0;
}

Text DemoSite::host() const
{
    return "127.0.0.1:" + std::to_string(port());
}
