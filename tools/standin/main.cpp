// ferrowind-standin: runs the account stand-in and the battle stand-in in one process until
// SIGINT or SIGTERM. Logs what it answers (operation codes, ids, results; never tokens or keys).

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "protocol/NetCore.h"
#include "protocol/NetKey.h"
#include "tools/standin/AccountStandin.h"
#include "tools/standin/BattleBots.h"
#include "tools/standin/BattleStandin.h"
#include "tools/standin/StderrLogger.h"

namespace {

// The defaults stand for each option not given on the command line. kUsage repeats them as text,
// so a changed default must be changed there too.
struct Options {
  std::string accountAddress = "127.0.0.1";
  int accountPort = 5141;
  std::string battleAddress = "127.0.0.1";
  int battlePort = 5140;
  std::string networkSettings = MMO::Network::DefaultNetworkSettingsPath().string();
  int matchSeconds = 300;
  int rulesObjectId = 0;
  int walkingBots = 0;
  int loginType = 0;
  bool failLogins = false;
  bool clockAtEntry = false;
  bool help = false;
};

const char kUsage[] =
    "usage: ferrowind-standin [options]\n"
    "  --account-address A   address the account stand-in listens on (127.0.0.1)\n"
    "  --account-port P      its port (5141)\n"
    "  --battle-address A    address the battle stand-in listens on and the join event names\n"
    "                        (127.0.0.1)\n"
    "  --battle-port P       its port (5140, the port clients dial)\n"
    "  --match-seconds S     length of a match before it ends with results (300)\n"
    "  --clock-at-entry      start the match clock at the first world entry\n"
    "  --rules-object-id N   scene-object id of the map's rule object, which rule events and\n"
    "                        the match state address (0)\n"
    "  --login-type T        answer every login with this login type: 0 logs in, -1, -2, -3\n"
    "                        or 777 refuse it (0)\n"
    "  --fail-logins         fail every login as an operation (a non-zero return code)\n"
    "  --walking-bots N      walking bots of team 1 patrolling beside the spawn points (0)\n"
    "  --network-settings F  the network settings with the connection key\n"
    "                        (content/data/network.json of the source tree)\n"
    "  --help                this text\n";

// A whole number from 0 to 65535 (ports, lengths, ids).
bool ParseSmallNumber(const std::string& text, int& out) {
  try {
    // Receives how many characters stoi consumed. It stops quietly at the first character that is
    // no digit, so "80x" gives 80 with 2 of 3 characters used and is refused.
    size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used != text.size() || value < 0 || value > 65535) return false;
    // Written only after every check passed, so a refused text leaves the default in place.
    out = value;
    return true;
  } catch (const std::exception&) {
    // stoi throws both for text without a number and for one too large for an int; either counts
    // as a bad value.
    return false;
  }
}

