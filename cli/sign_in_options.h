#pragma once
// --cookies, --cookies-from-browser and --user-agent, as download and shop
// take them.
#include <CLI/CLI.hpp>
#include <optional>

#include "signin/sign_in.h"

namespace taotu::cli {

// Adds the three options to `command`, filling `source`.
void AddSignInOptions(CLI::App& command, signin::SignInSource& source);

// True for the name of one of them ("--cookies").
bool IsSignInOption(const std::string& name);

// The cookies and User-Agent of `source`; nullopt after a refusal on
// standard error. What was read is said on standard error, never a value.
std::optional<signin::LoadedSignIn> LoadSignInOrRefuse(const signin::SignInSource& source);

}  // namespace taotu::cli
