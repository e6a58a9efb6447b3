// The subtitle window: the subtitles found for the loaded film.
#pragma once

// Window thread. Opens the subtitle window (not modal) for the loaded film.
void OpenSubtitleWindow();
