#pragma once
// JSON that comes from outside the program (pages, messages, files) is read
// only as deep as such data ever nests: a value nested deeper is refused
// before the parser, whose reading and freeing of a value both recurse, sees it.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace taotu::platform {

// Deeper than any page's data or message nests (an item page's data nests
// about a dozen levels), and far from what the stack can take.
inline constexpr int kJsonDepthBound = 64;

// True when the arrays and objects of the JSON text nest no deeper than
// `depthBound`, its strings stepped over.
bool NestsWithin(std::string_view text, int depthBound);

// The value of the JSON text; nullopt when the text is not JSON (UTF-8) or
// nests deeper than `depthBound`. `keep`, when given, decides as the text is
// read which of its parts are kept (nlohmann-json's parser callback).
std::optional<nlohmann::json> ParseBoundedJson(std::string_view text,
                                               const nlohmann::json::parser_callback_t& keep = nullptr,
                                               int depthBound = kJsonDepthBound);

// The length of the JSON object or array that begins at text[0] ("{" or
// "["), its strings and their escapes stepped over; 0 when it does not end
// within the text or nests deeper than `depthBound`. One pass, however the
// text runs. In GBK text (`gbk`) a double-byte character is stepped over
// whole, as its second byte may be a backslash or a bracket.
std::size_t JsonValueLength(std::string_view text, bool gbk, int depthBound = kJsonDepthBound);

}  // namespace taotu::platform
