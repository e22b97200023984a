// The program's icon: the desktop theme's, else the copy built into the program.
#pragma once

#include <QIcon>

inline constexpr const char* kProgramIconName = "io.github.orvenhal.Vardelo";

// The installed icon where the desktop knows it, so that it matches the menu
// entry; the built-in one otherwise. Never null.
QIcon ProgramIcon();
