#pragma once
// The JSON object an item page's script puts into a variable
// ("window.__ICE_APP_CONTEXT__ = {...}"), found and cut out by one bounded
// scan of the script that assigns it, then read as JSON.
#include <nlohmann/json.hpp>
#include <string_view>

namespace taotu::itemdata {

enum class DataFound {
  None,       // the page does not assign it
  Malformed,  // it does, but the object is cut short or is not JSON
  Read,
};

struct EmbeddedData {
  DataFound found = DataFound::None;
  nlohmann::json value;  // the object, when Read
};

// How a page's bytes are read: its strings come back as UTF-8 either way.
enum class PageCoding { Gbk, Utf8 };

// The first object in the script after the assignment to `variable`
// ("window.context", not "window.contextPath") whose text is JSON and holds
// the member `key` ("loaderData"). A "{" that a quote does not follow is a
// function's body, not data, and is passed over. None where the script does
// not name the key; Malformed where it does and no such object is read.
EmbeddedData EmbeddedObject(std::string_view page, PageCoding coding, std::string_view variable,
                            std::string_view key);

// The object that the first member named `member` ("\"res\":") holds in the
// script after the assignment to `variable`, cut out and read alone: the
// part of a page's data that holds the item, without the rest (its texts
// for every language among them). None when there is no such member.
EmbeddedData EmbeddedMember(std::string_view page, PageCoding coding, std::string_view variable,
                            std::string_view member);

// The object of a text that is data itself, bare or wrapped in a JSONP call
// ("mtopjsonp3({...})"), as an answer of the sites' data calls is saved.
EmbeddedData AnswerObject(std::string_view text, PageCoding coding);

}  // namespace taotu::itemdata
