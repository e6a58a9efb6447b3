#include "app/windows/FilmOpener.h"

#include "app/windows/DetailWindow.h"
#include "app/startup/Velmora.h"

void OpenFilm()
{
    if (DetailWindow* window = Velmora::get().detailWindow())
        window->loadSelectedFilm();
    else
        LoadDetailWindow();
}
