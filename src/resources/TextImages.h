// Images described by small text files of numbers, one group per line: text images (a framed
// box with lines of text) and composite images (pieces of other images put together).
#pragma once

#include <string>

#include "platform/Surface.h"

// A ".txt" image: size, background, frame and text colours, then position and text pairs.
Surface LoadTextImage(const std::string& name);
// A ".lnk" image: its size, then one piece of another image per line; nesting is bounded.
Surface LoadCompositeImage(const std::string& name);
