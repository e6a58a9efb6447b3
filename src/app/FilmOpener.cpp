#include "app/FilmOpener.h"

// The detail window opens the film; until it is built, opening does nothing.
void OpenFilm()
{
}
