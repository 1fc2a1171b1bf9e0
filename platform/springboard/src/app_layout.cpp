// SBAppLayout: what a switcher card stands for, a map from layout role (an NSNumber)
// to display item, kept in _rolesToLayoutItemsMap. Up to 13.x the layout answers
// rolesToLayoutItemsMap; from 14.0 it keeps the ivar but has no getter.

#include "application_objects.h"
#include "model.h"

namespace springboard_impl {

namespace {

constexpr long primary_role = 1;

struct AppLayoutState {
    Ref<> roles_to_layout_items_map;  // NSDictionary, never nil once made
};
objc::IvarBlock<AppLayoutState> s_storage;

id roles_to_layout_items_map(id self, SEL) { return s_storage(self).roles_to_layout_items_map.get(); }

// One layout for the process, with no items.
id home_screen_app_layout(id, SEL) {
    Model& m = model();
    if (!m.home_screen_layout) m.home_screen_layout = adopt(make_app_layout(nil));
    return m.home_screen_layout.get();
}

}  // namespace

id make_app_layout(id display_item) {
    id layout = make_owned(classes().app_layout);
    if (!layout) return nil;
    s_storage(layout).roles_to_layout_items_map =
        display_item ? ns::dictionary({{ns::integer(primary_role), display_item}}) : ns::dictionary();
    return layout;
}

void register_app_layout(const VersionTraits& traits) {
    Class cls = begin_class(objc_getClass("NSObject"), "SBAppLayout");
    if (!cls) return;
    s_storage.add_to(cls);
    s_storage.expose(cls, "_rolesToLayoutItemsMap", &AppLayoutState::roles_to_layout_items_map);
    if (!traits.has(Difference::app_layout_map_without_getter))
        objc::add_method(cls, "rolesToLayoutItemsMap"_sel, &roles_to_layout_items_map, "@@:");
    objc::add_class_method(cls, "homeScreenAppLayout"_sel, &home_screen_app_layout, "@@:");
    end_class(cls);
    classes().app_layout = cls;
}

}  // namespace springboard_impl
