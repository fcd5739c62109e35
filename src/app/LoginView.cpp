/*
 * Lays out the sign-in screen and keeps it in step with its model. The constructor builds a
 * header, a stack with the password step and the code step, and a message line. Edits and clicks
 * go to the LoginViewModel, whose changed() signal leads to refresh(), which rewrites the widgets
 * from the LoginForm. Requests are coroutines of the model, started through run(). The steps must
 * be built before the first refresh(), which uses widgets of both, whichever is shown.
 */
#include "app/LoginView.h"

#include "app/LoginButtonStyle.h"
#include "platform/DetachedTask.h"
#include "ui/style/AppIcon.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/CenteredCard.h"
#include "ui/style/LinkButtonStyle.h"
#include "ui/style/MonoFont.h"
#include "ui/style/ServiceIcon.h"
#include "ui/style/ServiceLogos.h"
#include "ui/style/Spinner.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

namespace {

const QString subtitle = u"Todo lo que es tu producto en un sitio: specs, decisiones, versiones y guías, "
                         "junto a su código, su diseño y lo que hay en producción."_s;

QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = Box::column(widget, spacing);
    return layout;
}

// The object name identifies the field in code, while the accessible name is what a screen reader
// says, since the placeholder is no label.
QLineEdit *largeField(const QString &placeholder, const QString &name, const QString &accessibleName)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(accessibleName);
    field->setMinimumHeight(30);
    return field;
}

// A text button in the link style at size 12.
StyledButton *linkButton(const QString &text, const QString &toolTip, const QString &name)
{
    auto *button = new StyledButton(LinkButtonStyle(), text);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    // Font and colour are read from Theme inside the callback, so each time it runs it takes the
    // current values.
    followTheme(button, [button] {
        button->setFont(Theme::font(12));
        QPalette palette = button->palette();
        palette.setColor(QPalette::WindowText, Theme::color(Theme::primary));
        button->setPalette(palette);
    });
    return button;
}

// A primary button whose label can be preceded by a small spinner.
StyledButton *loginButton(const QString &name, QLabel **label, Spinner **spinner)
{
    // The button itself has no text: the words are in a child label, so callers have to set an
    // accessible name. Label and spinner come back through the pointers, and the button owns both
    // once they are in its layout.
    auto *button = new StyledButton(LoginButtonStyle());
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = Box::row(button, 8);
    *spinner = new Spinner(14);
    *label = new QLabel;
    // Copies the label's pointer into the lambda. The parameter is the address of the caller's
    // variable, which in codeStep() is a local that is gone when the callback runs later.
    followTheme(*label, [label = *label] { label->setFont(Theme::font(13, QFont::DemiBold)); });
    // Equal stretches at both ends keep spinner and label together in the middle of the full
    // width.
    row->addStretch();
    row->addWidget(*spinner);
    row->addWidget(*label);
    row->addStretch();
    (*spinner)->hide();
    return button;
}

// The GitHub button's outlined, raised face; the link style dims it.
class OutlinedFace final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the one-pixel outline inside the widget and on whole pixels;
        // on the bare rectangle, half of it would be cut off. The radius of 7 is that of the
        // primary buttons.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter.fillPath(shape, Theme::color(Theme::raised));
        painter.setPen(QPen(Theme::color(Theme::borderStrong), 1));
        painter.drawPath(shape);
    }
};

} // namespace

LoginView::LoginView(AppState &state, QWidget *parent) : QWidget(parent), m_model(new LoginViewModel(state, this))
{
    auto *content = new QWidget;
    auto *stack = column(content, 20);
    stack->addWidget(header());
    m_steps = new QStackedWidget;
    // The order matters: refresh() picks the password step as index 0 and the code step as index
    // 1.
    m_steps->addWidget(passwordStep());
    m_steps->addWidget(codeStep());
    stack->addWidget(m_steps);
    m_message = new QLabel;
    m_message->setObjectName(u"message"_s);
    // The message can carry text from the backend, which plain text shows as it is, without
    // reading it as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    // The callout style, not scaled by the text size.
    QFont callout = m_message->font();
    callout.setPixelSize(12);
    m_message->setFont(callout);
    stack->addWidget(m_message);

    auto *layout = column(this, 0);
    layout->addWidget(new CenteredCard(false, content));

    // Connected after the widgets exist, since refresh() dereferences nearly all of them.
    connect(m_model, &LoginViewModel::changed, this, &LoginView::refresh);
    // The message's colour depends on whether it is an error, so a theme change goes through
    // refresh() to choose it again.
    followTheme(this, [this] { refresh(); });
}

