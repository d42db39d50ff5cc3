#include "event_source.h"

#include <atomic>

namespace standin {

std::int64_t nextEventToken() noexcept {
    static std::atomic<std::int64_t> last{0};
    return ++last;
}

}  // namespace standin
