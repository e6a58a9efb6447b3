// The home lists: every film link of the catalogue's home page in page order,
// the first 60 into "火热下载" (超级列表框1), the others into "新片推荐"
// (超级列表框2), each row numbered, with title, rating and hidden detail URL.
#pragma once

enum class HomeListTarget { Both, HotDownloads, NewRecommendations };

// Window thread. Starts a run on a worker thread. A run writes only to its
// target list(s) — a refresh fills only the list it emptied — and the newest
// run of a list supersedes an older one still appending to it, so rows of two
// runs never interleave. A failed fetch appends nothing and tells nothing.
void StartHomeListLoader(HomeListTarget target);
