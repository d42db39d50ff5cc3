// What both window shells do when the game fails once its window is up: the
// first failure is the one the program ends with (status 101, and its
// message for the player), and a page whose process was lost is loaded
// afresh until the restart budget is spent. How the loop ends and how the
// player is told stay each shell's own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "restart_budget.h"

namespace solitaire {

class ShellFailures {
public:
    using Clock = RestartBudget::Clock;

    virtual ~ShellFailures() = default;
    ShellFailures(const ShellFailures&) = delete;
    ShellFailures& operator=(const ShellFailures&) = delete;

    // Ends the program with status 101 for `message`, which goes to standard
    // error every time: the first failure is the one kept and told, and it
    // alone ends the shell's loop (endLoopAfterFailure).
    void endWithFailure(std::string_view message);

    // The page's process was lost, `what` saying how. True where the page is
    // to be loaded afresh (the log says so); false where the restart budget
    // is spent, and the program ends with the budget's message instead.
    bool reloadAfterLoss(std::string_view what);

protected:
    // `now` reads the clock the restart budget counts by.
    explicit ShellFailures(std::function<Clock::time_point()> now = Clock::now) : now_(std::move(now)) {}

    // Ends the loop after endWithFailure, from outside the callback that
    // failed; the shell then tells the player failureMessage_, and run()
    // returns failureStatus_.
    virtual void endLoopAfterFailure() = 0;

    // Set by endWithFailure only: what run() returns instead of the loop's
    // status, and why.
    std::optional<int> failureStatus_;
    std::string failureMessage_;

private:
    std::function<Clock::time_point()> now_;
    RestartBudget restarts_;
};

}  // namespace solitaire
