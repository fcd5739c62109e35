#pragma once

#include "model/PageSummary.h"
#include "tasks/BoardCardModel.h"
#include "tasks/BoardCountsCache.h"
#include "tasks/CardList.h"
#include "tasks/PhaseDropTarget.h"
#include "tasks/QuickAddField.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tavorn {

class BoardCard;
class GrowingTextField;
class ListText;
class StyledButton;

// An open column of the board of phases: the phase, its count and (for the
// launched phase) a fold button over its spec cards; in the research column
// a quick field to jot down ideas. Cards dropped on it move to its phase,
// insights become specs there. Its cards are made in batches (CardList).
class BoardColumn final : public PhaseDropTarget
{
    Q_OBJECT
public:
    static constexpr qsizetype batchSize = 16;
    // Cards of pages a search or a move took out, kept hidden for reuse.
    static constexpr qsizetype spareLimit = 64;
    static inline const QString foldToolTip = u"Plegar la columna"_s;
    static inline const QString ideaToolTip = u"Apuntar una idea nueva sin salir del tablero (↩ para guardar)"_s;

    // `collapse` empty: no fold button.
    BoardColumn(AppState &state, PageStatus status, QList<PageSummary> pages, QHash<QString, int> pulls, qreal width,
                std::optional<QString> newIdeaArea, std::function<void()> collapse, QWidget *parent = nullptr);

    // The pages in board order and the board's pull requests by code; cards
    // of pages still shown are kept.
    void setPages(QList<PageSummary> pages, QHash<QString, int> pulls);
    void setColumnWidth(qreal width);
    void setNewIdeaArea(std::optional<QString> area) { m_newIdeaArea = std::move(area); }

    const QList<PageSummary> &pages() const { return m_pages; }
    // The card model of one of the column's pages, with its pull request.
    BoardCardModel cardModel(const PageSummary &page) const;
    // The cards made so far, in order.
    QList<BoardCard *> cards() const { return m_order; }
    BoardCard *card(const QUuid &pageID) const { return m_byID.value(pageID); }
    StyledButton *foldButton() const { return m_fold; }

    // The quick idea field (research column only).
    bool hasIdeaField() const { return m_quickAdd != nullptr; }
    bool isAdding() const { return m_quickAdd && m_quickAdd->isAdding(); }
    void setAdding(bool adding);
    // Files the typed idea and leaves the field open, empty and focused.
    void save();
    StyledButton *ideaButton() const { return m_quickAdd ? m_quickAdd->button() : nullptr; }
    GrowingTextField *ideaField() const { return m_quickAdd ? m_quickAdd->field() : nullptr; }
    StyledButton *saveButton() const { return m_quickAdd ? m_quickAdd->saveButton() : nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeHeader();
    void makeIdeaField();
    void makeCards();
    BoardCard *takeSpare(const QUuid &pageID);
    void growIfNearEnd();

    QList<PageSummary> m_pages;
    QHash<QString, int> m_pulls;
    std::optional<QString> m_newIdeaArea;
    std::function<void()> m_collapse;
    ListText *m_count = nullptr;
    StyledButton *m_fold = nullptr;
    // Made after the header, which comes first among the children.
    std::optional<CardList> m_cards;
    QHash<QUuid, BoardCard *> m_byID;
    QList<BoardCard *> m_order;
    QList<BoardCard *> m_spare;
    mutable BoardCountsCache m_counts;
    QuickAddField *m_quickAdd = nullptr;
};

} // namespace tavorn
