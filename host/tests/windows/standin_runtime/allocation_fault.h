// Memory running out inside one of the program's completion handlers: the
// runtime hands the shell its environment and its controllers there, and
// that is where the shell's start-up runs.
//
// Not a behaviour of the runtime but of the machine, which may refuse any
// allocation; made here, on demand, because a refused allocation is how the
// shell's own start-up code comes to throw (operator new's std::bad_alloc)
// with no switch of the shell's own.
//   STANDIN_WEBVIEW2_FAIL_ALLOCATION  "environment-completed" or
//       "controller-completed": in the first call of that handler, the first
//       malloc the program makes (msvcrt.dll's, as solitaire.exe imports it:
//       its import slot is pointed at a function of ours for the call) on
//       the calling thread returns null. The stand-in's own allocations go
//       through its own imports and are untouched. When the fault was hit,
//       after the handler has returned:
//         allocation-failed handler=environment-completed|controller-completed
#pragma once

namespace standin {

// Around a call of the program's `handler` ("environment-completed" or
// "controller-completed").
class AllocationFault {
public:
    explicit AllocationFault(const char* handler);
    ~AllocationFault();
    AllocationFault(const AllocationFault&) = delete;
    AllocationFault& operator=(const AllocationFault&) = delete;

private:
    const char* handler_;
    bool armed_ = false;
};

}  // namespace standin