QWidget *LoginView::header()
{
    auto *header = new QWidget;
    auto *layout = column(header, 14);
    auto *icon = new QLabel;
    icon->setPixmap(AppIcon::pixmap(56, 2));
    icon->setFixedSize(56, 56);
    icon->setContentsMargins(-4, 0, 0, 0);
    layout->addWidget(icon);
    auto *texts = new QWidget;
    auto *textColumn = column(texts, 6);
    // Left empty here, since the title depends on the form and refresh() sets it.
    m_title = themedLabel(QString(), 22, QFont::Bold, Theme::textStrong);
    m_title->setObjectName(u"title"_s);
    QLabel *sub = themedLabel(subtitle, 13, QFont::Normal, Theme::textMuted);
    sub->setWordWrap(true);
    textColumn->addWidget(m_title);
    textColumn->addWidget(sub);
    layout->addWidget(texts);
    return header;
}

QWidget *LoginView::line()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The line has no painting of its own: Qt fills the one-pixel-high widget with the palette's
    // Window colour, set below.
    line->setAutoFillBackground(true);
    followTheme(line, [line] {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Theme::color(Theme::borderStrong));
        line->setPalette(palette);
    });
    return line;
}

QWidget *LoginView::passwordStep()
{
    auto *step = new QWidget;
    auto *layout = column(step, 14);

    // Holds the GitHub button and the divider under it, so that one setVisible() in refresh()
    // shows or hides both.
    m_providers = new QWidget;
    auto *providers = column(m_providers, 14);
    m_gitHub = new StyledButton(LinkButtonStyle());
    m_gitHub->setObjectName(u"github"_s);
    m_gitHub->setToolTip(u"Entrar o crear la cuenta con tu cuenta de GitHub"_s);
    // Needed because the visible words belong to a label inside the button and not to the button.
    m_gitHub->setAccessibleName(u"Continuar con GitHub"_s);
    m_gitHub->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_gitHub->setFixedHeight(36);
    auto *faceLayout = Box::row(m_gitHub);
    auto *face = new OutlinedFace;
    // The face covers the whole button, so without this it would take the clicks meant for the
    // button beneath.
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *faceRow = Box::row(face, 8);
    faceRow->addStretch();
    // GitHub's logo as a template image: its shape in the label's colour.
    if (serviceLogo(Service(Service::github))) {
        auto *logo = new QLabel;
        logo->setObjectName(u"gitHubLogo"_s);
        logo->setFixedSize(15, 15);
        // The pixmap has its colour painted in, so it is made anew with the theme's colour, at the
        // screen's pixel ratio to stay sharp.
        followTheme(logo, [logo] {
            logo->setPixmap(ServiceIcon::templatePixmap(Service::github, 15, Theme::color(Theme::textStrong),
                                                        logo->devicePixelRatioF()));
        });
        faceRow->addWidget(logo);
    }
    faceRow->addWidget(themedLabel(u"Continuar con GitHub"_s, 13, QFont::DemiBold, Theme::textStrong));
    faceRow->addStretch();
    faceLayout->addWidget(face);
    connect(m_gitHub, &QAbstractButton::clicked, m_model, &LoginViewModel::openGitHub);
    providers->addWidget(m_gitHub);
    auto *divider = new QWidget;
    auto *dividerRow = Box::row(divider, 10);
    // Both lines have a stretch of 1 and share the width left by the words, which keeps the words
    // centred.
    dividerRow->addWidget(line(), 1, Qt::AlignVCenter);
    dividerRow->addWidget(themedLabel(u"o con tu correo"_s, 11, QFont::Normal, Theme::textFaint));
    dividerRow->addWidget(line(), 1, Qt::AlignVCenter);
    providers->addWidget(divider);
    layout->addWidget(m_providers);

    auto *form = new QWidget;
    auto *formLayout = column(form, 10);
    m_email = largeField(u"tu@correo.es"_s, u"email"_s, u"Correo"_s);
    m_password = largeField(QString(), u"password"_s, u"Contraseña"_s);
    m_password->setEchoMode(QLineEdit::Password);
    // Each keystroke reaches the model, so the button and the hint can follow the text while it is
    // typed.
    connect(m_email, &QLineEdit::textChanged, m_model, &LoginViewModel::setEmail);
    connect(m_password, &QLineEdit::textChanged, m_model, &LoginViewModel::setPassword);
    // Shared by Return in either field and by the button. Return starts the flow directly, without
    // passing through the button.
    const auto submit = [this] { run(m_model->submit()); };
    connect(m_email, &QLineEdit::returnPressed, this, submit);
    connect(m_password, &QLineEdit::returnPressed, this, submit);
    m_submit = loginButton(u"submit"_s, &m_submitLabel, &m_submitSpinner);
    connect(m_submit, &QAbstractButton::clicked, this, submit);
    formLayout->addWidget(m_email);
    formLayout->addWidget(m_password);
    formLayout->addWidget(m_submit);

    auto *links = new QWidget;
    auto *linksRow = Box::row(links, 4, {0, 2, 0, 0});
    // The question and the link beside it change with `creating`, so refresh() writes their texts.
    m_question = themedLabel(QString(), 12, QFont::Normal, Theme::textMuted);
    m_toggle = linkButton(QString(), QString(), u"toggleCreating"_s);
    connect(m_toggle, &QAbstractButton::clicked, m_model, &LoginViewModel::toggleCreating);
    m_sendLink
        = linkButton(u"Entrar con un enlace"_s,
                     u"Sin contraseña: te enviamos un correo para entrar. Sirve si la has olvidado"_s, u"sendLink"_s);
    // The same flow as sending again on the code step; LoginForm::linkAddress() yields the field's
    // address here and the code step's there.
    connect(m_sendLink, &QAbstractButton::clicked, this, [this] { run(m_model->send()); });
    linksRow->addWidget(m_question);
    linksRow->addWidget(m_toggle);
    linksRow->addStretch();
    linksRow->addWidget(m_sendLink);
    formLayout->addWidget(links);
    layout->addWidget(form);
    return step;
}

