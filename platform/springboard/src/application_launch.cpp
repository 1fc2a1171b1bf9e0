// The category on UIApplication through which the home screen launches apps:
// launchApplicationWithIdentifier:suspended: starts the app's process; its scene
// appears after the app's launch time, on the main queue. YES when the app is
// installed.

#include "model.h"
#include "processes.h"
#include "springboard_private.h"

namespace springboard_impl {

namespace {

BOOL launch_application(id, SEL, id bundle_identifier, BOOL suspended) {
    AppRecord* app = find_app(bundle_identifier);
    return app ? launch(*app, suspended) : NO;
}

}  // namespace

void add_application_launch_category() {
    objc::add_method(objc_getClass("UIApplication"), "launchApplicationWithIdentifier:suspended:"_sel,
                     &launch_application, "B@:@B");
}

}  // namespace springboard_impl
