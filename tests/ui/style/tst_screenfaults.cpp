// The check every picture runs finds what a person sees wrong on a screen:
// a card whose text its size cuts, a button inside a face that lets the
// mouse through or under a sibling, a child outside its parent, and a
// picture of a screen whose body was not built yet. A screen built right
// passes it.
#include "AppearancePictures.h"
#include "ScreenFaults.h"
#include "TavornTest.h"

#include "ui/style/ElidedLabel.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/Popover.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RoundedBox.h"
#include "ui/style/RoundedFace.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using namespace tavorn;
using namespace tavorn::test;

namespace {

const QString cardText = u"Conecta su repo de GitHub. Leo el código y escribo las páginas del producto."_s;

// A choice card of the given width, its title on one line and its text
// wrapped below, in a window of the card's size.
std::unique_ptr<QWidget> choiceCard(int width, int height)
{
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(width, height);
    auto *card = new RoundedBox(Theme::card, 1, Theme::borderStrong, 1, 10, window.get());
    card->setObjectName(u"card"_s);
    card->setGeometry(0, 0, width, height);
    auto *layout = new QVBoxLayout(card);
    layout->addWidget(new QLabel(u"Documentar desde el código"_s));
    auto *text = new QLabel(cardText);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
    return window;
}

// A button laid in `holder`, itself in a window.
std::unique_ptr<QWidget> buttonIn(QWidget *holder)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    holder->setParent(window.get());
    layout->addWidget(holder);
    auto *inner = new QVBoxLayout(holder);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->addWidget(new StyledButton(QuietButtonStyle(), u"Tengo una idea"_s));
    return window;
}

// A link button narrower than its title, which it cuts with "…", and
// `toolTip`.
std::unique_ptr<QWidget> cutButton(const QString &toolTip)
{
    auto window = std::make_unique<QWidget>();
    window->resize(300, 100);
    auto *button = new StyledButton(LinkButtonStyle(), u"Exportar a CSV para todos"_s, window.get());
    button->setToolTip(toolTip);
    button->setGeometry(10, 10, 60, 24);
    return window;
}

struct FaultCase
{
    std::function<std::unique_ptr<QWidget>()> make;
    QString fault; // part of the one fault expected, empty for none
};

QHash<QString, FaultCase> faultCases()
{
    return {
        {u"a card wide enough for its texts"_s, {[] { return choiceCard(420, 120); }, {}}},
        {u"a card that cuts its wrapped text"_s,
         {[] { return choiceCard(260, 64); }, u"QLabel «Conecta su repo de GitHub. Leo el código"_s}},
        {u"a card narrower than its title"_s,
         {[] { return choiceCard(120, 200); }, u"QLabel «Documentar desde el código»: it needs"_s}},
        {u"a label cut with an ellipsis"_s,
         {[] {
              auto window = std::make_unique<QWidget>();
              auto *label = new ElidedLabel(cardText, window.get());
              label->resize(80, 20);
              return window;
          },
          {}}},
        {u"a button that cuts its title, whole in its tool tip"_s,
         {[] { return cutButton(u"Exportar a CSV para todos\nAbrir la página"_s); }, {}}},
        {u"a button that cuts its title and hides the rest"_s,
         {[] { return cutButton(u"Abrir la página"_s); },
          u"StyledButton «Exportar a CSV para todos»: its label needs"_s}},
        {u"a button in a box that takes clicks"_s,
         {[] { return buttonIn(new RoundedBox(Theme::card, 1, Theme::border, 1, 10)); }, {}}},
        {u"a button in a face that lets the mouse through"_s,
         {[] {
              return buttonIn(new RoundedFace(RoundedFace::Paint{Theme::card, 1.0, std::nullopt, 1.0, 10}));
          },
          u"StyledButton «Tengo una idea»: a click at its centre reaches nothing"_s}},
        {u"a button under a sibling"_s,
         {[] {
              auto window = std::make_unique<QWidget>();
              window->resize(300, 100);
              auto *button = new StyledButton(QuietButtonStyle(), u"Tengo una idea"_s, window.get());
              button->setGeometry(10, 10, 200, 40);
              auto *over = new QWidget(window.get());
              over->setObjectName(u"KindChooser"_s);
              over->setGeometry(100, 0, 200, 100);
              return window;
          },
          u"a click at its centre reaches QWidget > QWidget#KindChooser"_s}},
        {u"a button under an open popover"_s,
         {[] {
              auto window = std::make_unique<QWidget>();
              window->resize(400, 300);
              auto *button = new StyledButton(QuietButtonStyle(), u"Resumen"_s, window.get());
              button->setGeometry(10, 10, 120, 28);
              auto *anchor = new StyledButton(QuietButtonStyle(), u"Nueva página"_s, window.get());
              anchor->setGeometry(10, 0, 120, 8);
              auto *popover = new Popover(200, 8, 4, window.get());
              popover->column()->addWidget(new QLabel(u"Página en blanco"_s));
              QObject::connect(anchor, &QAbstractButton::clicked, popover,
                               [popover, anchor] { popover->present(anchor, Popover::Edge::bottom); });
              anchor->click();
              return window;
          },
          {}}},
        {u"a child partly outside its parent"_s,
         {[] {
              auto window = std::make_unique<QWidget>();
              window->resize(300, 100);
              auto *label = new QLabel(u"Base del código"_s, window.get());
              label->setGeometry(250, 10, 120, 20);
              return window;
          },
          u"QLabel «Base del código»: at 250,10 120×20, partly outside its parent of 300×100"_s}},
    };
}

