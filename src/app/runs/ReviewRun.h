// The review loader of ReviewWindow: the film's short reviews from the review
// service, loaded on a worker into the window's list (ReviewWindow::
// appendReviews). A load that ends without a comment tells why in grey inside
// the empty list; no notice. A list filled to its row limit ends the run.
#pragma once

#include "text/Text.h"

#include <QObject>

class ReviewWindow;
class WindowRun;

// Owned by ReviewWindow. Window thread only.
class ReviewRun : public QObject {
    Q_OBJECT
public:
    explicit ReviewRun(ReviewWindow* window);

    // Loads the reviews of the film `filmId` (the catalogue's id, digits; may
    // be empty) through the catalogue and review hosts as they read now.
    void start(const Text& filmId);
    // Ends the loader's request in flight at once (the window is closing); no
    // row is added afterwards.
    void cancel();
    bool running() const;

private:
    ReviewWindow* window_;
    WindowRun* run_;
};
