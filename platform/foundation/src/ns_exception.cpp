/*
 * Turns a Foundation exception into a fatal stop by joining name and reason into one message for
 * platform::fatal; nothing is thrown, so a catch block has no effect.
 */
#include "Foundation/NSException.h"

#include "objc/runtime.h"
#include "platform/fatal.h"

namespace ns {

void raise(std::string_view name, std::string_view reason) {
    std::string message = "*** Terminating app due to uncaught exception '";
    message.append(name).append("', reason: '").append(reason).append("'");
    platform::fatal("Foundation", message);
}

std::string method_description(id receiver, SEL selector) {
    // The class of a class object is a metaclass, which separates "+[NSArray arrayWithObject:]"
    // from "-[NSArray objectAtIndex:]".
    const bool is_class = receiver && class_isMetaClass(object_getClass(receiver));
    const char* cls = receiver ? class_getName(object_getClass(receiver)) : "nil";
    return std::string(is_class ? "+[" : "-[") + cls + " " + sel_getName(selector) + "]";
}

}  // namespace ns
