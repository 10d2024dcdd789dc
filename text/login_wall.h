#pragma once
// The sites answer an item or listing page with a login page or a robot
// check (a slider, a "punish" page) when they stop trusting a sign-in: such
// a page is not the page asked for, and nothing is to be built from it.
#include <span>
#include <string>
#include <string_view>

namespace taotu::text {

enum class Wall {
  None,
  Login,       // one of the sites' login pages
  RobotCheck,  // a slider check, a "punish" page or the security host's check
};

// "需要登录或验证": how a failure line names it.
const std::string& LoginWallReason();

// What the answer that came from `finalAddress` (after redirects) with `page`
// (GBK or UTF-8 bytes) is. A login or security host, a "punish" address or a
// check's title make it a wall always. A check's markers in the body count
// only on a page that carries none of `contentSigns`, what only the page
// asked for carries: the sites' own script libraries name their checks too.
Wall WallOf(std::string_view finalAddress, std::string_view page,
            std::span<const std::string_view> contentSigns);
// The same for an item's page, whose signs are the item's own data.
Wall WallOf(std::string_view finalAddress, std::string_view page);

}  // namespace taotu::text
