// The lifecycle of run(): each start-up step is replaced so that it can fail,
// and each failure must end the process with status 101 and its message,
// without starting what comes after it.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "current_thread.h"
#include "fatal.h"
#include "run.h"
#include "test_context.h"

namespace solitaire {
namespace {

// Exit codes of steps that must not be reached; distinct from 0 and 101 so
// that reaching one fails the expectation.
constexpr int kShellReached = 7;

// _Exit leaves at once, without unwinding or exit handlers, so nothing on the way out can replace
// the status 7 by another.
Result<int> shellMustNotRun(AppBuilder, AppContext) { std::_Exit(kShellReached); }

// Runs the body on the caller's thread and reports success, so cases that are not about threads
// need no real one.
bool runInline(const ThreadOptions&, const std::function<void()>& body) {
    body();
    return true;
}

// Steps that all succeed and end with status 0. Each test replaces just the ones it is about, so a
// different ending comes from that replacement.
RunSteps workingSteps() {
    return RunSteps{
        .makeBuilder = makeAppBuilder,
        .runThread = runInline,
        .buildContext = [] { return Result<AppContext>(testing::makeTestContext()); },
        .runShell = [](AppBuilder, AppContext) { return Result<int>(0); },
    };
}

// A shell stand-in that creates windows by recording their labels.
class RecordingShell : public WindowFactory, public AppHandle {
public:
    // The shell keeps the context as its own member; the reference that context() hands out is
    // valid for as long as the shell lives.
    explicit RecordingShell(AppContext context) : context_(std::move(context)) {}
    Result<void> createWindow(const WindowConfig& window) override {
        // A test sets `failure` to make every window fail with that message; nothing is recorded
        // then.
        if (!failure.empty()) return fail(failure);
        created.push_back(window.label);
        return {};
    }
    const AppContext& context() const override { return context_; }

