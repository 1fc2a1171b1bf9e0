#pragma once

// Host control of the booted device: what the system, the user's hands and the
// apps' processes do to the home screen, driven by the simulator and by tests.
//
// Each call is one main-queue turn (dispatch_control::run_as_turn), or part of the
// current one when made inside a turn, so that UIKit lays out and the autorelease
// pool drains at its end. Changes that the home screen makes through its own
// classes are sent as messages, so methods that a loaded library replaced run:
// layer changes send `_setLayers:`, settings changes send
// `updateSettings:withTransitionContext:completion:`, switcher cards are made with
// `initWithFrame:`. Calls before boot() do nothing and answer false or nothing.
//
// Touches are not here: they go through UIKit's touch API (uikit_control.h) at the
// screen rectangles that device_readout.h exposes (icons, cards, menu rows).
//
// Thread rule: main thread only.

#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "platform/export.h"
#include "springboard/device.h"

namespace springboard {

// ---- Scenes ------------------------------------------------------------------
// Adds a scene under a chosen identifier for a bundle (installed or not; an app's
// own settings apply when it is installed), last in the table's key order, and sets
// its layers. False when the identifier is empty or already in the table, or the
// scene classes are absent.
PLATFORM_API bool add_scene(const std::string& bundle_identifier, const std::string& scene_identifier);
// Gives the scene new layer objects of these kinds through `_setLayers:`. False for
// an identifier not in the table.
PLATFORM_API bool set_scene_layers(const std::string& scene_identifier, const std::vector<LayerKind>& kinds);
// The system changing a scene's frame (finite, positive size) or interface
// orientation (1 to 4) through a settings update. False when the scene is not in
// the table or the value is unsound.
PLATFORM_API bool set_scene_frame(const std::string& scene_identifier, CGRect frame);
PLATFORM_API bool set_scene_orientation(const std::string& scene_identifier, long orientation);

// ---- Processes ---------------------------------------------------------------
// Starts the app's process as `launchApplicationWithIdentifier:suspended:` does (sent
// as that message to the shared application). False when the app is not installed.
PLATFORM_API bool launch_app(const std::string& bundle_identifier, bool suspended);
// Ends the app's process: it has no process state any more, a launch still waiting
// for its scene is abandoned, and its scenes leave the table, their layers set to
// none. False when the app is not installed or not running.
PLATFORM_API bool terminate_app(const std::string& bundle_identifier);

// ---- Orientation -------------------------------------------------------------
// Turns the device (UIKit device orientation 0 to 6). The status bar follows to the
// matching interface orientation for portrait and the two landscapes, and on a pad
// for upside down too; face up, face down and unknown leave it.
PLATFORM_API void turn_device(long orientation);
PLATFORM_API void set_status_bar_orientation(long orientation);

// ---- The app switcher ----------------------------------------------------------
// Shows the switcher with one card per app that has run since boot, most recently
// launched first. False when it is already open, or its classes are absent.
PLATFORM_API bool open_switcher();
// Closes it as the controller's dismissal does; the cards leave the view tree and
// are freed once nothing else holds them.
PLATFORM_API void close_switcher();

// ---- The home screen's quick-action menu --------------------------------------
// Closes the menu if it is open (a tap elsewhere does the same).
PLATFORM_API void close_quick_action_menu();

}  // namespace springboard
