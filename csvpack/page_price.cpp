// The price an item page holds in its price markup or its script data: the
// forms of Taobao, Tmall and 1688 item pages, read where the place a page's
// layout names holds no price.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "csvpack/csv_fields.h"
#include "text/gbk_text.h"

namespace taotu::csvpack {

using namespace text;

namespace {

constexpr std::size_t kNone = std::string_view::npos;
// A price as a page writes it ("199.00 - 229.00") is short, and so is the
// rest of the tag before it: nothing further is read for one, so a loop
// over the members of a large object stays in step with the page.
constexpr std::size_t kLongestValue = 64;
constexpr std::size_t kLongestTag = 256;
constexpr std::size_t kLongestElement = 512;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }
// What stands right before a member's name in script data.
bool OpensName(char c) { return IsQuote(c) || IsBlank(c) || c == '{' || c == ','; }

// The members `name: value` of script data, one after another through one
// text: in JSON ("price":"59.00"), with single quotes ('refPrice':'8.50') or
// bare (skuMap : {...}). A name that only ends in `name` ("refPrice") or
// begins with it ("priceCent") is another member's.
class Members {
 public:
  Members(std::string_view text, std::string_view name) : text_(text), name_(name), search_(text) {}

  // The text from the next member's value to the end of the text; nullopt
  // when there is no more.
  std::optional<std::string_view> Next() {
    for (int at; (at = search_.Find(name_, from_)) != -1;) {
      const auto start = static_cast<std::size_t>(at - 1);
      std::size_t i = start + name_.size();
      from_ = static_cast<int>(i) + 1;
      if (start > 0 && !OpensName(text_[start - 1])) continue;
      if (i < text_.size() && IsQuote(text_[i])) ++i;
      i = BlanksFrom(i);
      if (i == text_.size() || text_[i] != ':') continue;
      return text_.substr(BlanksFrom(i + 1));
    }
    return std::nullopt;
  }

 private:
  std::size_t BlanksFrom(std::size_t i) const {
    while (i < text_.size() && IsBlank(text_[i])) ++i;
    return i;
  }