// A picture of a screen: a header band, and below it what `body` paints.
QImage screenPicture(const std::function<void(QPainter &)> &body)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(0xF6F6F5));
    QPainter painter(&image);
    painter.fillRect(0, 0, 400, 44, QColor(0xE5E5E2));
    painter.drawText(12, 28, u"Producción"_s);
    body(painter);
    return image;
}

} // namespace

class ScreenFaultsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findsWhatAPersonSeesWrong_data()
    {
        QTest::addColumn<QString>("name");
        QStringList names = faultCases().keys();
        names.sort();
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    void findsWhatAPersonSeesWrong()
    {
        QFETCH(QString, name);
        const FaultCase c = faultCases().value(name);
        const std::unique_ptr<QWidget> window = c.make();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList faults = screenFaults(*window);
        if (c.fault.isEmpty()) {
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        } else {
            QCOMPARE(faults.size(), 1);
            QVERIFY2(faults.first().contains(c.fault), qPrintable(faults.first()));
        }
    }

    // A window whose text wraps is checked at its narrowest at the height it
    // needs there, the smallest a layout gives it, where it shows whole.
    void aWrappingWindowIsCheckedAtItsHeightAtItsNarrowest()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *text = new QLabel(cardText);
        text->setWordWrap(true);
        layout->addWidget(text);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize smallest = PictureAppearance::otherSizes(window).first();
        QCOMPARE(smallest.width(), window.minimumWidth());
        window.resize(smallest);
        (void)window.grab();
        const QStringList faults = screenFaults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void aPictureOfAScreenBeforeItsBodyWasBuiltIsEmpty()
    {
        QVERIFY(bodyIsBackground(screenPicture([](QPainter &) {})));
        QVERIFY(!bodyIsBackground(screenPicture([](QPainter &p) { p.drawText(20, 200, u"Sin despliegues"_s); })));
        QVERIFY(!bodyIsBackground(screenPicture([](QPainter &p) { p.drawLine(0, 150, 400, 150); })));
        // Too small to have a body below a header.
        QImage chip(90, 24, QImage::Format_RGB32);
        chip.fill(Qt::white);
        QVERIFY(!bodyIsBackground(chip));
    }
};

TAVORN_TEST_MAIN(ScreenFaultsTest)
#include "tst_screenfaults.moc"
