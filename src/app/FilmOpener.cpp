/*
 * Reloads the selected film into the open detail window, or opens a new one.
 */
#include "app/FilmOpener.h"

#include "app/DetailWindow.h"
#include "app/Velmora.h"

void OpenFilm()
{
    if (DetailWindow* window = Velmora::get().detailWindow())
        window->loadSelectedFilm();
    else
        LoadDetailWindow();
}
