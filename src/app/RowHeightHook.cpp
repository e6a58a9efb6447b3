/*
 * Records each window whose list got its row height through this hook, and the last height given,
 * for hookedWindows() and rowHeight() to report. releaseRegistry() drops the record, and the next
 * setRowHeight starts a new one.
 */
#include "app/RowHeightHook.h"

#include "app/ReportList.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace {

struct HookedWindow {
    QPointer<QWidget> window;
};

std::unique_ptr<std::vector<HookedWindow>> g_registry = std::make_unique<std::vector<HookedWindow>>();
int g_rowHeight = 0;

bool IsHooked(const QWidget* window)
{
    for (const auto& entry : *g_registry) {
        // Entries whose window was destroyed are null and never match.
        if (entry.window && entry.window == window)
            return true;
    }
    return false;
}

} // namespace

namespace RowHeightHook {

void setRowHeight(ReportList* list, int height)
{
    if (!list)
        return;
    if (!g_registry)
        g_registry = std::make_unique<std::vector<HookedWindow>>();
    QWidget* window = list->window();
    if (!IsHooked(window))
        g_registry->push_back({window});
    g_rowHeight = height;
    list->setRowHeight(height);
}

int rowHeight()
{
    return g_rowHeight;
}

QList<QWidget*> hookedWindows()
{
    QList<QWidget*> windows;
    if (g_registry) {
        for (const auto& entry : *g_registry)
            windows << entry.window.data();
    }
    return windows;
}

void releaseRegistry()
{
    g_registry.reset();
}

} // namespace RowHeightHook