  std::string_view text_;
  std::string_view name_;
  TextSearch search_;
  int from_ = 1;
};

// A value as written: a quoted text without its quotes, or what stands
// before the next "," "}" "]" or line end; empty when it does not end soon.
std::string_view Scalar(std::string_view value) {
  value = value.substr(0, kLongestValue);
  if (!value.empty() && IsQuote(value[0])) {
    const std::size_t end = value.find(value[0], 1);  // a quote is never a trail byte
    return end == kNone ? std::string_view() : value.substr(1, end - 1);
  }
  const std::size_t end = value.find_first_of(",}]\r\n");
  return end == kNone ? std::string_view() : value.substr(0, end);
}

// The object or array a value begins with, up to the bracket that closes
// it; empty for any other value. Brackets are counted, quotes are not: the
// page text reads every ")" as a quote, so in a name like "红色(加厚)" they
// no longer pair.
std::string_view Enclosed(std::string_view value) {
  if (value.empty() || (value[0] != '{' && value[0] != '[')) return {};
  const char open = value[0];
  const char close = open == '{' ? '}' : ']';
  int depth = 0;
  for (std::size_t i = 0; i < value.size(); i += CharacterBytes(value, i)) {
    if (value[i] == open) {
      ++depth;
    } else if (value[i] == close && --depth == 0) {
      return value.substr(0, i + 1);
    }
  }
  return value;
}

// LowestPrice, for a text that holds a number.
std::optional<std::string> Price(std::string_view text) {
  std::string price = LowestPrice(text, "");
  if (price.empty()) return std::nullopt;
  return price;
}

// "defaultItemPrice":"199.00 - 229.00", 'refPrice':'8.50'.
std::optional<std::string> MemberPrice(std::string_view page, std::string_view name) {
  const auto value = Members(page, name).Next();
  return value ? Price(Scalar(*value)) : std::nullopt;
}

// The lowest of the variants' prices:
// skuMap : {";1627207:28341;":{"price":"59.00","stock":"2"}, ...}.
std::optional<std::string> VariantPrice(std::string_view page, std::string_view name) {
  for (Members maps(page, name); const auto map = maps.Next();) {
    const std::string_view variants = Enclosed(*map);
    if (variants.empty()) continue;
    Members members(variants, "price");
    std::string prices;
    while (const auto price = members.Next()) prices.append(Scalar(*price)).append(" ");
    return Price(prices);
  }
  return std::nullopt;
}

// The lowest of the prices by quantity, "priceRange":[[2,8.50],[100,7.50]]:
// each pair is the least number of pieces and their price.
std::optional<std::string> QuantityPrice(std::string_view page, std::string_view name) {
  const auto value = Members(page, name).Next();
  if (!value) return std::nullopt;
  std::string prices;
  for (const std::string& pair : Split(Enclosed(*value), "]")) prices += LastPiece(pair, ",") + " ";
  return Price(prices);
}

// The lowest number in the text of the element whose opening tag holds
// `marker`, up to `end`:
// <strong id="J_StrPrice"><em class="tb-rmb">&yen;</em><em class="tb-rmb-num">149.00 - 159.00</em></strong>.
std::optional<std::string> ElementPrice(std::string_view page, std::string_view marker,
                                        std::string_view end) {
  const int at = Find(page, marker);
  if (at == -1) return std::nullopt;
  const std::size_t rest = static_cast<std::size_t>(at - 1) + marker.size();
  const int open = Find(page.substr(rest, kLongestTag), ">");
  if (open == -1) return std::nullopt;
  const std::string_view element = page.substr(rest + static_cast<std::size_t>(open), kLongestElement);
  const int close = Find(element, end);
  if (close == -1) return std::nullopt;
  return Price(WithoutTags(element.substr(0, static_cast<std::size_t>(close - 1))));
}

// <meta property="og:product:price" content="3.80"/>, its attributes in
// either order.
std::optional<std::string> MetaPrice(std::string_view page, std::string_view name) {
  const int at = Find(page, name);
  if (at == -1) return std::nullopt;
  // No GBK trail byte is a "<" or a ">": the tag's ends are found byte-wise.
  const auto middle = static_cast<std::size_t>(at - 1);
  const std::size_t before = middle - std::min(middle, kLongestTag);
  const std::size_t open = page.substr(before, middle - before).rfind('<');
  const std::size_t close = page.substr(middle, kLongestTag).find('>');
  if (open == kNone || close == kNone) return std::nullopt;
  const std::string_view tag = page.substr(before + open, middle - before - open + close);
  const int content = Find(tag, "content=");
  if (content == -1) return std::nullopt;
  return Price(
      Scalar(tag.substr(static_cast<std::size_t>(content - 1) + std::string_view("content=").size())));
}

struct PriceForm {
  std::string_view name;  // the marker or the member the price stands after
  std::optional<std::string> (*read)(std::string_view page, std::string_view name);
};

// In the order of what each price is: the price the page lists as its
// 价格 (a 促销价 or a coupon's price stands apart from it), the variants'
// prices, the item's own price, the price by quantity, then what the page
// declares for sharing and the price markup of a 1688 offer.
constexpr PriceForm kPriceForms[] = {
    // Taobao: "59.00", or ¥ and a price or range in ems of their own.
    {"id=\"J_StrPrice\"",
     [](std::string_view page, std::string_view name) { return ElementPrice(page, name, "</strong>"); }},
    {"defaultItemPrice", MemberPrice},  // Tmall's listed price or range
    {"skuMap", VariantPrice},
    {"reservePrice", MemberPrice},  // Tmall's 一口价
    {"refPrice", MemberPrice},      // a 1688 offer's reference price
    {"priceRange", QuantityPrice},  // a 1688 offer's price by quantity
    {"og:product:price", MetaPrice},
    // A 1688 offer's price cell: <span class="value price-length-4">8.50</span>.
    {"price-length-",
     [](std::string_view page, std::string_view name) { return ElementPrice(page, name, "</span>"); }},
};

}  // namespace

std::optional<std::string> PagePrice(std::string_view page) {
  for (const PriceForm& form : kPriceForms) {
    if (auto price = form.read(page, form.name)) return price;
  }
  return std::nullopt;
}

}  // namespace taotu::csvpack
