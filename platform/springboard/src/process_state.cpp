// SBApplicationProcessState: the state of one run of an app's process. The object
// of a process that has ended answers isRunning NO; a new launch gets a new object.

#include "application_objects.h"

namespace springboard_impl {

namespace {

struct ProcessState {
    bool running = true;
};
objc::IvarBlock<ProcessState> s_storage;

BOOL is_running(id self, SEL) { return s_storage(self).running; }

}  // namespace

id make_process_state() { return make_owned(classes().process_state); }

void mark_process_ended(id process_state) {
    if (is_kind(process_state, classes().process_state)) s_storage(process_state).running = false;
}

void register_process_state(const VersionTraits&) {
    Class cls = begin_class(objc_getClass("NSObject"), "SBApplicationProcessState");
    if (!cls) return;
    s_storage.add_to(cls);
    objc::add_method(cls, "isRunning"_sel, &is_running, "B@:");
    end_class(cls);
    classes().process_state = cls;
}

}  // namespace springboard_impl
