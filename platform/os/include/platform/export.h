#pragma once

// Symbols of the platform's public API. Everything else in a platform image is hidden.
#define PLATFORM_API __attribute__((visibility("default")))
