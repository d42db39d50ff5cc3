// Winsock's headers before <windows.h>, which the others include.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "relay_link.h"

#include <mutex>
#include <string>
#include <thread>

#include "dispatcher.h"
#include "log.h"

namespace standin {
namespace {

struct Line {
    SOCKET socket = INVALID_SOCKET;
    std::function<void(const RelayMessage&)> receive;
    std::mutex writing;
};

Line& line() {
    static Line l;
    return l;
}

void deliver(const std::string& text) {
    RelayMessage message = RelayMessage::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object() || !message.contains("type")) {
        logLine({"failure", "relay", "not a message: " + text.substr(0, 200)});
        return;
    }
    line().receive(message);
}

void readAll(SOCKET socket) {
    std::string pending;
    char buffer[64 * 1024];
    for (;;) {
        const int got = recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            post([text = pending.substr(0, end)] { deliver(text); });
            pending.erase(0, end + 1);
        }
    }
    post([] { deliver(R"({"type":"hang-up"})"); });
}

}  // namespace

bool relayNamed() { return !environmentVariable(L"STANDIN_WEBVIEW2_RELAY").empty(); }

bool connectRelay(std::function<void(const RelayMessage&)> receive) {
    Line& l = line();
    if (l.socket != INVALID_SOCKET) return true;
    const std::string address = utf8(environmentVariable(L"STANDIN_WEBVIEW2_RELAY"));
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) {
        logLine({"failure", "relay", "STANDIN_WEBVIEW2_RELAY is not HOST:PORT: " + address});
        return false;
    }
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        logLine({"failure", "relay", "WSAStartup failed"});
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string host = address.substr(0, colon);
    const std::string port = address.substr(colon + 1);
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        logLine({"failure", "relay", "cannot resolve " + address});
        return false;
    }
    SOCKET socket = ::socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    const bool connected =
        socket != INVALID_SOCKET && connect(socket, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
    freeaddrinfo(found);
    if (!connected) {
        logLine({"failure", "relay", "cannot connect to " + address + ": error " + std::to_string(WSAGetLastError())});
        if (socket != INVALID_SOCKET) closesocket(socket);
        return false;
    }
    BOOL noDelay = TRUE;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    l.socket = socket;
    l.receive = std::move(receive);
    // The dispatcher's window must belong to this thread before the reader posts to it.
    post([] {});
    std::thread(readAll, socket).detach();
    logLine({"relay", "connected", address});
    return true;
}

bool sendToRelay(const RelayMessage& message) {
    Line& l = line();
    if (l.socket == INVALID_SOCKET) return false;
    const std::string text = message.dump(-1, ' ', false, RelayMessage::error_handler_t::replace) + "\n";
    std::lock_guard lock(l.writing);
    std::size_t at = 0;
    while (at < text.size()) {
        const int sent = send(l.socket, text.data() + at, static_cast<int>(text.size() - at), 0);
        if (sent <= 0) {
            logLine({"failure", "relay", "the line is down"});
            return false;
        }
        at += static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace standin
