#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace tavorn {

// One frame picture: read off the main thread into the shared
// DesignImageCache and drawn whole, centred and at its own proportions in
// whatever space the caller gives it; the "photo" symbol stands in while there
// is no picture. Reading starts when the view is shown and again whenever the
// address changes; the old picture stays until the new read ends, and the
// result of a read for an earlier address is never shown. A picture drawn
// smaller than it is gets a copy at the size it is drawn at, scaled off the
// main thread, so that a paint (a scroll step) only copies pixels.
class DesignImage final : public QWidget
{
    Q_OBJECT
public:
    explicit DesignImage(std::optional<QUrl> url = std::nullopt, QWidget *parent = nullptr);

    const std::optional<QUrl> &url() const { return m_url; }
    void setUrl(const std::optional<QUrl> &url);
    // The picture shown; null while the placeholder is.
    const QImage &image() const { return m_image; }
    bool isReading() const { return m_reading; }
    // Words under the placeholder's symbol (none unless told): why there is
    // no picture.
    void setPlaceholderText(const QString &text);
    const QString &placeholderText() const { return m_placeholderText; }

    // Where a picture of `size` is drawn inside `space`: fitted, centred.
    static QRectF fittedRect(const QSizeF &size, const QRectF &space);

Q_SIGNALS:
    // The picture shown changed (also to none).
    void imageChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void load();
    void setImage(const QImage &image);
    // The picture's place in the widget, and its size there in device pixels.
    QRectF drawnRect() const;
    QSize drawnSize() const;
    bool hasScaledCopy() const;
    // Asks for a copy at the drawn size when the picture is drawn smaller
    // than it is and none is on its way.
    void scaleToDrawnSize();

    std::optional<QUrl> m_url;
    QImage m_image;
    QString m_placeholderText;
    // Raised at every change of address: a read for an older one is ignored.
    quint64 m_generation = 0;
    // The generation whose load has started (0: none yet).
    quint64 m_loaded = 0;
    bool m_reading = false;
    // The copy at the drawn size, of the picture whose cache key it keeps.
    QImage m_scaled;
    qint64 m_scaledFrom = 0;
    bool m_scaling = false;
};

} // namespace tavorn
