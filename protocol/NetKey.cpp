/*
 * Reads the connection key out of a JSON settings file, turning an unreadable or unfit file into a
 * FormatError that names just the file.
 */
#include "protocol/NetKey.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/Failure.h"

namespace MMO::Network {

std::filesystem::path DefaultNetworkSettingsPath() {
  return std::filesystem::path(FERRO_CONTENT_DATA_DIR) / "network.json";
}

std::string LoadConnectionKey(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw base::FormatError("Cannot read the network settings " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions switched off, bad JSON comes back as a discarded value, so no parser message
  // quoting the file's text can reach the caller.
  const auto root = nlohmann::json::parse(text.str(), nullptr, false);
  if (root.is_discarded() || !root.is_object())
    throw base::FormatError("The network settings " + file.string() + " are not a JSON object");
  const auto it = root.find("ConnectionKey");
  if (it == root.end() || !it->is_string() || it->get<std::string>().empty())
    throw base::FormatError("The network settings " + file.string() +
                            " have no text \"ConnectionKey\"");
  return it->get<std::string>();
}

}  // namespace MMO::Network
