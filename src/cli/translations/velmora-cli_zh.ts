<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CliText</name>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>will not write a file&apos;s bytes to a terminal: redirect the output or name a file with -o</source>
        <translation>不会把文件内容写到终端：请重定向输出，或用 -o 指定文件</translation>
    </message>
    <message>
        <source>Search results: %1 pages</source>
        <translation>搜索结果：共 %1 页</translation>
    </message>
    <message>
        <source>Search results: page %1 of %2</source>
        <translation>搜索结果 %1/%2</translation>
    </message>
    <message>
        <source>Loading the home page…</source>
        <translation>正在载入首页…</translation>
    </message>
    <message>
        <source>give the text to search for</source>
        <translation>请给出要搜索的文字</translation>
    </message>
    <message>
        <source>Searching…</source>
        <translation>正在搜索…</translation>
    </message>
    <message>
        <source>nothing found for %1</source>
        <translation>找不到与&lt;%1&gt;相关的内容</translation>
    </message>
    <message>
        <source>give ID UHASH and -o FILE (- for the output)</source>
        <translation>请给出 ID UHASH 和 -o 文件（- 表示标准输出）</translation>
    </message>
    <message>
        <source>Downloading the torrent file…</source>
        <translation>正在下载种子文件…</translation>
    </message>
    <message>
        <source>give ID UHASH</source>
        <translation>请给出 ID UHASH</translation>
    </message>
    <message>
        <source>--demo serves all three sites itself: it cannot be given with %1</source>
        <translation>--demo 自己提供全部三个站点，不能与 %1 同时使用</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>没有给出命令</translation>
    </message>
    <message>
        <source>--fields belongs to the detail command</source>
        <translation>--fields 只用于 detail 命令</translation>
    </message>
    <message>
        <source>The demo site could not start: no free port on 127.0.0.1.</source>
        <translation>演示站点无法启动：127.0.0.1 上没有空闲端口。</translation>
    </message>
    <message>
        <source>Usage: velmora-cli [OPTION]... COMMAND [ARGUMENT]...
Velmora助手 on the command line: the catalogue&apos;s lists, its search, a film&apos;s details and
torrents, subtitles and short reviews.

Commands:
  home                      the home page&apos;s lists (hot downloads, new recommendations)
  search TEXT               the site search over every result page
  detail ID|URL             a film&apos;s torrent files; its fields with --fields
  torrent ID UHASH -o FILE  download one torrent file (ID and UHASH from detail)
  magnet ID UHASH           the magnet link of one torrent (ID and UHASH from detail)
  subtitles TITLE           the subtitle site&apos;s subtitles for a film title
  subtitle PAGE-ID -o FILE  download one subtitle archive (PAGE-ID from subtitles)
  reviews FILM-ID           the film&apos;s short reviews (FILM-ID: the id= of its torrent links)
  watchlist                 the films on your watchlist (想看), newest first
  watchlist add ID          put a film on the watchlist (ID: its digits)
  watchlist remove ID       take a film off the watchlist
  history                   your earlier searches, newest first
  downloads                 the torrents and subtitle archives saved, newest first
  unpack ARCHIVE            unpack an archive&apos;s subtitles beside it, as UTF-8
  send ID UHASH             send one torrent to your torrent client (its magnet link with
                            --magnet)

