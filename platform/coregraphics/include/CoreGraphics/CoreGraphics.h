#pragma once

// Everything of the geometry library.

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGBase.h"
#include "CoreGraphics/CGGeometry.h"
