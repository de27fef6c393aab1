/*
 * Turns the command-line arguments into an Options value and supplies the help text and fallback
 * data folder. ParseOptions walks the arguments once, from left to right, and hands numeric values
 * to two strict helpers that must consume the whole text. It stops at the first problem with a
 * message in error, and fields set before that point stay set. DefaultDataDir reads the
 * environment only and creates nothing.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

bool ParseCount(const std::string& text, long long& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The ptr == end test rejects trailing text, so "12x" fails although 12 was read. Empty text
  // fails through ec, and a number too large for long long does too.
  return ec == std::errc() && ptr == end && out >= 0;
}

bool ParseSeconds(const std::string& text, double& out) {
  // Without this test empty text would pass as 0, because strtod consumes nothing and end then
  // equals the end of the text.
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // isfinite refuses "inf" and "nan", which strtod accepts, and also the infinity it returns on
  // overflow. Forms such as "1e3" are valid.
  return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0;
}

}  // namespace

std::string Usage() {
  return "Usage: ferrowind [options]\n"
         "Runs the game client headless, 60 frames per second, until it quits.\n"
         "\n"
         "Options:\n"
         "  --remote-settings FILE  read the remote settings from this JSON file\n"
         "  --data-dir DIR          persistent data folder (preferences, analytics);\n"
         "                          default $XDG_DATA_HOME/ferrowind or ~/.local/share/ferrowind\n"
         "  --input-script FILE     play the timed input actions of this file\n"
         "  --frames N              stop after N frames\n"
         "  --seconds S             stop after S seconds\n"
         "  --log-level LEVEL       lowest level written to standard error:\n"
         "                          Log, Warning, Assert, Error or Exception (default Log)\n"
         "  --help                  show this text\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      // Parsing goes on after the help flag, so a later bad argument still makes the whole call
      // fail.
      continue;
    }
    // An option that takes a value must be listed here and also have a branch below; the final
    // else assumes that only --log-level is left.
    bool takesValue = arg == "--remote-settings" || arg == "--data-dir" || arg == "--frames" ||
                      arg == "--seconds" || arg == "--log-level" || arg == "--input-script";
    if (!takesValue) {
      error = "unknown option: " + arg;
      return false;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return false;
    }
    // The next argument is taken as the value whatever it looks like, so "--data-dir --help" names
    // a folder "--help". A repeated option overwrites the earlier value.
    const std::string& value = args[++i];
    if (arg == "--remote-settings") {
      if (value.empty()) {
        error = "--remote-settings needs a file name";
        return false;
      }
      out.remoteSettingsFile = value;
    } else if (arg == "--input-script") {
      if (value.empty()) {
        error = "--input-script needs a file name";
        return false;
      }
      out.inputScript = value;
    } else if (arg == "--data-dir") {
      if (value.empty()) {
        error = "--data-dir needs a folder name";
        return false;
      }
      out.dataDir = value;
    } else if (arg == "--frames") {
      long long n = 0;
      if (!ParseCount(value, n)) {
        error = "--frames needs a whole number of 0 or more, not '" + value + "'";
        return false;
      }
      out.frames = n;
    } else if (arg == "--seconds") {
      double s = 0;
      if (!ParseSeconds(value, s)) {
        error = "--seconds needs a number of 0 or more, not '" + value + "'";
        return false;
      }
      out.seconds = s;
    } else {
      if (!base::TryParseEnum(value, out.logLevel)) {
        error = "--log-level is one of Log, Warning, Assert, Error, Exception, not '" + value + "'";
        return false;
      }
    }
  }
  return true;
}

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored and the HOME fallback is used instead.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/ferrowind";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/ferrowind";
  return {};
}

}  // namespace app