Options:
      --json                print JSON instead of TSV: JSON Lines, one object for detail
      --fields              detail: print the film&apos;s fields as NAME&lt;TAB&gt;VALUE
  -o, --output FILE         the file a download is written to; - for the output
  -d DIR                    unpack: the folder the subtitles go into
      --video FILE          unpack: put the subtitles beside FILE, named after it
      --keep-encoding       unpack: keep the subtitles&apos; own encoding
      --unpack              subtitle: unpack the saved archive as unpack does
      --demo                serve the built-in demo site on 127.0.0.1 and use it for all
                            three sites
      --catalogue-host [https://]HOST[:PORT]  the catalogue site (default %1)
      --subtitle-host [https://]HOST[:PORT]   the subtitle site (default %2)
      --review-host [https://]HOST[:PORT]     the review service (default %3)
      --config FILE         use FILE as the settings file (see below)
      --library FILE        use FILE as your library (watchlist, history, downloads;
                            default %4, with --demo %5)
      --magnet              send: send the magnet link instead of the torrent file
      --client KIND         send: transmission, qbittorrent or aria2 (default: the
                            settings file&apos;s [client] section)
      --client-url URL      send: the client&apos;s address, http[s]://HOST:PORT
      --client-user USER    send: the user name the client knows
  -h, --help                show this help and exit
      --version             show the version and exit

Examples:
  velmora-cli --demo home
  velmora-cli search 沈墨白 | cut -f 2,3
  velmora-cli detail 23051
  velmora-cli --json detail 23051
  velmora-cli detail --fields 23051
  velmora-cli torrent 23051 UHASH -o film.torrent
  velmora-cli magnet 23051 UHASH
  velmora-cli unpack subs.rar --video Film.2019.1080p.mkv
  velmora-cli send --client qbittorrent --client-url http://127.0.0.1:8080 \
      --client-user admin 23051 UHASH

Output: tab-separated values under a header line, or JSON with --json; UTF-8. Control
characters a site sends are printed escaped. Progress shows on the error stream when it
is a terminal.
The client&apos;s password or token: VELMORA_CLIENT_SECRET, else the desktop&apos;s secret store.
Exit status: 0 found (or sent), 1 nothing found, 2 usage error or a bad settings file,
3 site or torrent client failure, 4 local file error (the reason on the error stream).

</source>
        <translation>用法：velmora-cli [选项]... 命令 [参数]...
命令行上的 Velmora助手：目录站的列表、站内搜索、影片详情与种子、字幕和短评。

命令：
  home                      首页的两个列表（火热下载、新片推荐）
  search 文字               站内搜索，包括每一页结果
  detail ID|URL             影片的种子文件；加 --fields 时为影片的各项信息
  torrent ID UHASH -o 文件  下载一个种子文件（ID 和 UHASH 来自 detail）
  magnet ID UHASH           一个种子的磁力链接（ID 和 UHASH 来自 detail）
  subtitles 片名            字幕站上该片名的字幕
  subtitle 页面ID -o 文件   下载一个字幕压缩包（页面ID 来自 subtitles）
  reviews 影片ID            影片的短评（影片ID：其种子链接中 id= 后的数字）
  watchlist                 你的想看列表，最新的在前
  watchlist add ID          把一部影片加入想看（ID：影片的数字编号）
  watchlist remove ID       把一部影片移出想看
  history                   你以前的搜索，最新的在前
  downloads                 已保存的种子文件和字幕压缩包，最新的在前
  unpack 压缩包             把压缩包里的字幕解压到它旁边，并转为 UTF-8
  send ID UHASH             把一个种子发送到你的 BT 客户端（加 --magnet 时发送其磁力链接）

选项：
      --json                输出 JSON 而非 TSV：JSON Lines，detail 输出一个对象
      --fields              detail：以 名称&lt;TAB&gt;值 输出影片的各项信息
  -o, --output 文件         下载写入的文件；- 表示标准输出
  -d 文件夹                 unpack：字幕解压到的文件夹
      --video 文件          unpack：字幕放到该视频旁边，以视频命名
      --keep-encoding       unpack：保留字幕原有的编码
      --unpack              subtitle：像 unpack 一样解压保存的压缩包
      --demo                在 127.0.0.1 上运行内置演示站点，三个站点都用它
      --catalogue-host [https://]HOST[:PORT]  目录站（默认 %1）
      --subtitle-host [https://]HOST[:PORT]   字幕站（默认 %2）
      --review-host [https://]HOST[:PORT]     评论服务（默认 %3）
      --config 文件         以该文件为设置文件（见下）
      --library 文件        以该文件为你的资料库（想看、搜索记录、下载记录；
                            默认 %4，加 --demo 时为 %5）
      --magnet              send：发送磁力链接而不是种子文件
      --client 种类         send：transmission、qbittorrent 或 aria2（默认取设置文件的 [client] 节）
      --client-url 地址     send：客户端的地址，http[s]://主机:端口
      --client-user 用户    send：客户端的用户名
  -h, --help                显示本帮助并退出
      --version             显示版本并退出

示例：
  velmora-cli --demo home
  velmora-cli search 沈墨白 | cut -f 2,3
  velmora-cli detail 23051
  velmora-cli --json detail 23051
  velmora-cli detail --fields 23051
  velmora-cli torrent 23051 UHASH -o film.torrent
  velmora-cli magnet 23051 UHASH
  velmora-cli unpack subs.rar --video Film.2019.1080p.mkv
  velmora-cli send --client qbittorrent --client-url http://127.0.0.1:8080 \
      --client-user admin 23051 UHASH

输出：带表头行的制表符分隔值，或用 --json 输出 JSON；UTF-8。站点发来的控制字符以转义形式
输出。标准错误是终端时，在其上显示进度。
客户端的密码或令牌：取 VELMORA_CLIENT_SECRET，否则取桌面的密钥库。
退出状态：0 找到（或已发送），1 什么也没找到，2 用法错误或设置文件不可用，
3 站点或 BT 客户端出错，4 本地文件出错（原因见标准错误）。

</translation>
    </message>
    <message>
        <source>Usage: velmora-cli [OPTION]... COMMAND [ARGUMENT]...</source>
        <translation>用法：velmora-cli [选项]... 命令 [参数]...</translation>
    </message>
    <message>
        <source>Try &apos;velmora-cli --help&apos; for more information.</source>
        <translation>运行“velmora-cli --help”以获取更多信息。</translation>
    </message>
    <message>
        <source>give the film&apos;s title</source>
        <translation>请给出影片的片名</translation>
    </message>
    <message>
        <source>Searching subtitles…</source>
        <translation>正在搜索字幕…</translation>
    </message>
    <message>
        <source>no subtitles for %1</source>
        <translation>找不到 %1 的字幕</translation>
    </message>
    <message>
        <source>give PAGE-ID (digits) and -o FILE (- for the output)</source>
        <translation>请给出页面ID（数字）和 -o 文件（- 表示标准输出）</translation>
    </message>
    <message>
        <source>Downloading the subtitle archive…</source>
        <translation>正在下载字幕压缩包…</translation>
    </message>
    <message>
        <source>give the film&apos;s id on the catalogue (the digits after id= in its torrent links)</source>
        <translation>请给出影片在目录站上的 id（其种子链接中 id= 后的数字）</translation>
    </message>
    <message>
        <source>Loading the reviews…</source>
        <translation>正在载入短评…</translation>
    </message>
    <message>
        <source>Loading the poster…</source>
        <translation>正在载入海报…</translation>
    </message>
    <message>
        <source>give one film id or detail-page URL</source>
        <translation>请给出一个影片 id 或详情页 URL</translation>
    </message>
    <message>
        <source>not a film id or URL: %1</source>
        <translation>不是影片 id 或 URL：%1</translation>
    </message>
    <message>
        <source>Loading the film&apos;s page…</source>
        <translation>正在载入影片页面…</translation>
    </message>
    <message>
        <source>the site has no film %1</source>
        <translation>站点上没有影片 %1</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>未知选项“%1”</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>未知命令“%1”</translation>
    </message>
    <message>
        <source>Did you mean &apos;%1&apos;?</source>
        <translation>您是不是要用“%1”？</translation>
    </message>
    <message>
        <source>the output cannot be written</source>
        <translation>无法写入输出</translation>
    </message>
    <message>
        <source>--library needs a file name</source>
        <translation>--library 需要一个文件名</translation>
    </message>
    <message>
        <source>%1 is not a library of this program: it was moved to %2 and a new library started</source>
        <translation>%1 不是本程序的资料库：已移到 %2，并新建了资料库</translation>
    </message>
    <message>
        <source>the library %1 was damaged (%3): it was moved to %2 and a new library started</source>
        <translation>资料库 %1 已损坏（%3）：已移到 %2，并新建了资料库</translation>
    </message>
    <message>
        <source>the library %1 cannot be used (%2): nothing is kept</source>
        <translation>资料库 %1 无法使用（%2）：不会保存任何记录</translation>
    </message>
    <message>
        <source>the library %1 cannot be written (%2): nothing more is kept</source>
        <translation>资料库 %1 无法写入（%2）：之后的记录不会保存</translation>
    </message>
    <message>
        <source>the library %1 comes from a newer version of the program: it is left alone</source>
        <translation>资料库 %1 来自本程序的更新版本：不作改动，也不使用</translation>
    </message>
    <message>
        <source>the film&apos;s title could not be loaded (%1); it is listed by its id</source>
        <translation>无法载入影片的标题（%1）；以编号列出</translation>
    </message>
    <message>
        <source>film %1 is not on the watchlist</source>
        <translation>影片 %1 不在想看列表中</translation>
    </message>
    <message>
        <source>give nothing, add ID or remove ID (ID: the film&apos;s digits)</source>
        <translation>不加参数，或给出 add ID、remove ID（ID：影片的数字编号）</translation>
    </message>
    <message>
        <source>takes no argument</source>
        <translation>不接受参数</translation>
    </message>
    <message>
        <source>-d, --video and --keep-encoding belong to unpack and subtitle --unpack</source>
        <translation>-d、--video 和 --keep-encoding 只用于 unpack 和 subtitle --unpack</translation>
    </message>
    <message>
        <source>--unpack belongs to the subtitle command</source>
        <translation>--unpack 只用于 subtitle 命令</translation>
    </message>
    <message>
        <source>--unpack needs the archive in a file: name one with -o</source>
        <translation>--unpack 需要把压缩包存成文件：请用 -o 指定文件</translation>
    </message>
    <message>
        <source>its path is absolute</source>
        <translation>其路径是绝对路径</translation>
    </message>
    <message>
        <source>its path leads out of the folder (..)</source>
        <translation>其路径通向文件夹之外（..）</translation>
    </message>
    <message>
        <source>it is a link</source>
        <translation>它是一个链接</translation>
    </message>
    <message>
        <source>it is a device, a pipe or a socket</source>
        <translation>它是设备、管道或套接字</translation>
    </message>
    <message>
        <source>it is encrypted (it needs a password)</source>
        <translation>它已加密（需要密码）</translation>
    </message>
    <message>
        <source>it is larger than 64 MiB</source>
        <translation>它大于 64 MiB</translation>
    </message>
    <message>
        <source>its name leaves no file name</source>
        <translation>其名称无法构成文件名</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>%1 is no archive velmora-cli reads (RAR, ZIP, 7z, tar)</source>
        <translation>%1 不是 velmora-cli 能读取的压缩包（RAR、ZIP、7z、tar）</translation>
    </message>
    <message>
        <source>the archive %1 is damaged</source>
        <translation>压缩包 %1 已损坏</translation>
    </message>
    <message>
        <source>the archive is damaged at %1</source>
        <translation>压缩包在 %1 处损坏</translation>
    </message>
    <message>
        <source>the archive %1 holds too many entries</source>
        <translation>压缩包 %1 的条目过多</translation>
    </message>
    <message>
        <source>stopped at %1: it unpacks to more than 64 MiB (an archive bomb)</source>
        <translation>在 %1 处停止：它解压后超过 64 MiB（压缩炸弹）</translation>
    </message>
    <message>
        <source>stopped at %1: the archive unpacks to more than 256 MiB (an archive bomb)</source>
        <translation>在 %1 处停止：压缩包解压后超过 256 MiB（压缩炸弹）</translation>
    </message>
    <message>
        <source>stopped at %1: it unpacks to over 200 times its packed size (an archive bomb)</source>
        <translation>在 %1 处停止：它解压后超过压缩大小的 200 倍（压缩炸弹）</translation>
    </message>
    <message>
        <source>the archive %1 changed while it was read</source>
        <translation>压缩包 %1 在读取时被改动</translation>
    </message>
    <message>
        <source>Unpacking the subtitles…</source>
        <translation>正在解压字幕…</translation>
    </message>
    <message>
        <source>no subtitle in %1</source>
        <translation>%1 中没有字幕</translation>
    </message>
    <message>
        <source>not written: %1: %2</source>
        <translation>未写入：%1：%2</translation>
    </message>
    <message>
        <source>not written: %1 exists (nothing is replaced)</source>
        <translation>未写入：%1 已存在（不会替换任何文件）</translation>
    </message>
    <message>
        <source>give one ARCHIVE</source>
        <translation>请给出一个压缩包</translation>
    </message>
    <message>
        <source>-d and --video name two places: give one</source>
        <translation>-d 和 --video 指定了两个位置：请只给一个</translation>
    </message>
    <message>
        <source>no such video file: %1</source>
        <translation>没有这个视频文件：%1</translation>
    </message>
    <message>
        <source>%1 belongs to the send command</source>
        <translation>%1 只用于 send 命令</translation>
    </message>
    <message>
        <source>--client-url and --client-user need --client KIND</source>
        <translation>--client-url 和 --client-user 需要 --client 种类</translation>
    </message>
    <message>
        <source>no torrent client chosen: give --client KIND --client-url URL, or set one in the settings file</source>
        <translation>没有选定 BT 客户端：请给出 --client 种类 --client-url 地址，或在设置文件中设定</translation>
    </message>
    <message>
        <source>--client must be transmission, qbittorrent or aria2, not &apos;%1&apos;</source>
        <translation>--client 应为 transmission、qbittorrent 或 aria2，而不是“%1”</translation>
    </message>
    <message>
        <source>--client needs --client-url URL</source>
        <translation>--client 需要 --client-url 地址</translation>
    </message>
    <message>
        <source>Sending to the torrent client…</source>
        <translation>正在发送到 BT 客户端…</translation>
    </message>
</context>
</TS>
