// FBSceneManager: the process's one scene manager. Up to 14.x it holds the scene
// table itself in _scenesByID; from 15.0 it holds an FBSceneWorkspace in
// _workspace, whose _allScenesByID is the table. The table is the device's: keys in
// the order the scenes were created.

#include "model.h"
#include "springboard_private.h"

namespace springboard_impl {

namespace {

struct ManagerState {
    Ref<> scenes_by_id;  // up to 14.x
    Ref<> workspace;     // 15.0 and later
};
objc::IvarBlock<ManagerState> s_storage;

id shared_instance(id, SEL) { return model().scene_manager.get(); }

id scene_with_identifier(id, SEL, id identifier) {
    if (!ns::is_string(identifier) || !model().scene_table) return nil;
    return objc::send<id>(model().scene_table.get(), "objectForKey:"_sel, identifier);
}

}  // namespace

id make_scene_workspace();

void register_scene_manager(const VersionTraits& traits) {
    Class cls = begin_class(objc_getClass("NSObject"), "FBSceneManager");
    if (!cls) return;
    s_storage.add_to(cls);
    if (traits.has(Difference::scene_table_in_workspace))
        s_storage.expose(cls, "_workspace", &ManagerState::workspace);
    else
        s_storage.expose(cls, "_scenesByID", &ManagerState::scenes_by_id);
    objc::add_class_method(cls, "sharedInstance"_sel, &shared_instance, "@@:");
    objc::add_method(cls, "sceneWithIdentifier:"_sel, &scene_with_identifier, "@@:@");
    end_class(cls);
    classes().scene_manager = cls;
}

// Made by the boot, after the table.
id make_scene_manager(const VersionTraits& traits) {
    id manager = make_owned(classes().scene_manager);
    if (!manager) return nil;
    if (traits.has(Difference::scene_table_in_workspace))
        s_storage(manager).workspace = adopt(make_scene_workspace());
    else
        s_storage(manager).scenes_by_id = model().scene_table;
    return manager;
}

}  // namespace springboard_impl
