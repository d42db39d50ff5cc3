#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_bundle.h"
#include "app_config.h"
#include "asset_server.h"

extern char** environ;

namespace solitaire {
namespace {

std::uint16_t freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t length = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    close(fd);
    return ntohs(addr.sin_port);
}

// A solitaire-serve process; its standard error is kept for the test.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& args) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        std::string binary = SOLITAIRE_SERVE_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies(args);
        for (auto& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        stderr_ = fds[0];
    }
    ~ServerProcess() {
        if (!exited_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        close(stderr_);
    }

    // Exit status and standard error once the process ends by itself.
    std::pair<int, std::string> finish() {
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = read(stderr_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
    }

private:
    pid_t pid_ = 0;
    int stderr_ = -1;
    bool exited_ = false;
};

bool waitUntilListening(std::uint16_t port) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        httplib::Client probe("127.0.0.1", port);
        if (probe.Get("/")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

class Serve : public testing::Test {
protected:
    void SetUp() override {
        port_ = freePort();
        server_.emplace(std::vector<std::string>{std::to_string(port_)});
        ASSERT_TRUE(waitUntilListening(port_));
    }

    std::uint16_t port_ = 0;
    std::optional<ServerProcess> server_;
};

// Headers that belong to the HTTP connection, not to the answer.
bool isTransportHeader(const std::string& name) {
    return name == "Content-Length" || name == "Keep-Alive" || name == "Connection";
}

TEST_F(Serve, SendsExactlyTheHandlersAnswer) {
    const AssetBundle& bundle = appBundle();
    std::vector<std::string> targets = {"/", "/about/", "/index.html?x=1", "/no-such-page",
                                        "/no-such-image.svg", "/%FF%2e%2E/x", "/favicon.ico"};
    // And the largest file of the bundle, whatever the front end holds.
    std::size_t largest = 0;
    for (std::size_t i = 0; i < bundle.size(); ++i)
        if (bundle.blobAt(i).size() > bundle.blobAt(largest).size()) largest = i;
    if (bundle.size() > 0) targets.emplace_back(bundle.keyAt(largest));

    httplib::Client client("127.0.0.1", port_);
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        // A browser asks for compressed and partial content; both must be
        // ignored so that the bytes are the handler's own.
        auto reply = client.Get(target, {{"Accept-Encoding", "gzip, deflate, br"}, {"Range", "bytes=0-9"}});
        ASSERT_TRUE(reply);
        AppResponse expected = serveAppRequest(bundle, "solitaire://localhost" + target, makeAppConfig().security);
        EXPECT_EQ(reply->status, expected.status);
        std::vector<std::pair<std::string, std::string>> headers;
        for (const auto& [name, value] : reply->headers)
            if (!isTransportHeader(name)) headers.emplace_back(name, value);
        std::sort(expected.headers.begin(), expected.headers.end());
        std::sort(headers.begin(), headers.end());
        EXPECT_EQ(headers, expected.headers);
        EXPECT_EQ(reply->body, std::string(expected.body.begin(), expected.body.end()));
    }
}

TEST_F(Serve, AnswersEveryMethodByUrl) {
    httplib::Client client("127.0.0.1", port_);
    auto post = client.Post("/about", "ignored", "text/plain");
    auto get = client.Get("/about");
    ASSERT_TRUE(post && get);
    EXPECT_EQ(post->status, get->status);
    EXPECT_EQ(post->body, get->body);
}

TEST_F(Serve, RefusesATakenPort) {
    ServerProcess second({std::to_string(port_)});
    auto [status, message] = second.finish();
    EXPECT_EQ(status, 1);
    EXPECT_NE(message.find("cannot listen on 127.0.0.1:" + std::to_string(port_)), std::string::npos)
        << message;
}

TEST_F(Serve, IsNotReachableOnOtherAddresses) {
    ifaddrs* list = nullptr;
    ASSERT_EQ(getifaddrs(&list), 0);
    std::optional<std::string> external;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127) continue;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        external = text;
        break;
    }
    freeifaddrs(list);
    if (!external) GTEST_SKIP() << "no non-loopback IPv4 address";
    httplib::Client client(*external, port_);
    client.set_connection_timeout(1);
    EXPECT_FALSE(client.Get("/"));
}

TEST(ServeArguments, RejectsBadUsage) {
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"0"}, {"65536"}, {"80x"}, {"-1"}, {"1", "2"}}) {
        ServerProcess server(args);
        auto [status, message] = server.finish();
        EXPECT_EQ(status, 2) << testing::PrintToString(args);
        EXPECT_FALSE(message.empty());
    }
}

}  // namespace
}  // namespace solitaire
