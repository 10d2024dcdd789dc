// taotu-cli: the program's jobs from a terminal or a script.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <utility>

#include "cli/bridge_command.h"
#include "cli/download_command.h"
#include "cli/shop_command.h"
#include "cli/sign_in_options.h"
#include "platform/version.h"
#include "record/options.h"

int main(int argc, char** argv) {
  CLI::App app{"taotu-cli: copies product pictures of Taobao, Tmall and 1688 item pages to the local disk"};
  app.set_version_flag("--version", std::string("taotu-cli ") + taotu::kVersionText);
  app.require_subcommand(1);

  taotu::cli::DownloadRequest request;
  CLI::App* download = app.add_subcommand(
      "download", "download the pictures of item pages, picture addresses and CSV packages");
  download->add_option("ENTRY", request.entries, "item-page address, picture address or CSV package path");
  download
      ->add_option("--list", request.listFile, "read entries from FILE, one per line (- = standard input)")
      ->type_name("FILE");
  download->add_option("--save", request.saveFolder, "save location (default: the current directory)")
      ->type_name("DIR");
  download
      ->add_option("--connections", request.connections,
                   "transfers at once (default 16; 1 = one after another)")
      ->type_name("N")
      ->check(CLI::Range(1, 64));
  std::map<const CLI::Option*, std::pair<taotu::record::Option, bool>> flagOf;  // flag -> option, turned on
  // Each flag is one click in the window, in the order given.
  for (const taotu::record::OptionFacts& facts : taotu::record::kOptionTable) {
    for (const taotu::record::OptionFlag& flag : facts.flags) {
      if (flag.name) flagOf[download->add_flag(flag.name, flag.help)] = {facts.option, flag.turnsOn};
    }
  }
  CLI::Option* resume =
      download
          ->add_option("--resume", request.resumeFolder,
                       "go on with the job recorded in JOBFOLDER where it stopped, with its own entries and "
                       "options (no entries, --list, --save or option flags with it; --cookies, "
                       "--cookies-from-browser and --user-agent replace what its record names)")
          ->type_name("JOBFOLDER");
  taotu::cli::AddSignInOptions(*download, request.signIn);

  taotu::cli::ShopRequest shopRequest;
  CLI::App* shop =
      app.add_subcommand("shop", "print the item links of every item of Tmall, Taobao or 1688 shops");
  shop->add_option("ADDRESS", shopRequest.addresses, "shop address, such as http://lanchuan.taobao.com")
      ->required();
  shop->add_flag("--resume", shopRequest.resume,
                 "go on with the walk of these addresses where it was stopped (by a signal, a robot check or "
                 "a login wall), asking only for the pages it does not have");
  taotu::cli::AddSignInOptions(*shop, shopRequest.signIn);

  CLI::App* bridge = app.add_subcommand(
      "bridge", "the browser extension's native messaging host (messages on standard input and output)");
  // Browsers add the caller's origin or the host manifest's path.
  bridge->allow_extras();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : 2;
  }

  if (shop->parsed()) return taotu::cli::RunShop(shopRequest);
  if (bridge->parsed()) return taotu::cli::RunBridge();

  // A recorded job brings its own entries, options and save location.
  if (resume->count() > 0) {
    for (const CLI::Option* given : download->parse_order()) {
      if (given == resume || given->get_name() == "--connections") continue;
      if (taotu::cli::IsSignInOption(given->get_name())) continue;
      std::fprintf(stderr, "--resume takes no %s\n", given->get_name().c_str());
      return 2;
    }
  }

  for (const CLI::Option* given : download->parse_order()) {
    if (auto it = flagOf.find(given); it != flagOf.end()) {
      taotu::record::Click(request.options, it->second.first, it->second.second);
    }
  }
  return taotu::cli::RunDownload(request);
}
