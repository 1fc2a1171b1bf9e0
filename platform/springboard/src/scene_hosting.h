#pragma once

// What the host reads of the scene-hosting views. Main thread only.

#include "springboard_private.h"

namespace springboard_impl {

// The layer a layer-host view shows (borrowed), or nil for any other view.
id host_view_layer(id view);
// Whether a _UISceneLayerHostContainerView has been invalidated; NO for other views.
bool container_is_invalidated(id view);

}  // namespace springboard_impl
