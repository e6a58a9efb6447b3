/*
 * Exercises FaultServer, a test HTTP server whose paths are given behaviours with on(): plain
 * answers, 404 for paths with none, a separate refused port, and faults that cut, stall, trickle,
 * loop or never end. A small Client opens one raw loopback TCP connection, sends hand-built GET
 * requests and records every byte and the size of every recv. Tests can therefore see exactly what
 * arrived and whether the stream was closed, reset or left open. Tests that time the stream's end
 * first wait on waitForRequests. requests() and lastSent() report what the server received and
 * when it last sent.
 */
#include "support/FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

using namespace std::chrono_literals;
using Fault = FaultServer::Fault;

// A bare client: one connection, what it reads and how the stream ended.
class Client {
public:
    // Connects in the constructor. A failed connect is stored in connected_ and connectError_
    // rather than asserted, so a refusal can itself be tested.
    explicit Client(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        connectError_ = connected_ ? 0 : errno;
    }
    ~Client() { ::close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    int connectError() const { return connectError_; }

    // Sends a minimal HTTP/1.1 request. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and
    // because this is a void helper, a failed ASSERT leaves only this method, not the test.
    void get(const std::string& target)
    {
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ASSERT_EQ(::send(fd_, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    }

    // Open means still connected when reading stopped, Reset means ECONNRESET, and Closed covers
    // an orderly end or any other recv error.
    enum class End { Open, Closed, Reset };

    // Reads until `enough` bytes came in all, the stream ended, or nothing came
    // for `quiet`. Returns how the stream stood then.
    End read(size_t enough, std::chrono::milliseconds quiet = 5s)
    {
        char buffer[65536];
        // Each poll waits up to quiet, and a timeout returns Open. With enough = SIZE_MAX the call
        // ends only on silence, close or reset; for example, read(SIZE_MAX, 300ms) on a stalled
        // server returns Open after 300 ms with nothing new.
        while (data_.size() < enough) {
            pollfd fd{fd_, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(quiet.count())) <= 0)
                return End::Open;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0)
                return End::Closed;
            if (n < 0)
                return errno == ECONNRESET ? End::Reset : End::Closed;
            // Each recv size is kept so a trickled answer (several reads) can be told from one
            // that came whole.
            reads_.push_back(static_cast<size_t>(n));
            data_.append(buffer, static_cast<size_t>(n));
        }
        return End::Open;
    }

    // Reads one whole answer with a Content-Length (head and body).
    void readAnswer()
    {
        while (true) {
            // consumed_ marks the end of answers already read, so on a kept-alive connection each
            // call looks for the next head.
            const size_t end = data_.find("\r\n\r\n", consumed_);
            if (end != std::string::npos) {
                const size_t length = ContentLength(data_.substr(consumed_, end - consumed_));
                if (data_.size() >= end + 4 + length) {
                    // Example: a head whose blank line starts at 40 with Content-Length 5 sets
                    // consumed_ to 40 + 4 + 5 = 49.
                    consumed_ = end + 4 + length;
                    return;
                }
            }
            // Asks for at least one more byte, and stops only when the stream has ended with no
            // further head in the data.
            if (read(data_.size() + 1) != End::Open && data_.find("\r\n\r\n", consumed_) == std::string::npos)
                return;
        }
    }

    const std::string& data() const { return data_; }
    const std::vector<size_t>& reads() const { return reads_; }

    // Takes the number after the exact header spelling; stoul stops at the CRLF, and a missing
    // header counts as a zero-length body.
    static size_t ContentLength(const std::string& head)
    {
        const size_t at = head.find("Content-Length: ");
        return at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    int connectError_ = 0;
    std::string data_;
    size_t consumed_ = 0;
    std::vector<size_t> reads_;
};

// HeadOf keeps the closing blank line; BodyOf is everything after it.
std::string HeadOf(const std::string& data)
{
    return data.substr(0, data.find("\r\n\r\n") + 4);
}
std::string BodyOf(const std::string& data)
{
    return data.substr(data.find("\r\n\r\n") + 4);
}

TEST(FaultServer, AnswersAndKeepsTheConnection)
{
    FaultServer server;
    server.on("/a", FaultServer::Answer("first", "text/plain"));
    server.on("/b", FaultServer::Answer("<p>wrong content</p>", "image/jpeg"));
    Client client(server.port());
    ASSERT_TRUE(client.connected());
    client.get("/a?x=1");
    client.readAnswer();
    client.get("/b");
    client.readAnswer();
    const std::string& data = client.data();
    EXPECT_EQ(data.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // 5 is the length of "first" and 20 that of the HTML snippet. The mismatched type on /b shows
    // that Answer sends whatever type it is given.
    EXPECT_NE(data.find("Content-Type: text/plain\r\nContent-Length: 5\r\n\r\nfirst"), std::string::npos);
    EXPECT_NE(data.find("Content-Type: image/jpeg\r\nContent-Length: 20\r\n\r\n<p>wrong content</p>"),
              std::string::npos);
    // requests() keeps each query string and the order in which requests arrived.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/a?x=1", "/b"}));
}

TEST(FaultServer, PathWithoutBehaviourIsNotFound)
{
    FaultServer server;
    Client client(server.port());
    client.get("/nothing");
    client.readAnswer();
    EXPECT_EQ(client.data().rfind("HTTP/1.1 404 ", 0), 0u);
}

TEST(FaultServer, RefusedPortRefuses)
{
    FaultServer server;
    ASSERT_NE(server.refusedHost(), server.host());
    // The refused host is a different host:port; its port is parsed from after the colon.
    const int port = std::stoi(server.refusedHost().substr(server.refusedHost().find(':') + 1));
    Client client(port);
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(client.connectError(), ECONNREFUSED);
    EXPECT_EQ(server.refusedUrl("/p"), "http://" + server.refusedHost() + "/p");
}

// How each fault leaves the stream after the request: what has arrived and
// whether the connection is closed, reset or held open.
struct EndCase {
    const char* name;
    FaultServer::Behaviour behaviour;
    Client::End end;
    std::string headPart;  // part of the head that must have come, empty for no head at all
    std::string body;      // the body bytes that came
};

class FaultEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(FaultEndTest, StreamEndsAsCued)
{
    const EndCase& c = GetParam();
    FaultServer server;
    server.on("/f", c.behaviour);
    Client client(server.port());
    client.get("/f");
    // Waiting until the server holds the request means the 300 ms quiet window measures the fault,
    // not the server's start.
    ASSERT_TRUE(server.waitForRequests(1, 10s));
    // SIZE_MAX means reading until the stream ends or stays silent for 300 ms.
    EXPECT_EQ(client.read(SIZE_MAX, 300ms), c.end);
    if (c.headPart.empty()) {
        EXPECT_EQ(client.data(), "");
    } else {
        EXPECT_NE(HeadOf(client.data()).find(c.headPart), std::string::npos) << client.data();
        EXPECT_EQ(BodyOf(client.data()), c.body);
    }
}

// The 1000-byte body matches the "Content-Length: 1000" expected in the cut and stall cases. CutAt
// at 100 lets exactly 100 body bytes through before the fault.
const std::string kBody(1000, 'b');

// The case name becomes the test name suffix, so each fault shows up as its own test.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultEndTest,
    testing::Values(EndCase{"NoAnswer", FaultServer::Of(Fault::NoAnswer), Client::End::Open, "", ""},
                    EndCase{"Hangup", FaultServer::Of(Fault::Hangup), Client::End::Closed, "", ""},
                    EndCase{"ResetMidBody", FaultServer::CutAt(Fault::ResetMidBody, kBody, 100), Client::End::Reset,
                            "Content-Length: 1000\r\n", std::string(100, 'b')},
                    EndCase{"CloseMidBody", FaultServer::CutAt(Fault::CloseMidBody, kBody, 100), Client::End::Closed,
                            "Content-Length: 1000\r\n", std::string(100, 'b')},
                    EndCase{"StallAfterHead", FaultServer::Of(Fault::StallAfterHead, kBody), Client::End::Open,
                            "Content-Length: 1000\r\n", ""}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// One byte every 20 ms: however late the client reads, the answer cannot come
// in one piece.
TEST(FaultServer, TrickleSendsTheAnswerInPieces)
{
    FaultServer server;
    server.on("/slow", FaultServer::Trickle("abc", 20ms));
    Client client(server.port());
    client.get("/slow");
    client.readAnswer();
    EXPECT_EQ(BodyOf(client.data()), "abc");
    // More than one recv proves the bytes arrived separately.
    EXPECT_GT(client.reads().size(), 1u);
}

// Silent after a given number of bytes of the answer, head and body counted
// together, whether the answer came at once or trickled.
TEST(FaultServer, StallAfterSendsThePartAndHolds)
{
    const std::string body(200, 'b');
    FaultServer server;
    server.on("/whole", FaultServer::Answer(body));
    Client whole(server.port());
    whole.get("/whole");
    whole.readAnswer();
    const std::string answer = whole.data();
    ASSERT_GT(answer.size(), body.size());
    // 20 bytes falls inside the head; answer.size() - 100 falls inside the 200-byte body, 100
    // bytes before its end.
    for (const size_t bytes : {size_t(20), answer.size() - 100}) {
        for (const FaultServer::Behaviour& b : {FaultServer::Answer(body), FaultServer::Trickle(body, 1ms)}) {
            SCOPED_TRACE(std::to_string(bytes) + (b.fault == Fault::Trickle ? " trickled" : " at once"));
            // Each pass registers /part again, and the answer must follow the latest registration.
            server.on("/part", FaultServer::StallAfter(b, bytes));
            const auto asked = std::chrono::steady_clock::now();
            Client client(server.port());
            client.get("/part");
            EXPECT_EQ(client.read(SIZE_MAX, 300ms), Client::End::Open);
            EXPECT_EQ(client.data(), answer.substr(0, bytes));
            // lastSent() at or after the request time shows the server sent during this case.
            EXPECT_GE(server.lastSent(), asked);
        }
    }
}

TEST(FaultServer, EndlessBodyNeverEnds)
{
    FaultServer server;
    server.on("/endless", FaultServer::Of(Fault::Endless, "start"));
    Client client(server.port());
    client.get("/endless");
    constexpr size_t kMiB = 1 << 20;
    // 4 MiB is far more than any finite test answer, and the stream is still open after it.
    EXPECT_EQ(client.read(4 * kMiB), Client::End::Open);
    ASSERT_GE(client.data().size(), 4 * kMiB);
    const std::string head = HeadOf(client.data());
    // Without a Content-Length the body has no announced end; it starts with the given text and
    // then continues.
    EXPECT_EQ(head.find("Content-Length"), std::string::npos);
    EXPECT_EQ(BodyOf(client.data()).rfind("startxxxx", 0), 0u);
}

TEST(FaultServer, HugeHeadHasTheGivenSize)
{
    FaultServer server;
    server.on("/big", FaultServer::HugeHead(300000));
    Client client(server.port());
    client.get("/big");
    client.readAnswer();
    // The head is at least the requested 300000 bytes and is still followed by the "ok" body.
    EXPECT_GE(HeadOf(client.data()).size(), 300000u);
    EXPECT_EQ(BodyOf(client.data()), "ok");
}

TEST(FaultServer, RedirectLoopPointsBackAtItself)
{
    FaultServer server;
    server.on("/loop", FaultServer::Of(Fault::RedirectLoop));
    Client client(server.port());
    for (int hop = 0; hop < 3; ++hop) {
        client.get("/loop?n=1");
        client.readAnswer();
    }
    const std::string answer = "HTTP/1.1 302 Found\r\n";
    size_t count = 0;
    // Counts every 302 status line, moving one past each match.
    for (size_t at = client.data().find(answer); at != std::string::npos; at = client.data().find(answer, at + 1))
        ++count;
    EXPECT_EQ(count, 3u);
    EXPECT_NE(client.data().find("Location: /loop?n=1\r\n"), std::string::npos);
    // All three hops went over one connection, and each reached the server.
    EXPECT_EQ(server.requests().size(), 3u);
}

// A server with clients stuck in every holding fault still stops: its
// destructor ends the stalls, the trickle and the endless body.
TEST(FaultServer, StopsWhileClientsAreHeld)
{
    auto server = std::make_unique<FaultServer>();
    server->on("/silent", FaultServer::Of(Fault::NoAnswer));
    server->on("/stall", FaultServer::Of(Fault::StallAfterHead, kBody));
    server->on("/slow", FaultServer::Trickle(kBody, 1000ms));
    server->on("/endless", FaultServer::Of(Fault::Endless));
    std::vector<std::unique_ptr<Client>> clients;
    for (const char* path : {"/silent", "/stall", "/slow", "/endless"}) {
        clients.push_back(std::make_unique<Client>(server->port()));
        clients.back()->get(path);
    }
    ASSERT_TRUE(server->waitForRequests(4, 10s));
    // Destroying the server must end every held connection, so each client then sees close or
    // reset instead of Open within its 5 s quiet window.
    server.reset();
    for (auto& client : clients)
        EXPECT_NE(client->read(SIZE_MAX), Client::End::Open);
}

}  // namespace
