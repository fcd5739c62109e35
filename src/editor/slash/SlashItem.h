#pragma once

#include "model/PageModule.h"

#include <QList>
#include <QString>

#include <variant>

namespace tavorn {

// One row of the slash menu: a block to insert, a page module, an image or a
// link to another page.
struct SlashItem
{
    struct Prefix
    {
        QString text;
        bool operator==(const Prefix &) const = default;
    };
    struct Block
    {
        QString text;
        int cursor = 0; // caret after insertion, from the block's start
        bool operator==(const Block &) const = default;
    };
    struct Module
    {
        PageModule module;
        bool operator==(const Module &) const = default;
    };
    struct Image
    {
        bool operator==(const Image &) const = default;
    };
    struct PageLink
    {
        bool operator==(const PageLink &) const = default;
    };
    using Action = std::variant<Prefix, Block, Module, Image, PageLink>;

    QString id;
    QString title;
    QString symbol;
    QString keywords; // further words the filter searches, without accents
    Action action;

    bool operator==(const SlashItem &) const = default;

    bool isModule() const { return std::holds_alternative<Module>(action); }

    static SlashItem module(const PageModule &module);
    // The fourteen fixed items, in menu order.
    static const QList<SlashItem> &all();
};

} // namespace tavorn
