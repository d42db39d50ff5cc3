// The game's watcher on Linux: the process the program was started as forks
// before any library's constructor has run (splitOffGameAtStart, from the
// program's pre-initialisers), and then only waits. It costs a fork and a
// process that sleeps until a child ends.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "child_processes.h"
#include "fatal.h"
#include "process_exit.h"
#include "supervision.h"

namespace solitaire {
namespace {

// Signals that ask the program to end: a logout, a terminal's hang-up or
// interrupt. They reach the watcher, which the desktop or the shell started,
// and are passed on to the game.
constexpr int kPassedOn[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

volatile sig_atomic_t watchedGame = 0;
volatile sig_atomic_t passedOn = 0;
pid_t watcher = 0;
// What splitOffGameAtStart made of this process: not split yet (-1), the
// game (0), or the watcher of the game with this id. Set before any
// constructor runs, so it has none of its own.
pid_t splitAtStart = -1;
// The signal mask from before the split, which the watcher keeps blocking
// the passed-on signals until it passes them on.
sigset_t maskBeforeSplit;

void passOn(int signal) {
    passedOn = signal;
    if (watchedGame > 0) kill(static_cast<pid_t>(watchedGame), signal);
}

sigset_t passedOnSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kPassedOn) sigaddset(&set, signal);
    return set;
}

// Waits for the game, reaping on the way any orphan of it that was handed
// over to this process, and says how it ended. Signals are no longer passed
// on from the moment the game has ended: its id stays taken until it is
// reaped here, so none can reach another process that got it.
GameEnd awaitGame(pid_t game) {
    for (;;) {
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) == -1) {
            if (errno == EINTR) continue;
            return GameEnd{.exitStatus = kFatalExitStatus};  // not to be: the game is our child
        }
        if (info.si_pid != game) {
            waitpid(info.si_pid, nullptr, 0);
            continue;
        }
        watchedGame = 0;
        int status = 0;
        while (waitpid(game, &status, 0) == -1 && errno == EINTR) {
        }
        if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            const char* name = strsignal(signal);
            return GameEnd{.signal = signal, .signalName = name != nullptr ? name : "", .passedOnSignal = passedOn};
        }
        return GameEnd{.exitStatus = WEXITSTATUS(status)};
    }
}

// The game's helpers that outlived it are this process's children now (it
// is their subreaper). They normally end within milliseconds of losing the
// game; what is left after a short while is ended.
void endOrphans() {
    for (int tries = 0; tries < 50; ++tries) {
        int status = 0;
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended == -1 && errno == ECHILD) return;
        if (ended <= 0) usleep(10 * 1000);
    }
    killAndReap(runningChildren(), "that the game left behind");
}

[[noreturn]] void endLikeTheGame(int signal) {
    std::fflush(nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    exitImmediately(128 + signal);
}

// Forks the game off; returns in both processes: 0 in the game, the game's
// id in the watcher, -1 where no fork could be made (the game then runs
// unwatched in this process). The passed-on signals stay blocked in the
// watcher until it passes them on; the game starts with the mask as it was.
pid_t splitOff() {
    const sigset_t set = passedOnSet();
    sigprocmask(SIG_BLOCK, &set, &maskBeforeSplit);
    const pid_t self = getpid();
    // Orphans of the game become this process's children, not init's.
    const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    const pid_t game = fork();
    if (game == -1) {
        if (subreaper) prctl(PR_SET_CHILD_SUBREAPER, 0);
        sigprocmask(SIG_SETMASK, &maskBeforeSplit, nullptr);
        return -1;
    }
    if (game == 0) {
        // The game goes with its watcher, whatever ended that; one that died
        // before this line ran was never waited for.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != self) exitImmediately(kFatalExitStatus);
        watcher = self;
        sigprocmask(SIG_SETMASK, &maskBeforeSplit, nullptr);
    }
    return game;
}

}  // namespace

void splitOffGameAtStart() noexcept { splitAtStart = splitOff(); }

void superviseGame(const std::function<void(std::string_view failure)>& tellPlayer) {
    // Split at start, or now where the program has no pre-initialiser for it.
    const pid_t game = splitAtStart != -1 ? splitAtStart : splitOff();
    if (game <= 0) return;
    const sigset_t previous = maskBeforeSplit;

    watchedGame = game;
    struct sigaction forward {};
    forward.sa_handler = passOn;
    forward.sa_flags = SA_RESTART;
    sigemptyset(&forward.sa_mask);
    for (int signal : kPassedOn) {
        // One ignored by whoever started the program (a shell's background
        // job ignores SIGINT, nohup SIGHUP) stays ignored, in the game too.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(signal, &forward, nullptr);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);

    const GameEnd end = awaitGame(game);
    // With the game gone, a signal ends the watcher itself, notice and all.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal : kPassedOn) sigaction(signal, &standard, nullptr);
    endOrphans();
    const GameEndAnswer answer = answerGameEnd(end);
    switch (answer.kind) {
        case GameEndAnswer::Kind::Exit:
            std::fflush(nullptr);
            exitImmediately(answer.value);
        case GameEndAnswer::Kind::Raise:
            endLikeTheGame(answer.value);
        case GameEndAnswer::Kind::Tell:
            break;
    }
    reportFatal(answer.failure);
    try {
        tellPlayer(answer.failure);
    } catch (...) {
        // The line on standard error has said it.
    }
    std::fflush(nullptr);
    exitImmediately(answer.value);
}

long programProcessId() noexcept { return watcher != 0 ? watcher : getpid(); }

}  // namespace solitaire
