// Fixed row heights of the program's lists: 25 pixels in the film, torrent and
// subtitle lists, 100 in the review list.
//
// Each list keeps the height it was given; a later call for another list never
// changes it. The height is in effect when setRowHeight returns. The registry
// of hooked windows records every top-level window that holds a list given a
// height: one entry per window, appended in the order of hooking, never
// removed (a window that is gone keeps its entry; a new window gets a new one).
//
// The program has one, kept by the application object
// (Velmora::rowHeightHook()). Window thread only: runs set heights in their
// window-thread steps.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

class ReportList;

class RowHeightHook {
public:
    void setRowHeight(ReportList* list, int height);

    // The height given by the latest call; 0 before the first.
    int rowHeight() const { return rowHeight_; }

    // The hooked windows in order (null where a window is gone).
    QList<QWidget*> hookedWindows() const;

    // Exit routine: releases every entry of the registry.
    void releaseRegistry();

private:
    std::vector<QPointer<QWidget>> hooked_;
    int rowHeight_ = 0;
};
