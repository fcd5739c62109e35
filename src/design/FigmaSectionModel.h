#pragma once

#include "services/connections/ConnectFormModel.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tavorn {

class AppState;

// The Figma part of the Figma connection sheet: the token typed hidden, the
// link of a file to add, and one action at a time. An action asked for while
// another runs (Return in a field too) is ignored, so two adds of one link
// never both pass the duplicate test. A failure is the error under the
// steps and leaves the fields as typed.
class FigmaSectionModel final : public ConnectFormModel
{
    Q_OBJECT
public:
    explicit FigmaSectionModel(AppState &state, QObject *parent = nullptr);

    const QString &token() const { return m_token; }
    const QString &link() const { return m_link; }
    void setToken(const QString &token);
    void setLink(const QString &link);

    bool accountDone() const;
    bool filesDone() const;
    bool filesEnabled() const;
    bool canConnect() const { return !m_token.isEmpty() && !working(); }
    bool canAdd() const;
    QString linkPlaceholder() const;

    // Each never throws and does nothing while another action runs.
    QCoro::Task<void> connect();
    QCoro::Task<void> add();
    QCoro::Task<void> remove(QString key);
    // Closes the sheet and shows the file's screen.
    void openFile(const QString &key);

private:
    // Marks the start of an action; false while one runs.
    bool begin();

    AppState &m_state;
    QString m_token;
    QString m_link;
};

} // namespace tavorn
