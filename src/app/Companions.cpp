/*
 * Moves the loaded detail and subtitle windows to fixed offsets from the main window. A companion
 * that isn't loaded is skipped.
 */
#include "app/Companions.h"

#include "app/DetailWindow.h"
#include "app/SubtitleWindow.h"
#include "app/Velmora.h"
#include "app/WindowPlace.h"

void DockCompanions(const QWidget* mainWindow)
{
    const Velmora& velmora = Velmora::get();
    if (QWidget* detail = velmora.detailWindow()) {
        // Its left edge meets the main window's right edge.
        SetWindowLeft(detail, WindowLeft(mainWindow) + WindowWidth(mainWindow));
        SetWindowTop(detail, WindowTop(mainWindow));
    }
    if (QWidget* subtitle = velmora.subtitleWindow()) {
        SetWindowLeft(subtitle, WindowLeft(mainWindow) + 100);
        SetWindowTop(subtitle, WindowTop(mainWindow) + 200);
    }
}
