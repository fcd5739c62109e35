#pragma once

#include "sketches/SpecTab.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace tavorn {

class AppState;
class StyledButton;

// The thin bar under a spec's header with one tab per face of the spec. It
// only shows which face is chosen: the editor owns the choice, sets it with
// setTab() and follows tabChosen(). The Figma tab counts the loaded frames
// that cite the spec's code.
class SpecTabBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 36;

    // One tab as drawn.
    struct Item
    {
        SpecTab tab = SpecTab::document;
        QString title;
        // Shown only when above 0.
        std::optional<int> count;
        QString help;
        bool selected = false;
        friend bool operator==(const Item &, const Item &) = default;
    };
    static QList<Item> items(const AppState &state, SpecTab selected, const QString &code);

    SpecTabBar(AppState &state, SpecTab tab, const QString &code, QWidget *parent = nullptr);

    SpecTab tab() const { return m_tab; }
    void setTab(SpecTab tab);
    void setCode(const QString &code);
    QString code() const { return m_code; }
    // The items drawn now.
    const QList<Item> &shown() const { return m_items; }
    StyledButton *button(SpecTab tab) const;

Q_SIGNALS:
    // The person clicked another tab than the chosen one.
    void tabChosen(SpecTab tab);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void restyle();

    AppState &m_state;
    SpecTab m_tab;
    QString m_code;
    QList<Item> m_items;
    struct Face
    {
        StyledButton *button;
        QLabel *title;
        QLabel *count;
    };
    QList<Face> m_faces;
};

} // namespace tavorn
