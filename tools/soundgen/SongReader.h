// Reads a song description (instruments, grooves, bass lines, arpeggios, melodies, sections
// and their order) and arranges it into a module.
#pragma once

#include <string>

#include "XmWriter.h"

// Throws std::runtime_error naming the file and line of a mistake.
XmModule ParseSong(const std::string& text, const std::string& fileName);
