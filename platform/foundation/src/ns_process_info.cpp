// NSProcessInfo: the running system's version, from the simulated device.

#include "Foundation/NSProcessInfo.h"

#include "foundation_classes.h"
#include "platform/os_version.h"

using namespace objc::literals;

namespace foundation {

namespace {

// Answers version questions through one shared object that holds no data of its own. Both instance
// methods ask the device layer on each call, so nothing is cached here.
id process_info(id cls, SEL) {
    // Lives for the process, as on the platform.
    static id info = objc::send<id>(objc::send<id>(cls, "alloc"_sel), "init"_sel);
    return info;
}

NSOperatingSystemVersion operating_system_version(id, SEL) {
    device::OSVersion version = device::os_version();
    return {version.major, version.minor, version.patch};
}

BOOL at_least(id, SEL, NSOperatingSystemVersion wanted) {
    // The comparison is left to the device layer, so this answer and operatingSystemVersion rest
    // on the same source.
    return device::os_version_at_least({wanted.majorVersion, wanted.minorVersion, wanted.patchVersion});
}

}  // namespace

void register_process_info() {
    Class cls = objc_allocateClassPair(objc_getClass("NSObject"), "NSProcessInfo", 0);
    objc::add_class_method(cls, "processInfo"_sel, &process_info);
    objc::add_method(cls, "operatingSystemVersion"_sel, &operating_system_version);
    objc::add_method(cls, "isOperatingSystemAtLeastVersion:"_sel, &at_least);
    objc_registerClassPair(cls);
}

}  // namespace foundation
