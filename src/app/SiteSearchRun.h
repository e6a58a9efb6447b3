// The site search in MainWindow: the text of the search box searched on the
// catalogue site over every result page, into "搜索结果" (超级列表框3), with
// the nothing-found notice when no row results.
#pragma once

// Window thread. Starts a search on a worker thread. A newer search supersedes
// one still running: the older one's requests are cancelled and it writes no
// further row and shows no notice. While pages are being fetched the tab page
// shows the progress ("搜索结果 3/20"); a search that finds nothing because a
// request failed shows why in the list's empty area. With a site
// configuration problem nothing is requested and the emptied list shows the
// problem. A search that fills the list to its row limit stops there,
// fetching no further page; the list says that rows were left out.
void StartSiteSearch();
