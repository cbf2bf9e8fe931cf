// Gives a slider the thumb length of its design: the length in pixels comes from the slider's
// "thumbLength" property; sliders without it keep the style's own.
#pragma once

#include <QProxyStyle>

class QSlider;

class SliderThumbStyle : public QProxyStyle {
    Q_OBJECT
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

    // Gives `slider` a thumb `length` pixels long. The style is shared by every slider of
    // `owner`, made on first use and freed with it.
    static void apply(QSlider *slider, int length, QObject *owner);
};
