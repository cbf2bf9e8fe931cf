// Placeholder until the panels land.
#include "effects_rack.h"

EffectsRack::EffectsRack(QWidget *window, QWidget *focusTarget)
    : QObject(nullptr), window_(window), focusTarget_(focusTarget) {}
void EffectsRack::OnChange(QObject *) {}
void EffectsRack::EqtbChange(QObject *) {}
void EffectsRack::KorusChange(QObject *) {}
void EffectsRack::FlangerChange(QObject *) {}
void EffectsRack::EchoChange(QObject *) {}
void EffectsRack::GargleChange(QObject *) {}
void EffectsRack::ReverbReverbChange(QObject *) {}
