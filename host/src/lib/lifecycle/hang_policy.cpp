#include "hang_policy.h"

namespace solitaire {

bool HangPolicy::sighted(Clock::time_point now) {
    if (last_ && now - *last_ > kHangSightingGap) reset();
    if (!first_) first_ = now;
    last_ = now;
    if (now - *first_ < kHangTime) return false;
    reset();
    return true;
}

void HangPolicy::reset() noexcept {
    first_.reset();
    last_.reset();
}

}  // namespace solitaire
