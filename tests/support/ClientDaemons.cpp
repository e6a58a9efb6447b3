/*
 * Starts real BitTorrent client daemons on loopback ports for tests and reads back which torrents
 * they hold. The constructor finds the program on PATH, makes a private temporary folder and
 * writes that client's settings. launch then forks and execs the client with a small environment,
 * and waitReady polls its HTTP port until it answers, exits or times out. Failures are recorded in
 * error_ rather than thrown. infoHashes speaks each client's own RPC and scrapes 40-character
 * hashes from the reply. SharedClientDaemon keeps one lazily built daemon per kind for the life of
 * the process.
 */
#include "support/ClientDaemons.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char* ProgramOf(DaemonKind kind)
{
    switch (kind) {
    case DaemonKind::Transmission: return "transmission-daemon";
    case DaemonKind::QBittorrent: return "qbittorrent-nox";
    case DaemonKind::Aria2: return "aria2c";
    }
    // An out-of-range kind gives an empty program name.
    return "";
}

// The program's full path on PATH; empty when it is not there.
std::string OnPath(const std::string& program)
{
    // An unset PATH falls back to /usr/bin:/bin. Directories are tried in order and the first
    // executable match wins.
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::string Base64(const unsigned char* data, int size)
{
    // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a NUL, hence
    // 4*((size+2)/3)+1, cut back to the returned length. 16 bytes give 24 characters and 64 give
    // 88.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, size);
    out.resize(n);
    return out;
}

// qBittorrent keeps its web password as PBKDF2-HMAC-SHA512, 100 000 rounds,
// a 16-byte salt and a 64-byte key: "@ByteArray(<salt>:<key>)" in base64.
std::string QBittorrentPasswordHash(const std::string& password)
{
    unsigned char salt[16];
    unsigned char key[64];
    // A fresh random salt on each call, so two hashes of the same password differ.
    RAND_bytes(salt, sizeof salt);
    PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt, sizeof salt, 100000, EVP_sha512(), sizeof key, key);
    // Returned already wrapped in double quotes, ready to sit as the value in the config file.
    return "\"@ByteArray(" + Base64(salt, sizeof salt) + ":" + Base64(key, sizeof key) + ")\"";
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    // The config files sit in nested folders that do not exist yet.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The 40-hex-digit values that follow `key` in a JSON text.
std::vector<std::string> HashesAfter(const std::string& json, const std::string& key)
{
    std::vector<std::string> hashes;
    const std::string marker = "\"" + key + "\":\"";
    // Takes exactly 40 characters after each marker without checking them. The marker allows no
    // space around the colon, and the search resumes one character past each match.
    for (size_t at = json.find(marker); at != std::string::npos; at = json.find(marker, at + 1))
        hashes.push_back(json.substr(at + marker.size(), 40));
    return hashes;
}

}  // namespace

