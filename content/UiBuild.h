#pragma once
// Small builders for the screens' editor layout: a screen canvas with its event system, panels,
// labels and buttons placed as rectangles anchored at the parent's lower left corner.

#include <functional>
#include <string>

#include "engine/Controls.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"
#include "engine/Rect.h"
#include "engine/RectTransform.h"

namespace content::ui {

// A screen canvas with a ray caster, and an event system beside it when the scene has none.
engine::Ref<engine::RectTransform> MakeCanvas(const std::string& name, int order = 0);
engine::Ref<engine::RectTransform> MakeRect(const std::string& name,
                                            const engine::Ref<engine::RectTransform>& parent,
                                            const engine::Rect& r);
// A panel with an image (a ray target, so it covers what lies below), inactive when `shown` is
// false.
engine::Ref<engine::RectTransform> MakePanel(const std::string& name,
                                             const engine::Ref<engine::RectTransform>& parent,
                                             const engine::Rect& r, bool shown);
engine::Ref<engine::Text> MakeLabel(const std::string& name,
                                    const engine::Ref<engine::RectTransform>& parent,
                                    const engine::Rect& r, const std::string& text = "");
// A button with an image and a label "Text" under it; `onClick` is added to its click event.
engine::Ref<engine::Button> MakeButton(const std::string& name,
                                       const engine::Ref<engine::RectTransform>& parent,
                                       const engine::Rect& r, const std::string& caption,
                                       std::function<void()> onClick = {});

}  // namespace content::ui
