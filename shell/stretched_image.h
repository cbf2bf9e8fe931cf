// A picture stretched over the whole widget, scaled each time it is painted (nearest pixel, as
// QPainter scales without smoothing). Painting into its window's backing store (a 32-bit image, one
// device pixel per pixel) it writes the rows itself: each picture row is stretched once and copied
// to the further screen rows that show it, about half the work of the painter's scaling.
// The pixels are the painter's own: which picture row and column each screen pixel shows is
// learnt from the painter once for each size.
#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

class QPainter;

class StretchedImage : public QWidget {
    Q_OBJECT
  public:
    explicit StretchedImage(QWidget *parent = nullptr);
    // The picture itself; call update() after changing it.
    QImage picture;

    // For inspection: whether the last paint wrote its rows itself.
    bool lastPaintDirect() const { return lastPaintDirect_; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    bool paintDirect(QPainter &painter, const QRegion &region);
    // Learns, for the current picture and widget sizes, which picture column and row the painter
    // shows at each widget column and row.
    void learnSampling();

    QSize sampledPicture_;
    QSize sampledWidget_;
    std::vector<int> columnSource_; // per widget column
    std::vector<int> rowSource_;    // per widget row
    bool lastPaintDirect_ = false;
};
