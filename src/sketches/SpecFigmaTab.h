#pragma once

#include "platform/PostedCall.h"
#include "sketches/SpecFigmaTabModel.h"

#include <QWidget>

namespace tavorn {

class AppState;

// The Figma face of a spec: the frames of the product's linked files whose
// names cite the spec's code, as cards that open the frame large in its
// file's screen; an empty state without files or citing frames. Showing it
// loads the product's files (those read less than five minutes ago stay).
class SpecFigmaTab final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumColumn = 220;
    static constexpr int pictureHeight = 300;

    SpecFigmaTab(AppState &state, const QString &code, QWidget *parent = nullptr);

    const SpecFigmaTabModel &model() const { return m_model; }
    // The spec's code now (it gets one when the spec is numbered).
    void setCode(const QString &code);
    // Opens a card's frame: the frame is chosen, then its file's screen shown
    // (which closes the page, so it runs on the next turn of the loop).
    void open(const DesignState::FrameCitation &citation);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    QWidget *buildGrid();

    AppState &m_state;
    QString m_code;
    SpecFigmaTabModel m_model;
    bool m_drawn = false;
    QWidget *m_content = nullptr;
    PostedCall m_redraw;
};

} // namespace tavorn
