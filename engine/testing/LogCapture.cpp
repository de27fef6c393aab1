/*
 * Collects log entries through a Debug listener that lives as long as the object. The queries all
 * read through Entries(), so each first pulls in the entries still pending.
 */
#include "engine/testing/LogCapture.h"

namespace engine::testing {

LogCapture::LogCapture(bool muteSink) : m_sinkWasEnabled(Debug::SinkEnabled()) {
  // The listener captures this, so it must be removed before the object goes; the destructor does
  // that first.
  m_token = Debug::AddListener(
      [this](const std::string& message, const std::string& stackTrace, LogType type) {
        m_entries.push_back(Entry{message, stackTrace, type});
      });
  if (muteSink) Debug::SetSinkEnabled(false);
}

LogCapture::~LogCapture() {
  Debug::RemoveListener(m_token);
  // Restores the state found at construction instead of switching the sink on, so an inner capture
  // leaves an outer one's muting in place.
  Debug::SetSinkEnabled(m_sinkWasEnabled);
}

const std::vector<LogCapture::Entry>& LogCapture::Entries() {
  Debug::DeliverPending();
  return m_entries;
}

std::vector<std::string> LogCapture::Messages(LogType type) {
  std::vector<std::string> out;
  for (const Entry& e : Entries())
    if (e.type == type) out.push_back(e.message);
  return out;
}

int LogCapture::Count(LogType type) {
  return static_cast<int>(Messages(type).size());
}

bool LogCapture::Contains(std::string_view text) {
  for (const Entry& e : Entries())
    if (e.message.find(text) != std::string::npos || e.stackTrace.find(text) != std::string::npos)
      return true;
  return false;
}

std::string LogCapture::AllText() {
  std::string out;
  for (const Entry& e : Entries()) {
    out += e.message;
    out += '\n';
    if (!e.stackTrace.empty()) {
      out += e.stackTrace;
      out += '\n';
    }
  }
  return out;
}

}  // namespace engine::testing
