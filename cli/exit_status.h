#pragma once
// The exit statuses taotu-cli's commands share, and the bridge's end
// messages report.
namespace taotu::cli {

inline constexpr int kRefusedStatus = 2;    // a start refused: nothing fetched
inline constexpr int kStoppedStatus = 130;  // as a shell reports a program ended by SIGINT

}  // namespace taotu::cli
