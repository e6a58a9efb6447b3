// The second web request: one complete HTTP exchange per call over a fresh
// client (only open connections are kept between calls, as for InetFetch),
// blocking on the caller's thread,
// that names its failing step in a numbered message and hands back the page
// as text, decoded from the character set the page declares. Any thread may
// call it.
//
// Time-outs: one limit t for every phase, `timeoutSeconds` × 1000 ms, or
// 30 000 ms when `timeoutSeconds` is 0 or less. Name lookup, TCP and TLS
// set-up together may take t; sending the request, waiting for the response
// and receiving end once no byte has moved for t, counted from the last byte
// sent or received: within a second after t, never before it. The whole
// call, redirects included, also ends after the program's total limit
// (FetchTimeouts::totalMs, 5 minutes by default) or after t when that is
// longer.
//
// Size: a body that would grow past kPageLimit (64 MiB, FetchReport.h), or
// that is announced larger, ends the transfer: message 713, and the part read
// is dropped, so an endless answer cannot exhaust memory.
//
// Abort: a call made while a FetchCancelScope is alive on the calling thread
// ends within milliseconds once that scope's FetchCancel is cancelled from any
// other thread; it ends like a failure of the phase it interrupted (711, 712
// or 713 below). A call started with an already-cancelled token does not
// connect and gives 711.
//
// Failures raise nothing. `statusText` then holds the message of the failed
// step, the result is the empty text and every other output is untouched,
// except after 713. Which failure gives which message:
//   "700 当前系统不支持WinHttp服务!"  libcurl cannot be initialised (global set-up
//                                   or its handles); nothing else gives 700.
//   "701 解析URL地址失败!"            the URL does not parse, its scheme is not
//                                   http or https, or it names no host.
//   "702 创建WinHttp会话失败!"        libcurl refused the proxy, protocol or TLS
//                                   options.
//   "703 创建WinHttp连接失败!"        libcurl refused the URL.
//   "704 创建WinHttp请求失败!"        libcurl refused the verb, body or callbacks.
//   "705 设置超时时间失败!"           libcurl refused the time-outs.
//   "707 设置代理凭证失败!"           libcurl refused the server or proxy
//                                   credentials.
//   "708 禁止自动设置Cookies失败!"    libcurl refused the cookie engine.
//   "709 重定向设置失败!"             libcurl refused the redirect options or a
//                                   redirect target.
//   "710 设置协议头失败!"             a header line with no name or no colon, or
//                                   one that holds a line break; or libcurl
//                                   refused the lines.
//   "711 发送请求失败!"               nothing of the answer came because the
//                                   request could not be sent: the host does
//                                   not resolve, the connection is refused or
//                                   unreachable, connecting (TCP, proxy tunnel
//                                   or TLS, a certificate that does not verify
//                                   included) times out or fails, or sending
//                                   the request stalls or breaks.
//   "712 服务器未响应!"               the request went out but no complete
//                                   response head came: the server stays
//                                   silent for t, resets or closes the
//                                   connection, or sends no HTTP answer.
//   "713 读取数据失败!"               the head came but the body did not come
//                                   whole: cut short, stalled for t, over the
//                                   total or size limit. The part read (none
//                                   after the size limit) is then processed as
//                                   usual: every output is written, and
//                                   `statusText` is replaced by the status of
//                                   the head, so 713 shows only when that
//                                   cannot be read.
// HTTP status codes are not examined: an error page is returned like any
// other page, with its status code and reason in `statusText`.
//
// Redirects are followed (at most 20) except from https to http, where the
// redirect response itself is returned; with `noRedirect` none is followed.
// A redirect that answers a POST with 301 or 302, or any request but HEAD with
// 303, is followed with a GET. Server credentials go only to the scheme, host
// and port of `url`. HTTP/2 where a site offers it over TLS, else HTTP/1.1;
// certificates are always checked
// (SetFetchCaBundle in InetFetch.h names the trusted authorities).
#pragma once

#include "net/FetchReport.h"
#include "net/InetFetch.h"
#include "text/Text.h"

// `method` 3 sends PUT (FetchMethod holds the others).
constexpr int kPut = 3;

