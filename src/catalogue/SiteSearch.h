// The site search: the text of MainWindow's search box, searched on the
// catalogue site over every result page, into "搜索结果" (超级列表框3), with
// the nothing-found notice when no row results.
#pragma once

// Window thread. Starts a search on a worker thread. A newer search supersedes
// one still running: the older one's request is cancelled and it writes no
// further row and shows no notice.
void StartSiteSearch();
