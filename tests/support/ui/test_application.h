// The one QApplication of a test program, made on first use and kept for the whole run, named as
// the program names itself.
#pragma once

class QApplication;

QApplication &testApplication();
