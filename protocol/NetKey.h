#pragma once
// The network settings shared by the clients and the stand-in servers: a JSON document
// {"ConnectionKey": "..."} (content/data/network.json in the source tree). The key is never
// logged; no error text carries it.

#include <filesystem>
#include <string>

namespace MMO::Network {

// The settings file of the source tree this build was made from.
std::filesystem::path DefaultNetworkSettingsPath();

// The "ConnectionKey" text of the settings file. Throws base::FormatError when the file cannot
// be read, is not JSON, or has no text "ConnectionKey" (or an empty one).
std::string LoadConnectionKey(const std::filesystem::path& file);

}  // namespace MMO::Network
