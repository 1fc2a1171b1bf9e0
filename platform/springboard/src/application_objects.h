#pragma once

// Making the home screen's application-side value objects: applications, process
// states, display items, app layouts and shortcut items. Each maker answers an owned
// object, or nil when its class is absent. Main thread only.

#include <cstddef>
#include <string>

#include "springboard_private.h"

namespace springboard_impl {

// An SBApplication for the installed app at this index of the model.
id make_application(std::size_t app_index);
// An SBApplicationProcessState answering isRunning YES until mark_process_ended.
id make_process_state();
void mark_process_ended(id process_state);
// An SBDisplayItem naming an app and its scene.
id make_display_item(id bundle_identifier, id unique_identifier);
// An SBAppLayout whose map holds the item under role 1 (the primary role); an empty
// map for a nil item.
id make_app_layout(id display_item);
// An SBSApplicationShortcutItem.
id make_shortcut_item(id title, id bundle_identifier_to_launch, id type);
// An item's title and type as text, read from its storage; false for another object.
bool read_shortcut_item(id item, std::string* title, std::string* type);

}  // namespace springboard_impl
