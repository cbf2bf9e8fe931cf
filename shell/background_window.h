// The borderless window behind the player window, showing a slowly scrolling picture. It is the
// application's main window: the run ends when it closes.
#pragma once

#include "stretched_image.h"

#include <QWidget>

class QTimer;

class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    StretchedImage *Image1 = nullptr;
    QTimer *Timer2 = nullptr;

    // Loads the picture from the program's resources.
    void FormCreate(QObject *sender);
    // Shows the player window in front of this one.
    void FormActivate(QObject *sender);
    // One scroll step: the picture moves down by one of its rows, the bottom row coming back in at
    // the top.
    void Timer2Timer(QObject *sender);

  protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The main window: its closing ends the run, also while it is hidden (the player window's
    // hiding hides it before the close handler closes it).
    void closeEvent(QCloseEvent *event) override;

  private:
    // Paints come in bursts; the player window is brought forward once per burst, after it.
    void bringPlayerForwardSoon();
    bool forwardPending_ = false;
};

extern TForm2 *Form2;
