#pragma once
// The command line of the ferrowind executable. It names only platform matters.

#include <optional>
#include <string>
#include <vector>

#include "engine/Debug.h"

namespace app {

struct Options {
  std::optional<std::string> remoteSettingsFile;
  std::optional<std::string> inputScript;  // played as the player's input
  std::string dataDir;                     // empty: the default folder
  std::optional<long long> frames;
  std::optional<double> seconds;
  engine::LogType logLevel = engine::LogType::Log;
  bool help = false;
};

// Parses the arguments after the program name; false with `error` set on a bad command line.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// The help text listing every option.
std::string Usage();

// $XDG_DATA_HOME/ferrowind when that is an absolute path, else $HOME/.local/share/ferrowind
// (empty when neither is known).
std::string DefaultDataDir();

}  // namespace app
