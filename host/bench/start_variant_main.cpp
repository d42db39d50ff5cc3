// The program with parts of its start set up as they were before, for the
// window benchmark to measure what each part is worth (bench-only, never
// installed). With no argument it starts exactly as the game does.
//
//   solitaire-start-variant [--engine-gl] [--load-before-show] [--unsupervised]
//
// --engine-gl: GTK and the engine set up GL as they do by default.
// --load-before-show: the page starts loading before the window is shown.
// --unsupervised: the game runs in the process started, with no watcher.
#include <cstdio>
#include <memory>
#include <string_view>

#include "gtk_shell.h"
#include "program.h"
#include "supervision.h"

namespace {

// As the game splits off at start, unless asked not to; pre-initialisers
// are given the program's arguments.
void splitOffUnlessUnsupervised(int argc, char** argv, char**) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--unsupervised") return;
    }
    solitaire::splitOffGameAtStart();
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const splitOff)(int, char**, char**) = splitOffUnlessUnsupervised;

}  // namespace

int main(int argc, char** argv) {
    solitaire::gtk::ShellOptions options;
    bool supervised = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--engine-gl") {
            options.skipUnusedGl = false;
        } else if (arg == "--load-before-show") {
            options.showBeforeLoad = false;
        } else if (arg == "--unsupervised") {
            supervised = false;
        } else {
            std::fprintf(stderr, "%s: unknown argument %s\nusage: %s [--engine-gl] [--load-before-show] [--unsupervised]\n",
                         argv[0], argv[i], argv[0]);
            return 2;
        }
    }
    solitaire::runOn([options] { return std::make_unique<solitaire::gtk::GtkShell>(solitaire::serveFromBundle, options); },
                     supervised);
}
