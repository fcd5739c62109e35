/*
 * Builds a gallery of the style pieces and saves it as pictures for a person to judge, with few
 * checks of its own. gallery() stacks the sections in a window, while buttonGrid() also records
 * which state each button has to show. The test shows and sizes the window first, then puts the
 * buttons into their states, waits for the animations to end and grabs the result. symbolSheet()
 * and magnifiedGlyphs() need no widgets and paint straight into images.
 */
#include "TavornTest.h"

#include "AppearancePictures.h"
#include "platform/UserDefaults.h"
#include "ui/style/AIWrittenBadge.h"
#include "ui/style/AccentButtonStyle.h"
#include "ui/style/AreaColor.h"
#include "ui/style/HoverButtonStyle.h"
#include "ui/style/KindIcon.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/RowButtonStyle.h"
#include "ui/style/ScreenBar.h"
#include "ui/style/StatusIcon.h"
#include "ui/style/StyledButton.h"
#include "ui/style/SymbolView.h"
#include "ui/style/Symbols.h"
#include "ui/style/Theme.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace tavorn;

namespace {

// The state a button is pictured in. Both pressed and disabled also have the pointer over the
// button, as show() sends an enter event for them.
enum class Shown { rest, hovered, pressed, disabled };

// The label has no parent, so the caller must put it in a layout, whose widget then owns it. Its
// colour is fixed here and does not follow a later change of appearance.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(Theme::font(Theme::TextStyle::caption));
    // palette() gives a const reference, so one role is changed on a copy and the rest keep their
    // values.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(Theme::textFaint));
    label->setPalette(palette);
    return label;
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(Theme::font(13, QFont::DemiBold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(Theme::textStrong));
    label->setPalette(palette);
    return label;
}

// Uses the events a user would cause, so that the button's own tracking and animation produce the
// look. After Shown::pressed the mouse button is still down, and the caller has to release it once
// the picture is taken.
void show(StyledButton *button, Shown state)
{
    switch (state) {
    case Shown::rest:
        break;
    case Shown::hovered: {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(button, &enter);
        break;
    }
    case Shown::pressed: {
        // The pointer enters before the press, so the look combines hover and press as in a real
        // click.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(button, &enter);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(4, 4));
        break;
    }
    case Shown::disabled:
        // Disabled before the pointer enters, to picture a disabled button that is being pointed
        // at. This case can declare its event without braces because it is the last one; a case
        // added below would jump past the declaration and not compile.
        button->setEnabled(false);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(button, &enter);
        break;
    }
}

// The order here is the order of the columns: buttonGrid() walks this list for the captions and
// again for each style, which keeps the two aligned.
const QList<std::pair<Shown, QString>> &states()
{
    static const QList<std::pair<Shown, QString>> all{{Shown::rest, u"reposo"_s},
                                                      {Shown::hovered, u"encima"_s},
                                                      {Shown::pressed, u"pulsado"_s},
                                                      {Shown::disabled, u"desactivado"_s}};
    return all;
}

// One row per style, one column per state; the buttons are returned for
// the caller to put into their states once the gallery is laid out.
QWidget *buttonGrid(QList<std::pair<StyledButton *, Shown>> &pending)
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setHorizontalSpacing(18);
    layout->setVerticalSpacing(10);
    // Column 0 is left for the style names and row 0 for the captions.
    int column = 1;
    for (const auto &[shown, name] : states())
        layout->addWidget(caption(name), 0, column++);

