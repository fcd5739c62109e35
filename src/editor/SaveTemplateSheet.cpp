/*
 * Asks for a name and saves the open page as a template through a detached coroutine. The button
 * and the Return key both lead to save, which checks the name, marks the sheet as saving and
 * starts run. When the backend answers, run either accepts the sheet or leaves it open with the
 * error text. Label visibility, the progress bar and the button are all derived in refresh from
 * the name, m_saving and the stored templates, so a change to that state must be followed by
 * refresh.
 */
#include "editor/SaveTemplateSheet.h"

#include "app/AppState.h"
#include "editor/EditorWidgets.h"
#include "pages/PageTemplates.h"
#include "platform/DetachedTask.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "ui/style/BoxLayouts.h"
#include "ui/style/QuietButtonStyle.h"
#include "ui/style/SheetPresenter.h"
#include "ui/style/StyledButton.h"
#include "ui/style/Theme.h"
#include "ui/style/ThemeFollower.h"
#include "ui/style/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tavorn {

QString SaveTemplateSheet::trimmedName(const QString &name)
{
    return name.trimmed();
}

QString SaveTemplateSheet::kindWord(const LocalPage &page)
{
    return page.status.isIdea() ? u"Idea"_s : page.kind.label();
}

// Compares exactly, case included, and only within one kind. A match merely shows a warning:
// canSave does not consult it, so saving stays possible.
bool SaveTemplateSheet::isDuplicate(const QList<PageTemplate> &templates, PageKind kind, const QString &trimmed)
{
    return std::any_of(templates.begin(), templates.end(),
                       [&](const PageTemplate &t) { return t.kind == kind && t.name == trimmed; });
}

// Counts user-perceived characters, not UTF-16 units, so an emoji made of several units counts as
// one. A name of 80 passes, one of 81 does not.
bool SaveTemplateSheet::canSave(const QString &trimmed, bool saving)
{
    return !saving && !trimmed.isEmpty() && Text::graphemeCount(trimmed) <= maxNameLength;
}

SaveTemplateSheet::SaveTemplateSheet(AppState &state, const LocalPage &page, const QString &suggestedName,
                                     QWidget *parent)
    : QDialog(parent), m_state(state), m_page(page)
{
    setWindowTitle(u"Guardar como plantilla"_s);
    presentAsSheet(this);
    setFixedWidth(420);
    auto *column = Box::column(this, 16, {24, 24, 24, 24});

    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(makeLabel(u"Guardar como plantilla"_s,
                                {Theme::baseSize(Theme::TextStyle::title3), Theme::textStrong, QFont::Bold}, this));
    auto *explanation = makeLabel(u"Saldrá al crear una página de tipo "_s + kindWord(page)
                                      + u", en todos tus productos. Se guarda el contenido, no el título."_s,
                                  {13, Theme::textMuted}, this);
    explanation->setWordWrap(true);
    header->addWidget(explanation);
    column->addLayout(header);

    m_name = new QLineEdit(suggestedName, this);
    m_name->setPlaceholderText(u"Nombre de la plantilla"_s);
    column->addWidget(m_name);

    m_duplicate = makeLabel(u"Ya hay una plantilla con ese nombre: se guardará otra con el mismo."_s,
                            {Theme::baseSize(Theme::TextStyle::caption), Theme::textFaint}, this);
    m_duplicate->setWordWrap(true);
    column->addWidget(m_duplicate);
    m_error = makeLabel(QString(), {Theme::baseSize(Theme::TextStyle::callout), Theme::red}, this);
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new StyledButton(QuietButtonStyle(), u"Cancelar"_s, this);
    connect(cancel, &StyledButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_progress = new QProgressBar(this);
    // A range of 0 to 0 puts the bar in its busy state, as the upload reports no progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(32, 6);
    buttons->addWidget(m_progress);
    m_save = new StyledButton(QuietButtonStyle(true), u"Guardar plantilla"_s, this);
    connect(m_save, &StyledButton::clicked, this, &SaveTemplateSheet::save);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_name, &QLineEdit::textChanged, this, &SaveTemplateSheet::refresh);
    // Templates may change while the sheet is open, which can make the duplicate warning appear or
    // go.
    connect(&m_state, &AppState::storeTemplatesChanged, this, &SaveTemplateSheet::refresh);
    refresh();
}

QString SaveTemplateSheet::duplicateWarning() const
{
    // isVisibleTo asks whether the label would show if the sheet did, so the answer is right even
    // before the sheet itself is on screen.
    return m_duplicate->isVisibleTo(this) ? m_duplicate->text() : QString();
}

QString SaveTemplateSheet::errorText() const
{
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

void SaveTemplateSheet::save()
{
    const QString name = trimmedName(m_name->text());
    // Repeated here because Return calls save directly, past the disabled button; it also keeps a
    // second save from starting while one runs.
    if (!canSave(name, m_saving))
        return;
    // Cleared before setSaving, whose refresh then hides the old error for the new attempt.
    m_error->clear();
    setSaving(true);
    startDetached(this, run(QPointer<SaveTemplateSheet>(this), QPointer<AppState>(&m_state), m_page.id, name),
                  logFailure(u"la plantilla no se pudo guardar"_s));
}

// Static, with its arguments held by value in the coroutine frame: the sheet or the state may be
// destroyed while the save is awaited, and the QPointers then turn null.
QCoro::Task<void> SaveTemplateSheet::run(QPointer<SaveTemplateSheet> self, QPointer<AppState> state, QUuid pageID,
                                         QString name)
{
    QString failure;
    try {
        if (!state)
            co_return;
        co_await state->pageTemplates().saveTemplate(pageID, name);
    } catch (const std::exception &error) {
        // The message is kept and dealt with after the block, so success and failure share the
        // check that the sheet still exists.
        failure = messageOf(error);
    }
    // The sheet may have gone during the await; nothing of it may be touched before this test.
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        self->accept();
    } else {
        self->m_error->setText(failure);
    }
    // Comes after the error text is set, because refresh shows the error label only when it finds
    // text in it.
    self->setSaving(false);
}

void SaveTemplateSheet::keyPressEvent(QKeyEvent *event)
{
    // Handled here so that Return saves instead of reaching QDialog, which would press its default
    // button. Other keys, such as Escape to reject, keep their usual effect.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SaveTemplateSheet::setSaving(bool saving)
{
    m_saving = saving;
    // The widgets are brought up to date before the signal, so listeners find the sheet already
    // matching isSaving.
    refresh();
    Q_EMIT savingChanged();
}

void SaveTemplateSheet::refresh()
{
    const QString name = trimmedName(m_name->text());
    m_duplicate->setVisible(isDuplicate(m_state.pageTemplates().templates(), m_page.kind, name));
    m_error->setVisible(!m_error->text().isEmpty());
    m_progress->setVisible(m_saving);
    m_save->setEnabled(canSave(name, m_saving));
    // The width is fixed, but the warning and error labels come and go, so the height has to be
    // fitted again.
    adjustSize();
}

} // namespace tavorn
