// The player window's side of the background window: it keeps the background at its own top-left
// corner, hides it along with itself, and switches translucency, scrolling and picture together.
#include "background_window.h"
#include "player_window.h"

#include <QCheckBox>
#include <QTimer>

namespace {
constexpr double TranslucentOpacity = 230.0 / 255.0;
}

void TForm1::FormMoved() {
    // Moves made before the window shows (while it is being built) leave the background alone.
    if (!isVisible() || !Form2) return;
    Form2->move(pos());
}

void TForm1::FormHide(QObject *) {
    if (Form2) Form2->hide();
}

void TForm1::BackroundClick(QObject *) {
    const bool on = Backround->isChecked();
    setWindowOpacity(on ? TranslucentOpacity : 1.0);
    if (!Form2) return;
    if (on)
        Form2->Timer2->start();
    else
        Form2->Timer2->stop();
    Form2->Image1->setVisible(on);
}
