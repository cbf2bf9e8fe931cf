/*
 * A proxy style that reads each slider's thumb length from a dynamic property, so one owner needs
 * only one style instance for all its sliders.
 */
#include "slider_thumb_style.h"

#include <QSlider>

namespace {
const char *const ThumbLength = "thumbLength";
}

int SliderThumbStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                  const QWidget *widget) const {
    if (metric == PM_SliderLength && widget) {
        bool known = false;
        const int length = widget->property(ThumbLength).toInt(&known);
        // Only a set, positive length overrides the base style's metric.
        if (known && length > 0) return length;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void SliderThumbStyle::apply(QSlider *slider, int length, QObject *owner) {
    // Reuses the style if the owner already has one as a direct child, and creates it otherwise.
    auto *style = owner->findChild<SliderThumbStyle *>(QString(), Qt::FindDirectChildrenOnly);
    if (!style) {
        style = new SliderThumbStyle;
        style->setParent(owner);
    }
    slider->setProperty(ThumbLength, length);
    slider->setStyle(style);
}
