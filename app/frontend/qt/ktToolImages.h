// The toolbar images and the program icon, drawn at start-up: 32x32 pixels each.
#pragma once

#include <QPixmap>

// The three images of the standard bar: New, Open, Save.
QPixmap ktStandardImage(int index);
// The sixteen images of the operation bar: 0 to 11 its twelve buttons in order, 12 to 15
// the dimmed looks of move, rotate, zoom and lift face.
QPixmap ktOperationImage(int index);
inline constexpr int kOperationImageCount = 16;
inline constexpr int kToolImageSize = 32;
// The program's icon: a rounded shape inside its polygon control cage.
QPixmap ktProgramIcon();
