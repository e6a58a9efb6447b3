/*
 * Marks MainWindow's selected film as seen in the library, then reloads the existing detail window
 * or loads a new one; without a selection only the detail step runs.
 */
#include "app/windows/FilmOpener.h"

#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/MainWindow.h"
#include "library/FilmId.h"

void OpenFilm()
{
    Velmora& velmora = Velmora::get();
    if (const MainWindow* main = velmora.mainWindow()) {
        if (const std::optional<FilmRow> film = main->selectedFilm())
            velmora.library().markSeen({FilmIdOfUrl(film->url), film->title, film->rating, film->url});
    }
    if (DetailWindow* window = Velmora::get().detailWindow())
        window->loadSelectedFilm();
    else
        LoadDetailWindow();
}
