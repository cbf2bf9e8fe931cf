// The flat panel that hosts the spectrum display. It reports clicks, so that a click on the
// display while it is off (and so gets no mouse input) still reaches the window.
#pragma once

#include <QFrame>

class SpectrumPanel : public QFrame {
    Q_OBJECT
  public:
    explicit SpectrumPanel(QWidget *parent = nullptr);

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    bool pressed_ = false;
};
