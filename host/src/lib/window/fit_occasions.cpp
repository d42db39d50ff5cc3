#include "fit_occasions.h"

namespace solitaire {

bool FitOccasions::fitDue(const FitSurroundings& now) {
    if (last_ && *last_ == now) return false;
    last_ = now;
    return true;
}

void FitOccasions::fitted(LogicalSize content, bool fits) {
    const bool resized = content_ != content;
    const bool framed = last_ && last_->frame.has_value();
    const bool firstFramed = framed && !framedFit_;
    if (framed) framedFit_ = true;
    content_ = content;
    // A window that cannot fit even at the smallest zoom keeps its place:
    // no place inside would hold it.
    if (!fits) {
        placing_ = false;
    } else if (firstFramed || (framedFit_ && resized)) {
        placing_ = true;
    }
}

bool FitOccasions::placementDue(LogicalSize current) {
    if (!placing_ || !content_ || !last_ || !last_->frame) return false;
    if (current != *content_) return false;
    placing_ = false;
    return true;
}

}  // namespace solitaire
