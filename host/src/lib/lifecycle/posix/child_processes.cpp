#include "child_processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fatal.h"

namespace solitaire {

std::vector<ChildProcess> runningChildren() {
    std::vector<ChildProcess> children;
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return children;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        // "pid (name) state ppid …"; the name may itself hold spaces and parentheses.
        std::ifstream file(std::string("/proc/") + entry->d_name + "/stat");
        std::string stat;
        if (!std::getline(file, stat)) continue;
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size()) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        long ppid = 0;
        if (!(rest >> state >> ppid) || ppid != self || state == 'Z' || state == 'X') continue;
        children.push_back({static_cast<int>(pid), stat.substr(open + 1, close - open - 1)});
    }
    closedir(proc);
    return children;
}

void killAndReap(const std::vector<ChildProcess>& children, const char* why) {
    if (children.empty()) return;
    std::string names;
    for (const ChildProcess& child : children) {
        kill(child.pid, SIGKILL);
        if (!names.empty()) names += ", ";
        names += child.name + " " + std::to_string(child.pid);
    }
    // SIGKILL ends even a stopped process. Another thread may reap one first
    // (GLib watches the processes it spawned): then there is nothing to wait for.
    for (const ChildProcess& child : children) {
        while (waitpid(child.pid, nullptr, 0) == -1 && errno == EINTR) {
        }
    }
    reportFatal(std::string("ended ") + std::to_string(children.size()) + " engine process" +
                (children.size() == 1 ? "" : "es") + " " + why + ": " + names);
}

}  // namespace solitaire
