// Lets the sound output relax while nobody uses the program's windows: after a quiet spell with
// no pointer or key activity in them, the engine may keep a long output queue and wake seldom
// (most of what playing costs); the first sign of a user reaching for a control (the pointer
// entering a widget, a press, a key, the wheel, a window coming to the front) takes the short
// queue back, so that by the time a control moves its change is heard soon.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class OutputRelaxer : public QObject {
    Q_OBJECT
  public:
    // Watches every window of the application; relaxes once `quiet` has passed without use.
    explicit OutputRelaxer(std::chrono::milliseconds quiet, QObject *parent = nullptr);
    ~OutputRelaxer() override;

    bool relaxed() const { return relaxed_; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    // The user is at the controls: the short queue, and the quiet spell starts again.
    void noteUse();
    void relax();

    QTimer quiet_;
    bool relaxed_ = false;
};
