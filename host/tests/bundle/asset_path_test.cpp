#include "asset_path.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace solitaire {
namespace {

using Case = std::pair<std::string, std::string>;

class AssetKey : public testing::TestWithParam<Case> {};

TEST_P(AssetKey, IsFormedAsFromAWindowsPath) {
    EXPECT_EQ(assetKeyFor(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Examples, AssetKey, testing::Values(
    Case{"about", "/about"},
    Case{"about.html", "/about.html"},
    Case{"cards\\AS.svg", "/cards/AS.svg"},
    Case{"a//b/./c", "/a/b/c"},
    Case{"../x", "/../x"},
    Case{"", "/"},
    Case{"/./\\", "/"},
    Case{"cards/", "/cards"},
    Case{"/index.html", "/index.html"},
    Case{"a/../b", "/a/../b"},
    Case{"..", "/.."},
    Case{".hidden/.", "/.hidden"}));

class PercentDecode : public testing::TestWithParam<Case> {};

TEST_P(PercentDecode, DecodesOnlyCompleteEscapes) {
    EXPECT_EQ(percentDecode(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Examples, PercentDecode, testing::Values(
    Case{"/cards%2F10H.svg", "/cards/10H.svg"},
    Case{"%41%62%7e", "Ab~"},
    Case{"%", "%"},
    Case{"%4", "%4"},
    Case{"a%zz", "a%zz"},
    Case{"%%41", "%A"},
    Case{"%2541", "%41"},  // decoded once only
    Case{"100%", "100%"},
    Case{"%00", std::string(1, '\0')},
    Case{"%C3%A9", "\xC3\xA9"}));

class LossyUtf8 : public testing::TestWithParam<Case> {};

TEST_P(LossyUtf8, ReplacesEachIllFormedSubpart) {
    EXPECT_EQ(lossyUtf8(GetParam().first), GetParam().second);
    // The check that spares valid documents the copy agrees with it.
    EXPECT_EQ(isValidUtf8(GetParam().first), GetParam().first == GetParam().second);
}

const std::string R = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(Examples, LossyUtf8, testing::Values(
    Case{"plain ascii", "plain ascii"},
    Case{"caf\xC3\xA9 \xF0\x9F\x82\xA1", "caf\xC3\xA9 \xF0\x9F\x82\xA1"},  // valid 2- and 4-byte forms
    Case{"a\xFF" "b", "a" + R + "b"},
    Case{"\xC3", R},                      // truncated at the end
    Case{"\xC3(", R + "("},               // broken by an ASCII byte
    Case{"\xE2\x82", R},                  // one subpart, one replacement
    Case{"\xF0\x9F\x82", R},              // same length as its replacement
    Case{"\xC0\xAF", R + R},              // overlong: never valid leads
    Case{"\xE0\x80\xAF", R + R + R},      // overlong three-byte form
    Case{"\xED\xA0\x80", R + R + R},      // a surrogate
    Case{"\xF4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
    Case{"\x80\x80", R + R}));            // stray continuation bytes

}  // namespace
}  // namespace solitaire
