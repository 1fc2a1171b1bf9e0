// SBDisplayItem: one item of an app layout, naming an app (bundleIdentifier) and its
// scene (uniqueIdentifier, the scene identifier).

#include "application_objects.h"

namespace springboard_impl {

namespace {

struct DisplayItemState {
    Ref<> bundle_identifier;
    Ref<> unique_identifier;
};
objc::IvarBlock<DisplayItemState> s_storage;

id bundle_identifier(id self, SEL) { return s_storage(self).bundle_identifier.get(); }
id unique_identifier(id self, SEL) { return s_storage(self).unique_identifier.get(); }
// Every item here is an application's (type 0).
long type(id, SEL) { return 0; }

}  // namespace

id make_display_item(id bundle_identifier, id unique_identifier) {
    id item = make_owned(classes().display_item);
    if (!item) return nil;
    s_storage(item).bundle_identifier = copied_string(bundle_identifier);
    s_storage(item).unique_identifier = copied_string(unique_identifier);
    return item;
}

void register_display_item(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("NSObject"), "SBDisplayItem");
    if (!cls) return;
    s_storage.add_to(cls);
    objc::add_method(cls, "bundleIdentifier"_sel, &bundle_identifier, "@@:");
    objc::add_method(cls, "uniqueIdentifier"_sel, &unique_identifier, "@@:");
    objc::add_method(cls, "type"_sel, &type, "q@:");
    end_class(cls);
    classes().display_item = cls;
}

}  // namespace springboard_impl
