#pragma once

#include "sketches/SketchWebContent.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QWebEngineView;

namespace tavorn {

class SketchProfile;
class SketchWebPage;

// A sketch's HTML on the web engine, with its scripts off and every
// navigation but its own load refused. As the canvas of the sketches tab it
// draws the pins into the document (a change of pins, highlight or pending
// point replaces them in the loaded document; a new sketch loads at the same
// scroll position), zooms with the touchpad's
// pinch or Ctrl+wheel, and reports clicks as points of the document; as a
// gallery preview it is the document at 35 %, with no zoom.
class SketchWebView final : public QWidget
{
    Q_OBJECT
public:
    explicit SketchWebView(QWidget *parent = nullptr);
    ~SketchWebView() override;

    // Shows `content`. Nothing is reloaded while its page stays the same: a
    // change of pins alone is made in the document shown.
    void setContent(const SketchWebContent &content);
    // Receives the document point of each click, after the click; clicks are
    // ignored while it is empty.
    void setOnClick(std::function<void(QPointF)> onClick);
    // Whether the document shows its own scroll bars (it does unless told).
    void setScrollBarsShown(bool shown);
    bool showsFailure() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Document { loading, shown, failed };

    // Loads the page with the wanted pins.
    void load();
    // Puts the wanted pins in the document shown; a document where that
    // cannot be done is loaded anew.
    void placePins();
    void loadFinished(bool ok);
    void clicked(QPointF location);
    bool zoomEvent(QEvent *event);
    void zoomBy(double factor);

    // The engine could not show the document (its renderer ended, or the
    // document did not load): the view says so in its place.
    void showFailure();

    // Released after the page, which the web view owns, is gone.
    std::shared_ptr<SketchProfile> m_profile;
    QWebEngineView *m_web;
    SketchWebPage *m_page;
    QLabel *m_failure;
    bool m_interactive = true;
    // The last page handed to the web engine, the pins it is to show and
    // those it shows or is showing once its load ends.
    QString m_loaded;
    QString m_pins;
    QString m_placedPins;
    Document m_document = Document::loading;
    bool m_ending = false;
    // The scroll offset, in document pixels, to put back when the load ends.
    std::optional<QPointF> m_restore;
    std::function<void(QPointF)> m_onClick;
    std::optional<QPointF> m_pressedAt;
};

} // namespace tavorn
