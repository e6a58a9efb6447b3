// The review window: short reviews of the loaded film.
#pragma once

// Window thread. Opens the review window as a modal window.
void OpenReviewWindow();
