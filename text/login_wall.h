#pragma once
// The sites answer an item or listing page with a login page or a robot
// check when they want a person: such a page is not the page asked for, and
// nothing is to be built from it.
#include <string>
#include <string_view>

namespace taotu::text {

// "需要登录或验证": how a failure line names it.
const std::string& LoginWallReason();

// True when the answer that came from `finalAddress` (after redirects) with
// `page` is a login page or a robot check: it came from one of the sites'
// login or security hosts, from a "punish" address, or its title asks for a
// verification code.
bool IsLoginWall(std::string_view finalAddress, std::string_view page);

}  // namespace taotu::text
