#pragma once
// The UI kit: rectangles, canvases, graphics, controls, layout and the event system.

#include "engine/Canvas.h"
#include "engine/Controls.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Layout.h"
#include "engine/RectTransform.h"
#include "engine/UiEvent.h"
