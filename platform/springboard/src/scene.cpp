// FBScene: an app's scene, with its identifier, its settings and its layer manager.
//
// Settings change only through an update: the scene applies the frame, orientation
// and foreground flag of the settings object it is handed. Up to 14.x the scene's
// own settings object is its _mutableSettings, which a caller may write (the
// one-byte _foreground) and hand back; from 15.0 there is no such ivar and callers
// hand back a mutable copy, with the two-argument update as well. `settings` answers
// an immutable copy of what the scene last applied, on every version, as FrontBoard
// does: changing a scene takes a mutable copy and an update.
//
// An update is the scene's to act on, on its own schedule: the values are taken
// when it is sent and applied on a later main-queue turn, the device's scene
// response delay later; its completion then runs with YES when they were applied.

#include <cmath>
#include <optional>
#include <utility>

#include "dispatch/dispatch.h"
#include "model.h"
#include "scene_objects.h"

namespace springboard_impl {

namespace {

objc::IvarBlock<SceneState> s_storage;

id identifier(id self, SEL) { return s_storage(self).identifier.get(); }
id settings(id self, SEL) {
    SceneState& state = s_storage(self);
    if (!state.settings) return nil;
    return objc_autorelease(make_scene_settings(classes().scene_settings, state.applied));
}
id layer_manager(id self, SEL) { return s_storage(self).layer_manager.get(); }

id mutable_settings(id self, SEL) {
    id own = s_storage(self).settings.get();
    if (!own) return nil;
    return objc_autorelease(make_scene_settings(classes().mutable_scene_settings, scene_settings_state(own)));
}

void update_settings(id self, SEL, id new_settings, id, Block<void(BOOL)> completion) {
    schedule_scene_update(self, new_settings, completion);
}

void update_settings_two(id self, SEL, id new_settings, id) { schedule_scene_update(self, new_settings, {}); }

bool sound_frame(CGRect frame) {
    return std::isfinite(frame.origin.x) && std::isfinite(frame.origin.y) && std::isfinite(frame.size.width) &&
           std::isfinite(frame.size.height) && frame.size.width > 0 && frame.size.height > 0;
}

}  // namespace

SceneState& scene_state(id scene) { return s_storage(scene); }

const SceneSettingsState& applied_settings(id scene) { return s_storage(scene).applied; }

namespace {

std::optional<SceneSettingsState> read_scene_settings(id scene, id new_settings) {
    if (!is_kind(scene, classes().scene) || !is_kind(new_settings, classes().scene_settings)) return std::nullopt;
    if (!s_storage(scene).settings) return std::nullopt;
    // Read through the getters: the object handed in may be of a subclass.
    SceneSettingsState values;
    values.frame = objc::send<CGRect>(new_settings, "frame"_sel);
    values.interface_orientation = objc::send<long>(new_settings, "interfaceOrientation"_sel);
    values.foreground = objc::send<BOOL>(new_settings, "isForeground"_sel);
    return values;
}

bool g_updates_at_once = false;

}  // namespace

SceneUpdatesAtOnce::SceneUpdatesAtOnce() : m_previous(std::exchange(g_updates_at_once, true)) {}
SceneUpdatesAtOnce::~SceneUpdatesAtOnce() { g_updates_at_once = m_previous; }

void schedule_scene_update(id scene, id new_settings, const Block<void(BOOL)>& completion) {
    std::optional<SceneSettingsState> values = read_scene_settings(scene, new_settings);
    if (g_updates_at_once) {
        const bool applied = values && apply_scene_values(scene, *values);
        if (completion) dispatch_async(dispatch_get_main_queue(), [completion, applied] { completion(applied); });
        return;
    }
    // Not kept alive by the update: a scene freed meanwhile applies nothing.
    WeakRef<objc_object> target(values ? scene : nil);
    const auto delay = static_cast<std::int64_t>(model().config.scene_response_delay_ns);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, delay), dispatch_get_main_queue(), [target, values, completion] {
        AutoreleasePool pool;
        Ref<> kept(target.get());
        const bool applied = kept && values && apply_scene_values(kept, *values);
        if (completion) completion(applied);
    });
}

bool apply_scene_values(id scene, const SceneSettingsState& values) {
    SceneState& state = s_storage(scene);
    if (!state.settings) return false;
    const bool foreground = values.foreground;
    // An unsound frame or orientation would reach every view that hosts the scene;
    // the scene keeps its current one instead.
    SceneSettingsState& applied = state.applied;
    if (sound_frame(values.frame)) applied.frame = values.frame;
    if (values.interface_orientation >= 1 && values.interface_orientation <= 4)
        applied.interface_orientation = values.interface_orientation;
    const bool was_foreground = applied.foreground;
    applied.foreground = foreground;
    scene_settings_state(state.settings) = applied;
    ++state.update_count;
    if (foreground != was_foreground) model().logs.transitions.push({state.identifier_text, foreground, now_ns()});
    return true;
}

void register_scene(const VersionTraits& traits) {
    Class cls = begin_class(objc_getClass("NSObject"), "FBScene");
    if (!cls) return;
    s_storage.add_to(cls);
    if (!traits.has(Difference::settings_through_copies))
        s_storage.expose(cls, "_mutableSettings", &SceneState::settings);
    objc::add_method(cls, "identifier"_sel, &identifier, "@@:");
    objc::add_method(cls, "settings"_sel, &settings, "@@:");
    objc::add_method(cls, "mutableSettings"_sel, &mutable_settings, "@@:");
    objc::add_method(cls, "layerManager"_sel, &layer_manager, "@@:");
    objc::add_method(cls, "updateSettings:withTransitionContext:completion:"_sel, &update_settings,
                     "v@:@@@?<v@?B>");
    if (traits.has(Difference::settings_through_copies))
        objc::add_method(cls, "updateSettings:withTransitionContext:"_sel, &update_settings_two, "v@:@@");
    end_class(cls);
    classes().scene = cls;
}

}  // namespace springboard_impl
