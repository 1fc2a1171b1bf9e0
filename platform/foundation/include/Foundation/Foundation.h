#pragma once

// The Foundation layer: strings, numbers, collections, data and dates, property
// lists, notifications and process information, all runtime objects answering
// messages by selector. The classes are registered when the foundation image loads.
//
// Ownership follows the platform's naming rule: alloc, init..., new, copy and
// mutableCopy answer owned (+1) objects; every other method answers borrowed or
// autoreleased ones. The ns:: conveniences answer counted references.

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSPropertyList.h"
#include "Foundation/NSString.h"
