// solitaire-serve PORT: serves the program's compiled-in bundle on
// http://127.0.0.1:PORT/ (loopback only) for development and browser tests.
#include <cstdio>
#include <iostream>
#include <string>

#include "app_bundle.h"
#include "app_config.h"
#include "dev_server.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: solitaire-serve PORT\n"
                     "Serves the game's bundle on http://127.0.0.1:PORT/ (loopback only).\n";
        return 2;
    }
    auto port = solitaire::serve::parsePort(argv[1]);
    if (!port) {
        std::cerr << "solitaire-serve: " << port.error().message << "\n";
        return 2;
    }
    // The program's own security setting, so that pages get the headers the
    // window would give them.
    const solitaire::AppConfig config = solitaire::makeAppConfig();
    auto served = solitaire::serve::serveOnLoopback(solitaire::appBundle(), config.security, *port, [&] {
        std::cout << "solitaire-serve: serving the bundle on http://127.0.0.1:" << *port << "/" << std::endl;
    });
    if (!served) {
        std::cerr << "solitaire-serve: " << served.error().message << "\n";
        return 1;
    }
    return 0;
}
