/*
 * Defines the process-wide local-game flag, which starts out false.
 */
#include "client/NetSettings.h"

bool NetSettings::IsLocalGame = false;
