// The application object: the one place where the window side keeps what
// outlives a single window — the worker pool, the row-height hook, the loaded
// windows, the user's library, the poster-cache folder, what opens a saved file and the title
// scanner's step count.
//
// Whoever makes the QApplication makes one Velmora right after it and keeps it
// until the windows are gone: start-up (RunProgram), the test programs' main
// and the benchmarks. Windows reach it through Velmora::get(); there is no
// other program-wide state on the window side. Destroying it cancels every
// worker's request and waits for the workers (a few seconds at most).
//
// Window thread only, but for workers() and titleScanSteps(), which are
// thread-safe.
#pragma once

#include "app/lists/RowHeightHook.h"
#include "app/runs/Workers.h"
#include "app/startup/WindowLibrary.h"
#include "clients/ClientSecrets.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class DetailWindow;
class MainWindow;
class SubtitleWindow;

class Velmora {
public:
    Velmora();
    ~Velmora();
    Velmora(const Velmora&) = delete;
    Velmora& operator=(const Velmora&) = delete;

    // The one that exists; making a window without one is a programming error
    // (the program stops with a message).
    static Velmora& get();

    WorkerPool& workers() { return workers_; }
    RowHeightHook& rowHeightHook() { return rowHeightHook_; }
    // The user's library; start-up opens it, tests open their own.
    WindowLibrary& library() { return library_; }
    // Characters the title scanner has looked at (TitleScanSteps). Any thread.
    std::atomic<uint64_t>& titleScanSteps() { return titleScanSteps_; }

    // The loaded windows, each null when none is loaded (a deleted window
    // counts as not loaded). Each window registers itself when it is made
    // and, the companions, unregisters when it closes.
    MainWindow* mainWindow() const;
    void setMainWindow(MainWindow* window);
    DetailWindow* detailWindow() const;
    void setDetailWindow(DetailWindow* window);
    SubtitleWindow* subtitleWindow() const;
    void setSubtitleWindow(SubtitleWindow* window);

    // Where the detail window keeps posters between runs (the desktop's cache
    // folder, set at start-up); empty (the default) keeps none.
    QString posterCacheFolder() const { return posterCacheFolder_; }
    void setPosterCacheFolder(const QString& folder) { posterCacheFolder_ = folder; }

    // Whether lists keep their sort and windows their size and place in
    // config.ini (RememberedPlaces.h). Start-up turns it on; off (the
    // default), every window opens as its layout says.
    bool remembersPlaces() const { return remembersPlaces_; }
    void setRemembersPlaces(bool on) { remembersPlaces_ = on; }
    // The torrent client's secrets: the desktop's secret store, or memory
    // until the program ends.
    ClientSecrets& clientSecrets() { return clientSecrets_; }

    // Opens a saved file (or a folder) with the desktop's default handler
    // for it (DesktopOpen.h); `done`, when given, learns later whether a
    // program took it.
    void openFile(const QString& path, std::function<void(bool opened)> done = {}) const;
    // Tests: replaces what openFile does, which then reports `opens` to its
    // caller; an empty function restores it.
    void setFileOpenerForTests(std::function<void(const QString&)> opener, bool opens = true)
    {
        fileOpener_ = std::move(opener);
        testOpenerOpens_ = opens;
    }

private:
    WorkerPool workers_;  // first: destroyed last, after everything a worker's steps could reach
    RowHeightHook rowHeightHook_;
    WindowLibrary library_{workers_};
    QPointer<MainWindow> main_;
    QPointer<DetailWindow> detail_;
    QPointer<SubtitleWindow> subtitle_;
    QString posterCacheFolder_;
    bool remembersPlaces_ = false;
    std::function<void(const QString&)> fileOpener_;
    bool testOpenerOpens_ = true;
    std::atomic<uint64_t> titleScanSteps_{0};
    ClientSecrets clientSecrets_;

    static Velmora* current_;
};
