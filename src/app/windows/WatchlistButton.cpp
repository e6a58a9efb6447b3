/*
 * Keeps the button's text and enabled state in step with the shared library. update runs on
 * construction, on setFilm, after each click, and whenever the library signals that it opened or
 * that its watchlist changed. toggle adds the current film or removes it by id. The button is off
 * while the film has no id or the library keeps nothing.
 */
#include "app/windows/WatchlistButton.h"

#include "app/startup/Velmora.h"

WatchlistButton::WatchlistButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("超级按钮_想看"));
    WindowLibrary& library = Velmora::get().library();
    connect(&library, &WindowLibrary::opened, this, &WatchlistButton::update);
    connect(&library, &WindowLibrary::watchlistChanged, this, &WatchlistButton::update);
    connect(this, &QPushButton::clicked, this, &WatchlistButton::toggle);
    update();
}

void WatchlistButton::setFilm(const LibraryFilm& film)
{
    film_ = film;
    update();
}

void WatchlistButton::toggle()
{
    WindowLibrary& library = Velmora::get().library();
    if (library.inWatchlist(film_.id))
        library.removeFromWatchlist(film_.id);
    else
        library.addToWatchlist(film_);
    update();
}

void WatchlistButton::update()
{
    const WindowLibrary& library = Velmora::get().library();
    setText(library.inWatchlist(film_.id) ? QStringLiteral("移出想看") : QStringLiteral("加入想看"));
    setEnabled(!film_.id.empty() && library.keeps());
}
