// FBSceneWorkspace (15.0 and later): where the scene manager keeps the scene table,
// in the ivar _allScenesByID. Older systems have no such class.

#include "model.h"
#include "springboard_private.h"

namespace springboard_impl {

namespace {

struct WorkspaceState {
    Ref<> all_scenes_by_id;  // the device's scene table
};
objc::IvarBlock<WorkspaceState> s_storage;

id all_scenes(id self, SEL) {
    id table = s_storage(self).all_scenes_by_id.get();
    return table ? objc::send<id>(table, "allValues"_sel) : nil;
}

}  // namespace

void register_scene_workspace(const VersionTraits& traits) {
    if (!traits.has(Difference::scene_table_in_workspace)) return;
    Class cls = begin_class(objc_getClass("NSObject"), "FBSceneWorkspace");
    if (!cls) return;
    s_storage.add_to(cls);
    s_storage.expose(cls, "_allScenesByID", &WorkspaceState::all_scenes_by_id);
    objc::add_method(cls, "allScenes"_sel, &all_scenes, "@@:");
    end_class(cls);
    classes().scene_workspace = cls;
}

// Made by the boot: a workspace holding the device's table.
id make_scene_workspace() {
    id workspace = make_owned(classes().scene_workspace);
    if (workspace) s_storage(workspace).all_scenes_by_id = model().scene_table;
    return workspace;
}

}  // namespace springboard_impl