int FreeLoopbackPort()
{
    // Binding to port 0 lets the kernel pick a free port, read back with getsockname. The socket
    // is then closed so the daemon can bind that port. Returns 0 if bind or getsockname fails.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// On any setup failure it sets error_ and returns early instead of throwing.
ClientDaemon::ClientDaemon(DaemonKind kind) : kind_(kind)
{
    const std::string program = ProgramOf(kind);
    if (OnPath(program).empty()) {
        error_ = program + " is not installed: run scripts/setup";
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-client-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot make a temporary folder";
        return;
    }
    folder_ = pattern;
    port_ = FreeLoopbackPort();
    const std::string port = std::to_string(port_);
    // A second port, for peer connections, separate from the RPC port.
    const std::string peerPort = std::to_string(FreeLoopbackPort());
    const std::string downloads = folder_ + "/downloads";
    std::filesystem::create_directories(downloads);
    std::vector<std::string> argv;
    switch (kind) {
    case DaemonKind::Transmission:
        // Turns off DHT, LPD, PEX, uTP and port forwarding, keeps added torrents paused, binds RPC
        // to loopback and saves into the scratch downloads folder. It has to exist before launch
        // because -g points the daemon at this folder.
        WriteFile(folder_ + "/config/settings.json",
                  "{\"dht-enabled\": false, \"lpd-enabled\": false, \"pex-enabled\": false, \"utp-enabled\": false,"
                  " \"port-forwarding-enabled\": false, \"start-added-torrents\": false,"
                  " \"scrape-paused-torrents-enabled\": false, \"peer-port\": " +
                      peerPort +
                      ", \"peer-port-random-on-start\": false,"
                      " \"rpc-bind-address\": \"127.0.0.1\", \"rpc-host-whitelist-enabled\": false,"
                      " \"download-dir\": \"" +
                      downloads + "\", \"message-level\": 1}\n");
        // -f keeps Transmission in the foreground, so pid_ stays the daemon's own process.
        argv = {program, "-f",    "-g", folder_ + "/config", "-p", port, "--auth", "-u", user_,
                "-v",    secret_, "-a", "127.0.0.1"};
        break;
    case DaemonKind::QBittorrent:
        // The path lies under the folder passed as --profile. The web UI gets the same loopback
        // port, user and PBKDF2 hash of secret_ that infoHashes later logs in with.
        WriteFile(folder_ + "/profile/qBittorrent/config/qBittorrent.conf",
                  "[LegalNotice]\nAccepted=true\n\n"
                  "[BitTorrent]\nSession\\DHTEnabled=false\nSession\\LSDEnabled=false\nSession\\PeXEnabled=false\n"
                  "Session\\AddTorrentPaused=true\nSession\\Port=" +
                      peerPort + "\nSession\\DefaultSavePath=" + downloads +
                      "\n\n"
                      "[Preferences]\nConnection\\ResolvePeerCountries=false\nConnection\\UPnP=false\n"
                      "General\\Locale=en\nWebUI\\Address=127.0.0.1\nWebUI\\Port=" +
                      port + "\nWebUI\\Username=" + user_ +
                      "\nWebUI\\Password_PBKDF2=" + QBittorrentPasswordHash(secret_) +
                      "\nWebUI\\LocalHostAuth=true\nWebUI\\MaxAuthenticationFailCount=1000\n"
                      "WebUI\\HostHeaderValidation=false\n");
        argv = {program, "--profile=" + folder_ + "/profile", "--webui-port=" + port};
        break;
    case DaemonKind::Aria2:
        // aria2 takes everything on the command line. --stop-with-process ties its life to this
        // test process's pid.
        argv = {program,
                "--no-conf",
                "--enable-rpc",
                "--rpc-listen-port=" + port,
                "--rpc-listen-all=false",
                "--rpc-secret=" + secret_,
                "--dir=" + downloads,
                "--listen-port=" + peerPort,
                "--enable-dht=false",
                "--enable-dht6=false",
                "--bt-enable-lpd=false",
                "--enable-peer-exchange=false",
                "--bt-exclude-tracker=*",
                "--stop-with-process=" + std::to_string(getpid())};
        break;
    }
    // waitReady runs only after a successful fork; its outcome is left in error_.
    if (launch(argv, folder_ + "/home"))
        waitReady();
}

ClientDaemon::~ClientDaemon()
{
    // Stops the child first, so the folder is removed only after the daemon has exited.
    stop();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::string ClientDaemon::address() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

bool ClientDaemon::launch(const std::vector<std::string>& argv, const std::string& home)
{
    std::filesystem::create_directories(home);
    const std::string log = folder_ + "/daemon.log";
    // execve does not search PATH, so the full path is resolved here.
    const std::string program = OnPath(argv.front());
    // Everything the child needs is made before fork: between fork and exec
    // only async-signal-safe calls are allowed (other threads may hold locks).
    std::vector<std::string> environment{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                         "XDG_DATA_HOME=" + home + "/.local/share", "LANG=C.UTF-8"};
    if (const char* path = std::getenv("PATH"))
        environment.push_back(std::string("PATH=") + path);
    std::vector<char*> args, env;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    // Recorded before fork so the child can tell whether its parent already died.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        error_ = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        // The child gets SIGTERM when the parent dies. The getppid check covers a parent that died
        // before prctl took effect.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        // Output goes to daemon.log, which waitReady quotes if the daemon exits early.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        execve(program.c_str(), args.data(), env.data());
        // Reached only if execve fails.
        _exit(127);
    }
    return true;
}

bool ClientDaemon::waitReady()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // A child that already exited is reaped here. pid_ becomes -1 so stop skips it, and up to
        // 2000 characters of its log go into error_.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            std::ifstream in(folder_ + "/daemon.log");
            error_ = std::string(ProgramOf(kind_)) +
                     " ended at start: " + std::string(std::istreambuf_iterator<char>(in), {}).substr(0, 2000);
            return false;
        }
        httplib::Client client("127.0.0.1", port_);
        client.set_connection_timeout(1);
        // Any HTTP answer counts as ready, whatever its status.
        if (client.Get("/"))
            return true;
        // Polls every 50 ms for at most 20 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = std::string(ProgramOf(kind_)) + " did not answer within 20 s";
    return false;
}

