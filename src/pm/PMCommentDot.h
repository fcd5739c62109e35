#pragma once

#include <QUuid>
#include <QWidget>

namespace tavorn {

class AppState;

// The accent dot on a page's row while the AI has open comments on the
// page, with their count in its tool tip; it takes no room without them.
class PMCommentDot final : public QWidget
{
    Q_OBJECT
public:
    PMCommentDot(AppState &state, const QUuid &pageID, QWidget *parent = nullptr);

    static qsizetype count(const AppState &state, const QUuid &pageID);
    // "1 comentario de Tavorn", "3 comentarios de Tavorn".
    static QString help(qsizetype count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    AppState &m_state;
    QUuid m_pageID;
};

} // namespace tavorn
