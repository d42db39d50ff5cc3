#include "hang_watch.h"

namespace solitaire::win32 {

bool HangWatch::report(Clock::time_point now) {
    if (last_ && now - *last_ > kHangReportGap) reset();
    if (!first_) first_ = now;
    last_ = now;
    ++reports_;
    if (now - *first_ < kHangTime && reports_ < kHangReports) return false;
    reset();
    return true;
}

void HangWatch::reset() noexcept {
    first_.reset();
    last_.reset();
    reports_ = 0;
}

}  // namespace solitaire::win32
