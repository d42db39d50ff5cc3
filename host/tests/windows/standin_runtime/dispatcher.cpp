/*
 * Runs work later on one thread's message loop, either as soon as the loop reaches it or after a
 * delay. Both routes end in the window procedure of a hidden message-only window. That window
 * belongs to the thread that first calls instance(), so work runs there and only while that thread
 * pumps messages.
 */
#include "dispatcher.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "log.h"

namespace standin {
namespace {

constexpr UINT kRunWork = WM_APP + 1;

void runGuarded(const std::function<void()>& work) noexcept {
    // Exceptions stop here, because they must not unwind through the window procedure into the
    // system's code.
    try {
        work();
    } catch (const std::exception& e) {
        logLine({"failure", "dispatcher", e.what()});
    } catch (...) {
        logLine({"failure", "dispatcher", "unknown exception"});
    }
}

class Dispatcher {
public:
    static Dispatcher& instance() {
        static Dispatcher dispatcher;
        return dispatcher;
    }

    void post(std::function<void()> work) {
        auto item = std::make_unique<std::function<void()>>(std::move(work));
        // Until the message is queued the unique_ptr still owns the work, so a failed post frees
        // it before throwing.
        if (!PostMessageW(window_, kRunWork, 0, reinterpret_cast<LPARAM>(item.get())))
            throw std::runtime_error("PostMessage failed");
        item.release();  // the window procedure owns it now
    }

    UINT_PTR startTimer(UINT milliseconds, std::function<void()> work) {
        const UINT_PTR id = ++lastTimer_;
        timers_[id] = std::move(work);
        if (!SetTimer(window_, id, milliseconds, nullptr)) {
            timers_.erase(id);
            throw std::runtime_error("SetTimer failed");
        }
        return id;
    }

    void cancelTimer(UINT_PTR id) {
        KillTimer(window_, id);
        timers_.erase(id);
    }

private:
    Dispatcher() {
        HMODULE self = nullptr;
        // Finds the module containing this code, which need not be the process's executable. The
        // reference count is left alone, so nothing has to be freed.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&windowProcedure), &self);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &windowProcedure;
        windowClass.hInstance = self;
        windowClass.lpszClassName = L"StandinWebView2Dispatcher";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, self,
                                  nullptr);
        if (!window_) throw std::runtime_error("could not create the dispatcher's window");
    }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kRunWork) {
            std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
            runGuarded(*work);
            return 0;
        }
        if (message == WM_TIMER) {
            auto& timers = instance().timers_;
            // SetTimer repeats until killed; this makes each timer fire once.
            KillTimer(window, wParam);
            auto found = timers.find(wParam);
            // KillTimer does not remove a WM_TIMER already in the queue, so a cancelled timer can
            // still arrive here.
            if (found == timers.end()) return 0;
            // Taken out of the map before it runs, so the work may itself start or cancel timers.
            std::function<void()> work = std::move(found->second);
            timers.erase(found);
            runGuarded(work);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    UINT_PTR lastTimer_ = 0;
    std::map<UINT_PTR, std::function<void()>> timers_;
};

}  // namespace

void post(std::function<void()> work) { Dispatcher::instance().post(std::move(work)); }

UINT_PTR startTimer(UINT milliseconds, std::function<void()> work) {
    return Dispatcher::instance().startTimer(milliseconds, std::move(work));
}

void cancelTimer(UINT_PTR id) { Dispatcher::instance().cancelTimer(id); }

}  // namespace standin
