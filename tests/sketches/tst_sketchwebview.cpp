#include "TavornTest.h"
#include "sketches/SketchDocument.h"
#include "sketches/SketchWebView.h"
#include "webengine/WebEngineSetup.h"
#include "webviews/SketchProfile.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <signal.h>

using namespace Qt::StringLiterals;
using namespace tavorn;

namespace {

// A dark window holding a sketch view 600 × 400, so what the transparent view
// leaves undrawn shows dark.
struct Canvas
{
    QWidget window;
    SketchWebView *view;

    Canvas() : view(SketchWebView::create(&window))
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        window.setPalette(palette);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(600, 400);
        window.show();
    }

    // The number of pins' badges (and pending points) in the document.
    static inline const QString badges = u"document.querySelectorAll('div[data-tavorn-pin]').length"_s;

    QWebEnginePage *page() const { return view->findChild<QWebEnginePage *>(); }
    QWidget *input() const { return view->findChild<QWebEngineView *>()->focusProxy(); }

    // Shows `content` and waits for its document to be loaded.
    [[nodiscard]] bool show(const SketchWebContent &content)
    {
        QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
        view->setContent(content);
        return loaded.wait(20000) && loaded.first().first().toBool();
    }

    // The value of a script run beside the document (its own scripts are off).
    QVariant evaluate(const QString &script) const
    {
        // Shared: a page answers every call, late ones when it is deleted.
        auto answer = std::make_shared<std::optional<QVariant>>();
        page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                              [answer](const QVariant &value) { *answer = value; });
        if (!QTest::qWaitFor([&] { return answer->has_value(); }, 10000))
            return {};
        return **answer;
    }

    // Scrolls the document, and waits for the engine to report it as a
    // person's scrolling would be.
    [[nodiscard]] bool scrollTo(int y)
    {
        evaluate(u"window.scrollTo(0, %1)"_s.arg(y));
        const QPointF reported(0, y * page()->zoomFactor());
        return evaluate(u"window.scrollY"_s).toInt() == y
            && QTest::qWaitFor([&] { return page()->scrollPosition() == reported; }, 10000);
    }

    // The window as drawn once `shown` holds for it (the compositor hands
    // its frames over after the load ends), saved for a person to look at.
    QImage picture(const QString &stem, const std::function<bool(const QImage &)> &shown)
    {
        QImage image;
        const bool drawn = QTest::qWaitFor(
            [&] {
                image = window.grab().toImage();
                return shown(image);
            },
            10000);
        image.save(QDir(test::outputDir()).filePath(stem + u".png"_s));
        return drawn ? image : QImage();
    }

    QImage picture(const QString &stem, QPoint pixel, const QColor &color)
    {
        return picture(stem, [&](const QImage &image) { return image.pixelColor(pixel) == color; });
    }
};

QString page(const QString &body)
{
    return u"<!DOCTYPE html><html><head><meta charset=utf-8><style>body{margin:0}</style></head><body>"_s + body
        + u"</body></html>"_s;
}

// A server on loopback that counts who connects to it.
struct Listener
{
    QTcpServer server;
    int connections = 0;

    Listener()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                socket->deleteLater();
            }
        });
    }

    QString address(const QString &path) const
    {
        return u"http://127.0.0.1:%1/%2"_s.arg(server.serverPort()).arg(path);
    }
};

// A sketch naming the listener in every way a document can ask for
// something: a refresh, styles, a font, an icon, a prefetch, a form (its
// button at 0, 0, 200 x 60), a link (at 0, 100, 200 x 60), an image, a
// frame, a background.
QString outsideAddresses(const Listener &listener)
{
    return u"<!DOCTYPE html><html><head><meta http-equiv=refresh content=\"0;url=%1\">"
           u"<style>@import url(\"%2\"); @font-face{font-family:f;src:url(\"%3\")} p{font-family:f}</style>"
           u"<link rel=stylesheet href=\"%4\"><link rel=icon href=\"%5\"><link rel=prefetch href=\"%6\">"
           u"<link rel=preconnect href=\"%7\"></head><body style=\"margin:0\">"
           u"<form action=\"%8\" method=post><input type=hidden name=n value=v>"
           u"<button style=\"position:absolute;left:0;top:0;width:200px;height:60px\">Enviar</button></form>"
           u"<a href=\"%9\" style=\"position:absolute;left:0;top:100px;width:200px;height:60px\">Enlace</a>"
           u"<img src=\"%10\"><iframe src=\"%11\"></iframe>"
           u"<div style=\"position:absolute;top:200px;width:100px;height:100px;background:url(%12)\"></div>"
           u"<p>texto</p></body></html>"_s
               .arg(listener.address(u"refresh"_s), listener.address(u"import.css"_s), listener.address(u"font.woff"_s),
                    listener.address(u"style.css"_s), listener.address(u"icon.png"_s), listener.address(u"prefetch"_s),
                    listener.address(u""_s), listener.address(u"form"_s), listener.address(u"link"_s))
               .arg(listener.address(u"img.png"_s), listener.address(u"frame"_s),
                    listener.address(u"background.png"_s));
}

