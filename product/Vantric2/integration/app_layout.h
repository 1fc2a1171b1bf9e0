#pragma once

// Methods added to the home screen's app layout (SBAppLayout) that name the app and
// the scene a switcher card stands for: the bundle identifier and the unique
// identifier of the layout's first item, in the order the layout's map lists its
// values. nil when the map is missing or empty. Main thread only.

#include "objc/objc.h"

namespace integration {

id app_layout_bundle_identifier(id self, SEL);
id app_layout_scene_identifier(id self, SEL);

}  // namespace integration