    struct Row
    {
        QString name;
        // A factory and not a button, since each row needs a separate widget for each of the four
        // states.
        std::function<StyledButton *()> make;
    };
    const QList<Row> rows{
        {u"QuietButtonStyle"_s, [] { return new StyledButton(QuietButtonStyle(), u"Pedir un cambio"_s); }},
        {u"QuietButtonStyle prominent"_s, [] { return new StyledButton(QuietButtonStyle(true), u"Guardar"_s); }},
        {u"AccentButtonStyle"_s,
         [] {
             auto *button = new StyledButton(AccentButtonStyle(), u"Conectar con GitHub"_s);
             button->setSymbol(u"arrow.up.forward.app"_s);
             return button;
         }},
        {u"LinkButtonStyle"_s,
         [] {
             auto *button = new StyledButton(LinkButtonStyle(), u"Ver todo"_s);
             button->setFont(Theme::font(12, QFont::Medium));
             // The link style sets no text colour, so the accent has to come from the button's
             // palette.
             QPalette palette = button->palette();
             palette.setColor(QPalette::WindowText, Theme::color(Theme::accent));
             button->setPalette(palette);
             return button;
         }},
        {u"HoverButtonStyle"_s,
         [] {
             // Has a symbol and no text, so the size is fixed to a 28-pixel square.
             auto *button = new StyledButton(HoverButtonStyle());
             button->setSymbol(u"magnifyingglass"_s);
             button->setSymbolSize(13);
             button->setFixedSize(28, 28);
             QPalette palette = button->palette();
             palette.setColor(QPalette::WindowText, Theme::color(Theme::textMuted));
             button->setPalette(palette);
             return button;
         }},
        {u"RowButtonStyle"_s,
         [] {
             auto *button = new StyledButton(RowButtonStyle(), u"Decisiones"_s);
             button->setSymbol(u"signpost.right.and.left"_s);
             button->setFont(Theme::font(13));
             // A row style asks to fill the width it is given; fixing it keeps the column narrow.
             button->setFixedWidth(180);
             return button;
         }},
        {u"RowButtonStyle selected"_s,
         [] {
             // Has no text or symbol of its own: the icon, title and count are child widgets in a
             // layout, as in a sidebar row with a counter.
             auto *button = new StyledButton(RowButtonStyle(true));
             auto *content = new QHBoxLayout(button);
             content->setContentsMargins(8, 0, 8, 0);
             content->setSpacing(8);
             content->addWidget(new KindIcon(PageKind::spec));
             auto *title = new QLabel(u"Specs"_s);
             title->setFont(Theme::font(13));
             // The stretch gives the title all the spare width, which pushes the count to the
             // right edge.
             content->addWidget(title, 1);
             auto *count = new QLabel(u"12"_s);
             count->setFont(Theme::font(11));
             content->addWidget(count);
             button->setFixedWidth(180);
             return button;
         }},
    };
    int row = 1;
    for (const Row &style : rows) {
        layout->addWidget(caption(style.name), row, 0);
        // The counter was left past the last caption, so each style has to start again at column
        // 1.
        column = 1;
        for (const auto &[shown, name] : states()) {
            StyledButton *button = style.make();
            // With an alignment the button keeps its preferred size; without one the grid could
            // stretch it to fill the cell.
            layout->addWidget(button, row, column++, Qt::AlignLeft | Qt::AlignVCenter);
            // The pointers do not own the buttons, which belong to the grid, so they are valid
            // only while the gallery window exists.
            pending.append({button, shown});
        }
        ++row;
    }
    return grid;
}

// Fills six grid rows: kinds at their default size, at 32 and by label in rows 0 to 2, then
// statuses at their default size, at 28 and by raw value in rows 3 to 5. Each case takes one
// column.
QWidget *glyphs()
{
    auto *box = new QWidget;
    auto *layout = new QGridLayout(box);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(8);
    int column = 0;
    for (PageKind kind : PageKind::allCases()) {
        layout->addWidget(new KindIcon(kind), 0, column, Qt::AlignCenter);
        layout->addWidget(new KindIcon(kind, 32), 1, column, Qt::AlignCenter);
        layout->addWidget(caption(kind.label()), 2, column, Qt::AlignCenter);
        ++column;
    }
    column = 0;
    for (PageStatus status : PageStatus::allCases()) {
        layout->addWidget(new StatusIcon(status), 3, column, Qt::AlignCenter);
        layout->addWidget(new StatusIcon(status, 28), 4, column, Qt::AlignCenter);
        layout->addWidget(caption(status.rawValue()), 5, column, Qt::AlignCenter);
        ++column;
    }
    return box;
}

QWidget *badgesAndAreas()
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setSpacing(16);
    layout->addWidget(new AIWrittenBadge(u"Tavorn"_s));
    layout->addWidget(new AIWrittenBadge(u"Claude"_s));
    layout->addWidget(new AIWrittenBadge(u"Claude"_s, true));
    for (const QString &area : {u"Pagos"_s, u"Área de cuenta"_s, u"Onboarding"_s, u"abc"_s, u""_s}) {
        // An empty label would be invisible, hence the substitute text; the colour is still
        // computed from the area and not from the text shown.
        auto *swatch = new QLabel(area.isEmpty() ? u"(vacía)"_s : area);
        swatch->setFont(Theme::font(11, QFont::Medium));
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::WindowText, AreaColor::of(area));
        swatch->setPalette(palette);
        layout->addWidget(swatch);
    }
    // Takes the spare width, so the badges and swatches stay together on the left.
    layout->addStretch(1);
    return box;
}

QWidget *screenBar()
{
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    // The default margins of a layout would add padding around the buttons inside the bar.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new StyledButton(QuietButtonStyle(), u"Filtrar"_s));
    row->addWidget(new StyledButton(QuietButtonStyle(true), u"Nueva idea"_s));
    return new ScreenBar(u"Ideas"_s, new SymbolView(u"lightbulb"_s, 13, Theme::accent), actions);
}

