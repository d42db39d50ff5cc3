// The game under WebDriver. WebKitWebDriver starts this program with
// "--automation" (and the arguments of the session's
// "webkitgtk:browserOptions"), then connects through the inspector server it
// names in the environment; the shell hands it the main window's web view.
//
//   solitaire-automation --automation [--document-start-script=FILE]
//
// FILE holds a script run in the page before the page's own scripts, for
// tests that must steer what the page does at load (such as the deal).
#include <cstdio>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "gtk_shell.h"
#include "program.h"
#include "supervision.h"

namespace {

constexpr std::string_view kScriptOption = "--document-start-script=";

int usage(const char* program, const std::string& problem) {
    std::fprintf(stderr, "%s: %s\nusage: %s --automation [--document-start-script=FILE]\n", program,
                 problem.c_str(), program);
    return 2;
}

}  // namespace

SOLITAIRE_SPLIT_OFF_GAME_AT_START;

int main(int argc, char** argv) {
    solitaire::gtk::ShellOptions options;
    options.allowAutomation = true;
    bool automation = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--automation") {
            automation = true;
        } else if (arg.starts_with(kScriptOption)) {
            const std::string path(arg.substr(kScriptOption.size()));
            std::ifstream file(path, std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            if (!file || text.str().empty()) return usage(argv[0], "cannot read the script " + path);
            options.documentStartScript = text.str();
        } else {
            return usage(argv[0], "unknown argument " + std::string(arg));
        }
    }
    // Without a driver nobody would ever take the view over.
    if (!automation) return usage(argv[0], "only WebKitWebDriver starts this program");

    solitaire::runOn([options] { return std::make_unique<solitaire::gtk::GtkShell>(solitaire::serveFromBundle, options); });
}
