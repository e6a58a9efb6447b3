// The home lists: every film link of the catalogue's home page in page order,
// the first 60 for "火热下载" (hot downloads), the others for "新片推荐" (new
// recommendations), each with title, rating and detail URL.
//
// The loader runs on its caller's thread and talks to its front end through a
// HomeListPort. It fetches the home page once; a cancelled request (the
// thread's FetchCancelScope) ends it without a further call to the port.
#pragma once

#include "catalogue/LoadFailure.h"
#include "catalogue/pages/FilmRow.h"

#include <vector>

enum class HomeList { HotDownloads = 0, NewRecommendations = 1 };

constexpr size_t kHotDownloadCount = 60;

class HomeListPort {
public:
    virtual ~HomeListPort() = default;
    // Whether the front end wants the rows of `list` at all (a refresh of one
    // list wants only that one). Asked before the request.
    virtual bool wants(HomeList list) = 0;
    // The rows of `list` in page order, in one batch per list: hot downloads
    // first. False: the list takes no more rows.
    virtual bool addRows(HomeList list, const std::vector<FilmRow>& rows) = 0;
    // The page gave no film at all: why. Called once, for the whole run.
    virtual void failed(const LoadFailure& why) = 0;
};

// Any thread. `catalogueHost` is "host" or "host:port".
void HomeListLoader(const Text& catalogueHost, HomeListPort& port);
