// Sets a window's caption as the window system shows it. On X11 Qt never lets a title be empty:
// it puts the program's name there instead. Here an empty caption leaves the title bar empty.
#pragma once

class QString;
class QWidget;

void setWindowCaption(QWidget &window, const QString &caption);
