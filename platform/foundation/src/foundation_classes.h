#pragma once

// Private to the foundation image: the classes it registers, their registration
// (in dependency order, run once by the image initialiser) and shared helpers.

#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"

namespace foundation {

void register_object_additions();
void register_string();
void register_mutable_string();
void register_number();
void register_array();
void register_mutable_array();
void register_dictionary();
void register_mutable_dictionary();
void register_data();
void register_date();
void register_notification();
void register_notification_center();
void register_process_info();

// Valid once registered.
Class string_class();
Class mutable_string_class();
Class number_class();
Class array_class();
Class mutable_array_class();
Class dictionary_class();
Class mutable_dictionary_class();
Class data_class();
Class date_class();
Class notification_class();

using objc::is_kind;

// Sends alloc to the class (a class object given as id, as class methods receive it).
id alloc_instance(id cls);

// Gives a class the numeric conversions answering NO / 0: property-list readers ask
// boolValue or doubleValue of whatever value a file holds.
void add_neutral_conversions(Class cls);

}  // namespace foundation
