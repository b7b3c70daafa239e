// Button tables: one text file per screen gives each button's place, hot key and label; from it
// come the screen's "buttons.inf", its button faces and the scripts that letter them.
#pragma once

#include <string>

namespace artgen {

// Reads the table SPEC and writes into DIR "buttons.inf", the faces (BMP) and for each button
// n the scripts "but<n>.lay" (pointed at), "defbut<n>.lay" (idle) and "prbut<n>.lay" (pressed),
// which take their faces from FOLDER (the screen's folder as the game names it, e.g.
// "Modes\StartMenu"). DIR/files.txt lists the faces and scripts. False with `error` set when
// the table is wrong or a file cannot be written.
bool WriteButtons(const std::string& spec, const std::string& folder, const std::string& dir,
                  std::string& error);

} // namespace artgen
