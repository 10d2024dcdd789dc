#pragma once
// JSON that comes from outside the program (pages, messages, files) is read
// only here, and only as large and as deep as such data ever is: a text
// above its size is not looked at, and one nested deeper is refused before
// the parser, whose copying, printing and comparing of a value recurse,
// sees it.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace taotu::platform {

// Deeper than any page's data or message nests (an item page's data nests
// about a dozen levels), and far from what the stack can take.
inline constexpr int kJsonDepthBound = 64;

struct JsonBounds {
  std::size_t bytes;  // the longest text taken
  int depth = kJsonDepthBound;
};

enum class JsonRefusal { None, NotJson, TooLarge, TooDeep };

struct BoundedJson {
  std::optional<nlohmann::json> value;  // set exactly when `refusal` is None
  JsonRefusal refusal = JsonRefusal::None;
};

// True when the arrays and objects of the JSON text nest no deeper than
// `depthBound`, its strings stepped over.
bool NestsWithin(std::string_view text, int depthBound);

// The value of the JSON text (UTF-8), or why it is refused. `keep`, when
// given, decides as the text is read which of its parts are kept
// (nlohmann-json's parser callback).
BoundedJson ParseBoundedJson(std::string_view text, const JsonBounds& bounds,
                             const nlohmann::json::parser_callback_t& keep = nullptr);

// Why a text was refused, for a message (UTF-8): "不是 JSON", "超过 1048576 字节",
// "嵌套超过 64 层"; "" for None.
std::string JsonRefusalWords(JsonRefusal refusal, const JsonBounds& bounds);

// The length of the JSON object or array that begins at text[0] ("{" or
// "["), its strings and their escapes stepped over; 0 when it does not end
// within the text or nests deeper than `depthBound`. One pass, however the
// text runs. In GBK text (`gbk`) a double-byte character is stepped over
// whole, as its second byte may be a backslash or a bracket.
std::size_t JsonValueLength(std::string_view text, bool gbk, int depthBound = kJsonDepthBound);

}  // namespace taotu::platform
