#include "app/ReviewWindow.h"

// The review window is not built yet; opening it does nothing.
void OpenReviewWindow()
{
}
