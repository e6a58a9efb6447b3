/*
 * Moves each companion window Velmora currently holds to a fixed offset from the main window,
 * skipping any that is not loaded.
 */
#include "app/windows/Companions.h"

#include "app/startup/Velmora.h"
#include "app/windows/DetailWindow.h"
#include "app/windows/SubtitleWindow.h"
#include "app/windows/WindowPlace.h"

void DockCompanions(const QWidget* mainWindow)
{
    const Velmora& velmora = Velmora::get();
    if (QWidget* detail = velmora.detailWindow()) {
        SetWindowLeft(detail, WindowLeft(mainWindow) + WindowWidth(mainWindow));
        SetWindowTop(detail, WindowTop(mainWindow));
    }
    if (QWidget* subtitle = velmora.subtitleWindow()) {
        // The offset does not depend on either window's size: a main window at (300, 40) puts the
        // subtitle window at (400, 240).
        SetWindowLeft(subtitle, WindowLeft(mainWindow) + 100);
        SetWindowTop(subtitle, WindowTop(mainWindow) + 200);
    }
}
