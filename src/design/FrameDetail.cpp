/*
 * Assembles the large view of one frame and wires it to a single FrameDetailModel shared by the
 * canvas, the comments column and the toolbar. Buttons and shortcuts don't change widgets
 * themselves: they call the model, its changed signal runs redraw(), and that copies the mode, the
 * zoom and the Escape state back. The model is created in the initialiser list because all the
 * parts built afterwards read it.
 */
#include "design/FrameDetail.h"

#include "app/AppState.h"
#include "design/FrameButtons.h"
#include "design/FrameCanvas.h"
#include "design/FrameCommentsColumn.h"
#include "design/FrameDetailModel.h"
#include "design/FrameModeButton.h"
#include "design/FrameZoom.h"
#include "design/SpecChips.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/ElidedLabel.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

QString keys(QKeyCombination combination)
{
    return QKeySequence(combination).toString(QKeySequence::NativeText);
}

} // namespace

QString FrameDetail::zoomOutHelp()
{
    return u"Reducir (%1)"_s.arg(keys(Qt::CTRL | Qt::Key_Minus));
}

QString FrameDetail::zoomInHelp()
{
    return u"Ampliar (%1)"_s.arg(keys(Qt::CTRL | Qt::Key_Plus));
}

QString FrameDetail::fitHelp()
{
    return u"Ajustar el marco a la ventana (%1)"_s.arg(keys(Qt::CTRL | Qt::Key_0));
}

FrameDetail::FrameDetail(AppState &state, QString fileKey, FigmaFrame frame, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(new FrameDetailModel(state, std::move(fileKey), std::move(frame), this))
{
    setObjectName(u"frameDetail"_s);
    auto *row = Box::row(this, 0);

    // This layout starts without a parent and is adopted by addLayout() below. Its stretch of 1
    // gives the left side the spare width, and the canvas's stretch gives the picture the spare
    // height.
    auto *left = Box::column(nullptr, 10, {20, 20, 20, 20});
    left->addWidget(makeHeader());
    left->addWidget(makeToolbar());
    m_canvas = new FrameCanvas(state, *m_model, this);
    left->addWidget(m_canvas, 1);
    row->addLayout(left, 1);

    m_comments = new FrameCommentsColumn(state, *m_model, this);
    row->addWidget(m_comments);

    // Must come before redraw(), which uses m_escape without a null check, just as it uses m_mode
    // and m_percent from makeToolbar().
    addShortcuts();
    connect(m_model, &FrameDetailModel::changed, this, &FrameDetail::redraw);
    redraw();
}

QWidget *FrameDetail::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = Box::row(header, 10);
    StyledButton *back = FrameButtons::link(u"Todos los marcos"_s, u"chevron.left"_s, 12, QFont::Normal,
                                            Theme::textMuted, u"Volver a la cuadrícula de marcos"_s, header);
    back->setObjectName(u"back"_s);
    connect(back, &QAbstractButton::clicked, this, [this] { m_model->back(); });
    row->addWidget(back);
    auto *name = new ElidedLabel(m_model->frame().name, header);
    name->setObjectName(u"frameName"_s);
    // Frame names come from the design file. Plain text keeps a name such as "<b>Hero</b>" literal
    // instead of having it read as markup.
    name->setTextFormat(Qt::PlainText);
    followTheme(name, [name] {
        name->setFont(Theme::font(14, QFont::DemiBold));
        setLabelColor(name, Theme::textStrong);
    });
    row->addWidget(name, 1);
    row->addWidget(new SpecChips(m_state, m_model->frame().name, header));
    return header;
}

QWidget *FrameDetail::makeToolbar()
{
    auto *toolbar = new QWidget(this);
    auto *row = Box::row(toolbar, 8);
    m_mode = new FrameModeButton(toolbar);
    // The button isn't switched here. redraw() sets it from the model, so it also follows when
    // Escape or a posted pin ends comment mode.
    connect(m_mode, &QAbstractButton::clicked, this, [this] { m_model->toggleCommenting(); });
    row->addWidget(m_mode);
    row->addStretch(1);

    StyledButton *out = FrameButtons::zoom(u"minus"_s, zoomOutHelp(), toolbar);
    out->setObjectName(u"zoomOut"_s);
    connect(out, &QAbstractButton::clicked, this, [this] { m_model->zoomOut(); });
    row->addWidget(out);

    // Created without text, which redraw() fills in from the current zoom. The minimum width and
    // the fixed-pitch font keep the neighbouring buttons from shifting as the digits change.
    m_percent = FrameButtons::link({}, {}, 12, QFont::Normal, Theme::textBody, u"Tamaño real (100 %)"_s, toolbar);
    m_percent->setObjectName(u"percent"_s);
    m_percent->setMinimumWidth(52);
    StyledButton *percent = m_percent;
    followTheme(percent, [percent] {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(Theme::s(12));
        percent->setFont(mono);
    });
    connect(m_percent, &QAbstractButton::clicked, this, [this] { m_model->actualSize(); });
    row->addWidget(m_percent);

    StyledButton *in = FrameButtons::zoom(u"plus"_s, zoomInHelp(), toolbar);
    in->setObjectName(u"zoomIn"_s);
    connect(in, &QAbstractButton::clicked, this, [this] { m_model->zoomIn(); });
    row->addWidget(in);

    auto *fit = new StyledButton(QuietButtonStyle(), u"Ajustar"_s, toolbar);
    fit->setObjectName(u"fit"_s);
    fit->setToolTip(fitHelp());
    // The visible label is just "Ajustar", so the shortcut is given to assistive tools here.
    fit->setAccessibleDescription(fitHelp());
    connect(fit, &QAbstractButton::clicked, this, [this] { m_model->fit(); });
    row->addWidget(fit);
    return toolbar;
}

void FrameDetail::addShortcuts()
{
    // The shortcuts belong to this widget and go away with it. They keep Qt's default window
    // context, so focus may be in another widget of the same window. The pointer is returned
    // because Escape has to be switched on and off later.
    const auto add = [this](QKeyCombination combination, auto action) {
        auto *shortcut = new QShortcut(QKeySequence(combination), this);
        connect(shortcut, &QShortcut::activated, this, action);
        return shortcut;
    };
    add(Qt::CTRL | Qt::Key_Plus, [this] { m_model->zoomIn(); });
    // On many keyboards plus is Shift with the equals key, so this lets Ctrl with that key zoom in
    // without Shift.
    add(Qt::CTRL | Qt::Key_Equal, [this] { m_model->zoomIn(); });
    add(Qt::CTRL | Qt::Key_Minus, [this] { m_model->zoomOut(); });
    add(Qt::CTRL | Qt::Key_0, [this] { m_model->fit(); });
    // Escape belongs to the frame only in comment mode, so it never takes
    // the key from a field or a list elsewhere in the window otherwise.
    m_escape = add(Qt::Key_Escape, [this] { m_model->escape(); });
}

void FrameDetail::redraw()
{
    m_mode->setCommenting(m_model->commenting());
    m_percent->setText(FrameZoom::percentText(m_model->zoom()));
    // The same condition that FrameDetailModel::escape() tests, so the shortcut takes the key
    // exactly when it would have an effect.
    m_escape->setEnabled(m_model->commenting() || m_model->pending().has_value());
}

} // namespace tavorn
