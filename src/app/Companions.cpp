#include "app/Companions.h"

#include "app/WindowPlace.h"

#include <QPointer>

namespace {
QPointer<QWidget> g_detail;
QPointer<QWidget> g_subtitle;
}

QWidget* LoadedDetailWindow() { return g_detail.data(); }
void RegisterDetailWindow(QWidget* window) { g_detail = window; }
QWidget* LoadedSubtitleWindow() { return g_subtitle.data(); }
void RegisterSubtitleWindow(QWidget* window) { g_subtitle = window; }

void DockCompanions(const QWidget* mainWindow)
{
    if (QWidget* detail = LoadedDetailWindow()) {
        SetWindowLeft(detail, WindowLeft(mainWindow) + WindowWidth(mainWindow));
        SetWindowTop(detail, WindowTop(mainWindow));
    }
    if (QWidget* subtitle = LoadedSubtitleWindow()) {
        SetWindowLeft(subtitle, WindowLeft(mainWindow) + 100);
        SetWindowTop(subtitle, WindowTop(mainWindow) + 200);
    }
}
