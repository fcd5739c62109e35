#pragma once

#include "sketches/SketchGalleryModel.h"

#include <QAbstractButton>

namespace tavorn {

class AppState;
class SketchWebView;

// A spec's card in the sketch gallery: the preview of its newest sketch (a
// spinner while that version has no HTML), its code and version, its title
// and how long ago the sketch changed. The whole card is the button; the
// preview takes no input.
class SketchGalleryCard final : public QAbstractButton
{
    Q_OBJECT
public:
    SketchGalleryCard(AppState &state, const SketchGalleryModel::Card &card, QWidget *parent = nullptr);

    const SketchGalleryModel::Card &card() const { return m_card; }
    // The preview, while it is made.
    SketchWebView *preview() const { return m_preview; }
    bool showsSpinner() const;
    void makePreview();
    void dropPreview();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    SketchGalleryModel::Card m_card;
    QWidget *m_previewBox;
    SketchWebView *m_preview = nullptr;
    QWidget *m_spinner = nullptr;
};

} // namespace tavorn
