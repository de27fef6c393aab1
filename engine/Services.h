#pragma once
// All the injectable services at once.

namespace engine {

// Installs the headless default of every service: fixed clock, seeded random source, in-memory
// preference store, remote settings and analytics, the headless device, quality level and audio
// listener. The log hub's listeners and sink are left as they are.
void ResetServices();

}  // namespace engine