void ClientDaemon::stop()
{
    if (pid_ <= 0)
        return;
    // SIGTERM, then up to 100 polls 50 ms apart (about 5 s) before SIGKILL and a blocking wait.
    kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<std::string> ClientDaemon::infoHashes() const
{
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10);
    switch (kind_) {
    case DaemonKind::Transmission: {
        client.set_basic_auth(user_, secret_);
        const std::string call = R"({"method":"torrent-get","arguments":{"fields":["hashString"]}})";
        httplib::Headers headers;
        // The first call mainly fetches the session id: a 409 reply carries it, and the second
        // call repeats the request with that header.
        auto answer = client.Post("/transmission/rpc", headers, call, "application/json");
        if (answer && answer->status == 409)
            headers.emplace("X-Transmission-Session-Id", answer->get_header_value("X-Transmission-Session-Id"));
        answer = client.Post("/transmission/rpc", headers, call, "application/json");
        return answer ? HashesAfter(answer->body, "hashString") : std::vector<std::string>{};
    }
    case DaemonKind::QBittorrent: {
        const auto login = client.Post(
            "/api/v2/auth/login", "username=" + user_ + "&password=" + httplib::detail::encode_query_param(secret_),
            "application/x-www-form-urlencoded");
        if (!login)
            return {};
        // Only the name=value part before the first ';' of the cookie is sent back.
        const std::string cookie = login->get_header_value("Set-Cookie");
        const auto answer = client.Get("/api/v2/torrents/info", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
        return answer ? HashesAfter(answer->body, "hash") : std::vector<std::string>{};
    }
    case DaemonKind::Aria2: {
        std::vector<std::string> hashes;
        // Each string is the tail of the method field spliced into the JSON request: active
        // downloads, then up to 100 waiting ones, both authorised with the token form of secret_.
        for (const std::string method : {"aria2.tellActive\",\"params\":[\"token:" + secret_ + "\"]",
                                         "aria2.tellWaiting\",\"params\":[\"token:" + secret_ + "\",0,100]"}) {
            const auto answer =
                client.Post("/jsonrpc", R"({"jsonrpc":"2.0","id":"t","method":")" + method + "}", "application/json");
            if (answer)
                for (const std::string& hash : HashesAfter(answer->body, "infoHash"))
                    hashes.push_back(hash);
        }
        return hashes;
    }
    }
    return {};
}

ClientDaemon& SharedClientDaemon(DaemonKind kind)
{
    // Indexed by the enum value; these daemons live until the program exits, when their
    // destructors stop them.
    static std::unique_ptr<ClientDaemon> daemons[3];
    std::unique_ptr<ClientDaemon>& daemon = daemons[static_cast<int>(kind)];
    if (!daemon)
        daemon = std::make_unique<ClientDaemon>(kind);
    return *daemon;
}
