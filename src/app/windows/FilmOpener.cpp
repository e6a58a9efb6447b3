#include "app/windows/FilmOpener.h"

#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"

void OpenFilm()
{
    if (DetailWindow* window = Velmora::get().detailWindow())
        window->loadSelectedFilm();
    else
        LoadDetailWindow();
}
