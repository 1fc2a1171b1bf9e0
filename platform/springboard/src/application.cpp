// SBApplication: an installed app, with its bundle identifier, display name, the
// state of its process (nil while none runs) and the system's own answer to
// isMedusaCapable.

#include "application_objects.h"
#include "model.h"

namespace springboard_impl {

namespace {

struct ApplicationState {
    std::size_t app_index = 0;
};
objc::IvarBlock<ApplicationState> s_storage;

const AppRecord& record(id self) { return model().apps[s_storage(self).app_index]; }

id bundle_identifier(id self, SEL) { return record(self).bundle_identifier.get(); }
id display_name(id self, SEL) { return record(self).display_name.get(); }
id process_state(id self, SEL) { return record(self).process_state.get(); }
BOOL is_medusa_capable(id self, SEL) { return record(self).config.medusa_capable; }

}  // namespace

id make_application(std::size_t app_index) {
    id application = make_owned(classes().application);
    if (application) s_storage(application).app_index = app_index;
    return application;
}

void register_application(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("NSObject"), "SBApplication");
    if (!cls) return;
    s_storage.add_to(cls);
    objc::add_method(cls, "bundleIdentifier"_sel, &bundle_identifier, "@@:");
    objc::add_method(cls, "displayName"_sel, &display_name, "@@:");
    objc::add_method(cls, "processState"_sel, &process_state, "@@:");
    objc::add_method(cls, "isMedusaCapable"_sel, &is_medusa_capable, "B@:");
    end_class(cls);
    classes().application = cls;
}

}  // namespace springboard_impl
