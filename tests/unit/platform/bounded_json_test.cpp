// JSON from outside read within its bounds: a text nested deeper or longer
// than its bound is refused without the parser recursing into it, strings
// that hold brackets are no nesting, and only what the caller keeps is kept.
#include "platform/bounded_json.h"

#include <gtest/gtest.h>

#include <string>

namespace taotu {
namespace {

using platform::JsonRefusal;

std::string Nested(int depth, std::string_view inside = "") {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(inside) +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(BoundedJson, RefusedByDepthSizeAndSyntax) {
  const platform::JsonBounds bounds{1000, 4};
  const struct {
    const char* what;
    std::string text;
    JsonRefusal refusal;
  } cases[] = {
      {"at the depth bound", Nested(4), JsonRefusal::None},
      {"one level deeper", Nested(5), JsonRefusal::TooDeep},
      {"objects count as arrays do", R"({"a":{"b":{"c":{"d":{}}}}})", JsonRefusal::TooDeep},
      {"brackets in strings are text", R"([["[[[[[[", "{{{{{\"[[["]])", JsonRefusal::None},
      {"an escaped quote does not end a string", R"(["\"[[[[[[[[[[", 1])", JsonRefusal::None},
      {"closed and opened again", "[[[[]]]]" + Nested(4), JsonRefusal::NotJson},
      {"deep and far above the size bound", Nested(100'000), JsonRefusal::TooLarge},
      {"at the size bound", "[\"" + std::string(996, 'x') + "\"]", JsonRefusal::None},
      {"a byte above it", "[\"" + std::string(997, 'x') + "\"]", JsonRefusal::TooLarge},
      {"not JSON", "{\"a\": ", JsonRefusal::NotJson},
      {"not UTF-8", "[\"\xff\"]", JsonRefusal::NotJson},
      {"empty", "", JsonRefusal::NotJson},
  };
  for (const auto& c : cases) {
    const platform::BoundedJson read = platform::ParseBoundedJson(c.text, bounds);
    EXPECT_EQ(read.refusal, c.refusal) << c.what;
    EXPECT_EQ(read.value.has_value(), c.refusal == JsonRefusal::None) << c.what;
  }
  // The default depth: a message nested 50,000 deep is refused, never read.
  const platform::JsonBounds large{std::size_t{1} << 20};
  EXPECT_EQ(platform::ParseBoundedJson(R"({"type":)" + Nested(50'000) + "}", large).refusal,
            JsonRefusal::TooDeep);
  EXPECT_EQ(platform::JsonRefusalWords(JsonRefusal::TooDeep, large), "嵌套超过 64 层");
  EXPECT_EQ(platform::JsonRefusalWords(JsonRefusal::TooLarge, bounds), "超过 1000 字节");
}

TEST(BoundedJson, KeepsWhatTheCallerKeeps) {
  const auto onlyB = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    return event != nlohmann::json::parse_event_t::key || depth != 1 || parsed == "b";
  };
  const platform::BoundedJson read =
      platform::ParseBoundedJson(R"({"a":[1,{"x":2}],"b":{"c":3},"d":"e"})", {1000}, onlyB);
  ASSERT_TRUE(read.value);
  EXPECT_EQ(*read.value, nlohmann::json::parse(R"({"b":{"c":3}})"));
}

}  // namespace
}  // namespace taotu
