#pragma once
// The event catalogue: every event record, by code.

#include "protocol/events/AccountEvents.h"
#include "protocol/events/BattleEvents.h"
#include "protocol/events/EventEnums.h"
#include "protocol/events/ItemEvents.h"
#include "protocol/events/SceneEvents.h"
#include "protocol/events/ServerEvents.h"
