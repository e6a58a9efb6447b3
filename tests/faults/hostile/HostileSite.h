// A hostile catalogue for tests of both front ends: pages in the site's own
// layout (home page, detail page, review pages) that carry whatever a test
// puts in them, served by a FaultServer per path, and the steps a user takes
// in the windows against it.
#pragma once

#include "app/GbkQt.h"
#include "app/lists/ReportList.h"
#include "app/runs/FilmDetailRun.h"
#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "support/FaultServer.h"
#include "support/GuiWait.h"
#include "support/ShownText.h"

#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <string>
#include <vector>

namespace hostile {

constexpr const char* kHtml = "text/html; charset=utf-8";

// The id of the home page's film `i` (0-based).
inline std::string FilmId(size_t i)
{
    return std::to_string(101 + i);
}

// A home page listing one film per title (UTF-8, written into the page as
// given), each with a rating, in the site's line layout.
inline std::string HomePage(const std::vector<std::string>& titles)
{
    std::string page = "<html><body>\r\n";
    for (size_t i = 0; i < titles.size(); ++i)
        page += "<a href=\"/subject/" + FilmId(i) + ".html\" target=\"_blank\">" + titles[i] +
                "</a>\r\n<span class=\"allstar40\"></span>8.0\r\n";
    return page + "</body></html>\r\n";
}

// A detail page offering one torrent, titled `torrentTitle`, of film `id`.
inline std::string DetailPage(const std::string& id, const std::string& torrentTitle)
{
    return "<html><body>\r\n<ul>\r\n<li><a href=\"/download.php?id=" + id + "&uhash=h" + id + "\" title=\"" +
           torrentTitle + "\" target=\"_blank\">" + torrentTitle + "</a></li>\r\n</ul>\r\n</body></html>\r\n";
}

// A small torrent file whose own name for its content is `name`.
inline std::string TorrentFile(const std::string& name)
{
    return "d8:announce25:http://t.invalid/announce4:infod6:lengthi40000e4:name" + std::to_string(name.size()) + ":" +
           name + "12:piece lengthi32768e6:pieces40:" + std::string(40, 'x') + "ee";
}

// The catalogue's jump page of a film, linking it to subject 77 of the
// review service at `reviewHost`.
inline std::string JumpPage(const std::string& reviewHost)
{
    return "<html><body><a href=\"http://" + reviewHost + "/subject/77/\">豆瓣</a></body></html>\n";
}

// The review service's comment page of subject 77: one comment per entry,
// each the rest of its line.
inline std::string CommentPage(const std::vector<std::string>& comments)
{
    std::string page = "<html><body>\n";
    for (const std::string& comment : comments)
        page += "<div class=\"comment\">\n<p class=\"\">" + comment + "\n</div>\n";
    return page + "</body></html>\n";
}

// A named control of `window`.
template <class T = QWidget> T* Control(const QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromUtf8(name)) : nullptr;
}

inline ReportList* TorrentList(const DetailWindow* window)
{
    return Control<ReportList>(window, "超级列表框_下载列表");
}

// A left click on row `row` of `list`, in column `column`, as a user gives it.
inline void ClickRow(ReportList* list, int row, int column)
{
    const QModelIndex cell = list->model()->index(row, column);
    list->scrollTo(cell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
}

// What a person reads in the tooltip of a cell they rest the mouse on; empty
// when none shows.
inline QString HoverTip(ReportList* list, int row, int column)
{
    const QModelIndex cell = list->model()->index(row, column);
    list->scrollTo(cell);
    const QPoint at = list->visualRect(cell).center();
    QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &hover);
    if (!WaitUntil([] { return QToolTip::isVisible(); }, 3000))
        return {};
    const QString shown = ShownToolTip();
    QToolTip::hideText();
    WaitUntil([] { return !QToolTip::isVisible(); }, 3000);
    return shown;
}

// Clicks film `row` of the main window's hot list and waits until the detail
// window shows the torrent its page offers, titled `torrentTitle` (UTF-8).
// Returns the detail window, or null when it did not show it in time.
inline DetailWindow* OpenFilmFromHome(MainWindow& main, int row, const std::string& torrentTitle)
{
    main.setCurrentPage(0);
    ClickRow(main.filmList(0), row, kFilmTitle);
    const Text wanted = Gbk(torrentTitle.c_str());
    const bool shown = WaitUntil([&] {
        const ReportList* torrents = TorrentList(Velmora::get().detailWindow());
        return torrents && torrents->rowCount() == 1 && torrents->cell(0, kTorrentTitle) == wanted;
    });
    return shown ? Velmora::get().detailWindow() : nullptr;
}

}  // namespace hostile
