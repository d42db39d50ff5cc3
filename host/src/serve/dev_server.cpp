#include "dev_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "app_scheme.h"
#include "asset_server.h"

namespace solitaire::serve {
namespace {

constexpr const char* kLoopback = "127.0.0.1";

// httplib's default also sets SO_REUSEPORT, which would let a second server
// share a port that is already in use instead of failing.
void loopbackSocketOptions(socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

void answer(const AssetBundle& bundle, const SecurityConfig& security, const httplib::Request& request,
            httplib::Response& response) {
    std::string url(kAppSchemeOrigin);
    url += request.target;
    AppResponse reply = serveAppRequest(bundle, url, security);
    response.status = reply.status;
    for (auto& [name, value] : reply.headers) response.set_header(name.c_str(), value);
    response.body.assign(reinterpret_cast<const char*>(reply.body.data()), reply.body.size());
}

}  // namespace

Result<std::uint16_t> parsePort(const std::string& text) {
    if (text.empty() || text.size() > 5) return fail("port must be a number from 1 to 65535");
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return fail("port must be a number from 1 to 65535");
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return fail("port must be a number from 1 to 65535");
    return static_cast<std::uint16_t>(value);
}

Result<void> serveOnLoopback(const AssetBundle& bundle, const SecurityConfig& security, std::uint16_t port,
                             const std::function<void()>& listening) {
    httplib::Server server;
    server.set_socket_options(loopbackSocketOptions);

    // The handler's answer goes out as it is: httplib would otherwise
    // compress text bodies for clients that accept it and answer Range
    // requests with partial content. The request is ours to edit here (it is
    // a plain object of the server's connection), which httplib's const
    // interface does not foresee.
    server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
        auto& editable = const_cast<httplib::Request&>(request);
        editable.headers.erase("Accept-Encoding");
        editable.headers.erase("Range");
        editable.ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto handler = [&bundle, &security](const httplib::Request& request, httplib::Response& response) {
        answer(bundle, security, request, response);
    };
    // Only the URL counts, whatever the method.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);

    errno = 0;
    if (!server.bind_to_port(kLoopback, port)) {
        std::string why = errno ? std::strerror(errno) : "address in use or not permitted";
        return fail("cannot listen on " + std::string(kLoopback) + ":" + std::to_string(port) + ": " +
                    why);
    }
    if (listening) listening();
    if (!server.listen_after_bind()) return fail("the server stopped unexpectedly");
    return {};
}

}  // namespace solitaire::serve
