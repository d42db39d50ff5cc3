// What the generated slot_names.h fills in: the name of each vtable slot of
// an interface the stand-in implements, and the names of the SDK's
// interface ids, for the log.
#pragma once

#include <windows.h>

namespace standin {

template <class Vtbl>
struct SlotNames;  // static constexpr const char* names[]: "Interface::method" per slot

struct InterfaceName {
    const IID* iid;
    const char* name;
};

}  // namespace standin