// Parameters, in order (all but `url` may be left out):
//  url              "http://" or "https://" URL (scheme in any letter case).
//                   It is read by libcurl's URL parser: host, port (the
//                   scheme's when none is written), path and query; a user
//                   name and password in the URL and a "#" fragment are not
//                   sent. The target is the path and the query, "/" for an
//                   empty path, so "http://host?x=1" requests "/?x=1". A space
//                   and every byte of 0x80 and above in the target are sent
//                   percent-encoded (the text's own GBK bytes).
//  method           0 GET, 1 POST, 2 HEAD, 3 PUT; any other value is GET.
//  postText         the body, sent with every method; an empty text sends
//                   none (a POST or PUT then announces length 0).
//  cookies          null: not supplied — no automatic cookies at all, not even
//                   across redirects. Supplied (even empty): libcurl's cookie
//                   engine keeps cookies across the redirects of this call, a
//                   "Cookie: " line carries the text when it is not empty, and
//                   on return it is merged with the received cookies
//                   (MergeCookies).
//  receivedCookies  out: the first name=value of every Set-Cookie line, each
//                   followed by "; ", appended to the text passed in (callers
//                   pass it empty); the last "; " is then cut.
//  requestHeaders   extra CRLF-separated header lines. The header text sent is
//                   these lines and CRLF, then the lines below for each one
//                   not found (searched anywhere in the text so far), in this
//                   order:
//                     "User-Agent: " (any letter case)  "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1;
//                     WOW64; Trident/5.0)" "Accept: " (any letter case)      "Accept: text/html, application/xhtml+xml,
//                     */*" "Accept-Encoding: " (any case)    "Accept-Encoding: gbk, GB2312" "Accept-Language: " (any
//                     case)    "Accept-Language: zh-cn" "Content-Type:" (letter case kept) "Content-Type:
//                     application/x-www-form-urlencoded" "Cache-Control: " (any case)      "Cache-Control: no-cache"
//                     "Cookie: " (any case)             "Cookie: " + cookies, when cookies is not empty
//                   A "Referer:" line naming an https address is left out of a
//                   request to a plain http address.
//                   The lines are set like headers that replace their
//                   namesakes: lines with one name (any letter case) make one
//                   header, at the place of the first, with the value of the
//                   last; a line with an empty value removes its header. The
//                   client adds only Host, Content-Length, the credentials'
//                   lines and, with cookies supplied, the cookies its engine
//                   kept from an earlier hop.
//  responseHeaders  out: the final response's raw header block, one CRLF line
//                   each and an empty line at the end, every "Set-Cookie" in
//                   any letter case written "Set-Cookie".
//  noRedirect       true: a redirect response is returned, not followed.
//  userName, password            Basic credentials for the server; used only
//                                when both are non-empty.
//  proxy            "host:port" of an HTTP proxy, for http and https (through
//                   a tunnel) alike; empty for a direct connection (proxy
//                   settings of the environment are never used).
//  proxyUserName, proxyPassword  Basic credentials for the proxy; used only
//                                when both are non-empty.
//  timeoutSeconds   the limit t of every phase (above).
//  redirectLocation out: the value of the last "Location: " line (letter case
//                   ignored) of the block; untouched when it has none.
//  statusText       out: the status code and reason of the status line
//                   ("200 OK", "302 Found"), or the message of a failed step.
//  bodyBytes        out: the response body exactly as received.
// Result: the body as text up to its first zero byte. When a
// "<meta.+?charset=[^\w]?([-\w]+)" match (letter case ignored) in the first
// 1024 bytes of that text names a charset other than "gbk" or "gb2312"
// (exactly so written), the body is decoded from that charset into GBK
// (DecodeCharset in PageCharset.h), again up to the first zero byte; a charset
// that no converter knows leaves the text as read.
Text WinHttpFetch(const Text& url, int method = kGet, const Text& postText = {}, Text* cookies = nullptr,
                  Text* receivedCookies = nullptr, const Text& requestHeaders = {}, Text* responseHeaders = nullptr,
                  bool noRedirect = false, const Text& userName = {}, const Text& password = {}, const Text& proxy = {},
                  const Text& proxyUserName = {}, const Text& proxyPassword = {}, int timeoutSeconds = 0,
                  Text* redirectLocation = nullptr, Text* statusText = nullptr, Bytes* bodyBytes = nullptr);

// WinHttpFetch (no cookies supplied, default headers, redirects followed, no
// credentials, no proxy) with its reason: `report` is always overwritten,
// with kPageLimit as its limit. The reason is None for a page that came whole
// with a status below 400, HttpStatus (the page still returned) for 400 and
// above, RedirectLeavesTls (the redirect response still returned) for a
// redirect from https to http, BadAddress for message 701, Other for 700 and
// 702 to 710, and the transport's reason for 711 to 713. `statusText`, when given, receives what
// WinHttpFetch writes there.
Text WinHttpFetchReported(const Text& url, FetchReport& report, int method = kGet, const Text& postText = {},
                          int timeoutSeconds = 0, Text* statusText = nullptr);
