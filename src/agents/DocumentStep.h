#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tavorn {

// One numbered step of the documenting sheet: a round marker (the number,
// or a check mark once done), the title, and the content below it. An
// inactive step is dimmed and cannot be used.
class DocumentStep final : public QWidget
{
    Q_OBJECT
public:
    DocumentStep(int number, const QString &title, QWidget *parent = nullptr);

    // Replaces the content; the previous one is deleted later (a press in
    // it may have asked for the change).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void setDone(bool done);
    void setActive(bool active);
    bool isDone() const { return m_done; }
    bool isActive() const { return m_active; }
    // How far the marker has gone from its previous look to its current
    // one: 1 once settled.
    double markerChange() const;

    static constexpr int changeMilliseconds = 200;

private:
    class Marker;

    Marker *m_marker;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    bool m_done = false;
    bool m_active = true;
};

} // namespace tavorn
