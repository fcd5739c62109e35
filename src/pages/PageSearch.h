#pragma once

#include "pages/PageSearchModel.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;

namespace tavorn {

class StyledButton;

// The keyboard palette that picks one page out of the pages it is given, by
// part of its title, its kind, its code or its area. It never closes itself:
// the caller closes it from `onSelect` (the chosen page) or `onCancel`
// (the cancel link or Escape). Focus stays in its search field, where the
// arrows move the highlight and Return opens the highlighted page.
class PageSearch final : public QWidget
{
    Q_OBJECT
public:
    using SelectAction = std::function<void(const PageSummary &)>;
    using CancelAction = std::function<void()>;

    PageSearch(const QString &title, QList<PageSummary> pages, SelectAction onSelect, CancelAction onCancel,
               QWidget *parent = nullptr);
    ~PageSearch() override;

    const PageSearchModel &model() const { return m_model; }
    const QList<PageSummary> &results() const { return m_model.results(); }
    // The offered pages changed while the palette is open.
    void setPages(QList<PageSummary> pages);

    QLineEdit *field() const { return m_field; }
    QListView *resultsView() const { return m_results; }
    QLabel *emptyLabel() const { return m_empty; }
    StyledButton *cancelButton() const { return m_cancel; }

    static constexpr int paletteWidth = 560;
    static constexpr int resultsHeight = 320;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class ResultsModel;

    void queryEdited(const QString &text);
    void refreshResults();
    void selectionMoved();
    void choose(int row);

    PageSearchModel m_model;
    SelectAction m_onSelect;
    CancelAction m_onCancel;
    QLineEdit *m_field;
    QListView *m_results;
    ResultsModel *m_resultsModel;
    QLabel *m_empty;
    StyledButton *m_cancel;
};

} // namespace tavorn
