#pragma once
// The shop walk of taotu-cli shop, asked for by the extension: one at a
// time, on a thread of its own. Each listing page taken and each note of
// the walk go out as line messages, the collected links in the shop-end.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/bridge_requests.h"
#include "cli/native_messages.h"

namespace taotu::shoplinks {
class ShopLinkSession;
}
namespace taotu::platform {
class HttpClient;
}

namespace taotu::cli {

class BridgeShopWalks {
 public:
  explicit BridgeShopWalks(MessageWriter& out) : out_(out) {}
  ~BridgeShopWalks() { StopAndWait(); }
  BridgeShopWalks(const BridgeShopWalks&) = delete;
  BridgeShopWalks& operator=(const BridgeShopWalks&) = delete;

  // True from the start of a walk until its shop-end has gone out.
  bool Busy() const { return busy_; }
  void Start(ShopWalkRequest request);
  // Stops the walk under way, as SIGINT stops taotu-cli shop.
  void Stop();
  void StopAndWait();

 private:
  void Run(const ShopWalkRequest& request);

  MessageWriter& out_;
  std::thread thread_;
  std::atomic<bool> busy_ = false;
  std::mutex mutex_;  // guards session_, http_ and stopAsked_
  shoplinks::ShopLinkSession* session_ = nullptr;
  platform::HttpClient* http_ = nullptr;
  bool stopAsked_ = false;
};

}  // namespace taotu::cli
