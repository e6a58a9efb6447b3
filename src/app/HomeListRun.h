// The home lists in MainWindow: the home-list loader run on a worker, its rows
// written to "火热下载" (超级列表框1) and "新片推荐" (超级列表框2).
#pragma once

enum class HomeListTarget { Both, HotDownloads, NewRecommendations };

// Window thread. Starts a run on a worker thread. A run writes only to its
// target list(s) — a refresh fills only the list it emptied — and the newest
// run of a list supersedes an older one still appending to it, so rows of two
// runs never interleave. A run that finds no film leaves the lists' rows as
// they were and shows why in the empty target lists' area, with the hint to
// refresh. With a site configuration problem no run starts and the target
// lists show the problem. A list filled to its row limit takes no more rows
// and says so.
void StartHomeListLoader(HomeListTarget target);
