/*
 * Holds the process-wide share client, with a default that turns each item into a single debug log
 * entry.
 */
#include "platform/share/Share.h"

#include <utility>

#include "engine/Debug.h"

namespace platform::share {

namespace {

std::shared_ptr<ShareClient>& Installed() {
  static std::shared_ptr<ShareClient> client = std::make_shared<HeadlessShare>();
  return client;
}

}  // namespace

void HeadlessShare::Share(const ShareItem& item) {
  std::string line = "Share: " + item.imagePath + " (" + item.mimeType + "), subject \"" +
                     item.subject + "\", text \"" + item.text + "\"";
  // An empty link or an unused chooser adds nothing to the entry.
  if (!item.link.empty()) line += ", link " + item.link;
  if (item.chooser) line += ", chooser \"" + item.chooserTitle + "\"";
  engine::Debug::Log(line);
}

void Share::Install(std::shared_ptr<ShareClient> client) {
  // Null is replaced here, so Current can dereference the slot without a check.
  Installed() = client ? std::move(client) : std::make_shared<HeadlessShare>();
}

ShareClient& Share::Current() {
  return *Installed();
}

}  // namespace platform::share