    std::string failure;
    std::vector<std::string> created;

private:
    AppContext context_;
};

// `message` is searched for as a regular expression anywhere in what the process writes to
// standard error, so a part of the line is enough.
struct FatalCase {
    const char* name;
    std::function<void(RunSteps&)> breakStep;
    const char* message;
};

class RunFatalTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(RunFatalTest, ExitsWith101AndSaysWhy) {
    RunSteps steps = workingSteps();
    GetParam().breakStep(steps);
    // The statement runs in a child process, because runWith ends the process it is called in.
    // Both the exit status and the text on standard error have to match.
    EXPECT_EXIT(runWith(std::move(steps)), ::testing::ExitedWithCode(kFatalExitStatus),
                GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, RunFatalTest,
    ::testing::Values(
        FatalCase{"ThreadCannotStart",
                  [](RunSteps& steps) {
                      // Answers false without calling the body, as when the system refuses to
                      // start the thread.
                      steps.runThread = [](const ThreadOptions&, const std::function<void()>&) { return false; };
                      steps.runShell = shellMustNotRun;
                  },
                  "unable to create thread with 8MiB stack"},
        FatalCase{"ContextFails",
                  [](RunSteps& steps) {
                      steps.buildContext = [] { return Result<AppContext>(fail("icon unreadable")); };
                      steps.runShell = shellMustNotRun;
                  },
                  "generated application context failed during creation: icon unreadable"},
        FatalCase{"ContextThrows",
                  [](RunSteps& steps) {
                      // The return type must be stated: a lambda that only throws would be deduced
                      // to return void and would not fit the step.
                      steps.buildContext = []() -> Result<AppContext> { throw std::runtime_error("bad table"); };
                      steps.runShell = shellMustNotRun;
                  },
                  "generated application context failed during creation: exception: bad table"},
        FatalCase{"ContextThreadDoesNotRunBody",
                  [](RunSteps& steps) {
                      // Claims success but leaves the body out, so no context exists. The run has
                      // to notice that itself instead of handing the shell an empty one; no cause
                      // is known, so only the general message is expected.
                      steps.runThread = [](const ThreadOptions&, const std::function<void()>&) { return true; };
                      steps.runShell = shellMustNotRun;
                  },
                  "generated application context failed during creation"},
        FatalCase{"ShellFailsBeforeLoop",
                  [](RunSteps& steps) {
                      steps.runShell = [](AppBuilder, AppContext) { return Result<int>(fail("no display")); };
                  },
                  "error while running the application: no display"},
        FatalCase{"SetupHookFails",
                  [](RunSteps& steps) {
                      // The hook's failure surfaces inside completeStartup. If that call came
                      // back, the shell below would return 0 and the case would fail on the exit
                      // status.
                      steps.makeBuilder = [] {
                          return AppBuilder{.setup = [](AppHandle&) -> Result<void> { return fail("hook broke"); }};
                      };
                      steps.runShell = [](AppBuilder builder, AppContext context) -> Result<int> {
                          RecordingShell shell(std::move(context));
                          // The same object is passed twice, once as the factory that makes the
                          // windows and once as the handle given to the hook.
                          completeStartup(shell, shell, builder);
                          return 0;
                      };
                  },
                  "Failed to setup app: hook broke"},
        FatalCase{"WindowCannotBeCreated",
                  [](RunSteps& steps) {
                      steps.runShell = [](AppBuilder builder, AppContext context) -> Result<int> {
                          RecordingShell shell(std::move(context));
                          // Set before completeStartup, which creates the windows. The expected
                          // message carries the same "Failed to setup app" prefix as a failing
                          // hook.
                          shell.failure = "no visual";
                          completeStartup(shell, shell, builder);
                          return 0;
                      };
                  },
                  "Failed to setup app: no visual"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(RunTest, NormalStartBuildsContextOnItsThreadAndExitsWithTheLoopsCode) {
    RunSteps steps = workingSteps();
    steps.runThread = [](const ThreadOptions& options, const std::function<void()>& body) {
        // 0x800000 is 8 * 1024 * 1024 bytes. Status 9 here and 8 in the shell below keep the two
        // checks apart when the exit code is wrong.
        if (options.stackBytes != 0x800000 || options.name != kContextThreadName) std::_Exit(9);
        // A real thread this time, so the context is built on one thread and handed over to the
        // shell on another.
        return runOnNewThread(options, body);
    };
    steps.runShell = [](AppBuilder builder, AppContext context) -> Result<int> {
        RecordingShell shell(std::move(context));
        // The default hook succeeds, so a normal start never fails here.
        completeStartup(shell, shell, builder);
        // Compares the whole list, so a missing window, a second one or another label all end with
        // status 8.
        if (shell.created != std::vector<std::string>{"main"}) return 8;
        return 0;
    };
    EXPECT_EXIT(runWith(std::move(steps)), ::testing::ExitedWithCode(0), "");
}

TEST(RunTest, PassesTheLoopsExitCodeOn) {
    RunSteps steps = workingSteps();
    // 3 is neither success nor the fatal status, so it can only have come from the shell's result.
    steps.runShell = [](AppBuilder, AppContext) { return Result<int>(3); };
    EXPECT_EXIT(runWith(std::move(steps)), ::testing::ExitedWithCode(3), "");
}

TEST(ContextThreadTest, HasAnEightMebibyteStackAndItsName) {
    testing::ThreadFacts facts;
    // The facts describe the calling thread, so they are gathered inside the body. Reading them
    // afterwards relies on runOnNewThread returning only when the body has finished.
    const bool ran = runOnNewThread({kContextThreadStackBytes, kContextThreadName},
                                    [&] { facts = testing::currentThreadFacts(); });
    ASSERT_TRUE(ran);
    EXPECT_EQ(facts.stackBytes, 8u * 1024 * 1024);
    EXPECT_EQ(facts.name, "gen-app-context");
}

// A false answer must also mean that the body did not run, not even on the caller's thread as a
// fallback.
TEST(ContextThreadTest, ReportsAThreadThatCannotStart) {
    bool ran = false;
    // No system starts a thread whose stack is larger than the address space.
    EXPECT_FALSE(runOnNewThread({~std::size_t{0} / 2, "too-big"}, [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace solitaire
