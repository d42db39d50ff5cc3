// Windows speaks UTF-16; the host's own text is UTF-8.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>
#include <string_view>

namespace solitaire::win32 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

// A string the web view allocated with CoTaskMemAlloc, freed with it.
class CoTaskString {
public:
    CoTaskString() = default;
    ~CoTaskString() { CoTaskMemFree(text_); }
    CoTaskString(const CoTaskString&) = delete;
    CoTaskString& operator=(const CoTaskString&) = delete;

    LPWSTR* put() noexcept {
        CoTaskMemFree(text_);
        text_ = nullptr;
        return &text_;
    }
    // As UTF-8; empty when nothing was given.
    std::string utf8() const { return text_ != nullptr ? toUtf8(text_) : std::string(); }

private:
    LPWSTR text_ = nullptr;
};

// "0x80070002": how an HRESULT is written in messages.
std::string hresultText(HRESULT result);

}  // namespace solitaire::win32
