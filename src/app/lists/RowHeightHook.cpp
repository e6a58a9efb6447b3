/*
 * Sets a list's row height, keeps the latest height, and records the list's top-level window once
 * in a registry of guarded pointers.
 */
#include "app/lists/RowHeightHook.h"

#include "app/lists/ReportList.h"

#include <algorithm>

void RowHeightHook::setRowHeight(ReportList* list, int height)
{
    if (!list)
        return;
    QWidget* window = list->window();
    // A destroyed window's entry reads null and matches nothing, so a live window is recorded
    // once.
    const bool hooked = std::any_of(hooked_.begin(), hooked_.end(),
                                    [window](const QPointer<QWidget>& entry) { return entry && entry == window; });
    if (!hooked)
        hooked_.emplace_back(window);
    rowHeight_ = height;
    list->setRowHeight(height);
}

QList<QWidget*> RowHeightHook::hookedWindows() const
{
    QList<QWidget*> windows;
    for (const auto& entry : hooked_)
        windows << entry.data();
    return windows;
}

void RowHeightHook::releaseRegistry()
{
    std::vector<QPointer<QWidget>>().swap(hooked_);
}