// The window of the gallery: its sections on the window backdrop.
std::unique_ptr<QWidget> gallery(QList<std::pair<StyledButton *, Shown>> &pending)
{
    auto window = std::make_unique<QWidget>();
    // Paints the palette's background, which the test compares with Theme::window near the bottom
    // right corner.
    window->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(window.get());
    // No side margins here, so the bar spans the window; the body below brings its own 20 pixels.
    // The bottom 20 stay empty, and the test samples its backdrop pixel there.
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(14);
    column->addWidget(screenBar());
    // Not attached to a widget yet, so the sections added to it have no parent until addLayout()
    // places them in the window.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 0, 20, 0);
    body->setSpacing(12);
    body->addWidget(heading(u"Botones"_s));
    body->addWidget(buttonGrid(pending));
    body->addWidget(heading(u"Tipos y estados"_s));
    body->addWidget(glyphs());
    body->addWidget(heading(u"Insignias y áreas"_s));
    body->addWidget(badgesAndAreas());
    column->addLayout(body);
    return window;
}

QImage symbolSheet()
{
    const QStringList names = Symbols::names();
    const int columns = 6;
    const int cellWidth = 190;
    const int cellHeight = 26;
    // Rounds up so that a partly filled last row has room: 13 names in 6 columns give (13 + 5) / 6
    // = 3 rows.
    const int rows = int((names.size() + columns - 1) / columns);
    QImage sheet(columns * cellWidth + 20, rows * cellHeight + 20, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Theme::color(Theme::window));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Theme::font(10));
    for (int i = 0; i < names.size(); ++i) {
        // Fills row by row inside a 10-pixel margin. Index 7 is column 1 of row 1, so its origin
        // is (10 + 190, 10 + 26) = (200, 36).
        const QPointF origin(10 + (i % columns) * cellWidth, 10 + (i / columns) * cellHeight);
        Symbols::paint(painter, QRectF(origin + QPointF(0, 3), QSizeF(16, 16)), names[i], Theme::color(Theme::text));
        // Set for each name, so the text colour does not depend on what Symbols::paint leaves in
        // the painter.
        painter.setPen(Theme::color(Theme::textFaint));
        // The text starts 6 pixels after the 16-pixel symbol and ends at 22 + 166 = 188, 2 short
        // of the next cell. Both are centred 11 pixels below the origin.
        painter.drawText(QRectF(origin + QPointF(22, 0), QSizeF(cellWidth - 24, 22)), Qt::AlignVCenter, names[i]);
    }
    return sheet;
}

// The glyphs at their default sizes, magnified pixel for pixel, to judge
// how they read on screen.
QImage magnifiedGlyphs()
{
    const int zoom = 6;
    const QList<PageStatus> &statuses = PageStatus::allCases();
    const int columns = int(std::max(statuses.size(), PageKind::allCases().size()));
    // Each glyph has a 20-pixel cell, so the third starts at x = 42. The height of 44 holds kinds
    // from y = 2 to 17 and statuses from 24 to 38.
    QImage small(columns * 20 + 4, 44, QImage::Format_ARGB32_Premultiplied);
    small.fill(Theme::color(Theme::window));
    QPainter painter(&small);
    int column = 0;
    for (PageKind kind : PageKind::allCases())
        KindIcon::paint(painter, QRectF(2 + 20 * column++, 2, 15, 15), kind);
    column = 0;
    for (PageStatus status : statuses)
        StatusIcon::paint(painter, QRectF(2 + 20 * column++, 24, 14, 14), status);
    // The image is read next, so painting on it has to be over.
    painter.end();
    // The fast transformation turns each pixel into a plain 6 by 6 block; a smooth one would blur
    // the pixels this picture is meant to show.
    return small.scaled(small.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

class GalleryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rendersEveryPieceInBothAppearances_data() { tavorn::test::appearanceRows(); }

    void rendersEveryPieceInBothAppearances()
    {
        // Created before gallery(), because the builders read theme colours as they run and the
        // labels keep the ones they were given.
        const tavorn::test::PictureAppearance appearance;
        QList<std::pair<StyledButton *, Shown>> pending;
        const std::unique_ptr<QWidget> window = gallery(pending);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Settles the layout before any state is applied, so the press at (4, 4) meets a button
        // that already has its final size.
        window->resize(window->sizeHint());
        for (const auto &[button, shown] : pending)
            show(button, shown);
        // A second loop, so that the animations run side by side and the wait is not repeated in
        // full for each button.
        for (const auto &[button, shown] : pending)
            QTRY_VERIFY(!button->isAnimating());

        const QImage image = window->grab().toImage();
        QVERIFY(appearance.save(image, u"design-gallery"_s));
        // Three pixels in from the corner lies inside the empty bottom margin, where only the
        // backdrop is drawn.
        QCOMPARE(image.pixelColor(window->width() - 3, window->height() - 3), Theme::color(Theme::window));

        QVERIFY(appearance.save(symbolSheet(), u"design-symbols"_s));
        QVERIFY(appearance.save(magnifiedGlyphs(), u"design-glyphs-zoom"_s));
        for (const auto &[button, shown] : pending) {
            // Ends the presses that show() left open, at the same point. The resulting clicks do
            // nothing, as no handler is connected in the gallery.
            if (shown == Shown::pressed)
                QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(4, 4));
        }
    }
};

TAVORN_TEST_MAIN(GalleryTest)
#include "tst_gallery.moc"
