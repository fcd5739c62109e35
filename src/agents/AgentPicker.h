#pragma once

#include <QList>
#include <QWidget>

namespace tavorn {

class StyledButton;

// The segments that choose the outside AI a sheet is set for, one for each
// DocumentingAgent (its raw value in the property "agent"); the chosen one
// is drawn selected.
class AgentPicker final : public QWidget
{
    Q_OBJECT
public:
    explicit AgentPicker(const QString &accessibleName, QWidget *parent = nullptr);

    // Marks the segment of the stored choice `raw`.
    void setChosen(const QString &raw);
    const QList<StyledButton *> &segments() const { return m_segments; }

Q_SIGNALS:
    // A segment was pressed; `raw` is its agent's raw value.
    void picked(const QString &raw);

private:
    QList<StyledButton *> m_segments;
};

} // namespace tavorn