// Reads the arguments from left to right, a later option overriding an earlier one. On false,
// `error` holds the message and `options` may be partly filled.
bool Parse(int argc, char** argv, Options& options, std::string& error) {
  // Skips the program name in argv[0].
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The options without a value are handled first, so that they may stand last on the command
    // line.
    if (arg == "--help") {
      options.help = true;
      continue;
    }
    if (arg == "--fail-logins") {
      options.failLogins = true;
      continue;
    }
    if (arg == "--clock-at-entry") {
      options.clockAtEntry = true;
      continue;
    }
    // Whatever gets here needs a value, and none is left. The text only decides between two
    // messages.
    if (i + 1 >= args.size()) {
      error = arg == "--account-address" || arg == "--account-port" || arg == "--battle-address" ||
                      arg == "--battle-port" || arg == "--match-seconds" ||
                      arg == "--network-settings" || arg == "--login-type" ||
                      arg == "--walking-bots"
                  ? "missing value after " + arg
                  : "unknown option " + arg;
      return false;
    }
    // Steps over the value as well, so the loop goes on with the next option. With "--battle-port
    // 6000", i moves from the option to "6000" here and past it at the end of the pass.
    const std::string& value = args[++i];
    if (arg == "--account-address") {
      options.accountAddress = value;
    } else if (arg == "--battle-address") {
      options.battleAddress = value;
    } else if (arg == "--network-settings") {
      options.networkSettings = value;
    } else if (arg == "--account-port") {
      // The comma expression stores the message and then yields false as the result of Parse.
      if (!ParseSmallNumber(value, options.accountPort)) return error = "bad port " + value, false;
    } else if (arg == "--battle-port") {
      if (!ParseSmallNumber(value, options.battlePort)) return error = "bad port " + value, false;
    } else if (arg == "--match-seconds") {
      // The number check admits 0, but a match needs a length of at least one second.
      if (!ParseSmallNumber(value, options.matchSeconds) || options.matchSeconds == 0)
        return error = "bad match length " + value, false;
    } else if (arg == "--login-type") {
      // Compared as text because ParseSmallNumber refuses negative numbers. After this check stoi
      // can only meet one of the five listed values, so it cannot throw.
      if (value != "0" && value != "-1" && value != "-2" && value != "-3" && value != "777")
        return error = "bad login type " + value, false;
      options.loginType = std::stoi(value);
    } else if (arg == "--walking-bots") {
      if (!ParseSmallNumber(value, options.walkingBots) || options.walkingBots > 16)
        return error = "bad bot count " + value, false;
    } else if (arg == "--rules-object-id") {
      if (!ParseSmallNumber(value, options.rulesObjectId))
        return error = "bad object id " + value, false;
    } else {
      // Reached when an unknown option has another argument after it; an unknown one at the very
      // end is reported above.
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

}  // namespace

// Sets up logging, key and shared data, starts both servers and sleeps until a stop signal. The
// exit code is 2 for a bad command line, 1 when the key cannot be loaded or a server does not
// start, and 0 otherwise.
int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!Parse(argc, argv, options, error)) {
    std::fprintf(stderr, "ferrowind-standin: %s\n\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    // Requested help is a result and goes to standard output, while the usage after an error goes
    // to standard error.
    std::fputs(kUsage, stdout);
    return 0;
  }

  // The stop signals are taken by sigwait below; every thread made from here on blocks them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before the servers start their threads, because a thread inherits the mask of its
  // creator. In a thread with the signals unblocked, SIGINT would take its default action and end
  // the process without the orderly stop below.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  auto logger = base::New<standin::StderrLogger>();
  auto config = base::New<MMO::Network::NetConfig>();
  // Set before the library is initialized with this configuration.
  config->m_logger = logger;
  MMO::Network::NetCore::InitLibriry(config);

  std::string key;
  try {
    key = MMO::Network::LoadConnectionKey(options.networkSettings);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ferrowind-standin: %s\n", e.what());
    return 1;
  }

  // Both servers get the same ticket store, so a token issued at login can be found when the
  // client enters the battle.
  const auto tickets = std::make_shared<standin::Tickets>();
  const auto data = standin::MakeStandinData();

  standin::BattleSettings battleSettings;
  battleSettings.address = options.battleAddress;
  battleSettings.port = options.battlePort;
  battleSettings.connectionKey = key;
  battleSettings.tickets = tickets;
  battleSettings.data = data;
  battleSettings.matchSeconds = options.matchSeconds;
  battleSettings.clockAtFirstEntry = options.clockAtEntry;
  battleSettings.rulesObjectId = options.rulesObjectId;
  // Declared before the account server and therefore destroyed after it.
  standin::BattleStandin battle(battleSettings);

  standin::AccountSettings accountSettings;
  accountSettings.address = options.accountAddress;
  accountSettings.port = options.accountPort;
  accountSettings.connectionKey = key;
  // Clients are sent to the very address the battle server listens on.
  accountSettings.battleHost = options.battleAddress;
  accountSettings.tickets = tickets;
  accountSettings.data = data;
  accountSettings.loginType = static_cast<MMO::Common::ELoginType>(options.loginType);
  accountSettings.failLogins = options.failLogins;
  standin::AccountStandin account(accountSettings);

  // The battle server starts first; if it fails, the account server is not started at all. Both
  // are stopped either way, so Stop has to accept a server that never ran.
  if (!battle.Start() || !account.Start()) {
    account.Stop();
    battle.Stop();
    return 1;
  }
  // Walkers are placed only once both servers are up.
  standin::PlaceSpawnWalkers(battle.World(), options.walkingBots);
  logger->Info("ferrowind-standin running; SIGINT or SIGTERM stops it");

  int signal = 0;
  // Blocks the main thread until one of the two signals is pending; the servers work on their own
  // threads meanwhile.
  sigwait(&stopSignals, &signal);
  logger->Info(std::string("Stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
  // Logins end before the battle server they lead to goes down.
  account.Stop();
  battle.Stop();
  return 0;
}