// A document body of which only the first `held` bytes arrive until
// release(), so its load stays under way as long as the test wants.
class HeldBody final : public QIODevice
{
public:
    HeldBody(QByteArray body, qsizetype held, QObject *parent)
        : QIODevice(parent), m_body(std::move(body)), m_held(held)
    {
        open(QIODevice::ReadOnly);
    }

    void release()
    {
        m_held = m_body.size();
        Q_EMIT readyRead();
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_held == m_body.size() && m_read == m_held; }
    qint64 bytesAvailable() const override { return m_held - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (atEnd())
            return -1;
        const qint64 count = std::min(size, qint64(m_held - m_read));
        std::memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_body;
    qsizetype m_held;
    qsizetype m_read = 0;
};

// Stands in for the sketch scheme while it lives: the first document asked
// for is `body`, held after its first `held` bytes; later ones are served
// by the scheme itself.
class HeldScheme final : public QWebEngineUrlSchemeHandler
{
public:
    HeldScheme(SketchProfile &profile, QByteArray body, qsizetype held)
        : m_profile(profile), m_body(std::move(body)), m_heldBytes(held)
    {
        QWebEngineProfile &web = m_profile.profile();
        web.removeUrlSchemeHandler(&m_profile.scheme());
        web.installUrlSchemeHandler(WebEngineSetup::documentScheme, this);
    }

    ~HeldScheme() override
    {
        QWebEngineProfile &web = m_profile.profile();
        web.removeUrlSchemeHandler(this);
        web.installUrlSchemeHandler(WebEngineSetup::documentScheme, &m_profile.scheme());
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (m_held) {
            m_profile.scheme().requestStarted(job);
            return;
        }
        m_held = new HeldBody(m_body, m_heldBytes, job);
        job->reply("text/html;charset=utf-8", m_held);
    }

    bool held() const { return !m_held.isNull(); }
    void release()
    {
        if (m_held)
            m_held->release();
    }

private:
    SketchProfile &m_profile;
    QByteArray m_body;
    qsizetype m_heldBytes;
    QPointer<HeldBody> m_held;
};

} // namespace

class SketchWebViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pinsDrawnOverTheSketch()
    {
        Canvas canvas;
        const QString html = page(u"<div style=\"position:absolute;left:300px;top:100px;width:200px;height:120px;"
                                  u"background:#3A6EA5\">Pantalla</div>"_s);
        const QList<SketchComment> pins{{0, 100, 50, true, {}, {}}, {1, 200, 50, false, {}, {}}};
        QVERIFY(canvas.show({html, true, pins, std::nullopt, QPointF(100, 300)}));
        const QImage plain = canvas.picture(u"sketchweb-pins"_s, QPoint(93, 33), QColor(0xF0, 0xA4, 0x45));
        // The AI's pin fills left 89 to 111, top 28 to 50 (the number in its middle).
        QCOMPARE(plain.pixelColor(93, 33), QColor(0xF0, 0xA4, 0x45));
        QCOMPARE(plain.pixelColor(193, 33), QColor(0xEC, 0xE8, 0xE1));
        QCOMPARE(plain.pixelColor(400, 200), QColor(0x3A, 0x6E, 0xA5));
        // Where the sketch draws nothing, the window shows through.
        QCOMPARE(plain.pixelColor(500, 350), QColor(0x20, 0x20, 0x20));
        // The pending point: the person's colour at 70 %.
        const QColor pending = plain.pixelColor(93, 283);
        QVERIFY2(pending.red() > 0xA0 && pending.red() < 0xEC, qPrintable(pending.name()));

        // Highlighted, the pin wears a light ring where it had a dark shadow.
        const int beside = plain.pixelColor(87, 39).lightness();
        canvas.view->setContent({html, true, pins, 0, QPointF(100, 300)});
        const QImage highlighted = canvas.picture(u"sketchweb-highlighted"_s, [&](const QImage &image) {
            return image.pixelColor(87, 39).lightness() > beside + 60
                && image.pixelColor(187, 39) == plain.pixelColor(187, 39);
        });
        QVERIFY(!highlighted.isNull());
    }

    void previewAtAThird()
    {
        Canvas canvas;
        const QString html = page(u"<div style=\"width:1000px;height:400px;background:#3A6EA5\"></div>"_s);
        QVERIFY(canvas.show({html, false, {{0, 100, 50, true, {}, {}}}, 0, QPointF(10, 10)}));
        const QImage image = canvas.picture(u"sketchweb-preview"_s, QPoint(340, 130), QColor(0x3A, 0x6E, 0xA5));
        QCOMPARE(image.pixelColor(340, 130), QColor(0x3A, 0x6E, 0xA5));
        QCOMPARE(image.pixelColor(360, 130), QColor(0x20, 0x20, 0x20));
        QCOMPARE(image.pixelColor(93, 33), QColor(0x3A, 0x6E, 0xA5));
    }

    void clicksAreDocumentPoints()
    {
        Canvas canvas;
        QVERIFY(canvas.show({page(u"<div style=\"height:5000px\"></div>"_s), true, {}, std::nullopt, std::nullopt}));
        QList<QPointF> clicks;
        // Without a handler a click is dropped.
        QTest::mouseClick(canvas.input(), Qt::LeftButton, {}, QPoint(60, 100));
        canvas.view->setOnClick([&clicks](QPointF point) { clicks.append(point); });
        canvas.page()->setZoomFactor(2);
        QTRY_COMPARE(canvas.page()->zoomFactor(), 2.0);
        QVERIFY(canvas.scrollTo(400));
        QCOMPARE(canvas.page()->scrollPosition(), QPointF(0, 800));
        QTest::mouseClick(canvas.input(), Qt::LeftButton, {}, QPoint(60, 100));
        QTRY_COMPARE(clicks, QList<QPointF>{QPointF(30, 450)});
        // A drag is no click.
        QTest::mousePress(canvas.input(), Qt::LeftButton, {}, QPoint(60, 100));
        QTest::mouseMove(canvas.input(), QPoint(160, 100));
        QTest::mouseRelease(canvas.input(), Qt::LeftButton, {}, QPoint(160, 100));
        QTest::mouseClick(canvas.input(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_COMPARE(clicks.size(), 2);
        QCOMPARE(clicks.last(), QPointF(5, 405));

        // A pin placed there leaves the document at the same zoom and place.
        canvas.view->setContent({page(u"<div style=\"height:5000px\"></div>"_s),
                                 true,
                                 {{0, 30, 450, false, {}, {}}},
                                 std::nullopt,
                                 std::nullopt});
        QTRY_COMPARE(canvas.evaluate(Canvas::badges).toInt(), 1);
        QCOMPARE(canvas.evaluate(u"window.scrollY"_s).toInt(), 400);
        QCOMPARE(canvas.page()->zoomFactor(), 2.0);
        QTest::mouseClick(canvas.input(), Qt::LeftButton, {}, QPoint(60, 100));
        QTRY_COMPARE(clicks.size(), 3);
        QCOMPARE(clicks.last(), QPointF(30, 450));
    }

    void ctrlWheelZoomsTheCanvasOnly_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<double>("zoom");
        QTest::newRow("canvas") << true << 1.21;
        QTest::newRow("preview") << false << 1.0;
    }

    void ctrlWheelZoomsTheCanvasOnly()
    {
        QFETCH(bool, interactive);
        QFETCH(double, zoom);
        Canvas canvas;
        QVERIFY(canvas.show({page(u"<p>Pantalla</p>"_s), interactive, {}, std::nullopt, std::nullopt}));
        for (int notch = 0; notch < 2; ++notch) {
            QWheelEvent wheel(QPointF(100, 100), canvas.input()->mapToGlobal(QPointF(100, 100)), {}, QPoint(0, 120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas.input(), &wheel);
        }
        QTRY_VERIFY(qAbs(canvas.page()->zoomFactor() - zoom) < 0.001);
    }

    // Same values, same document: nothing reloads. New pins, highlights and
    // pending points are made in the document shown, the reader left where
    // they were; a new sketch loads and puts them back there.
    void pinChangesLoadNothing()
    {
        Canvas canvas;
        const QString html = page(u"<div style=\"height:5000px\"></div>"_s);
        const QList<SketchComment> pins{{0, 100, 800, true, {}, {}}, {1, 200, 900, false, {}, {}}};
        QVERIFY(canvas.show({html, true, pins, std::nullopt, std::nullopt}));
        QVERIFY(canvas.scrollTo(700));
        QSignalSpy started(canvas.page(), &QWebEnginePage::loadStarted);
        canvas.view->setContent({html, true, pins, std::nullopt, std::nullopt});
        canvas.view->setContent({html, true, pins, 0, std::nullopt});
        canvas.view->setContent({html, true, pins, 1, std::nullopt});
        const QString highlighted = u"document.querySelector('div[style*=\"3px #fff8\"]')?.textContent"_s;
        QTRY_COMPARE_WITH_TIMEOUT(canvas.evaluate(highlighted).toString(), u"2"_s, 20000);
        QCOMPARE(canvas.evaluate(Canvas::badges).toInt(), 2);
        const QList<SketchComment> three = pins + QList<SketchComment>{{2, 300, 750, false, {}, {}}};
        canvas.view->setContent({html, true, three, std::nullopt, QPointF(50, 760)});
        QTRY_COMPARE(canvas.evaluate(Canvas::badges).toInt(), 4);
        QCOMPARE(canvas.evaluate(highlighted).toString(), QString());
        QCOMPARE(canvas.evaluate(u"window.scrollY"_s).toInt(), 700);
        QCOMPARE(canvas.page()->scrollPosition(), QPointF(0, 700));
        // The badges as drawn: the third pin 50 points down the view, the
        // pending point beside it.
        const QImage image = canvas.picture(u"sketchweb-pin-added"_s, QPoint(293, 33), QColor(0xEC, 0xE8, 0xE1));
        QCOMPARE(image.pixelColor(293, 33), QColor(0xEC, 0xE8, 0xE1));
        const QColor pending = image.pixelColor(43, 43);
        QVERIFY2(pending.red() > 0xA0 && pending.red() < 0xEC, qPrintable(pending.name()));
        QCOMPARE(image.pixelColor(150, 50), QColor(0x20, 0x20, 0x20));
        QCOMPARE(started.size(), 0);

        canvas.view->setContent({html + u"<p>v2</p>"_s, true, three, std::nullopt, std::nullopt});
        QTRY_VERIFY_WITH_TIMEOUT(canvas.evaluate(u"document.body.textContent.includes('v2')"_s).toBool(), 20000);
        QTRY_COMPARE(canvas.evaluate(u"window.scrollY"_s).toInt(), 700);
        QCOMPARE(canvas.evaluate(Canvas::badges).toInt(), 3);
        QCOMPARE(started.size(), 1);
    }

    // Pins put in later sit exactly where the document's parser put them at
    // the load, even in a sketch that leaves a positioned element open, and
    // the anchor they follow is never drawn, whatever the sketch's styles.
    void placedPinsMatchLoadedOnes()
    {
        const QString html
            = u"<!DOCTYPE html><html><head><style>body{margin:0} div{display:block!important;height:30px;"
              u"background:#3A6EA5}</style></head><body><div style=\"position:relative;left:40px;top:60px\">"_s;
        const QList<SketchComment> pins{{0, 100, 50, true, {}, {}}, {1, 200, 80, false, {}, {}}};
        const QString rects = u"JSON.stringify([...document.querySelectorAll('div[data-tavorn-pin]')]"
                              u".map(pin => [pin.parentElement.tagName, pin.getBoundingClientRect().toJSON()]))"_s;
        const QString anchorBoxes = u"document.querySelector('div[data-tavorn-pins]').getClientRects().length"_s;
        Canvas loaded;
        QVERIFY(loaded.show({html, true, pins, std::nullopt, QPointF(10, 10)}));
        const QString expected = loaded.evaluate(rects).toString();
        QVERIFY2(expected.contains(u"[\"DIV\""_s), qPrintable(expected));

        Canvas placed;
        QVERIFY(placed.show({html, true, {}, std::nullopt, std::nullopt}));
        QCOMPARE(placed.evaluate(anchorBoxes).toInt(), 0);
        QSignalSpy started(placed.page(), &QWebEnginePage::loadStarted);
        placed.view->setContent({html, true, pins, std::nullopt, QPointF(10, 10)});
        QTRY_COMPARE(placed.evaluate(rects).toString(), expected);
        QCOMPARE(placed.evaluate(anchorBoxes).toInt(), 0);
        QCOMPARE(started.size(), 0);
    }

    // A sketch that swallows the rest of the document (an open text area)
    // has no anchor: its pins come with a new load, as its parser reads them.
    void documentWithoutAnchorIsLoadedAnew()
    {
        Canvas canvas;
        const QString html = u"<html><body><textarea>"_s;
        QVERIFY(canvas.show({html, true, {}, std::nullopt, std::nullopt}));
        QSignalSpy started(canvas.page(), &QWebEnginePage::loadStarted);
        canvas.view->setContent({html, true, {{0, 100, 50, true, {}, {}}}, std::nullopt, std::nullopt});
        const QString text = u"document.querySelector('textarea').value"_s;
        QTRY_VERIFY_WITH_TIMEOUT(canvas.evaluate(text).toString().contains(u"data-tavorn-pin style"_s), 20000);
        QCOMPARE(started.size(), 1);
    }

    // A change that comes while a load is under way, its new document
    // already at the top, is made once it is loaded, and the reader is
    // brought back to their place.
    void changeDuringALoadKeepsThePlace()
    {
        Canvas canvas;
        const QString html = page(u"<div style=\"height:20000px\"></div>"_s);
        QVERIFY(canvas.show({html, true, {}, std::nullopt, std::nullopt}));
        QVERIFY(canvas.scrollTo(700));
        QSignalSpy committed(canvas.page(), &QWebEnginePage::urlChanged);
        QSignalSpy finished(canvas.page(), &QWebEnginePage::loadFinished);
        const QList<SketchComment> pins{{0, 100, 800, true, {}, {}}};
        const SketchWebContent next{page(u"<div style=\"height:20000px\"></div><p>v2</p>"_s), true, pins, std::nullopt,
                                    std::nullopt};
        // The new document arrives up to its tall block, and no further
        // until the change has come.
        const QByteArray document = SketchDocument::of(next).toUtf8();
        HeldScheme scheme(*SketchProfile::shared(), document, document.indexOf("</div>") + 6);
        canvas.view->setContent(next);
        QVERIFY(committed.wait(20000));
        QTRY_COMPARE(canvas.page()->scrollPosition(), QPointF(0, 0));
        QVERIFY(scheme.held() && finished.isEmpty());
        canvas.view->setContent({next.html, true, pins, 0, std::nullopt});
        scheme.release();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().first().toBool(), 20000);
        const QString ringed = u"!!document.querySelector('div[style*=\"3px #fff8\"]')"_s;
        QTRY_VERIFY(canvas.evaluate(ringed).toBool());
        QTRY_COMPARE(canvas.evaluate(u"window.scrollY"_s).toInt(), 700);
        QCOMPARE(canvas.evaluate(Canvas::badges).toInt(), 1);
    }

    // Pins asked for just before another sketch comes, or before the view
    // goes, change nothing once their answer is back.
    void latePinAnswersChangeNothing()
    {
        {
            Canvas canvas;
            const QString html = page(u"<p>uno</p>"_s);
            QVERIFY(canvas.show({html, true, {}, std::nullopt, std::nullopt}));
            QSignalSpy started(canvas.page(), &QWebEnginePage::loadStarted);
            canvas.view->setContent({html, true, {{0, 100, 50, true, {}, {}}}, std::nullopt, std::nullopt});
            const QString other = page(u"<p>dos</p>"_s);
            QVERIFY(canvas.show(
                {other, true, {{0, 10, 50, true, {}, {}}, {1, 20, 50, true, {}, {}}}, std::nullopt, std::nullopt}));
            // The page answers in order: the pins' answer is back before this one.
            QCOMPARE(canvas.evaluate(Canvas::badges).toInt(), 2);
            QVERIFY(canvas.evaluate(u"document.body.textContent.startsWith('dos')"_s).toBool());
            QCOMPARE(started.size(), 1);
        }
        Canvas canvas;
        QVERIFY(canvas.show({page(u"<p>uno</p>"_s), true, {}, std::nullopt, std::nullopt}));
        canvas.view->setContent(
            {page(u"<p>uno</p>"_s), true, {{0, 100, 50, true, {}, {}}}, std::nullopt, std::nullopt});
        // A page answers its calls as it is deleted: what that posted runs now.
        delete canvas.view;
        QCoreApplication::processEvents();
    }

    void bigSketchShows()
    {
        Canvas canvas;
        QString filler;
        const QString paragraph
            = u"<p>"_s + u"Línea de relleno para un boceto muy largo, con acentos: ñandú. "_s.repeated(20) + u"</p>"_s;
        while (filler.size() < 3 * 1024 * 1024)
            filler += paragraph;
        const QString html
            = page(u"<div style=\"height:60px;background:#3A6EA5\"></div>"_s + filler + u"<div id=end>fin</div>"_s);
        QVERIFY(html.toUtf8().size() > 3 * 1024 * 1024);
        QVERIFY(canvas.show({html, true, {{0, 100, 50, true, {}, {}}}, std::nullopt, std::nullopt}));
        const QImage image = canvas.picture(u"sketchweb-big"_s, QPoint(93, 33), QColor(0xF0, 0xA4, 0x45));
        QCOMPARE(image.pixelColor(300, 30), QColor(0x3A, 0x6E, 0xA5));
        QCOMPARE(image.pixelColor(93, 33), QColor(0xF0, 0xA4, 0x45));
        QCOMPARE(canvas.evaluate(u"document.getElementById('end').textContent"_s).toString(), u"fin"_s);
        QVERIFY(canvas.evaluate(u"document.body.textContent.includes('ñandú')"_s).toBool());
    }

    // Everything a sketch names outside itself (images, styles, fonts,
    // frames, icons, prefetches, a refresh, a form, a link) reaches nothing.
    void outsideAddressesReachNothing()
    {
        // The same document on an ordinary page does reach its server.
        {
            Listener control;
            QWebEnginePage ordinary;
            ordinary.setHtml(outsideAddresses(control));
            QTRY_VERIFY_WITH_TIMEOUT(control.connections > 0, 20000);
        }

        Listener listener;
        const QString html = outsideAddresses(listener);
        Canvas canvas;
        QSignalSpy blocked(&SketchProfile::shared()->interceptor(), &SketchRequestInterceptor::blocked);
        QSignalSpy finished(canvas.page(), &QWebEnginePage::loadFinished);
        canvas.view->setContent({html, true, {}, std::nullopt, std::nullopt});
        // The refresh and every click end in a refused navigation.
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 2, 20000);
        QVERIFY(finished.first().first().toBool());
        QTest::mouseClick(canvas.input(), Qt::LeftButton, {}, QPoint(100, 30));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 3, 20000);
        QTest::mouseClick(canvas.input(), Qt::LeftButton, {}, QPoint(100, 130));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 4, 20000);
        QCOMPARE(listener.connections, 0);
        const QStringList seen = [&] {
            QStringList paths;
            for (const QList<QVariant> &call : blocked)
                paths.append(call.first().toUrl().path());
            return paths;
        }();
        for (const QString &path :
             {u"/import.css"_s, u"/font.woff"_s, u"/style.css"_s, u"/img.png"_s, u"/background.png"_s})
            QVERIFY2(seen.contains(path), qPrintable(path + u" not among "_s + seen.join(u' ')));
        QCOMPARE(canvas.page()->url().scheme(), u"tavorn-document"_s);
        QCOMPARE(canvas.evaluate(u"document.body.textContent.includes('texto')"_s).toBool(), true);
    }

    // The engine's renderer ending under the sketch (here killed) leaves the
    // view saying so in its place; the next sketch shows again.
    void aRendererThatEndsIsSaid()
    {
        Canvas canvas;
        QVERIFY(canvas.show({page(u"<p>Boceto</p>"_s), true, {}, std::nullopt, std::nullopt}));
        const auto *failure = canvas.view->findChild<QLabel *>(u"sketchFailure"_s);
        QVERIFY(!canvas.view->showsFailure() && !failure->isVisible());
        const qint64 renderer = canvas.page()->renderProcessPid();
        QVERIFY(renderer > 0 && renderer != QCoreApplication::applicationPid());
        QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(canvas.view->showsFailure(), 20000);
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->text(), u"No se puede mostrar este boceto aquí."_s);
        QVERIFY(!canvas.view->findChild<QWebEngineView *>()->isVisible());

        QVERIFY(canvas.show({page(u"<p>Otro boceto</p>"_s), true, {}, std::nullopt, std::nullopt}));
        QVERIFY(!canvas.view->showsFailure());
        QVERIFY(canvas.view->findChild<QWebEngineView *>()->isVisible());
    }
};

TAVORN_TEST_MAIN(SketchWebViewTest)
#include "tst_sketchwebview.moc"
