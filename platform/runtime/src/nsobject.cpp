// The root class. Registered when the runtime image loads, before any image that
// links the runtime runs its own initialisers.

#include "class_data.h"

using namespace objc::literals;

namespace {

// A class method's receiver is the class object, so self is the class to instantiate. The new
// instance's reference count starts at 1.
id alloc(id self, SEL) { return class_createInstance(reinterpret_cast<Class>(self), 0); }
id new_instance(id self, SEL) {
    // Both steps are message sends, not direct calls, so a subclass's own alloc or init runs. What
    // init answers is returned, as it may be another object or nil.
    id object = objc::send<id>(self, "alloc"_sel);
    return objc::send<id>(object, "init"_sel);
}
Class class_of_class(id self, SEL) { return reinterpret_cast<Class>(self); }
void class_noop(id, SEL) {}
BOOL instances_respond(id self, SEL, SEL sel) { return class_respondsToSelector(reinterpret_cast<Class>(self), sel); }
Class superclass_of_class(id self, SEL) { return class_getSuperclass(reinterpret_cast<Class>(self)); }

id init(id self, SEL) { return self; }
// Frees the object's memory, so an overriding dealloc must reach this one last and leave self
// alone afterwards.
void dealloc(id self, SEL) { object_dispose(self); }
// A class object answers itself; an instance its class.
Class class_of(id self, SEL) {
    // An instance's isa is an ordinary class and a class object's is a metaclass, which tells the
    // two kinds of receiver apart.
    Class cls = object_getClass(self);
    return class_isMetaClass(cls) ? reinterpret_cast<Class>(self) : cls;
}
Class superclass_of(id self, SEL) { return class_getSuperclass(class_of(self, nullptr)); }
id self_of(id self, SEL) { return self; }
BOOL is_kind_of(id self, SEL, Class other) {
    // Starts at the receiver's own class, so that class matches too; a nil other never does,
    // because the loop stops at nil.
    for (Class c = object_getClass(self); c; c = class_getSuperclass(c))
        if (c == other) return YES;
    return NO;
}
BOOL is_member_of(id self, SEL, Class other) { return object_getClass(self) == other; }
// For a class object this asks the metaclass, and so about class methods; instances_respond asks
// the class itself about instance methods.
BOOL responds_to(id self, SEL, SEL sel) { return class_respondsToSelector(object_getClass(self), sel); }
BOOL is_equal(id self, SEL, id other) { return self == other; }
// Agrees with is_equal, which compares addresses: an object at 0x1230 hashes to 0x123. A subclass
// that redefines equality must redefine this too.
unsigned long hash(id self, SEL) { return reinterpret_cast<unsigned long>(self) >> 4; }
id retain(id self, SEL) { return objc_retain(self); }
void release(id self, SEL) { objc_release(self); }
id autorelease(id self, SEL) { return objc_autorelease(self); }
unsigned long retain_count(id self, SEL) { return static_cast<unsigned long>(objc_retainCount(self)); }
// Nothing is added unless a subclass says otherwise.
BOOL resolve_nothing(id, SEL, SEL) { return NO; }
// What a send of an unknown selector ends in; a class may send it itself for a
// method it means not to have.
void does_not_recognize(id self, SEL, SEL sel) { objc::detail::unrecognized_selector(object_getClass(self), sel); }

// Lower numbers run first and those up to 100 are reserved, so 101 puts this ahead of the image's
// ordinary static initialisers.
__attribute__((constructor(101))) void register_root_class() {
    Class cls = objc_allocateClassPair(nullptr, "NSObject", 0);
    objc::add_class_method(cls, "alloc"_sel, &alloc);
    objc::add_class_method(cls, "new"_sel, &new_instance);
    objc::add_class_method(cls, "class"_sel, &class_of_class);
    objc::add_class_method(cls, "superclass"_sel, &superclass_of_class);
    objc::add_class_method(cls, "initialize"_sel, &class_noop);
    objc::add_class_method(cls, "instancesRespondToSelector:"_sel, &instances_respond);
    objc::add_class_method(cls, "resolveInstanceMethod:"_sel, &resolve_nothing);
    objc::add_class_method(cls, "resolveClassMethod:"_sel, &resolve_nothing);
    objc::add_class_method(cls, "doesNotRecognizeSelector:"_sel, &does_not_recognize);
    objc::add_method(cls, "init"_sel, &init);
    objc::add_method(cls, "dealloc"_sel, &dealloc);
    objc::add_method(cls, "class"_sel, &class_of);
    objc::add_method(cls, "superclass"_sel, &superclass_of);
    objc::add_method(cls, "self"_sel, &self_of);
    objc::add_method(cls, "isKindOfClass:"_sel, &is_kind_of);
    objc::add_method(cls, "isMemberOfClass:"_sel, &is_member_of);
    objc::add_method(cls, "respondsToSelector:"_sel, &responds_to);
    objc::add_method(cls, "doesNotRecognizeSelector:"_sel, &does_not_recognize);
    objc::add_method(cls, "isEqual:"_sel, &is_equal);
    objc::add_method(cls, "hash"_sel, &hash);
    objc::add_method(cls, "retain"_sel, &retain);
    objc::add_method(cls, "release"_sel, &release);
    objc::add_method(cls, "autorelease"_sel, &autorelease);
    objc::add_method(cls, "retainCount"_sel, &retain_count);
    // Comes once the methods are in place; until a class is registered, class_createInstance stops
    // the process rather than make an instance.
    objc_registerClassPair(cls);
}

}  // namespace
