// The detail window's watchlist button: "加入想看" for a film not on the
// watchlist, "移出想看" for one on it; a click adds or takes off the film it
// was given. Off while no film with an id is given or nothing is kept.
// Window thread only.
#pragma once

#include "library/Library.h"

#include <QPushButton>

class WatchlistButton : public QPushButton {
    Q_OBJECT
public:
    explicit WatchlistButton(QWidget* parent);

    void setFilm(const LibraryFilm& film);
    const LibraryFilm& film() const { return film_; }

private:
    void toggle();
    void update();

    LibraryFilm film_;
};
