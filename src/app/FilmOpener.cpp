#include "app/FilmOpener.h"

#include "app/DetailWindow.h"
#include "app/FilmDetailRun.h"

void OpenFilm()
{
    if (DetailWindow* window = DetailWindow::loaded())
        StartFilmDetailLoader(window);
    else
        LoadDetailWindow();
}