QWidget *LoginView::codeStep()
{
    auto *step = new QWidget;
    auto *layout = column(step, 12);
    m_explanation = themedLabel(QString(), 13, QFont::Normal, Theme::textBody);
    // refresh() puts the address in bold with HTML, so the format is fixed and not left to Qt's
    // detection.
    m_explanation->setTextFormat(Qt::RichText);
    m_explanation->setWordWrap(true);
    layout->addWidget(m_explanation);

    m_code = largeField(u"123456"_s, u"code"_s, u"Código de 6 dígitos"_s);
    followTheme(m_code, [code = m_code] { code->setFont(monoFont(18, QFont::Medium)); });
    // Replaces the minimum of 30 set by largeField(), to make room for the larger digits.
    m_code->setMinimumHeight(36);
    // The field has no length limit of its own: refresh() writes the form's code back whenever the
    // two differ. A code pasted as "123 456" thus keeps all its digits, where a limit of six would
    // cut off the last one.
    connect(m_code, &QLineEdit::textChanged, m_model, &LoginViewModel::setCode);
    const auto verify = [this] { run(m_model->verify()); };
    connect(m_code, &QLineEdit::returnPressed, this, verify);
    layout->addWidget(m_code);

    // A local is enough, because this label's text is set once and refresh() does not change it.
    QLabel *verifyLabel = nullptr;
    m_verify = loginButton(u"verify"_s, &verifyLabel, &m_verifySpinner);
    verifyLabel->setText(u"Entrar"_s);
    m_verify->setAccessibleName(u"Entrar"_s);
    layout->addWidget(m_verify);
    connect(m_verify, &QAbstractButton::clicked, this, verify);

    auto *links = new QWidget;
    auto *row = Box::row(links);
    StyledButton *other = linkButton(u"Usar otro correo"_s, QString(), u"useOtherEmail"_s);
    connect(other, &QAbstractButton::clicked, m_model, &LoginViewModel::useOtherEmail);
    m_resend = linkButton(u"Reenviar el correo"_s, QString(), u"resend"_s);
    connect(m_resend, &QAbstractButton::clicked, this, [this] { run(m_model->send()); });
    row->addWidget(other);
    row->addStretch();
    row->addWidget(m_resend);
    layout->addWidget(links);
    return step;
}

