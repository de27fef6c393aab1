/*
 * Forwards each message to the engine log at the matching level, filling in placeholders first in
 * the format forms.
 */
#include "foundation/NetworkLogger.h"

#include "engine/Debug.h"

// The text is not treated as a format, so braces in it are logged as they stand.
void NetworkLogger::Info(const std::string& message) {
  engine::Debug::Log(message);
}

void NetworkLogger::InfoFormat(std::string_view format, const std::vector<base::FormatArg>& args) {
  // The text is built before the log call, so a format error leaves no line.
  engine::Debug::Log(base::FormatComposite(format, args));
}

void NetworkLogger::Error(const std::string& message) {
  engine::Debug::LogError(message);
}

void NetworkLogger::ErrorFormat(std::string_view format, const std::vector<base::FormatArg>& args) {
  engine::Debug::LogError(base::FormatComposite(format, args));
}

void NetworkLogger::Warn(const std::string& message) {
  engine::Debug::LogWarning(message);
}

void NetworkLogger::WarnFormat(std::string_view format, const std::vector<base::FormatArg>& args) {
  engine::Debug::LogWarning(base::FormatComposite(format, args));
}
