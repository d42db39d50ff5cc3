// Turning a request path into bundle keys: percent-decoding, lossy UTF-8,
// and the key of a candidate path.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace solitaire {

// Every "%" followed by two hexadecimal digits becomes the byte they give; a
// "%" not so followed stays as it is.
std::string percentDecode(std::string_view text);

// `bytes` as valid UTF-8: each ill-formed sequence (each maximal subpart of
// one, as Unicode recommends) becomes U+FFFD.
std::string lossyUtf8(std::string_view bytes);

// Whether lossyUtf8 would leave `bytes` as they are.
bool isValidUtf8(std::string_view bytes) noexcept;

// The longest start of `bytes`, at most `maxBytes` long, that is valid
// UTF-8: it ends before the first ill-formed sequence and never inside a
// character.
std::string_view validUtf8Prefix(std::string_view bytes, std::size_t maxBytes) noexcept;

// The bundle key of a candidate path, which is read as a Windows path: "/"
// and "\" both separate components, empty and "." components are dropped,
// ".." stays. "/" + the components joined by "/"; "/" when there are none.
//   "cards\AS.svg" -> "/cards/AS.svg", "a//b/./c" -> "/a/b/c", "../x" -> "/../x"
std::string assetKeyFor(std::string_view candidate);

// The same into `key`, whose storage is reused: one buffer serves a chain of
// candidates.
void assignAssetKey(std::string& key, std::string_view candidate);

}  // namespace solitaire
