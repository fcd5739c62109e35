#pragma once

#include "editor/slash/SlashMenuModel.h"
#include "editor/slash/SlashMenuView.h"
#include "editor/text/TextSelection.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace tavorn {

class MarkdownTextEdit;

// The menu that "/" opens at the start of an empty paragraph: it follows the
// typing, takes arrow keys, Return, Tab and Escape first, and hands the
// chosen item with the range of the typed "/query". The keyboard focus never
// leaves the text.
class SlashMenu final : public QObject
{
    Q_OBJECT

public:
    enum class Command { down, up, accept, cancel };

    explicit SlashMenu(MarkdownTextEdit *view);
    ~SlashMenu() override;

    SlashMenuModel &model() { return m_model; }
    std::optional<TextSelection> range() const { return m_range; }
    bool isShown() const;
    SlashMenuView *popup() const { return m_popup; }

    // Re-evaluated after every change of the text or the selection.
    void update();
    void close();
    // True when the menu consumed the key.
    bool handle(Command command);

    void setModules(std::function<QList<PageModule>()> modules) { m_modules = std::move(modules); }

    // The "/query" before the caret when the menu may show there: at the
    // start of a paragraph, at its end, 24 user-perceived characters at most,
    // outside code.
    static std::optional<TextSelection> slashRange(const QString &text, TextSelection selection,
                                                   const std::function<bool(int)> &inCode);

Q_SIGNALS:
    void chosen(const tavorn::SlashItem &item, tavorn::TextSelection range);

private:
    void show();
    void choose(const SlashItem &item);

    QPointer<MarkdownTextEdit> m_view;
    SlashMenuModel m_model;
    std::optional<TextSelection> m_range;
    QPointer<SlashMenuView> m_popup;
    std::function<QList<PageModule>()> m_modules = [] { return QList<PageModule>(); };
};

} // namespace tavorn