void LoginView::showEvent(QShowEvent *event)
{
    // The base class handles the event first; the providers are then asked for at every show, not
    // just the first.
    QWidget::showEvent(event);
    run(m_model->loadProviders());
}

void LoginView::refresh()
{
    // A reference into the model, not a copy, so a change made during this function is seen by the
    // lines after it.
    const LoginForm &form = m_model->form();
    m_title->setText(form.title());
    // Stays hidden until the providers include GitHub, so the e-mail form stands alone meanwhile.
    m_providers->setVisible(form.showsGitHub());
    m_gitHub->setEnabled(!form.working);
    m_password->setPlaceholderText(form.passwordPlaceholder());
    m_submit->setEnabled(form.canSubmit());
    m_submit->setToolTip(form.submitToolTip());
    m_submitLabel->setText(form.submitLabel());
    // Kept equal to the visible label, which changes between signing in and creating an account.
    m_submit->setAccessibleName(form.submitLabel());
    m_submitSpinner->setVisible(form.working);
    m_question->setText(form.creating ? u"¿Ya tienes cuenta?"_s : u"¿No tienes cuenta?"_s);
    m_toggle->setText(form.creating ? u"Entra"_s : u"Créala"_s);
    m_toggle->setToolTip(form.creating ? u"Volver a entrar con una cuenta que ya tienes"_s
                                       : u"Crear una cuenta nueva con correo y contraseña"_s);
    // Signing in by link is not offered while an account is being created.
    m_sendLink->setVisible(!form.creating);
    m_sendLink->setEnabled(form.canSendLink());

    const bool codeStep = form.showsCodeStep();
    m_steps->setCurrentIndex(codeStep ? 1 : 0);
    // `sentTo` holds a value only in this step, so it must not be dereferenced outside the block.
    if (codeStep) {
        // The address is escaped because the label reads HTML; an ampersand or an angle bracket in
        // it would otherwise be taken as markup.
        m_explanation->setText(
            u"Te hemos enviado un correo a <b>%1</b>. Escribe el código de 6 dígitos o abre el enlace en "
            "este ordenador."_s.arg(form.sentTo->toHtmlEscaped()));
        // Shows the kept digits; comes back through setCode once more.
        if (m_code->text() != form.code)
            m_code->setText(form.code);
        // Set after the code is written back, since that can change the form through setCode()
        // before these lines read it.
        m_verify->setEnabled(form.canVerify());
        m_verifySpinner->setVisible(form.verifying);
        m_resend->setEnabled(form.canSendLink());
        if (!m_codeStepShown)
            m_code->setFocus();
    }
    // Remembered so the code field takes the focus only on entering the step; taking it at each
    // refresh would pull it away from the buttons. Updated on both steps, so going back and
    // returning focuses the field again.
    m_codeStepShown = codeStep;

    const auto message = m_model->message();
    // Hidden when there is nothing to say, so the layout keeps no empty line; the old text may
    // remain in the hidden label.
    m_message->setVisible(message.has_value());
    if (message) {
        m_message->setText(message->text);
        setLabelColor(m_message, message->isError ? Theme::red : Theme::textBody);
    }
}

// Slots cannot await, so the flow is started on its own with this view as its context, and an
// exception that escapes it goes to the log.
void LoginView::run(QCoro::Task<void> flow)
{
    startDetached(this, std::move(flow), logFailure(u"el inicio de sesión ha fallado"_s));
}

} // namespace tavorn
