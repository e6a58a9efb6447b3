#include "app/FilmOpener.h"

#include "app/DetailWindow.h"
#include "catalogue/FilmDetailLoader.h"

void OpenFilm()
{
    if (DetailWindow* window = DetailWindow::loaded())
        StartFilmDetailLoader(window);
    else
        LoadDetailWindow();
}
