// A TCP relay on 127.0.0.1 that makes loopback behave like a long link: every
// chunk, in each direction, arrives half a round trip after it was sent, and
// a new connection carries no byte before its handshake round trip has
// passed (SYN and SYN-ACK). It relays bytes only, so a TLS handshake between
// the client and the site behind it pays its own round trips.
//
//   LatencyProxy proxy(sitePort, 200);  // 200 ms round trips
//   ... connect to proxy.port() ...
//
// Each connection runs four threads (a reader and a writer per direction);
// the destructor closes every socket and joins them.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace bench {

class LatencyProxy {
public:
    LatencyProxy(int targetPort, int roundTripMs) : target_(targetPort), halfTrip_(roundTripMs / 2.0)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 64) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("LatencyProxy: cannot listen");
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LatencyProxy()
    {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& link : links_)
            link->stop();
        links_.clear();
    }

    int port() const { return port_; }
    int connections() const { return accepted_.load(); }

private:
    using Clock = std::chrono::steady_clock;

    // One direction of one connection: a reader queues each chunk with the
    // time it may arrive, a writer sends it then.
    struct Pipe {
        int from = -1, to = -1;
        std::chrono::duration<double, std::milli> halfTrip{};
        Clock::time_point opensAt;  // no byte leaves before this
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::pair<Clock::time_point, std::string>> queue;  // empty text: the end
        std::thread reader, writer;

        void read()
        {
            char buffer[16384];
            for (;;) {
                const ssize_t n = recv(from, buffer, sizeof buffer, 0);
                const auto at = std::max(Clock::now(), opensAt) + std::chrono::duration_cast<Clock::duration>(halfTrip);
                std::lock_guard<std::mutex> lock(mutex);
                queue.emplace_back(at, n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string());
                ready.notify_one();
                if (n <= 0)
                    return;
            }
        }
        void write()
        {
            for (;;) {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [this] { return !queue.empty(); });
                auto [at, data] = std::move(queue.front());
                queue.pop_front();
                lock.unlock();
                std::this_thread::sleep_until(at);
                if (data.empty()) {
                    shutdown(to, SHUT_WR);
                    return;
                }
                for (size_t sent = 0; sent < data.size();) {
                    const ssize_t n = send(to, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) {
                        shutdown(from, SHUT_RD);
                        return;
                    }
                    sent += static_cast<size_t>(n);
                }
            }
        }
    };

    struct Link {
        int client = -1, site = -1;
        Pipe up, down;

        void start(std::chrono::duration<double, std::milli> halfTrip)
        {
            // The client's first byte could only have left after SYN and
            // SYN-ACK, a whole round trip after its connect().
            const auto opens = Clock::now() + std::chrono::duration_cast<Clock::duration>(halfTrip * 2);
            up.from = client, up.to = site, up.halfTrip = halfTrip, up.opensAt = opens;
            down.from = site, down.to = client, down.halfTrip = halfTrip, down.opensAt = opens;
            for (Pipe* p : {&up, &down}) {
                p->reader = std::thread([p] { p->read(); });
                p->writer = std::thread([p] { p->write(); });
            }
        }
        void stop()
        {
            shutdown(client, SHUT_RDWR);
            shutdown(site, SHUT_RDWR);
            for (Pipe* p : {&up, &down}) {
                if (p->reader.joinable())
                    p->reader.join();
                if (p->writer.joinable())
                    p->writer.join();
            }
            close(client);
            close(site);
        }
    };

    void acceptLoop()
    {
        while (!stopping_) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            const int site = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(target_));
            if (connect(site, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                close(client);
                close(site);
                continue;
            }
            int yes = 1;
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            setsockopt(site, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            ++accepted_;
            auto link = std::make_unique<Link>();
            link->client = client;
            link->site = site;
            link->start(std::chrono::duration<double, std::milli>(halfTrip_));
            std::lock_guard<std::mutex> lock(mutex_);
            links_.push_back(std::move(link));
        }
    }

    int target_;
    double halfTrip_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::list<std::unique_ptr<Link>> links_;
};

}  // namespace bench
