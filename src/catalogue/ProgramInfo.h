// What the program says about itself: its version and the name under which
// the desktop knows it (desktop entry, icon, AppStream metadata). Any thread.
#pragma once

// The release, "major.minor.patch", as the build was configured.
const char* ProgramVersion();

// The application id: the desktop entry is kDesktopId + ".desktop", the icon
// and the AppStream component carry the same name.
inline constexpr char kDesktopId[] = "net.velmora.Velmora";
