// The six effect panels of the player window and the effect chain they drive.
#pragma once

#include <QObject>

class QWidget;

class EffectsRack : public QObject {
    Q_OBJECT
  public:
    // Builds the six panels as children of `window`; `focusTarget` takes the keyboard focus at the
    // end of every handler.
    EffectsRack(QWidget *window, QWidget *focusTarget);

    // Tears the chain down and builds it again from the six "On" boxes, then has every panel send
    // its parameters. `sender` is passed on unexamined.
    void OnChange(QObject *sender);
    void EqtbChange(QObject *sender);
    void KorusChange(QObject *sender);
    void FlangerChange(QObject *sender);
    void EchoChange(QObject *sender);
    void GargleChange(QObject *sender);
    void ReverbReverbChange(QObject *sender);

  private:
    QWidget *window_;
    QWidget *focusTarget_;
};
