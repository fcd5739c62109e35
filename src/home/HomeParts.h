#pragma once

#include "model/ColorPair.h"
#include "model/PageSummary.h"

#include <QAbstractButton>
#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tavorn {

class StyledButton;

// The pieces the product home is built of: sections, cards, page rows,
// captions and empty states.

// A bare link: its text at Theme::s(size) in `colour`.
StyledButton *homeLink(const QString &text, double size, QFont::Weight weight, ColorPair colour,
                       QWidget *parent = nullptr);

// A titled block of the home: a hairline, the title when there is one and
// the content, with 28 below.
QWidget *homeSection(const std::optional<QString> &title, QWidget *content, QWidget *parent = nullptr);

// A caption over a group of rows.
QWidget *homeLabel(const QString &text, QWidget *parent = nullptr);

// A card's empty state: the sentence and, when given, a quiet button.
QWidget *homeEmpty(const QString &text, const std::optional<QString> &button, std::function<void()> action,
                   QWidget *parent = nullptr);

// One card of the grid: a header with the title, the count and the link,
// over its rows and other content.
class HomeCard final : public QWidget
{
    Q_OBJECT
public:
    HomeCard(const QString &title, std::optional<qsizetype> count, const std::optional<QString> &more,
             QWidget *parent = nullptr);

    // A row's own padding and hover fill reach into the card's margin.
    void addRow(QWidget *row);
    void addContent(QWidget *content);
    // The header link, when the card has one.
    StyledButton *moreButton() const { return m_more; }

Q_SIGNALS:
    void moreClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
    StyledButton *m_more = nullptr;
};

// A clickable area holding child widgets in its own layout, with the
// pointing hand and, when `fillsOnHover`, a rounded fill while the pointer is
// over it. It shrinks as its layout allows (labels in it may elide).
class HomeButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit HomeButton(bool fillsOnHover, QWidget *parent = nullptr);

    bool isHovering() const { return m_hovering; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_fillsOnHover;
    bool m_hovering = false;
};

// One page line of a card: the kind or status glyph, the code, the title
// and a trailing widget, 32 high.
class HomeRow final : public HomeButton
{
    Q_OBJECT
public:
    // Takes ownership of `trailing`, which may be null.
    HomeRow(const PageSummary &page, bool showKind, QWidget *trailing, QWidget *parent = nullptr);

    const PageSummary &page() const { return m_page; }

private:
    PageSummary m_page;
};

// The small faint texts at a row's end: a relative date, a spec count.
QWidget *homeTrailingText(const QString &text, QWidget *parent = nullptr);

} // namespace tavorn
