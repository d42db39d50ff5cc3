#include "window_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>

namespace shell_tests {

void setDisplayDpi(DWORD dpi) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    RegCloseKey(key);
}

Box boxField(const Record& record, std::string_view key) {
    Box box;
    const auto text = record.get(key);
    if (!text || std::sscanf(text->c_str(), "%ld,%ld,%ld,%ld", &box.left, &box.top, &box.right, &box.bottom) != 4) {
        return Box{};
    }
    return box;
}

double numberField(const Record& record, std::string_view key) {
    const auto text = record.get(key);
    return text ? std::stod(*text) : std::nan("");
}

void PrintTo(const Box& box, std::ostream* out) {
    *out << box.left << ',' << box.top << ',' << box.right << ',' << box.bottom << " (" << box.width() << " x "
         << box.height() << ')';
}

}  // namespace shell_tests
