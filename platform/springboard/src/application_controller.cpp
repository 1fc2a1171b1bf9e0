// SBApplicationController: the process's one register of installed apps.

#include "application_objects.h"
#include "model.h"

namespace springboard_impl {

namespace {

// Filled by boot once the library loader has returned; code that asks while libraries load gets
// nil.
id shared_instance(id, SEL) { return model().application_controller.get(); }

// find_app searches the model's records; an identifier with no record gives a null pointer,
// answered as nil.
id application_with_bundle_identifier(id, SEL, id bundle_identifier) {
    AppRecord* app = find_app(bundle_identifier);
    return app ? app->application.get() : nil;
}

// Immutable, as the platform's list is.
id all_applications(id, SEL) {
    // The applications come in the configuration's order, since boot appends the records in that
    // order. take() gives up the new array's ownership and objc_autorelease passes it on, so the
    // caller must retain the array to keep it.
    std::vector<id> applications;
    for (const AppRecord& app : model().apps) applications.push_back(app.application.get());
    return objc_autorelease(ns::array_of(applications).take());
}

}  // namespace

void register_application_controller(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("NSObject"), "SBApplicationController");
    if (!cls) return;
    objc::add_class_method(cls, "sharedInstance"_sel, &shared_instance, "@@:");
    objc::add_method(cls, "applicationWithBundleIdentifier:"_sel, &application_with_bundle_identifier, "@@:@");
    objc::add_method(cls, "allApplications"_sel, &all_applications, "@@:");
    end_class(cls);
    classes().application_controller = cls;
}

}  // namespace springboard_impl
