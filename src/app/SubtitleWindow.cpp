#include "app/SubtitleWindow.h"

// The subtitle window is not built yet; opening it does nothing.
void OpenSubtitleWindow()
{
}
