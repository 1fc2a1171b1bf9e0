// SBSApplicationShortcutItem: a plain value record of a quick-action item, its
// localized title, the bundle identifier to launch and its type. Strings are copied
// when set.

#include "application_objects.h"

namespace springboard_impl {

namespace {

// Storage behind the three accessor pairs. A setter given nil or a non-string clears its field, as
// copied_string answers nil for both.
struct ShortcutItemState {
    Ref<> localized_title;
    Ref<> bundle_identifier_to_launch;
    Ref<> type;
};
objc::IvarBlock<ShortcutItemState> s_storage;

// The getters answer the stored string without retaining it, so a caller that needs it past the
// next set must retain it.
id localized_title(id self, SEL) { return s_storage(self).localized_title.get(); }
void set_localized_title(id self, SEL, id value) { s_storage(self).localized_title = copied_string(value); }
id bundle_identifier_to_launch(id self, SEL) { return s_storage(self).bundle_identifier_to_launch.get(); }
void set_bundle_identifier_to_launch(id self, SEL, id value) {
    s_storage(self).bundle_identifier_to_launch = copied_string(value);
}
id type(id self, SEL) { return s_storage(self).type.get(); }
void set_type(id self, SEL, id value) { s_storage(self).type = copied_string(value); }

}  // namespace

// Fills the item through its setter messages, so the strings are copied and a replaced setter runs
// here too. The caller owns the result.
id make_shortcut_item(id title, id bundle_identifier_to_launch, id type) {
    id item = make_owned(classes().shortcut_item);
    if (!item) return nil;
    objc::send(item, "setLocalizedTitle:"_sel, title);
    objc::send(item, "setBundleIdentifierToLaunch:"_sel, bundle_identifier_to_launch);
    objc::send(item, "setType:"_sel, type);
    return item;
}

// Reads the storage directly, so a replaced getter does not affect the result. The kind test comes
// first because the storage lookup assumes an item of this class. On false both outputs are left
// untouched.
bool read_shortcut_item(id item, std::string* title, std::string* type) {
    if (!is_kind(item, classes().shortcut_item)) return false;
    *title = text_of(s_storage(item).localized_title.get());
    *type = text_of(s_storage(item).type.get());
    return true;
}

void register_shortcut_item(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("NSObject"), "SBSApplicationShortcutItem");
    if (!cls) return;
    // Storage has to be added before end_class, since the runtime accepts new ivars only until a
    // class is registered.
    s_storage.add_to(cls);
    objc::add_method(cls, "localizedTitle"_sel, &localized_title, "@@:");
    objc::add_method(cls, "setLocalizedTitle:"_sel, &set_localized_title, "v@:@");
    objc::add_method(cls, "bundleIdentifierToLaunch"_sel, &bundle_identifier_to_launch, "@@:");
    objc::add_method(cls, "setBundleIdentifierToLaunch:"_sel, &set_bundle_identifier_to_launch, "v@:@");
    objc::add_method(cls, "type"_sel, &type, "@@:");
    objc::add_method(cls, "setType:"_sel, &set_type, "v@:@");
    end_class(cls);
    classes().shortcut_item = cls;
}

}  // namespace springboard_impl
