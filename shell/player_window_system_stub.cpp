// Placeholders until the system volumes, the background switch and the settings snapshot land.
#include "player_window.h"

void TForm1::FormActivate(QObject *) {}
void TForm1::InitMasterVolume() {}
void TForm1::ReadMasterVolume() {}
void TForm1::trkWaveChange(QObject *) {}
void TForm1::trkMainChange(QObject *) {}
void TForm1::FormClose(QObject *) {}
void TForm1::FormHide(QObject *) {}
void TForm1::FormMoved() {}
void TForm1::BackroundClick(QObject *) {}
