/*
 * Stores a list's sort and a window's size and place in the config file's "lists" and "windows"
 * sections. Each remember call first applies a stored value if it parses and fits, then arranges
 * later writes. A list writes on every sortChanged. A window writes through a PlaceKeeper on hide,
 * close and application quit. Both calls do nothing unless Velmora remembers places, and every
 * read parses the config file anew.
 */
#include "app/startup/RememberedPlaces.h"

#include "app/lists/ReportList.h"
#include "app/startup/Velmora.h"
#include "catalogue/ConfigLocation.h"
#include "catalogue/IniFile.h"
#include "catalogue/RunDirectory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

namespace {

QString Read(const QString& section, const QString& key)
{
    return ReadIniFile(ConfigFilePath()).values.value(section + QLatin1Char('/') + key).toString();
}

void Write(const QString& section, const QString& key, const QString& value)
{
    // An unchanged value is not written, so repeated hides, closes and the quit write do not
    // rewrite the file.
    if (Read(section, key) == value)
        return;
    QString error;
    WriteIniValue(ConfigFilePath(), section, key, value, error);
}

// "2d": column 2, largest first; "1a": column 1, A to Z; "site": the site's order.
QString SortValue(int column, Qt::SortOrder order)
{
    if (column < 0)
        return QStringLiteral("site");
    return QString::number(column) + (order == Qt::DescendingOrder ? QLatin1Char('d') : QLatin1Char('a'));
}

// Writes the window's size (and place) when it is hidden or closed.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget* window, const QString& name, bool place)
        : QObject(window), window_(window), name_(name), place_(place)
    {
        window->installEventFilter(this);
        // MainWindow's close button ends the program without closing it.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &PlaceKeeper::keep);
    }

    void keep()
    {
        // A window never shown has no geometry worth keeping. Once shown, a hidden window still
        // writes its last geometry at quit.
        if (!window_->isVisible() && !shownOnce_)
            return;
        const QRect frame = window_->frameGeometry();
        // The size is the inner area while the place is the frame's corner, for example
        // "800x600+10+20".
        QString value = QStringLiteral("%1x%2").arg(window_->width()).arg(window_->height());
        if (place_)
            value += QStringLiteral("+%1+%2").arg(frame.x()).arg(frame.y());
        Write(QStringLiteral("windows"), name_, value);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::Show)
                shownOnce_ = true;
            else if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
                keep();
        }
        // Returning false lets every event still reach the window.
        return false;
    }

private:
    QWidget* window_;
    QString name_;
    bool place_;
    bool shownOnce_ = false;
};

}  // namespace

void RememberListSort(ReportList* list, const QString& name)
{
    if (!list || !Velmora::get().remembersPlaces())
        return;
    const QString section = QStringLiteral("lists");
    // Only one to three digits followed by a or d are accepted. "site" or any malformed value
    // leaves the list in its own order, as does a column that is missing or hidden.
    const QRegularExpression kSort(QStringLiteral("^(\\d{1,3})([ad])$"));
    const QRegularExpressionMatch sort = kSort.match(Read(section, name));
    if (sort.hasMatch() && sort.captured(1).toInt() < list->columnCount() &&
        !list->isColumnHidden(sort.captured(1).toInt()))
        list->sortBy(sort.captured(1).toInt(),
                     sort.captured(2) == QLatin1String("d") ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The list is the connection's context, so the connection goes with the list.
    QObject::connect(list, &ReportList::sortChanged, list, [name, section](int column, Qt::SortOrder order) {
        Write(section, name, SortValue(column, order));
    });
}

void RememberWindowSize(QWidget* window, const QString& name, bool place)
{
    if (!window || !Velmora::get().remembersPlaces())
        return;
    const QRegularExpression kPlace(QStringLiteral("^(\\d{1,5})x(\\d{1,5})(?:\\+(-?\\d{1,5})\\+(-?\\d{1,5}))?$"));
    const QRegularExpressionMatch kept = kPlace.match(Read(QStringLiteral("windows"), name));
    if (kept.hasMatch()) {
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        // With no screen, a 16384-pixel square room keeps the clamp from shrinking the size.
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
        const QSize least = window->minimumSize();
        // The upper bound is at least the minimum, which keeps the clamp valid. For example, a
        // stored 3000x200 in a 1920x1040 room with minimum 400x300 gives 1920x300.
        const QSize size(std::clamp(kept.captured(1).toInt(), least.width(), std::max(least.width(), room.width())),
                         std::clamp(kept.captured(2).toInt(), least.height(), std::max(least.height(), room.height())));
        window->resize(size);
        // The place is used only when asked for and stored, and when a point 20 px inside the
        // stored corner lies on a screen.
        const QPoint at(kept.captured(3).toInt(), kept.captured(4).toInt());
        // A place off every screen (a screen since unplugged) is passed over.
        if (place && !kept.captured(3).isEmpty() && QGuiApplication::screenAt(at + QPoint(20, 20)))
            window->move(at);
    }
    // The keeper is parented to the window, so it is deleted with it. It is made even when nothing
    // was stored, so the first size gets written.
    new PlaceKeeper(window, name, place);
}
